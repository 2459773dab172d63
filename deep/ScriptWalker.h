// ScriptWalker: one pass over a script's tokens that finds the rows of the command
// finder (internal; CommandFinder.h states the rules it implements).
//
// The walk keeps, for every open bracket, a frame: which call it belongs to, its current
// argument's value when that is one operand, the last operand read at that level and a
// comparison waiting for its right side. An operand is a literal, a name, or a closed
// bracket; it counts in a comparison or as an argument's value only when it is whole
// ("full"): no operator that binds tighter stands right before it (`+ - * / .. . :` ...)
// and none, nor a call or index, right after it. Statement levels (a function body, the
// top level) also hold an assignment or a `return` waiting for its value.
//
// Function structure:
//   JASS  a function opens at `takes` when the two words before it are a name and a word
//         that is or ends in `function` (`function f takes`, glued
//         `endfunctionfunction f takes`); it closes at `endfunction`, at a word glued to
//         it (`endfunctionfunction`, `returnendfunction`), or when the next one opens.
//         Statement words (`call`, `set`, `if`, ...) close brackets a line left open.
//   Lua   `function` opens a block and `do`, `if`, `repeat` open one; `end` and `until`
//         close one. A function is named by its header (`function a.b:c(...)`,
//         `local function f(...)`) or by a plain assignment at a statement level
//         (`a.b = function(...)`, `local f = function(...)`); others are anonymous.
//
// Memory stays within the fixed bounds of FinderState.h, plus the rows, the names of
// functions, wrappers and getters, and the global names table.
#pragma once

#include "deep/CallCells.h"
#include "deep/FinderState.h"
#include "deep/JassTokenizer.h"
#include "deep/Keywords.h"
#include "deep/LuaTokenizer.h"
#include "deep/TokenWindow.h"

#include <string>
#include <type_traits>
#include <vector>

namespace quorvell::deep::detail {

enum class WalkMode : std::uint8_t {
    full,         // every row kind, and what later passes and the resolution need
    wrapperCalls, // only calls of the wrappers the full walk found (Lua's second walk)
};

template <ScriptLanguage L> class ScriptWalker {
  public:
    ScriptWalker(FinderState& state, WalkMode mode);
    void run();

  private:
    static constexpr bool kLua = L == ScriptLanguage::lua;
    using Tokenizer = std::conditional_t<kLua, LuaTokenizer, JassTokenizer>;
    enum class Header : std::uint8_t { none, jassParams, luaName, luaParams };
    struct ParamHit {
        bool found = false;
        bool named = false;
        std::int32_t index = -1;
    };

    // Tokens.
    void step(const Token& t, const Token& next);
    void onName(const Token& t, const Token& next);
    void onKeyword(Keyword k, const Token& t, const Token& next);
    void onJassKeyword(Keyword k, const Token& t);
    void onLuaKeyword(Keyword k, const Token& t, const Token& next);
    void onPunct(const Token& t, const Token& next);
    void noteCollectorToken(const Token& t);

    // Expressions.
    void operand(const Value& v, bool precededByBinding, bool afterCompare, const Token& last,
                 const Token& next);
    void levelOther();
    void openBracket(const Token& t);
    void closeBracket(const Token& t, const Token& next);
    void onComma(const Token& t);
    void onAssign(const Token& t);
    void onCompare(const Token& t);
    bool afterCompareNow() const;
    bool afterCompareFrom(const Frame& f) const;
    Value nameValue(const Token& t) const;
    Value closedValue(const Frame& f) const;
    void tryCompare(const Value& a, const Value& b, std::uint32_t at, std::uint32_t line);

    // Statements.
    void startCapture(CaptureKind kind, const Token& name, std::uint32_t rhsBegin);
    void finishCapture(Frame& body, std::uint32_t end);
    void statementBoundary(bool closeBrackets);
    void noteAssignment(std::string_view name, Span value, bool definition);
    void multipleTargets();
    void bind(Span name, const Value& chat);
    void unbind(std::string_view name);

    // Calls.
    Callee classifyCallee(const Token& name, Frame& frame, std::uint32_t& wrapper);
    const std::string& calleeKey(const Token& name);
    std::uint32_t findWrapper(const Token& name);
    void finishCollector(Collector& c, const Token& close);
    void registrationRow(const Collector& c);
    void wrapperRows(const Collector& c);
    void addShape(std::int32_t textParam, const Collector& c);
    std::int32_t mentionedParam(Span argument);
    bool usesParam(const std::vector<Atom>& atoms, ParamHit& hit);
    ParamHit findParam(std::string_view name) const;
    std::string_view paramName(std::size_t index) const;
    void pushRow(PendingRow row);

    // Functions.
    bool onHeaderToken(const Token& t, const Token& next);
    bool onJassParams(const Token& t, const Token& next);
    bool onLuaHeader(const Token& t);
    void jassTakes();
    void startJassFunction(const Token& name);
    void endJassFunction();
    void luaFunctionKeyword(const Token& next);
    bool assignedName(std::string& out) const;
    void beginLuaFunction();
    void closeLuaBlock();
    void endLuaFunction();
    void luaForNames();
    NameRef addName(std::string_view name);
    void updateCurrentNamed();
    bool atDefinitionLevel() const;
    std::string_view text(const Token& t) const { return t.text(script_); }
    std::string_view text(Span s) const { return script_.substr(s.begin, s.end - s.begin); }
    Keyword keywordOf(const Token& t) const;

    FinderState& s_;
    WalkMode mode_;
    std::string_view script_;
    Tokenizer tokenizer_;
    TokenWindow<Tokenizer> window_;
    Token prev_{};
    std::vector<Frame> frames_;
    std::uint32_t overflow_ = 0;
    std::vector<Collector> collectors_;
    bool collectorTouched_ = false;
    std::vector<FunctionFrame> functions_;
    std::int32_t currentNamed_ = -1;
    std::vector<Span> params_;
    std::vector<Binding> bindings_;
    std::uint64_t blockDepth_ = 0;
    // A name right before `(`: the call that bracket opens.
    bool callPending_ = false;
    Token callName_{};
    bool callPrecededByBinding_ = false;
    bool callAfterCompare_ = false;
    // A function header being read.
    Header header_ = Header::none;
    bool headerFunction_ = false; // JASS: the header belongs to a function, not a native
    bool headerNamed_ = false;
    bool headerMethod_ = false;
    bool headerParamsOpen_ = false;
    std::uint32_t headerParamsBegin_ = 0;
    std::string headerName_;
    std::string scratch_;
    std::vector<Atom> atoms_;
};

extern template class ScriptWalker<ScriptLanguage::jass>;
extern template class ScriptWalker<ScriptLanguage::lua>;

} // namespace quorvell::deep::detail
