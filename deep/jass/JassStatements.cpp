// Statements and blocks of the JASS parser.
#include "deep/jass/Parser.h"

#include <array>

namespace quorvell::deep::jass {

// Whether the current word ends the block being read. A closer of an enclosing block
// also ends it (that block was left open); so do the words that start the next item.
bool Parser::endsBlock(BlockKind kind) const {
    switch (kw_) {
    case Keyword::kwEndfunction:
    case Keyword::kwNative:
    case Keyword::kwGlobals:
    case Keyword::kwType:
    case Keyword::kwConstant:
        return true;
    case Keyword::kwFunction:
        return true; // in statement position only a function's header starts with it
    case Keyword::kwElseif:
    case Keyword::kwElse:
    case Keyword::kwEndif:
        return kind == BlockKind::ifClause || openIfs_ > 0;
    case Keyword::kwEndloop:
        return kind == BlockKind::loop || openLoops_ > 0;
    default:
        return atEnd();
    }
}

void Parser::block(BlockKind kind, ListBuilder& body) {
    for (;;) {
        splitGlue(); // `elseif(c)thencall`: the glued word may close the block
        if (endsBlock(kind)) {
            return;
        }
        body.push(statement());
    }
}

NodeIndex Parser::statement() {
    const DepthGuard depth(depth_);
    if (depth.tooDeep()) {
        return skipDeepStatement();
    }
    const TokenIndex first = pos_;
    const std::uint64_t firstStep = steps_;
    if (kw_ == Keyword::kwDebug) {
        advance();
    }
    splitGlue();
    NodeIndex n = syntax::kNoNode;
    switch (kw_) {
    case Keyword::kwLocal:
        n = localDeclaration();
        break;
    case Keyword::kwSet:
        n = setStatement();
        break;
    case Keyword::kwCall:
        n = callStatement();
        break;
    case Keyword::kwIf:
        n = ifStatement();
        break;
    case Keyword::kwLoop:
        n = loopStatement();
        break;
    case Keyword::kwExitwhen:
        n = exitwhenStatement();
        break;
    case Keyword::kwReturn:
        n = returnStatement();
        break;
    default:
        break;
    }
    return n != syntax::kNoNode ? n : giveUp(firstStep, first);
}

// local TYPE [array] NAME [= expr]
NodeIndex Parser::localDeclaration() {
    advance();
    if (!atIdentifier()) {
        return syntax::kNoNode;
    }
    const TokenIndex type = pos_;
    std::uint8_t flags = syntax::kLocal;
    advance();
    if (atIdentifier() && text() == "array") {
        flags |= syntax::kArray;
        advance();
    }
    if (!atIdentifier()) {
        return syntax::kNoNode;
    }
    const TokenIndex name = pos_;
    advance();
    NodeIndex init = syntax::kNoNode;
    if (isPunct(Punct::assign)) {
        advance();
        init = expression();
        if (init == syntax::kNoNode) {
            return syntax::kNoNode;
        }
    }
    return add(NodeTag::varDecl, name, init, type + 1, flags);
}

// set NAME [`[` expr `]`] = expr
NodeIndex Parser::setStatement() {
    const TokenIndex set = pos_;
    advance();
    if (!atIdentifier()) {
        return syntax::kNoNode;
    }
    NodeIndex target = add(NodeTag::name, pos_);
    advance();
    if (isPunct(Punct::lBracket)) {
        const TokenIndex bracket = pos_;
        advance();
        const NodeIndex key = expression();
        if (key == syntax::kNoNode || !closeBracket(Punct::rBracket)) {
            return syntax::kNoNode;
        }
        target = add(NodeTag::index, bracket, target, key);
    }
    if (!isPunct(Punct::assign)) {
        return syntax::kNoNode;
    }
    advance();
    const NodeIndex value = expression();
    if (value == syntax::kNoNode) {
        return syntax::kNoNode;
    }
    const std::array<std::uint32_t, 1> targets = {target};
    const std::array<std::uint32_t, 1> values = {value};
    return add(NodeTag::assign, set, tree_.addList(targets), tree_.addList(values));
}

// call NAME ( args )
NodeIndex Parser::callStatement() {
    const TokenIndex call = pos_;
    advance();
    if (!atIdentifier()) {
        return syntax::kNoNode;
    }
    const TokenIndex name = pos_;
    advance();
    if (!isPunct(Punct::lParen)) {
        return syntax::kNoNode;
    }
    const NodeIndex callee = add(NodeTag::name, name);
    const NodeIndex node = callArguments(callee, name);
    return node == syntax::kNoNode ? node : add(NodeTag::callStatement, call, node);
}

// A clause's condition; one that does not parse stands as an invalid node, and reading
// goes on at `then` or the next statement word, so the block it opens still counts.
NodeIndex Parser::condition() {
    const TokenIndex first = pos_;
    const NodeIndex n = expression();
    if (n != syntax::kNoNode) {
        return n;
    }
    tree_.countSyntaxError();
    while (!atEnd() && kw_ != Keyword::kwThen && !isStatementWord(kw_)) {
        advance();
    }
    return add(NodeTag::invalid, first);
}

// if expr then block {elseif expr then block} [else block] endif
NodeIndex Parser::ifStatement() {
    const TokenIndex ifToken = pos_;
    ++openIfs_;
    ListBuilder clauses(scratch_);
    while (kw_ == Keyword::kwIf || kw_ == Keyword::kwElseif || kw_ == Keyword::kwElse) {
        const TokenIndex clause = pos_;
        const bool hasCondition = kw_ != Keyword::kwElse;
        advance();
        NodeIndex cond = syntax::kNoNode;
        if (hasCondition) {
            cond = condition();
            splitGlue(); // `thenreturn`
            if (kw_ == Keyword::kwThen) {
                advance();
            }
        }
        ListBuilder body(scratch_);
        block(BlockKind::ifClause, body);
        clauses.push(add(NodeTag::ifClause, clause, cond, body.finish(tree_)));
    }
    --openIfs_;
    if (kw_ == Keyword::kwEndif) {
        advance();
    }
    return add(NodeTag::ifStatement, ifToken, clauses.finish(tree_));
}

// loop block endloop
NodeIndex Parser::loopStatement() {
    const TokenIndex loop = pos_;
    advance();
    ++openLoops_;
    ListBuilder body(scratch_);
    block(BlockKind::loop, body);
    --openLoops_;
    if (kw_ == Keyword::kwEndloop) {
        advance();
    }
    return add(NodeTag::loop, loop, 0, body.finish(tree_));
}

NodeIndex Parser::exitwhenStatement() {
    const TokenIndex exitwhen = pos_;
    advance();
    const NodeIndex cond = expression();
    return cond == syntax::kNoNode ? cond : add(NodeTag::exitwhen, exitwhen, cond);
}

// return [expr]: the value stands on the `return`'s line (a bare `return` ends its
// line, glued or not).
NodeIndex Parser::returnStatement() {
    const TokenIndex ret = pos_;
    const std::uint32_t line = tok().line;
    const bool glued = moreGlue();
    advance();
    if (glued || atEnd() || tok().line != line || isStatementWord(kw_)) {
        return add(NodeTag::returnStatement, ret);
    }
    const NodeIndex value = expression();
    if (value == syntax::kNoNode) {
        return syntax::kNoNode;
    }
    const std::array<std::uint32_t, 1> values = {value};
    return add(NodeTag::returnStatement, ret, tree_.addList(values));
}

// A statement nested deeper than kMaxDepth: one invalid node, and its tokens (with the
// blocks it opens) are read past by counting, not by recursion.
NodeIndex Parser::skipDeepStatement() {
    const TokenIndex first = pos_;
    tree_.countSyntaxError();
    std::uint64_t level = 0;
    bool started = false;
    while (!atEnd()) {
        const Keyword k = kw_;
        const bool endsItem = k == Keyword::kwEndfunction || k == Keyword::kwNative ||
                              k == Keyword::kwGlobals || k == Keyword::kwType ||
                              k == Keyword::kwConstant ||
                              (k == Keyword::kwFunction && atLineStart());
        if (endsItem || (started && level == 0 && isStatementWord(k))) {
            break;
        }
        started = true;
        if (k == Keyword::kwIf || k == Keyword::kwLoop) {
            ++level;
        } else if ((k == Keyword::kwEndif || k == Keyword::kwEndloop) && level > 0 &&
                   --level == 0) {
            advance();
            break;
        }
        advance();
    }
    return add(NodeTag::invalid, first);
}

} // namespace quorvell::deep::jass
