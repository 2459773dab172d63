/*
 * Finds chat commands in a JASS or Lua script in one pass over its tokens. It looks for two
 * things: comparisons of the chat string (GetEventPlayerChatString, possibly cut by SubString or
 * folded by StringCase) with a string literal, and the message arguments of
 * TriggerRegisterPlayerChatEvent calls and of functions that pass a parameter on to one. A stack
 * of frames, one per open bracket above a body frame per function, follows whether each argument
 * is one whole operand and what value it has. Collectors record argument spans of registration and
 * wrapper calls until their `)`. Values flow through names via bindings and through functions via
 * getters, and end up in FinderState as globals, wrappers and rows.
 */
#include "deep/ScriptWalker.h"

#include "deep/Literals.h"

#include <algorithm>

namespace quorvell::deep::detail {

namespace {

// The callee names classifyCallee matches; kMaxMentionTokens caps the tokens mentionedParam reads
// from one argument.
constexpr std::string_view kRegisterNative = "TriggerRegisterPlayerChatEvent";
constexpr std::string_view kChatNative = "GetEventPlayerChatString";
constexpr std::string_view kSubString = "SubString";
constexpr std::string_view kSubStringBJ = "SubStringBJ";
constexpr std::string_view kStringCase = "StringCase";
constexpr std::size_t kMaxMentionTokens = 64;

// Operators that bind an operand tighter than a comparison does, seen before it.
bool bindsBefore(const Token& t) {
    // A name or literal right after one of these is part of a larger expression, so it is not a
    // whole operand; `.` and `:` make a field or method name part of its path.
    if (t.kind != TokenKind::punct) {
        return false;
    }
    switch (t.punct) {
    case Punct::plus:
    case Punct::minus:
    case Punct::star:
    case Punct::slash:
    case Punct::floorDivide:
    case Punct::percent:
    case Punct::caret:
    case Punct::hash:
    case Punct::ampersand:
    case Punct::tilde:
    case Punct::pipe:
    case Punct::shiftLeft:
    case Punct::shiftRight:
    case Punct::concat:
    case Punct::dot:
    case Punct::colon:
        return true;
    default:
        return false;
    }
}

// What, after an operand, makes it part of a larger operand: a binding operator, a call,
// an index, a field (Lua also calls with a string or a table right after a name).
template <bool kLua> bool bindsAfter(const Token& t) {
    // In Lua `f"x"` and `f[[x]]` call f, so a string right after an operand extends it.
    if (kLua && (t.kind == TokenKind::string || t.kind == TokenKind::longString)) {
        return true;
    }
    if (t.kind != TokenKind::punct) {
        return false;
    }
    switch (t.punct) {
    case Punct::lParen:
    case Punct::lBracket:
    case Punct::lBrace:
        return true;
    // `#` is only a prefix length operator, so after an operand it starts something new.
    case Punct::hash:
        return false;
    default:
        return bindsBefore(t);
    }
}

bool isCompareOperator(const Token& t) {
    // Only equality tests count; `a < b` never yields a command row.
    return t.is(Punct::equal) || t.is(Punct::notEqual);
}

Value chatValue(bool prefix, bool anyCase) {
    Value v;
    v.kind = ValueKind::chat;
    v.prefix = prefix;
    v.anyCase = anyCase;
    return v;
}

// Keeping the span and flags lets tryCompare rebuild the token and decode the literal when it is
// compared.
Value tokenValue(ValueKind kind, const Token& t) {
    Value v;
    v.kind = kind;
    v.tokenFlags = t.flags;
    v.token = Span{t.begin, t.end};
    return v;
}

bool isChat(const Value& v) {
    return v.kind == ValueKind::chat;
}

// The value of one argument: its operand when it was exactly one whole operand.
Value argumentValue(const Frame& f) {
    // argValue is already empty when the single operand was bound to an operator, so `f("a" .. x)`
    // gives no value.
    return f.argState == ArgState::single ? f.argValue : Value{};
}

void storeArgument(Frame& f) {
    // Only the first two arguments are kept, which is all closedValue reads.
    if (f.argIndex == 0) {
        f.arg0 = argumentValue(f);
    } else if (f.argIndex == 1) {
        f.arg1 = argumentValue(f);
    }
}

std::uint16_t argumentCount(const Frame& f) {
    // `f()` counts 0, `f(a)` 1, `f(a, b, c)` two commas plus one = 3, and `f(a,)` 2 since a comma
    // was passed.
    const bool any = f.argIndex > 0 || f.argState != ArgState::empty;
    return static_cast<std::uint16_t>(f.argIndex + (any ? 1 : 0));
}

Frame bodyFrame() {
    // A body frame stands for statement level rather than a bracket; captures live only in body
    // frames.
    Frame f;
    f.body = true;
    return f;
}

} // namespace

template <ScriptLanguage L>
ScriptWalker<L>::ScriptWalker(FinderState& state, WalkMode mode)
    : s_(state), mode_(mode), script_(state.script), tokenizer_(state.script), window_(tokenizer_) {
    // Frame 0 is the top-level body and no resize goes below one frame, so frames_.back() is
    // always valid.
    frames_.reserve(64);
    frames_.push_back(bodyFrame());
}

template <ScriptLanguage L> void ScriptWalker<L>::run() {
    for (;;) {
        // prev_ is set only after step, so during step it holds the token before t, and
        // window_.next() gives one token of look-ahead.
        const Token t = window_.current();
        if (t.kind == TokenKind::end) {
            break;
        }
        step(t, window_.next());
        prev_ = t;
        window_.advance();
    }
    // At the end of input each open Lua function is closed as if by its `end`, finishing its
    // pending capture; JASS ends its open function.
    if constexpr (kLua) {
        while (!functions_.empty()) {
            endLuaFunction();
        }
    } else {
        endJassFunction();
    }
    // Finishes whatever the last top-level statement left open.
    statementBoundary(true);
}

// ---------------------------------------------------------------------------- tokens

template <ScriptLanguage L> void ScriptWalker<L>::step(const Token& t, const Token& next) {
    // openBracket and onComma set this when they have already placed the token in a collector, so
    // noteCollectorToken skips it.
    collectorTouched_ = false;
    // Header tokens (function names and parameter lists) are consumed here and never become
    // operands.
    if (header_ != Header::none && onHeaderToken(t, next)) {
        noteCollectorToken(t);
        return;
    }
    switch (t.kind) {
    case TokenKind::name:
        onName(t, next);
        break;
    case TokenKind::punct:
        onPunct(t, next);
        break;
    case TokenKind::string:
    case TokenKind::longString:
        // overflow_ > 0 means brackets nested deeper than kMaxFrames; operands are ignored until
        // those brackets close.
        if (overflow_ == 0) {
            operand(tokenValue(ValueKind::string, t), bindsBefore(prev_), afterCompareNow(), t,
                    next);
        }
        break;
    case TokenKind::integer:
        if (overflow_ == 0) {
            Value v;
            v.kind = ValueKind::integer;
            const auto number = integerValue(text(t));
            // Anything that does not parse or exceeds 0x7FFFFFFF becomes -1, which no SubString
            // start matches: `0x1F` gives 31, `$80000000` gives -1.
            v.number = number && *number <= 0x7FFFFFFF ? static_cast<std::int32_t>(*number) : -1;
            operand(v, bindsBefore(prev_), afterCompareNow(), t, next);
        }
        break;
    case TokenKind::real:
    case TokenKind::rawcode:
        if (overflow_ == 0) {
            // Reals and rawcodes count as operands but carry no value.
            operand(Value{}, bindsBefore(prev_), afterCompareNow(), t, next);
        }
        break;
    default:
        if (overflow_ == 0) {
            // Any other token breaks a whole operand.
            levelOther();
        }
        break;
    }
    noteCollectorToken(t);
}

template <ScriptLanguage L> Keyword ScriptWalker<L>::keywordOf(const Token& t) const {
    // Only names can be keywords; the table used depends on the language.
    if (t.kind != TokenKind::name) {
        return Keyword::none;
    }
    return kLua ? luaKeyword(text(t)) : jassKeyword(text(t));
}

template <ScriptLanguage L> void ScriptWalker<L>::onName(const Token& t, const Token& next) {
    const Keyword k = keywordOf(t);
    if (k != Keyword::none) {
        onKeyword(k, t, next);
        return;
    }
    if constexpr (!kLua) {
        // `endfunction` has 11 bytes, so shorter names are not checked.
        if (t.size() >= 11 && endsJassFunction(text(t))) {
            endJassFunction(); // glued: `endfunctionfunction`, `returnendfunction`
            return;
        }
        // A local declared without a value hides a global of that name.
        if (!functions_.empty() && !s_.globals.empty() && !next.is(Punct::assign) &&
            window_.back(1).kind == TokenKind::name && declaresJassLocal(text(window_.back(2)))) {
            // Records one more assignment, with no value, to a global of that name; in `local
            // string s`, back(2) is the declaring word and back(1) the type.
            noteAssignment(text(t), Span{}, false);
        }
    }
    // Keywords were handled above even in overflow, so JASS functions still end; names give no
    // operand there.
    if (overflow_ > 0) {
        return;
    }
    // A name before `(` is a call. Its context is saved here because openBracket sees the name
    // itself as prev_.
    if (next.is(Punct::lParen)) {
        callPending_ = true;
        callName_ = t;
        callPrecededByBinding_ = bindsBefore(prev_);
        callAfterCompare_ = afterCompareNow();
        return;
    }
    // A name bound to a chat value stands for that value.
    operand(nameValue(t), bindsBefore(prev_), afterCompareNow(), t, next);
}

template <ScriptLanguage L>
void ScriptWalker<L>::onKeyword(Keyword k, const Token& t, const Token& next) {
    if (overflow_ == 0) {
        switch (k) {
        case Keyword::kwTrue:
        case Keyword::kwNull:
        case Keyword::kwNil:
            // `true`, `null` and `nil` are whole operands with no value; only `false` keeps a
            // kind, which closedValue needs for `StringCase(s, false)`.
            operand(Value{}, bindsBefore(prev_), afterCompareNow(), t, next);
            return;
        case Keyword::kwFalse: {
            Value v;
            v.kind = ValueKind::boolFalse;
            operand(v, bindsBefore(prev_), afterCompareNow(), t, next);
            return;
        }
        case Keyword::kwAnd:
        case Keyword::kwOr:
        case Keyword::kwNot:
            // `and`, `or` and `not` end a whole operand but not the statement.
            levelOther();
            return;
        default:
            break;
        }
    }
    // Other keywords act even in overflow; JASS statement words reset it.
    if constexpr (kLua) {
        onLuaKeyword(k, t, next);
    } else {
        onJassKeyword(k, t);
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::onJassKeyword(Keyword k, const Token& t) {
    switch (k) {
    case Keyword::kwTakes:
        // `takes` begins the parameter list that onJassParams reads.
        jassTakes();
        return;
    case Keyword::kwEndfunction:
        endJassFunction();
        return;
    case Keyword::kwFunction:
        if (overflow_ == 0) {
            levelOther(); // `function f` inside a statement: a code value
        }
        return;
    case Keyword::kwReturn:
        // `return` ends the statement, and its value is then captured like an assignment's right
        // side, starting after the keyword.
        statementBoundary(true);
        startCapture(CaptureKind::returnValue, t, t.end);
        return;
    default:
        // Every other JASS keyword (such as `set`, `call`, `if`, `local`) starts a statement and
        // closes brackets left open.
        statementBoundary(true);
        return;
    }
}

template <ScriptLanguage L>
void ScriptWalker<L>::onLuaKeyword(Keyword k, const Token& t, const Token& next) {
    switch (k) {
    case Keyword::kwFunction:
        luaFunctionKeyword(next);
        return;
    case Keyword::kwEnd:
    case Keyword::kwUntil:
        // Lua statements may sit inside brackets, as in `f(function() return x end)`, so open
        // brackets are kept.
        statementBoundary(false);
        closeLuaBlock();
        return;
    case Keyword::kwDo:
    // Each block is counted once: `while` and `for` by their `do`, `if` and `repeat` by
    // themselves, functions in beginLuaFunction; `end` or `until` takes one away.
    case Keyword::kwIf:
    case Keyword::kwRepeat:
        statementBoundary(false);
        ++blockDepth_;
        return;
    case Keyword::kwIn:
        statementBoundary(false);
        // At `in`, the names just read are the loop's variables.
        luaForNames();
        return;
    case Keyword::kwReturn:
        statementBoundary(false);
        startCapture(CaptureKind::returnValue, t, t.end);
        return;
    default:
        statementBoundary(false);
        return;
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::onPunct(const Token& t, const Token& next) {
    switch (t.punct) {
    case Punct::lParen:
    // Brackets are handled even in overflow, so overflow_ counts down as they close.
    case Punct::lBracket:
    case Punct::lBrace:
        openBracket(t);
        return;
    case Punct::rParen:
    case Punct::rBracket:
    case Punct::rBrace:
        closeBracket(t, next);
        return;
    default:
        break;
    }
    if (overflow_ > 0) {
        return;
    }
    switch (t.punct) {
    case Punct::comma:
        onComma(t);
        return;
    case Punct::assign:
        onAssign(t);
        return;
    case Punct::equal:
    case Punct::notEqual:
        onCompare(t);
        return;
    default:
        levelOther();
        return;
    }
}

// Every token inside a registration call's brackets belongs to its current argument,
// except its own commas; the innermost call being read takes it.
template <ScriptLanguage L> void ScriptWalker<L>::noteCollectorToken(const Token& t) {
    if (collectorTouched_ || collectors_.empty()) {
        return;
    }
    Collector& c = collectors_.back();
    // The first token after `(` or a comma opens the argument; its begin is kept only while fewer
    // than kMaxArgs spans are stored, and argCount stops at 0xFFFF.
    if (!c.argOpen) {
        if (c.argCount < kMaxArgs) {
            c.args[c.argCount].begin = t.begin;
        }
        if (c.argCount < 0xFFFF) {
            ++c.argCount;
        }
        c.argOpen = true;
    }
    // Every token extends the open argument, so in `TriggerRegisterPlayerChatEvent(t, Player(0),
    // "-x", true)` the second argument spans `Player(0)` whole; the call's own `)` was already
    // taken by closeBracket.
    if (c.argCount <= kMaxArgs) {
        c.args[c.argCount - 1u].end = t.end;
    }
}

// ----------------------------------------------------------------------- expressions

template <ScriptLanguage L>
void ScriptWalker<L>::operand(const Value& v, bool precededByBinding, bool afterCompare,
                              const Token& last, const Token& next) {
    Frame& f = frames_.back();
    // Whole means no operator binds it on either side: in `s == "-go" then` the literal is whole,
    // in `s == "-go" .. x` it is not.
    const bool full = !precededByBinding && !bindsAfter<kLua>(next);
    // The first operand of an argument sets its value; a second one makes the argument mixed, with
    // no value.
    if (f.argState == ArgState::empty) {
        f.argState = ArgState::single;
        f.argValue = full ? v : Value{};
    } else {
        f.argState = ArgState::mixed;
    }
    // A comparison is tried only when this operand is whole and directly follows the `==` or `~=`
    // recorded in onCompare.
    if (f.compareActive && afterCompare && full) {
        tryCompare(f.compareLeft, v, f.compareAt, f.compareLine);
    }
    f.compareActive = false;
    f.lastFull = full;
    f.lastValue = v;
    f.lastEnd = last.end;
    if (f.body && f.capture.kind != CaptureKind::none) {
        const Keyword nextWord = keywordOf(next);
        // The expression goes on after an operator, a call or index, a comma, a comparison (the
        // Punct values from equal to greaterEqual), `and` or `or`; otherwise the captured right
        // side ends here, as at the `)` of `s = GetEventPlayerChatString()`.
        const bool continues = bindsAfter<kLua>(next) || next.is(Punct::comma) ||
                               (next.kind == TokenKind::punct && next.punct >= Punct::equal &&
                                next.punct <= Punct::greaterEqual) ||
                               nextWord == Keyword::kwAnd || nextWord == Keyword::kwOr;
        if (!continues) {
            finishCapture(f, last.end);
        }
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::levelOther() {
    // Marks the current argument as not one whole operand and drops any pending comparison.
    Frame& f = frames_.back();
    f.argState = ArgState::mixed;
    f.compareActive = false;
    f.lastFull = false;
}

template <ScriptLanguage L> bool ScriptWalker<L>::afterCompareNow() const {
    return afterCompareFrom(frames_.back());
}

template <ScriptLanguage L> bool ScriptWalker<L>::afterCompareFrom(const Frame& f) const {
    // The compare operator must be the token just before, matched by its offset.
    return f.compareActive && isCompareOperator(prev_) && prev_.begin == f.compareAt;
}

template <ScriptLanguage L> Value ScriptWalker<L>::nameValue(const Token& t) const {
    const std::string_view name = text(t);
    // Searched from the newest binding, so an inner function's binding, or a cleared one, hides an
    // outer one.
    for (std::size_t i = bindings_.size(); i-- > 0;) {
        if (text(bindings_[i].name) == name) {
            return bindings_[i].chat;
        }
    }
    return tokenValue(ValueKind::name, t);
}

template <ScriptLanguage L> void ScriptWalker<L>::openBracket(const Token& t) {
    // A `(` is a call only right after the name onName marked; `(a)(b)` opens a plain group.
    const bool call = t.is(Punct::lParen) && callPending_ && prev_.begin == callName_.begin;
    callPending_ = false;
    // Past kMaxFrames no frame is pushed; overflow_ counts the unmatched opens so the closes pair
    // up with them.
    if (overflow_ > 0 || frames_.size() >= kMaxFrames) {
        ++overflow_;
        return;
    }
    Frame& f = frames_.emplace_back();
    f.callee = t.is(Punct::lBracket) ? Callee::bracket
                                     : (t.is(Punct::lBrace) ? Callee::brace : Callee::group);
    // For a call the context was saved before the name; for other brackets it comes from prev_ and
    // the enclosing frame, now second from the back.
    f.precededByBinding = call ? callPrecededByBinding_ : bindsBefore(prev_);
    f.afterCompare = call ? callAfterCompare_ : afterCompareFrom(frames_[frames_.size() - 2]);
    std::uint32_t wrapper = 0;
    if (call) {
        f.callee = classifyCallee(callName_, f, wrapper);
    }
    // Registration and wrapper calls get a collector, at most kMaxCollectors open at once; a call
    // beyond that gives no row.
    const bool collects = f.callee == Callee::registration || f.callee == Callee::wrapper;
    if (collects && collectors_.size() < kMaxCollectors) {
        Collector c;
        c.frame = static_cast<std::uint32_t>(frames_.size() - 1);
        c.wrapper = f.callee == Callee::wrapper;
        c.wrapperIndex = wrapper;
        // back(2) is `:` in `obj:method(`, where the object fills a hidden first parameter.
        c.colonCall = kLua && window_.back(2).is(Punct::colon);
        c.anchor = callName_.begin;
        c.anchorLine = callName_.line;
        collectors_.push_back(c);
        // The `(` itself is no argument token; an outer collector's argument still reaches the
        // matching `)` when that is noted.
        collectorTouched_ = true;
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::closeBracket(const Token& t, const Token& next) {
    if (overflow_ > 0) {
        // A close that matches an uncounted open only lowers the overflow count.
        --overflow_;
        return;
    }
    if (frames_.back().body) {
        levelOther(); // a closer without an opener
        return;
    }
    Frame& f = frames_.back();
    // The last argument has no comma after it, so it is stored here.
    storeArgument(f);
    const Value value = closedValue(f);
    const bool precededByBinding = f.precededByBinding;
    const bool afterCompare = f.afterCompare;
    frames_.pop_back();
    // The collector belongs to the popped frame when its index equals the new size.
    if (!collectors_.empty() && collectors_.back().frame == frames_.size()) {
        Collector c = collectors_.back();
        collectors_.pop_back();
        finishCollector(c, t);
    }
    // The whole bracket, with its value, becomes one operand of the enclosing frame; `(s)` keeps
    // s's value.
    operand(value, precededByBinding, afterCompare, t, next);
}

template <ScriptLanguage L> Value ScriptWalker<L>::closedValue(const Frame& f) const {
    const std::uint16_t args = argumentCount(f);
    // `GetEventPlayerChatString()` is the chat, `SubString(chat, 0, 5)` a chat prefix, and
    // `StringCase(chat, false)` matches any case and keeps the prefix flag.
    switch (f.callee) {
    case Callee::chatString:
        return args == 0 ? chatValue(false, false) : Value{};
    case Callee::getter:
        return f.calleeValue;
    case Callee::subString:
    case Callee::subStringBJ: {
        // SubString counts from 0 and SubStringBJ from 1, so only a cut from the first character
        // gives a prefix.
        const std::int32_t start = f.callee == Callee::subString ? 0 : 1;
        if (args == 3 && isChat(f.arg0) && f.arg1.kind == ValueKind::integer &&
            f.arg1.number == start) {
            return chatValue(true, f.arg0.anyCase);
        }
        return Value{};
    }
    case Callee::stringCase:
        if (args == 2 && isChat(f.arg0) && f.arg1.kind == ValueKind::boolFalse) {
            return chatValue(f.arg0.prefix, true);
        }
        return Value{};
    case Callee::group:
        // Only a `(x)` group with one argument passes x on; `[` and `{` are no groups and give no
        // value.
        return args == 1 ? f.arg0 : Value{};
    default:
        return Value{};
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::onComma(const Token& t) {
    Frame& f = frames_.back();
    // A comma at statement level (`local a, b`) only breaks the operand.
    if (f.body) {
        levelOther();
        return;
    }
    storeArgument(f);
    if (f.argIndex < 0xFFFF) {
        ++f.argIndex;
    }
    f.argState = ArgState::empty;
    f.compareActive = false;
    f.lastFull = false;
    // A comma of a nested call is only an argument token of the outer collector; the frame index
    // tells whether this comma delimits the collector's own arguments.
    if (collectors_.empty() || collectors_.back().frame != frames_.size() - 1) {
        return;
    }
    Collector& c = collectors_.back();
    collectorTouched_ = true;
    if (!c.argOpen) { // an empty argument
        if (c.argCount < kMaxArgs) {
            c.args[c.argCount] = Span{t.begin, t.begin};
        }
        if (c.argCount < 0xFFFF) {
            ++c.argCount;
        }
    }
    if (c.argCount <= kMaxArgs) {
        // delimiters[i] is the offset of the comma that ends argument i.
        c.delimiters[c.argCount - 1u] = t.begin;
    }
    c.argOpen = false;
}

template <ScriptLanguage L> void ScriptWalker<L>::onCompare(const Token& t) {
    Frame& f = frames_.back();
    // The left side counts only when the last operand was whole and ended at the token just
    // before: in `GetEventPlayerChatString() == "-go"` that is the `)`.
    const bool left = f.lastFull && f.lastEnd == prev_.end;
    f.compareActive = left;
    f.compareLeft = f.lastValue;
    f.compareAt = t.begin;
    f.compareLine = t.line;
    // The comparison itself is not a whole argument value.
    f.argState = ArgState::mixed;
    f.lastFull = false;
}

template <ScriptLanguage L>
void ScriptWalker<L>::tryCompare(const Value& a, const Value& b, std::uint32_t at,
                                 std::uint32_t line) {
    // Comparisons are recorded only in full mode.
    if (mode_ != WalkMode::full) {
        return;
    }
    const Value* chat = &a;
    const Value* literal = &b;
    // Either order works: `"-go" == s` and `s == "-go"`.
    if (!isChat(a)) {
        std::swap(chat, literal);
    }
    if (!isChat(*chat) || literal->kind != ValueKind::string) {
        return;
    }
    PendingRow row;
    Token token;
    token.begin = literal->token.begin;
    token.end = literal->token.end;
    token.flags = literal->tokenFlags;
    // The first byte tells a long string `[[...]]` from a quoted one, which decode differently.
    token.kind = script_[token.begin] == '[' ? TokenKind::longString : TokenKind::string;
    row.command = literalValue(script_, L, token);
    if (row.command.empty()) {
        return; // no chat message is empty, and every message starts with ""
    }
    // A comparison row is anchored at the operator and is a prefix or exact command by the chat
    // value's prefix flag.
    row.anchor = at;
    row.line = line;
    row.kind = chat->prefix ? CommandKind::prefix : CommandKind::compared;
    row.anyCase = chat->anyCase;
    pushRow(std::move(row));
}

// ------------------------------------------------------------------------ statements

template <ScriptLanguage L> void ScriptWalker<L>::onAssign(const Token& t) {
    Frame& f = frames_.back();
    // back(1), the token before `=`, is the target; an `=` inside a bracket or after `a[i]` is no
    // assignment to a name.
    const Token& target = window_.back(1);
    if (!f.body || target.kind != TokenKind::name || keywordOf(target) != Keyword::none) {
        levelOther(); // a table field `{ a = 1 }`, an array element `a[i] = 1`
        return;
    }
    const Token& before = window_.back(2);
    // `a, b = ...`: every listed name loses its value and nothing is captured.
    if (kLua && before.is(Punct::comma)) {
        multipleTargets();
        levelOther();
        return;
    }
    if (before.is(Punct::dot) || before.is(Punct::colon)) {
        levelOther(); // a field: `a.b = 1`
        return;
    }
    startCapture(CaptureKind::assign, target, t.end);
    // JASS defines a global only from `string s = ...`; Lua from any plain assignment.
    frames_.back().capture.declaredText = kLua || text(before) == "string";
}

template <ScriptLanguage L>
void ScriptWalker<L>::startCapture(CaptureKind kind, const Token& name, std::uint32_t rhsBegin) {
    Frame& body = frames_.back();
    // Captures live only at statement level and not in overflow.
    if (!body.body || overflow_ > 0) {
        return;
    }
    // A capture still open ends where the previous token ended.
    if (body.capture.kind != CaptureKind::none) {
        finishCapture(body, prev_.end);
    }
    body.capture = Capture{kind, Span{name.begin, name.end}, rhsBegin};
    // Resets the operand state so the target name, already read as an operand, is not part of the
    // value.
    body.argState = ArgState::empty;
    body.compareActive = false;
    body.lastFull = false;
}

template <ScriptLanguage L> void ScriptWalker<L>::finishCapture(Frame& body, std::uint32_t end) {
    const Capture c = body.capture;
    // The kind is cleared first; the value is the body's argument, present only when the right
    // side was one whole operand.
    body.capture.kind = CaptureKind::none;
    const Value value = argumentValue(body);
    body.argState = ArgState::empty;
    if (c.kind == CaptureKind::assign) {
        if (mode_ == WalkMode::full) {
            // max keeps the span empty rather than reversed when the capture ends before its right
            // side begins.
            noteAssignment(text(c.name), Span{c.rhsBegin, std::max(end, c.rhsBegin)},
                           atDefinitionLevel() && c.declaredText);
        }
        // A chat value binds the name; any other value clears its bindings, so `s =
        // GetEventPlayerChatString()` then `s = ""` leaves s unbound.
        if (isChat(value)) {
            bind(c.name, value);
        } else {
            unbind(text(c.name));
        }
    } else if (c.kind == CaptureKind::returnValue && isChat(value) && mode_ == WalkMode::full &&
               !functions_.empty() && functions_.back().named) {
        // A named function returning the chat becomes a getter: after `function Cmd() return
        // GetEventPlayerChatString() end`, a call `Cmd()` stands for the chat. Lua keys `M:get` as
        // `M.get`, the form calleeKey builds.
        const NameRef name = functions_.back().name;
        std::string key = s_.names.substr(name.begin, name.size);
        if constexpr (kLua) {
            std::replace(key.begin(), key.end(), ':', '.');
        }
        s_.getters.insert_or_assign(std::move(key), value);
    }
}

// Ends what a statement left open. JASS: a statement word also closes the brackets a
// line left open (none may stay open across a JASS line).
template <ScriptLanguage L> void ScriptWalker<L>::statementBoundary(bool closeBrackets) {
    callPending_ = false;
    if (closeBrackets) {
        // The current function's body frame is at frameBase, and outside functions it is frame 0;
        // frames above it are dropped.
        const std::size_t body = functions_.empty() ? 0 : functions_.back().frameBase;
        if (frames_.size() > body + 1) {
            frames_.resize(body + 1);
            // Collectors of dropped frames go too, so an unclosed registration call gives no row.
            while (!collectors_.empty() && collectors_.back().frame > body) {
                collectors_.pop_back();
            }
        }
        // No bracket reaches past a statement word here, so any overflow ends with it.
        overflow_ = 0;
    }
    Frame& f = frames_.back();
    // Only a body frame holds statement state; inside a bracket nothing more is reset.
    if (!f.body || overflow_ > 0) {
        return;
    }
    if (f.capture.kind != CaptureKind::none) {
        finishCapture(f, prev_.end);
    }
    f.argState = ArgState::empty;
    f.compareActive = false;
    f.lastFull = false;
}

// JASS: `string` globals (outside functions) whose value is a join of literals and names
// define names; inside functions only assignments to names already defined count. Lua:
// every plain assignment counts; those in top-level code define.
template <ScriptLanguage L>
void ScriptWalker<L>::noteAssignment(std::string_view name, Span value, bool definition) {
    if (name.empty()) {
        return;
    }
    // Each added global sets the bit nameFilterBit picks for its name; for JASS assignments that
    // define nothing, a clear bit skips the map lookup.
    const std::size_t bit = nameFilterBit(name);
    std::uint64_t& filterWord = s_.globalsFilter[bit / 64];
    const std::uint64_t filterMask = std::uint64_t{1} << (bit % 64);
    if (!kLua && !definition && (filterWord & filterMask) == 0) {
        return;
    }
    auto it = s_.globals.find(name);
    if (it == s_.globals.end()) {
        // readJoin fills atoms_ and fails when the value is not a join of literals and names.
        if (!kLua && (!definition || !readJoin(script_, L, value, atoms_))) {
            return; // JASS follows only globals whose value may be a text
        }
        // At kMaxNames new names are no longer followed; known ones still count.
        if (s_.globals.size() >= kMaxNames) {
            return;
        }
        it = s_.globals.emplace(name, NameInfo{}).first;
        filterWord |= filterMask;
    }
    NameInfo& info = it->second;
    // The count saturates instead of wrapping.
    if (info.assignments < 0xFFFFFFFFu) {
        ++info.assignments;
    }
    // Only the first definition keeps its value span; later ones count only as assignments.
    if (definition && !info.defined) {
        info.defined = true;
        info.value = value;
    }
}

// Lua `a, b = ...` and `local a, b = ...`: each target is assigned, none defined.
template <ScriptLanguage L> void ScriptWalker<L>::multipleTargets() {
    // back(1) is the name before `=`, back(2) a comma, back(3) the name before that, and so on:
    // `a, b = f()` visits b then a, within the look-behind window.
    for (std::size_t k = 1; k + 1 < TokenWindow<Tokenizer>::kLookBehind; k += 2) {
        const Token& name = window_.back(k);
        if (name.kind != TokenKind::name || keywordOf(name) != Keyword::none) {
            break;
        }
        if (mode_ == WalkMode::full) {
            noteAssignment(text(name), Span{}, false);
        }
        unbind(text(name));
        if (!window_.back(k + 1).is(Punct::comma)) {
            break;
        }
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::bind(Span name, const Value& chat) {
    // Only the current function's bindings are updated in place; a name bound in an enclosing
    // function gets a new binding, which nameValue finds first.
    const std::size_t from = functions_.empty() ? 0 : functions_.back().bindingsBegin;
    for (std::size_t i = from; i < bindings_.size(); ++i) {
        if (text(bindings_[i].name) == text(name)) {
            bindings_[i].chat = chat;
            return;
        }
    }
    // Past kMaxBindings new names are not bound.
    if (bindings_.size() < kMaxBindings) {
        bindings_.push_back(Binding{name, chat});
    }
}

// A name given another value: every binding of it is cleared (kept in place, so that
// it also hides a binding of an enclosing function).
template <ScriptLanguage L> void ScriptWalker<L>::unbind(std::string_view name) {
    for (Binding& b : bindings_) {
        if (text(b.name) == name) {
            b.chat = Value{};
        }
    }
}

// ----------------------------------------------------------------------------- calls

template <ScriptLanguage L>
Callee ScriptWalker<L>::classifyCallee(const Token& name, Frame& frame, std::uint32_t& wrapper) {
    // Fixed natives are matched first, then getters recorded so far, then wrappers.
    const std::string_view word = text(name);
    if (word == kChatNative) {
        return Callee::chatString;
    }
    if (word == kSubString) {
        return Callee::subString;
    }
    if (word == kSubStringBJ) {
        return Callee::subStringBJ;
    }
    if (word == kStringCase) {
        return Callee::stringCase;
    }
    if (word == kRegisterNative) {
        // Registration calls are collected only in full mode.
        return mode_ == WalkMode::full ? Callee::registration : Callee::other;
    }
    if (!s_.getters.empty()) {
        const auto it = s_.getters.find(calleeKey(name));
        if (it != s_.getters.end()) {
            frame.calleeValue = it->second;
            return Callee::getter;
        }
    }
    // Wrapper calls are collected in wrapperCalls mode for Lua and in full mode for JASS.
    const bool wrappersNow = kLua ? mode_ == WalkMode::wrapperCalls : mode_ == WalkMode::full;
    if (wrappersNow && !s_.wrappers.empty()) {
        wrapper = findWrapper(name);
        // kAmbiguous means no single wrapper fits.
        if (wrapper != kAmbiguous) {
            return Callee::wrapper;
        }
    }
    return Callee::other;
}

// The callee as written: JASS its name; Lua its dotted path (`a.b:c` read as `a.b.c`).
template <ScriptLanguage L> const std::string& ScriptWalker<L>::calleeKey(const Token& name) {
    // Returns scratch_, so the result is valid only until the next calleeKey or findWrapper call.
    scratch_.assign(text(name));
    if constexpr (kLua) {
        // The current token is the `(`; the name is back(1).
        for (std::size_t k = 2; k + 1 < TokenWindow<Tokenizer>::kLookBehind; k += 2) {
            const Token& sep = window_.back(k);
            const Token& part = window_.back(k + 1);
            if (!(sep.is(Punct::dot) || sep.is(Punct::colon)) || part.kind != TokenKind::name) {
                break;
            }
            // Parts are put in front and `:` is written as `.`: for `a.b:c(`, back(3) is b and
            // back(5) is a, giving `a.b.c`.
            scratch_.insert(0, ".");
            scratch_.insert(0, text(part));
        }
    }
    return scratch_;
}

// JASS: the wrapper of that name. Lua: the wrapper of that dotted path, else the one
// wrapper whose last part it is, when no other function of the script ends in it.
template <ScriptLanguage L> std::uint32_t ScriptWalker<L>::findWrapper(const Token& name) {
    // The dotted path is looked up whole first.
    const auto full = s_.wrapperByKey.find(calleeKey(name));
    if (full != s_.wrapperByKey.end()) {
        return full->second;
    }
    if constexpr (kLua) {
        scratch_.assign(text(name));
        const auto last = s_.wrapperByLastPart.find(scratch_);
        const auto defined = s_.definitionsByLastPart.find(scratch_);
        // The last part alone is used only when exactly one function of the script ends in it; a
        // kAmbiguous stored for a shared last part is returned as it is.
        if (last != s_.wrapperByLastPart.end() && defined != s_.definitionsByLastPart.end() &&
            defined->second == 1) {
            return last->second;
        }
    }
    return kAmbiguous;
}

template <ScriptLanguage L>
void ScriptWalker<L>::finishCollector(Collector& c, const Token& close) {
    // c.close is the offset of the `)`.
    c.close = close.begin;
    // An open last argument ends at the `)`.
    if (c.argOpen) {
        if (c.argCount <= kMaxArgs) {
            c.delimiters[c.argCount - 1u] = close.begin;
        }
    } else if (c.argCount > 0 && c.argCount < kMaxArgs) { // a trailing comma
        // In `f(a,)` argCount is 1 after the comma; an empty second argument at the `)` makes it
        // 2.
        c.args[c.argCount] = Span{close.begin, close.begin};
        c.delimiters[c.argCount] = close.begin;
        ++c.argCount;
    }
    if (c.wrapper) {
        wrapperRows(c);
    } else {
        registrationRow(c);
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::registrationRow(const Collector& c) {
    if (c.argCount < 3 || !readJoin(script_, L, c.args[2], atoms_)) {
        return; // no text argument, or one that is not made of literals and names
    }
    ParamHit hit;
    // A text built from a parameter of an open function depends on the caller; only that parameter
    // alone, in a named function, makes it a wrapper.
    if (usesParam(atoms_, hit)) {
        if (hit.named && atoms_.size() == 1) {
            addShape(hit.index, c); // a wrapper passes its parameter on
        }
        return;
    }
    PendingRow row;
    row.anchor = c.anchor;
    row.line = c.anchorLine;
    row.player = playerCell(script_, L, c.args[1]);
    if (c.argCount >= 4) {
        // The match cell is read from the comma after the message to the `)`.
        row.match = windowMatchCell(script_, c.delimiters[2], c.close);
    }
    // The row keeps the message as its span in the script.
    row.text = c.args[2];
    pushRow(std::move(row));
}

template <ScriptLanguage L> void ScriptWalker<L>::wrapperRows(const Collector& c) {
    const Wrapper& w = s_.wrappers[c.wrapperIndex];
    // In `obj:f(x)` the object fills parameter 0, so parameter i is written argument i - 1:
    // `M:on(msg)` called as `m:on("-x")` reads "-x" for msg.
    const std::int32_t shift = c.colonCall ? 1 : 0;
    // Only the first kMaxArgs argument spans were stored.
    const std::int32_t args = std::min<std::int32_t>(c.argCount, std::int32_t{kMaxArgs});
    const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };
    const auto argument = [&](std::int32_t param) { return param - shift; };
    for (const Shape& shape : w.shapes) {
        const std::int32_t ti = argument(shape.textParam);
        ParamHit hit;
        // A shape is skipped when its argument is missing, not a join of literals and names, or
        // itself built from a parameter.
        if (ti < 0 || ti >= args || !readJoin(script_, L, c.args[at(ti)], atoms_) ||
            usesParam(atoms_, hit)) {
            continue; // no text, or one that needs a second level of wrappers
        }
        PendingRow row;
        row.anchor = c.anchor;
        row.line = c.anchorLine;
        row.text = c.args[at(ti)];
        row.player = shape.playerCell;
        // A shape either fixes the player cell or takes it from an argument; a missing argument
        // gives an empty cell, and the match works the same way.
        if (shape.playerParam >= 0) {
            const std::int32_t pi = argument(shape.playerParam);
            row.player = pi >= 0 && pi < args ? playerCell(script_, L, c.args[at(pi)]) : "";
        }
        row.match = shape.matchCell;
        if (shape.exactParam >= 0) {
            const std::int32_t ei = argument(shape.exactParam);
            row.match = ei >= 0 && ei < args
                            ? argumentCell(script_, c.args[at(ei)].begin, c.delimiters[at(ei)])
                            : "";
        }
        pushRow(std::move(row));
    }
}

template <ScriptLanguage L>
void ScriptWalker<L>::addShape(std::int32_t textParam, const Collector& c) {
    // Shapes are recorded only in full mode and only inside a named function.
    if (mode_ != WalkMode::full || currentNamed_ < 0) {
        return;
    }
    Shape shape;
    shape.textParam = textParam;
    // If the player argument names one parameter, each call supplies it; otherwise its text is
    // fixed in the shape.
    shape.playerParam = mentionedParam(c.args[1]);
    if (shape.playerParam < 0) {
        shape.playerCell = playerCell(script_, L, c.args[1]);
    }
    if (c.argCount >= 4) {
        // The fourth argument is handled the same way for the match.
        shape.exactParam = mentionedParam(c.args[3]);
        if (shape.exactParam < 0) {
            shape.matchCell = windowMatchCell(script_, c.delimiters[2], c.close);
        }
    }
    const NameRef name = functions_[static_cast<std::size_t>(currentNamed_)].name;
    std::string key = s_.names.substr(name.begin, name.size);
    std::string lastPart = key;
    if constexpr (kLua) {
        // Lua keys use `.` for `:`; the last part follows the final `.`, or is the whole key when
        // there is none, since rfind gives npos and npos + 1 is 0.
        std::replace(key.begin(), key.end(), ':', '.');
        lastPart = key.substr(key.rfind('.') + 1);
    }
    // A function's first shape creates its wrapper; a second wrapper with the same last part marks
    // that part kAmbiguous.
    auto [it, added] =
        s_.wrapperByKey.try_emplace(key, static_cast<std::uint32_t>(s_.wrappers.size()));
    if (added) {
        s_.wrappers.push_back(Wrapper{key, lastPart, {}});
        const auto [last, first] = s_.wrapperByLastPart.try_emplace(lastPart, it->second);
        if (!first && last->second != it->second) {
            last->second = kAmbiguous;
        }
    }
    Wrapper& w = s_.wrappers[it->second];
    // At most kMaxShapes shapes per wrapper are kept.
    if (w.shapes.size() < kMaxShapes) {
        w.shapes.push_back(std::move(shape));
    }
}

// The one parameter of the enclosing named function an argument names (`p`,
// `p.handle`, `s__User_self[p]`), or -1 when it names none or several.
template <ScriptLanguage L> std::int32_t ScriptWalker<L>::mentionedParam(Span argument) {
    std::vector<Token> tokens;
    // At most kMaxMentionTokens tokens of the argument are read.
    readSpan(script_, L, argument, kMaxMentionTokens, tokens);
    std::int32_t found = -1;
    for (const Token& t : tokens) {
        if (t.kind != TokenKind::name) {
            continue;
        }
        const ParamHit hit = findParam(text(t));
        if (!hit.found || !hit.named) {
            continue;
        }
        // Two different parameters give -1; one parameter named twice still counts.
        if (found >= 0 && found != hit.index) {
            return -1;
        }
        found = hit.index;
    }
    return found;
}

template <ScriptLanguage L>
bool ScriptWalker<L>::usesParam(const std::vector<Atom>& atoms, ParamHit& hit) {
    for (const Atom& a : atoms) {
        // Only name atoms can be parameters; hit holds the first one found.
        if (a.token.kind == TokenKind::name) {
            hit = findParam(text(a.token));
            if (hit.found) {
                return true;
            }
        }
    }
    return false;
}

// A parameter of the open functions, innermost first, up to the innermost named one.
template <ScriptLanguage L>
typename ScriptWalker<L>::ParamHit ScriptWalker<L>::findParam(std::string_view name) const {
    // Anonymous functions see the parameters of the functions around them; the search stops after
    // the innermost named one, and the index is relative to the first parameter of the function
    // that has it.
    for (std::size_t i = functions_.size(); i-- > 0;) {
        const FunctionFrame& f = functions_[i];
        for (std::size_t j = f.paramsBegin; j < f.paramsEnd && j < params_.size(); ++j) {
            if (paramName(j) == name) {
                return ParamHit{true, f.named, static_cast<std::int32_t>(j - f.paramsBegin)};
            }
        }
        if (f.named) {
            break;
        }
    }
    return ParamHit{};
}

template <ScriptLanguage L> std::string_view ScriptWalker<L>::paramName(std::size_t index) const {
    const Span p = params_[index];
    // kImplicitSelf marks the hidden `self` of a method.
    return p.begin == kImplicitSelf ? std::string_view("self") : text(p);
}

template <ScriptLanguage L> void ScriptWalker<L>::pushRow(PendingRow row) {
    constexpr std::size_t kRowCost = sizeof(PendingRow);
    // A row costs its size plus its strings; a row that would take more than bytesLeft holds is
    // dropped.
    const std::size_t cost = kRowCost + row.player.size() + row.match.size() + row.command.size();
    if (cost > s_.bytesLeft) {
        return;
    }
    s_.bytesLeft -= cost;
    // Rows inside a named function carry its name.
    if (currentNamed_ >= 0) {
        row.named = true;
        row.function = functions_[static_cast<std::size_t>(currentNamed_)].name;
    }
    s_.rows.push_back(std::move(row));
}

// ------------------------------------------------------------------------- functions

template <ScriptLanguage L> bool ScriptWalker<L>::onHeaderToken(const Token& t, const Token& next) {
    // True means the token belonged to the header and is consumed.
    if constexpr (kLua) {
        return onLuaHeader(t);
    } else {
        return onJassParams(t, next);
    }
}

// `takes nothing returns` or `takes T a, T b returns`: the names after the types.
template <ScriptLanguage L> bool ScriptWalker<L>::onJassParams(const Token& t, const Token& next) {
    // For `takes integer a, string b returns nothing`, commas are consumed, a and b are recorded
    // (a type before, a comma or `returns` after), and `returns` ends the header.
    if (t.is(Punct::comma)) {
        return true;
    }
    // A token that cannot be in a parameter list ends the header and is handled normally.
    if (t.kind != TokenKind::name) {
        header_ = Header::none;
        return false;
    }
    if (jassKeyword(text(t)) == Keyword::kwReturns) {
        header_ = Header::none;
        return true;
    }
    const Token& type = window_.back(1);
    // In `takes nothing returns`, `nothing` follows the keyword `takes`, so it is no parameter.
    const bool isParam = type.kind == TokenKind::name && keywordOf(type) == Keyword::none &&
                         (next.is(Punct::comma) || text(next) == "returns");
    // Parameters are kept only for a real function header and up to kMaxParams.
    if (isParam && headerFunction_ && params_.size() < kMaxParams) {
        params_.push_back(Span{t.begin, t.end});
        functions_.back().paramsEnd = static_cast<std::uint32_t>(params_.size());
    }
    return true;
}

// Lua: the name path after `function`, then the parameter list.
template <ScriptLanguage L> bool ScriptWalker<L>::onLuaHeader(const Token& t) {
    // In `function a.b:c(` the path is built as written; a `:` makes it a method with a hidden
    // `self` first.
    if (header_ == Header::luaName) {
        if (t.kind == TokenKind::name) {
            headerName_ += text(t);
            return true;
        }
        if (t.is(Punct::dot) || t.is(Punct::colon)) {
            headerName_ += t.is(Punct::dot) ? '.' : ':';
            headerMethod_ = headerMethod_ || t.is(Punct::colon);
            return true;
        }
        // The first token that is no part of the path ends it.
        header_ = Header::luaParams;
        headerNamed_ = !headerName_.empty();
        if (headerMethod_ && params_.size() < kMaxParams) {
            params_.push_back(Span{kImplicitSelf, kImplicitSelf});
        }
    }
    // Before the `(`, only the `(` itself belongs to the header.
    if (!headerParamsOpen_) {
        if (t.is(Punct::lParen)) {
            headerParamsOpen_ = true;
            return true;
        }
    } else if (t.kind == TokenKind::name) {
        if (params_.size() < kMaxParams) {
            params_.push_back(Span{t.begin, t.end});
        }
        return true;
    } else if (t.is(Punct::comma) || t.is(Punct::ellipsis)) {
        return true;
    } else if (t.is(Punct::rParen)) {
        // `)` ends the list and the body starts.
        beginLuaFunction();
        return true;
    }
    beginLuaFunction(); // not a header after all: the function starts here
    return false;
}

template <ScriptLanguage L> void ScriptWalker<L>::jassTakes() {
    const Token& name = window_.back(1);
    const Token& word = window_.back(2);
    // `function Name takes`: back(1) is the name and back(2) the word before it; otherwise the
    // parameters are read but not recorded.
    headerFunction_ = name.kind == TokenKind::name && keywordOf(name) == Keyword::none &&
                      word.kind == TokenKind::name && opensJassFunction(text(word));
    if (headerFunction_) {
        startJassFunction(name);
    }
    // The parameter list is read in either case, so its names give no operands.
    header_ = Header::jassParams;
}

template <ScriptLanguage L> void ScriptWalker<L>::startJassFunction(const Token& name) {
    // JASS functions do not nest: an open one ends first.
    endJassFunction();
    statementBoundary(true);
    FunctionFrame f;
    f.named = true;
    f.name = addName(text(name));
    // The body frame sits at index 1 over the top-level frame.
    f.frameBase = 1;
    frames_.resize(1);
    frames_.push_back(bodyFrame());
    functions_.push_back(f);
    // The only function is at index 0.
    currentNamed_ = 0;
}

template <ScriptLanguage L> void ScriptWalker<L>::endJassFunction() {
    // Also called at the end of input and before each new function; with none open it does
    // nothing.
    if (functions_.empty()) {
        return;
    }
    statementBoundary(true);
    frames_.resize(1);
    // Everything per function is dropped: bindings, parameters and open calls do not outlive it.
    collectors_.clear();
    functions_.clear();
    params_.clear();
    bindings_.clear();
    currentNamed_ = -1;
    header_ = Header::none;
}

template <ScriptLanguage L> void ScriptWalker<L>::luaFunctionKeyword(const Token& next) {
    // This function's parameters start at the current end of params_.
    headerParamsBegin_ = static_cast<std::uint32_t>(params_.size());
    headerName_.clear();
    headerMethod_ = false;
    headerParamsOpen_ = false;
    // `function a.b(` names itself; `function(` may take its name from an assignment such as
    // `local f = function` or `M.f = function`.
    if (next.kind == TokenKind::name) {
        header_ = Header::luaName;
        headerNamed_ = true;
    } else {
        header_ = Header::luaParams;
        headerNamed_ = assignedName(headerName_);
    }
    statementBoundary(false);
}

// `a.b = function`, `local f = function` at a statement level: the target's path.
template <ScriptLanguage L> bool ScriptWalker<L>::assignedName(std::string& out) const {
    if (!frames_.back().body || !window_.back(1).is(Punct::assign)) {
        return false;
    }
    // back(1) is `=`, and names and dots alternate before it: `M.util.f = function` reads f, util
    // and M and builds `M.util.f`.
    std::size_t k = 2;
    std::string path;
    for (; k + 1 < TokenWindow<Tokenizer>::kLookBehind; k += 2) {
        const Token& part = window_.back(k);
        if (part.kind != TokenKind::name || keywordOf(part) != Keyword::none) {
            return false;
        }
        path.insert(0, text(part));
        if (!window_.back(k + 1).is(Punct::dot)) {
            break;
        }
        path.insert(0, ".");
    }
    const Token& before = window_.back(k + 1);
    // A path that goes on (`:`, `.`), a multiple assignment (`,`) or a target after `]` or `)`
    // (`t[i].f`, `g().f`) gives no name; `local` or a statement start before it does.
    if (before.is(Punct::colon) || before.is(Punct::dot) || before.is(Punct::comma) ||
        before.is(Punct::rBracket) || before.is(Punct::rParen)) {
        return false;
    }
    out = std::move(path);
    return true;
}

template <ScriptLanguage L> void ScriptWalker<L>::beginLuaFunction() {
    header_ = Header::none;
    FunctionFrame f;
    // An anonymous function assigned to nothing stays unnamed.
    f.named = headerNamed_ && !headerName_.empty();
    if (f.named) {
        f.name = addName(headerName_);
        if (mode_ == WalkMode::full) {
            std::string last = headerName_.substr(headerName_.find_last_of(".:") + 1);
            // Counts functions by last part; findWrapper trusts a last-part match only when one
            // function ends in it.
            ++s_.definitionsByLastPart[last];
        }
    }
    // Past kMaxFunctionFrames the function is not tracked, but its block is still counted so its
    // `end` balances.
    if (functions_.size() >= kMaxFunctionFrames) {
        params_.resize(headerParamsBegin_);
        ++blockDepth_;
        return;
    }
    // The function's own `end` brings blockDepth_ back to this value, which closeLuaBlock checks.
    f.blockDepth = blockDepth_++;
    f.frameBase = static_cast<std::uint32_t>(frames_.size());
    // overflowBase lets endLuaFunction restore the overflow count and tell whether the body frame
    // is this function's own.
    f.overflowBase = overflow_;
    f.paramsBegin = headerParamsBegin_;
    f.paramsEnd = static_cast<std::uint32_t>(params_.size());
    f.bindingsBegin = static_cast<std::uint32_t>(bindings_.size());
    functions_.push_back(f);
    // Without room for a body frame the function runs in overflow.
    if (overflow_ == 0 && frames_.size() < kMaxFrames) {
        frames_.push_back(bodyFrame());
    } else {
        ++overflow_;
    }
    updateCurrentNamed();
}

template <ScriptLanguage L> void ScriptWalker<L>::closeLuaBlock() {
    // An `end` with no open block is ignored.
    if (blockDepth_ == 0) {
        return;
    }
    --blockDepth_;
    if (!functions_.empty() && functions_.back().blockDepth == blockDepth_) {
        endLuaFunction();
    }
}

template <ScriptLanguage L> void ScriptWalker<L>::endLuaFunction() {
    const FunctionFrame f = functions_.back();
    // The capture is finished only when the body frame exists and was pushed by this function,
    // with overflow as it was at its start.
    if (frames_.size() > f.frameBase && overflow_ == f.overflowBase) {
        Frame& body = frames_[f.frameBase];
        if (body.capture.kind != CaptureKind::none) {
            finishCapture(body, prev_.end);
        }
    }
    if (frames_.size() > f.frameBase) {
        frames_.resize(f.frameBase);
    }
    overflow_ = f.overflowBase;
    // Calls still open inside the function give no row.
    while (!collectors_.empty() && collectors_.back().frame >= f.frameBase) {
        collectors_.pop_back();
    }
    params_.resize(std::min<std::size_t>(params_.size(), f.paramsBegin));
    // Bindings made inside the function go out of scope; clears that unbind made on outer ones
    // stay.
    bindings_.resize(std::min<std::size_t>(bindings_.size(), f.bindingsBegin));
    functions_.pop_back();
    blockDepth_ = f.blockDepth;
    updateCurrentNamed();
}

// `for a, b in`: the loop's names are assigned.
template <ScriptLanguage L> void ScriptWalker<L>::luaForNames() {
    // back(1) is the name before `in`; `for k, v in pairs(t)` visits v then k.
    for (std::size_t k = 1; k + 1 < TokenWindow<Tokenizer>::kLookBehind; k += 2) {
        const Token& name = window_.back(k);
        if (name.kind != TokenKind::name || keywordOf(name) != Keyword::none) {
            return;
        }
        if (mode_ == WalkMode::full) {
            noteAssignment(text(name), Span{}, false);
        }
        unbind(text(name));
        if (!window_.back(k + 1).is(Punct::comma)) {
            return;
        }
    }
}

template <ScriptLanguage L> NameRef ScriptWalker<L>::addName(std::string_view name) {
    NameRef ref;
    // Names are kept in one pool, s_.names; a NameRef is an offset and a length into it.
    ref.begin = static_cast<std::uint32_t>(s_.names.size());
    ref.size = static_cast<std::uint32_t>(name.size());
    s_.names.append(name);
    return ref;
}

template <ScriptLanguage L> void ScriptWalker<L>::updateCurrentNamed() {
    currentNamed_ = -1;
    // The innermost named function, or -1 when only anonymous ones or none are open.
    for (std::size_t i = functions_.size(); i-- > 0;) {
        if (functions_[i].named) {
            currentNamed_ = static_cast<std::int32_t>(i);
            return;
        }
    }
}

// Where an assignment defines a global: JASS outside functions, Lua outside named ones.
template <ScriptLanguage L> bool ScriptWalker<L>::atDefinitionLevel() const {
    return kLua ? currentNamed_ < 0 : functions_.empty();
}

// Both languages are compiled here from the one template.
template class ScriptWalker<ScriptLanguage::jass>;
template class ScriptWalker<ScriptLanguage::lua>;

} // namespace quorvell::deep::detail
