// The expressions of Lua 5.3 (manual, sections 3.4 and 9): operators by one priority
// table, then simple, primary and suffixed expressions, calls, tables and functions.
#include "deep/lua/LuaParserCore.h"

#include <array>

namespace quorvell::deep::lua {

namespace {

// How tightly a binary operator holds its left and its right operand; 0: not binary.
// A right-associative operator holds its right operand less tightly than its left.
struct Priority {
    std::uint8_t left = 0;
    std::uint8_t right = 0;
};

constexpr int kUnaryPriority = 12; // tighter than every binary operator but `^`

constexpr std::size_t kSymCount = static_cast<std::size_t>(punctSym(Punct::ellipsis)) + 1;

constexpr std::array<Priority, kSymCount> kPriorities = [] {
    std::array<Priority, kSymCount> t{};
    const auto set = [&t](Sym s, std::uint8_t left, std::uint8_t right) {
        t[static_cast<std::size_t>(s)] = {left, right};
    };
    set(Sym::kwOr, 1, 1);
    set(Sym::kwAnd, 2, 2);
    for (const Punct p : {Punct::less, Punct::greater, Punct::lessEqual, Punct::greaterEqual,
                          Punct::notEqual, Punct::equal}) {
        set(punctSym(p), 3, 3);
    }
    set(punctSym(Punct::pipe), 4, 4);
    set(punctSym(Punct::tilde), 5, 5);
    set(punctSym(Punct::ampersand), 6, 6);
    set(punctSym(Punct::shiftLeft), 7, 7);
    set(punctSym(Punct::shiftRight), 7, 7);
    set(punctSym(Punct::concat), 9, 8);
    set(punctSym(Punct::plus), 10, 10);
    set(punctSym(Punct::minus), 10, 10);
    for (const Punct p : {Punct::star, Punct::slash, Punct::floorDivide, Punct::percent}) {
        set(punctSym(p), 11, 11);
    }
    set(punctSym(Punct::caret), 14, 13);
    return t;
}();

Priority priorityOf(Sym s) {
    const auto i = static_cast<std::size_t>(s);
    return i < kSymCount ? kPriorities[i] : Priority{};
}

bool isUnary(Sym s) {
    return s == Sym::kwNot || s == punctSym(Punct::minus) || s == punctSym(Punct::hash) ||
           s == punctSym(Punct::tilde);
}

} // namespace

// subexpr ::= (simpleexp | unop subexpr) {binop subexpr}, where a binary operator is
// taken only while it holds its left operand more tightly than `limit`.
NodeIndex Parser::subexpression(int limit) {
    DepthGuard guard(*this);
    NodeIndex left;
    if (isUnary(peek())) {
        const TokenIndex op = advance();
        left = add(NodeTag::unary, op, subexpression(kUnaryPriority));
    } else {
        left = simpleExpression();
    }
    std::uint32_t chain = 0;
    for (;;) {
        const Priority p = priorityOf(peek());
        if (p.left <= limit) {
            treeDepth_ -= chain;
            return left;
        }
        const TokenIndex op = advance();
        left = cutChain(left, chain);
        const NodeIndex right = subexpression(p.right);
        left = add(NodeTag::binary, op, left, right);
    }
}

// A chain that grows by iteration (`a + b + ...`, `a.b.c ...`) one link longer. Lua
// reads such chains at any length without a level of its own, so they count in the tree's
// depth only (until the caller ends the chain: treeDepth_ -= length): once the tree would
// nest deeper than kMaxTreeDepth, what the chain holds so far becomes one invalid node,
// which is no error.
NodeIndex Parser::cutChain(NodeIndex chain, std::uint32_t& length) {
    if (treeDepth_ < kMaxTreeDepth) {
        ++treeDepth_;
        ++length;
        return chain;
    }
    treeDepth_ -= length;
    length = 1;
    ++treeDepth_;
    return add(NodeTag::invalid, tree_.node(chain).token);
}

// simpleexp ::= Numeral | LiteralString | nil | true | false | '...' | functiondef |
//               tableconstructor | suffixedexp
NodeIndex Parser::simpleExpression() {
    switch (peek()) {
    case Sym::integer:
        return add(NodeTag::integer, advance());
    case Sym::real:
        return add(NodeTag::real, advance());
    case Sym::string:
        return add(NodeTag::string, advance());
    case Sym::kwNil:
    case Sym::kwTrue:
    case Sym::kwFalse:
        return add(NodeTag::literal, advance());
    case punctSym(Punct::ellipsis):
        if (!function_.vararg) {
            fail(); // `...` outside a function that takes it
            return syntax::kNoNode;
        }
        return add(NodeTag::vararg, advance());
    case punctSym(Punct::lBrace):
        return tableConstructor();
    case Sym::kwFunction: {
        const TokenIndex functionToken = advance();
        return functionBody(functionToken, syntax::kNoNode, 0);
    }
    default:
        return suffixedExpression();
    }
}

// primaryexp ::= Name | '(' exp ')'
NodeIndex Parser::primaryExpression() {
    if (at(Sym::name)) {
        return add(NodeTag::name, advance());
    }
    if (at(Punct::lParen)) {
        const TokenIndex paren = advance();
        const NodeIndex inner = expression();
        expect(Punct::rParen);
        return add(NodeTag::paren, paren, inner);
    }
    fail();
    return syntax::kNoNode;
}

// suffixedexp ::= primaryexp {'.' Name | '[' exp ']' | ':' Name args | args}
NodeIndex Parser::suffixedExpression() {
    NodeIndex e = primaryExpression();
    std::uint32_t chain = 0;
    for (;;) {
        switch (peek()) {
        case punctSym(Punct::dot): {
            advance();
            e = cutChain(e, chain);
            e = add(NodeTag::field, expectName(), e);
            break;
        }
        case punctSym(Punct::lBracket): {
            const TokenIndex bracket = advance();
            e = cutChain(e, chain);
            const NodeIndex key = expression();
            expect(Punct::rBracket);
            e = add(NodeTag::index, bracket, e, key);
            break;
        }
        case punctSym(Punct::colon): {
            advance();
            const TokenIndex method = expectName();
            e = cutChain(e, chain);
            const ListIndex args = callArguments();
            e = add(NodeTag::methodCall, method, e, args);
            break;
        }
        case punctSym(Punct::lParen):
        case punctSym(Punct::lBrace):
        case Sym::string: {
            const NodeTag callee = tree_.node(e).tag;
            const TokenIndex token =
                callee == NodeTag::name || callee == NodeTag::field ? tree_.node(e).token : pos_;
            e = cutChain(e, chain);
            const ListIndex args = callArguments();
            e = add(NodeTag::call, token, e, args);
            break;
        }
        default:
            treeDepth_ -= chain;
            return e;
        }
    }
}

// explist ::= exp {',' exp}
ListIndex Parser::expressionList() {
    const std::size_t m = mark();
    push(expression());
    while (accept(Punct::comma)) {
        push(expression());
    }
    return listFrom(m);
}

// args ::= '(' [explist] ')' | tableconstructor | LiteralString
ListIndex Parser::callArguments() {
    switch (peek()) {
    case Sym::string:
        return listOf(add(NodeTag::string, advance()));
    case punctSym(Punct::lBrace):
        return listOf(tableConstructor());
    case punctSym(Punct::lParen): {
        advance();
        if (accept(Punct::rParen)) {
            return syntax::kEmptyList;
        }
        const ListIndex args = expressionList();
        expect(Punct::rParen);
        return args;
    }
    default:
        fail();
        return syntax::kEmptyList;
    }
}

// tableconstructor ::= '{' [field {(',' | ';') field} [(',' | ';')]] '}'
NodeIndex Parser::tableConstructor() {
    const TokenIndex brace = advance();
    const std::size_t m = mark();
    while (!at(Punct::rBrace) && !at(Sym::eof)) {
        tableField();
        if (!accept(Punct::comma) && !accept(Punct::semicolon)) {
            break;
        }
    }
    expect(Punct::rBrace);
    return add(NodeTag::table, brace, listFrom(m));
}

// field ::= '[' exp ']' '=' exp | Name '=' exp | exp
void Parser::tableField() {
    const TokenIndex first = pos_;
    if (at(Punct::lBracket)) {
        advance();
        const NodeIndex key = expression();
        expect(Punct::rBracket);
        expect(Punct::assign);
        push(add(NodeTag::tableField, first, key, expression(), syntax::kExprKey));
    } else if (at(Sym::name) && syms_[pos_ + 1] == punctSym(Punct::assign)) {
        pos_ += 2;
        push(add(NodeTag::tableField, first, syntax::kNoNode, expression(), syntax::kNamedKey));
    } else {
        push(add(NodeTag::tableField, first, syntax::kNoNode, expression()));
    }
}

// funcbody ::= '(' [parlist] ')' block end, where parlist ::= namelist [',' '...'] | '...'
NodeIndex Parser::functionBody(TokenIndex functionToken, NodeIndex name, std::uint8_t flags) {
    // The node is taken now, so functions stand in the order of their headers.
    const NodeIndex function = add(NodeTag::invalid, functionToken);
    functions_.push_back(function);
    openBlock();
    const FunctionContext outer = function_;
    function_ = FunctionContext{};
    expect(Punct::lParen);
    const std::size_t m = mark();
    if (!at(Punct::rParen)) {
        do {
            if (at(Punct::ellipsis)) {
                function_.vararg = true;
                push(add(NodeTag::vararg, advance()));
                break;
            }
            push(add(NodeTag::param, expectName()));
        } while (accept(Punct::comma));
    }
    expect(Punct::rParen);
    const ListIndex params = listFrom(m);
    const ListIndex body = block();
    const TokenIndex last = pos_;
    expectEnd();
    function_ = outer;
    const std::array<std::uint32_t, 3> record{body, name, last};
    syntax::Node n;
    n.tag = NodeTag::function;
    n.flags = flags;
    n.token = functionToken;
    n.a = params;
    n.b = tree_.addRecord(record);
    tree_.setNode(function, n);
    return function;
}

} // namespace quorvell::deep::lua
