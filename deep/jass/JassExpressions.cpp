// Expressions of the JASS parser: binary operators by one priority table, unary
// operators, and the primaries.
#include "deep/jass/Parser.h"

namespace quorvell::deep::jass {

namespace {

// Binary priorities, lowest first; every binary operator is left-associative.
constexpr int kOr = 1;
constexpr int kAnd = 2;
constexpr int kCompare = 3;
constexpr int kAdd = 4;
constexpr int kMultiply = 5;
constexpr int kUnary = 6; // `not`, `-` and `+` bind tighter than every binary operator

} // namespace

int Parser::binaryPriority() const {
    const Token& t = tok();
    if (t.kind == TokenKind::punct) {
        switch (t.punct) {
        case Punct::equal:
        case Punct::notEqual:
        case Punct::less:
        case Punct::lessEqual:
        case Punct::greater:
        case Punct::greaterEqual:
            return kCompare;
        case Punct::plus:
        case Punct::minus:
            return kAdd;
        case Punct::star:
        case Punct::slash:
            return kMultiply;
        default:
            return 0;
        }
    }
    if (kw_ == Keyword::kwOr) {
        return kOr;
    }
    return kw_ == Keyword::kwAnd ? kAnd : 0;
}

NodeIndex Parser::expression() {
    return subexpression(0);
}

// An operand, then every binary operator of a priority above `limit` with its right
// side: `a + b * c - d` reads `*` one level down and `-` in this loop, so chains of one
// priority cost no depth.
NodeIndex Parser::subexpression(int limit) {
    const DepthGuard depth(depth_);
    if (depth.tooDeep()) {
        return skipDeepExpression();
    }
    NodeIndex left = syntax::kNoNode;
    if (kw_ == Keyword::kwNot || isPunct(Punct::minus) || isPunct(Punct::plus)) {
        const TokenIndex op = pos_;
        advance();
        const NodeIndex operand = subexpression(kUnary);
        if (operand == syntax::kNoNode) {
            return syntax::kNoNode;
        }
        left = add(NodeTag::unary, op, operand);
    } else {
        left = primary();
        if (left == syntax::kNoNode) {
            return syntax::kNoNode;
        }
    }
    for (int priority = binaryPriority(); priority > limit; priority = binaryPriority()) {
        const TokenIndex op = pos_;
        advance();
        const NodeIndex right = subexpression(priority);
        if (right == syntax::kNoNode) {
            return syntax::kNoNode;
        }
        left = add(NodeTag::binary, op, left, right);
    }
    return left;
}

NodeIndex Parser::primary() {
    const TokenIndex at = pos_;
    switch (tok().kind) {
    case TokenKind::name:
        break;
    case TokenKind::integer:
        advance();
        return add(NodeTag::integer, at);
    case TokenKind::real:
        advance();
        return add(NodeTag::real, at);
    case TokenKind::string:
        advance();
        return add(NodeTag::string, at);
    case TokenKind::rawcode:
        advance();
        return add(NodeTag::literal, at);
    case TokenKind::punct:
        if (tok().punct == Punct::lParen) {
            advance();
            const NodeIndex inner = expression();
            if (inner == syntax::kNoNode || !closeBracket(Punct::rParen)) {
                return syntax::kNoNode;
            }
            return add(NodeTag::paren, at, inner);
        }
        return syntax::kNoNode;
    default:
        return syntax::kNoNode;
    }
    switch (kw_) {
    case Keyword::none:
        return nameExpression();
    case Keyword::kwTrue:
    case Keyword::kwFalse:
    case Keyword::kwNull:
        advance();
        return add(NodeTag::literal, at);
    case Keyword::kwFunction:
        advance();
        if (!atIdentifier()) {
            return syntax::kNoNode;
        }
        advance();
        return add(NodeTag::functionRef, at + 1);
    default:
        return syntax::kNoNode; // a statement word where an operand should be
    }
}

// NAME, NAME ( args ), NAME [ expr ]
NodeIndex Parser::nameExpression() {
    const TokenIndex name = pos_;
    advance();
    const NodeIndex node = add(NodeTag::name, name);
    if (isPunct(Punct::lParen)) {
        return callArguments(node, name);
    }
    if (isPunct(Punct::lBracket)) {
        const TokenIndex bracket = pos_;
        advance();
        const NodeIndex key = expression();
        if (key == syntax::kNoNode || !closeBracket(Punct::rBracket)) {
            return syntax::kNoNode;
        }
        return add(NodeTag::index, bracket, node, key);
    }
    return node;
}

// From `(` on: the arguments up to `)`, or up to a word that closes brackets a line
// left open.
NodeIndex Parser::callArguments(NodeIndex callee, TokenIndex calleeToken) {
    advance();
    ListBuilder args(scratch_);
    if (isPunct(Punct::rParen)) {
        advance();
    } else {
        for (;;) {
            if (atBracketCloser()) {
                break;
            }
            const NodeIndex arg = expression();
            if (arg == syntax::kNoNode) {
                return syntax::kNoNode;
            }
            args.push(arg);
            if (isPunct(Punct::comma)) {
                advance();
                continue;
            }
            if (!closeBracket(Punct::rParen)) {
                return syntax::kNoNode;
            }
            break;
        }
    }
    return add(NodeTag::call, calleeToken, callee, args.finish(tree_));
}

bool Parser::closeBracket(Punct closer) {
    if (isPunct(closer)) {
        advance();
        return true;
    }
    return atBracketCloser();
}

// An expression nested deeper than kMaxDepth: one invalid node; its tokens are read past
// up to the closer, comma or statement word that ends it where it started.
NodeIndex Parser::skipDeepExpression() {
    const TokenIndex first = pos_;
    tree_.countSyntaxError();
    std::uint64_t open = 0;
    while (!atBracketCloser()) {
        const Token& t = tok();
        if (t.is(Punct::lParen) || t.is(Punct::lBracket)) {
            ++open;
        } else if (t.is(Punct::rParen) || t.is(Punct::rBracket)) {
            if (open == 0) {
                break;
            }
            --open;
        } else if (t.is(Punct::comma) && open == 0) {
            break;
        }
        advance();
    }
    return add(NodeTag::invalid, first);
}

} // namespace quorvell::deep::jass
