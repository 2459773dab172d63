// The statements of Lua 5.3 (manual, section 3.3), one function per form.
#include "deep/lua/LuaParserCore.h"

#include <array>

namespace quorvell::deep::lua {

namespace {

bool assignable(NodeTag tag) {
    return tag == NodeTag::name || tag == NodeTag::field || tag == NodeTag::index;
}

// Recognises the same closers as blockFollows in LuaParser.cpp; returnStatement uses it to require
// that nothing but a closer follows a `return`.
bool endsBlock(Sym s) {
    return s == Sym::eof || s == Sym::kwEnd || s == Sym::kwElse || s == Sym::kwElseif ||
           s == Sym::kwUntil;
}

} // namespace

// Chooses the form from the single lookahead symbol. A `;` is consumed and gives kNoNode, which
// statementInBlock does not push. Anything else is read as an expression statement, which fails
// unless it turns out to be an assignment or a call.
NodeIndex Parser::statement() {
    switch (peek()) {
    case punctSym(Punct::semicolon):
        advance();
        return syntax::kNoNode;
    case Sym::kwIf:
        return ifStatement();
    case Sym::kwWhile:
        return whileStatement();
    case Sym::kwDo:
        return doStatement();
    case Sym::kwFor:
        return forStatement();
    case Sym::kwRepeat:
        return repeatStatement();
    case Sym::kwFunction:
        return functionStatement();
    case Sym::kwLocal:
        return localStatement();
    case punctSym(Punct::doubleColon):
        return labelStatement();
    case Sym::kwReturn:
        return returnStatement();
    case Sym::kwBreak:
        return breakStatement();
    case Sym::kwGoto:
        return gotoStatement();
    default:
        return expressionStatement();
    }
}

// if exp then block {elseif exp then block} [else block] end
NodeIndex Parser::ifStatement() {
    // The whole if counts as one opened block, because a single `end` closes it; `elseif` and
    // `else` open nothing more for the recovery count. Each clause is pushed above mark m.
    const TokenIndex ifToken = advance();
    openBlock();
    const std::size_t m = mark();
    TokenIndex clauseToken = ifToken;
    for (;;) {
        const NodeIndex condition = expression();
        expect(Sym::kwThen);
        const ListIndex body = block();
        // block() pops what it pushed before returning, so this clause lands directly after the
        // previous one in scratch.
        push(add(NodeTag::ifClause, clauseToken, condition, body));
        if (!at(Sym::kwElseif)) {
            break;
        }
        clauseToken = advance();
    }
    if (at(Sym::kwElse)) {
        const TokenIndex elseToken = advance();
        const ListIndex body = block();
        // An else clause is told apart from an elseif by its kNoNode condition.
        push(add(NodeTag::ifClause, elseToken, syntax::kNoNode, body));
    }
    expectEnd();
    return add(NodeTag::ifStatement, ifToken, listFrom(m));
}

// The body of a loop after its `do` (or `repeat`): `break` is allowed in it.
ListIndex Parser::loopBody() {
    // A nonzero count is what lets breakStatement accept `break`. After a failure,
    // statementInBlock restores function_, so the count never leaks past the statement.
    ++function_.loops;
    const ListIndex body = block();
    --function_.loops;
    return body;
}

// while exp do block end
NodeIndex Parser::whileStatement() {
    const TokenIndex whileToken = advance();
    openBlock();
    // Counted before the condition so that an error there still expects the `do`. For `while x +
    // do end`, the skip discounts the `do`, lets `end` bring the balance to zero, and resumes
    // after it.
    ++pendingDo_;
    const NodeIndex condition = expression();
    expect(Sym::kwDo);
    --pendingDo_;
    const ListIndex body = loopBody();
    expectEnd();
    return add(NodeTag::whileLoop, whileToken, condition, body);
}

// do block end
NodeIndex Parser::doStatement() {
    // A bare `do` opens a block of its own, so pendingDo_ is not touched here.
    const TokenIndex doToken = advance();
    openBlock();
    const ListIndex body = block();
    expectEnd();
    return add(NodeTag::doBlock, doToken, 0, body);
}

// for Name = exp, exp [, exp] do block end  |  for namelist in explist do block end
NodeIndex Parser::forStatement() {
    // Both the block and the pending `do` are counted before the header is read. numericFor and
    // genericFor close them; on the fail branch the kNoNode result is ignored because failed_ is
    // set.
    const TokenIndex forToken = advance();
    openBlock();
    ++pendingDo_;
    const TokenIndex first = expectName();
    NodeIndex loop = syntax::kNoNode;
    if (at(Punct::assign)) {
        loop = numericFor(first);
    } else if (at(Punct::comma) || at(Sym::kwIn)) {
        loop = genericFor(forToken, first);
    } else {
        fail();
    }
    return loop;
}

NodeIndex Parser::numericFor(TokenIndex variable) {
    // The `=` was already seen by forStatement's at(Punct::assign).
    advance(); // =
    const std::size_t m = mark();
    // bounds holds two or three expressions: start, limit and an optional step.
    push(expression());
    expect(Punct::comma);
    push(expression());
    if (accept(Punct::comma)) {
        push(expression());
    }
    const ListIndex bounds = listFrom(m);
    expect(Sym::kwDo);
    --pendingDo_;
    const ListIndex body = loopBody();
    expectEnd();
    return add(NodeTag::numericFor, variable, bounds, body);
}

NodeIndex Parser::genericFor(TokenIndex forToken, TokenIndex firstName) {
    const std::size_t m = mark();
    push(add(NodeTag::name, firstName));
    while (accept(Punct::comma)) {
        push(add(NodeTag::name, expectName()));
    }
    const ListIndex names = listFrom(m);
    expect(Sym::kwIn);
    const ListIndex values = expressionList();
    expect(Sym::kwDo);
    --pendingDo_;
    const ListIndex body = loopBody();
    expectEnd();
    // The node has only two slots, so the values and body lists go into a record whose index is b.
    const std::array<std::uint32_t, 2> record{values, body};
    return add(NodeTag::genericFor, forToken, names, tree_.addRecord(record));
}

// repeat block until exp
NodeIndex Parser::repeatStatement() {
    const TokenIndex repeatToken = advance();
    openBlock();
    const ListIndex body = loopBody();
    // `until` closes the block by hand. The condition is read after blockLevel_ drops, so an error
    // in it skips at the outer level.
    if (at(Sym::kwUntil)) {
        advance();
        --blockLevel_;
    } else {
        fail();
    }
    const NodeIndex condition = expression();
    return add(NodeTag::repeatLoop, repeatToken, body, condition);
}

// function Name {'.' Name} [':' Name] funcbody
NodeIndex Parser::functionStatement() {
    const TokenIndex functionToken = advance();
    NodeIndex name = add(NodeTag::name, expectName());
    std::uint8_t flags = 0;
    std::uint32_t length = 0;
    while (at(Punct::dot) || at(Punct::colon)) {
        const bool method = at(Punct::colon);
        advance();
        // Each `.` or `:` wraps the name in one more field node. At depth_ d, the k-th link fails
        // once d + k exceeds kMaxDepth.
        if (depth_ + ++length > syntax::kMaxDepth) {
            fail();
        }
        name = add(NodeTag::field, expectName(), name);
        // The loop stops after `:`, so only the last link can make the function a method.
        if (method) {
            flags = syntax::kMethod;
            break;
        }
    }
    return functionBody(functionToken, name, flags);
}

// local function Name funcbody  |  local namelist ['=' explist]
NodeIndex Parser::localStatement() {
    const TokenIndex localToken = advance();
    if (at(Sym::kwFunction)) {
        const TokenIndex functionToken = advance();
        const NodeIndex name = add(NodeTag::name, expectName());
        return functionBody(functionToken, name, syntax::kLocal);
    }
    const std::size_t m = mark();
    // At least one name is required. With no `=`, the values are kEmptyList.
    do {
        push(add(NodeTag::name, expectName()));
    } while (accept(Punct::comma));
    const ListIndex names = listFrom(m);
    const ListIndex values = accept(Punct::assign) ? expressionList() : syntax::kEmptyList;
    return add(NodeTag::localAssign, localToken, names, values);
}

// return [explist] [';'], the last statement of its block
NodeIndex Parser::returnStatement() {
    const TokenIndex returnToken = advance();
    ListIndex values = syntax::kEmptyList;
    // The value list is optional: it is absent when a closer or `;` follows directly.
    if (!endsBlock(peek()) && !at(Punct::semicolon)) {
        values = expressionList();
    }
    accept(Punct::semicolon);
    // After the optional `;`, any token but a closer is a statement after `return` and fails.
    if (!endsBlock(peek())) {
        fail();
    }
    return add(NodeTag::returnStatement, returnToken, values);
}

NodeIndex Parser::breakStatement() {
    if (function_.loops == 0) {
        // This fails before advancing, so errorPos_ equals the statement's start and
        // skipAfterError steps past the `break` itself.
        fail(); // Lua rejects a `break` that leaves no loop
        return syntax::kNoNode;
    }
    return add(NodeTag::breakStatement, advance());
}

// goto Name
NodeIndex Parser::gotoStatement() {
    advance();
    // The node's token is the target name, not `goto`.
    return add(NodeTag::gotoStatement, expectName());
}

// '::' Name '::'
NodeIndex Parser::labelStatement() {
    advance();
    const TokenIndex name = expectName();
    expect(Punct::doubleColon);
    return add(NodeTag::label, name);
}

// varlist '=' explist  |  functioncall
NodeIndex Parser::expressionStatement() {
    // A `=` or `,` after the first suffixed expression makes this an assignment whose token is the
    // statement's first token.
    const TokenIndex start = pos_;
    const NodeIndex first = suffixedExpression();
    if (at(Punct::assign) || at(Punct::comma)) {
        const std::size_t m = mark();
        NodeIndex target = first;
        for (;;) {
            if (!assignable(tree_.node(target).tag)) {
                // After fail() reading sits at the end token, so accept(Punct::comma) returns
                // false and the loop ends.
                fail();
            }
            push(target);
            if (!accept(Punct::comma)) {
                break;
            }
            target = suffixedExpression();
        }
        const ListIndex targets = listFrom(m);
        expect(Punct::assign);
        const ListIndex values = expressionList();
        return add(NodeTag::assign, start, targets, values);
    }
    const NodeTag tag = tree_.node(first).tag;
    if (tag != NodeTag::call && tag != NodeTag::methodCall) {
        fail(); // an expression that is no call cannot stand as a statement
    }
    return add(NodeTag::callStatement, start, first);
}

} // namespace quorvell::deep::lua
