// The command finder's working state (internal): what one walk over a script learns,
// shared by the walk, the cells of registration rows and the final resolution.
#pragma once

#include "deep/CommandRow.h"
#include "deep/Token.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvell::deep::detail {

// Bounds that keep memory small whatever the input; past them the finder reads less,
// it never fails.
inline constexpr std::size_t kMaxFrames = 1024;        // open brackets tracked
inline constexpr std::size_t kMaxFunctionFrames = 256; // nested Lua functions tracked
inline constexpr std::size_t kMaxCollectors = 8;       // nested registration calls read
inline constexpr std::size_t kMaxArgs = 16;            // arguments of a call read
inline constexpr std::size_t kMaxParams = 256;         // parameters of the open functions
inline constexpr std::size_t kMaxBindings = 16;        // chat variables of open functions
inline constexpr std::size_t kMaxShapes = 16;          // registrations read per wrapper
inline constexpr std::size_t kMaxNames = 1u << 18;     // names the global table holds

struct Span {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// What an operand is known to be.
enum class ValueKind : std::uint8_t { unknown, chat, string, integer, boolFalse, name };

struct Value {
    ValueKind kind = ValueKind::unknown;
    bool prefix = false;         // chat: only a leading part of the message
    bool anyCase = false;        // chat: lower-cased
    std::uint8_t tokenFlags = 0; // string: the token's flags
    std::int32_t number = -1;    // integer (-1 also for integers that do not fit)
    Span token;                  // string, name: the token
};

enum class Callee : std::uint8_t {
    group,   // ( without a callee
    bracket, // [
    brace,   // {
    chatString,
    subString,
    subStringBJ,
    stringCase,
    getter,
    registration,
    wrapper,
    other,
};

enum class ArgState : std::uint8_t { empty, single, mixed };
enum class CaptureKind : std::uint8_t { none, assign, returnValue };

// A statement at a body level waiting for its value.
struct Capture {
    CaptureKind kind = CaptureKind::none;
    Span name;
    std::uint32_t rhsBegin = 0;
    bool declaredText = false; // JASS: declared `string NAME = ...` (a global's definition)
};

// One open bracket, or a statement level (a function body, or the script's top level).
struct Frame {
    Callee callee = Callee::group;
    bool body = false;
    // The operand this bracket makes: what stood before it.
    bool precededByBinding = false;
    bool afterCompare = false;
    Value calleeValue; // Callee::getter: what the getter returns
    std::uint16_t argIndex = 0;
    ArgState argState = ArgState::empty;
    Value argValue;
    Value arg0;
    Value arg1;
    // The last operand at this level, and a comparison waiting for its right side.
    bool lastFull = false;
    std::uint32_t lastEnd = 0;
    Value lastValue;
    bool compareActive = false;
    std::uint32_t compareAt = 0; // the operator's offset and line
    std::uint32_t compareLine = 0;
    Value compareLeft;
    Capture capture;
};

// A registration call, or a call of a wrapper, being read.
struct Collector {
    std::uint32_t frame = 0; // index of its bracket in the frame stack
    bool wrapper = false;
    std::uint32_t wrapperIndex = 0;
    bool colonCall = false;   // Lua obj:m(...)
    std::uint32_t anchor = 0; // the callee's name: offset and line
    std::uint32_t anchorLine = 0;
    std::uint32_t close = 0; // the closing bracket, once read
    std::uint16_t argCount = 0;
    bool argOpen = false;
    std::array<Span, kMaxArgs> args{};
    std::array<std::uint32_t, kMaxArgs> delimiters{}; // the comma (or bracket) after each
};

struct NameRef {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
};

struct FunctionFrame {
    bool named = false;
    NameRef name;                 // in FinderState::names
    std::uint64_t blockDepth = 0; // Lua: the block depth outside it
    std::uint32_t frameBase = 0;  // frame stack size before its body
    std::uint32_t overflowBase = 0;
    std::uint32_t paramsBegin = 0;
    std::uint32_t paramsEnd = 0;
    std::uint32_t bindingsBegin = 0;
};

// A parameter: a span of the script, or the implicit `self` of a Lua method.
inline constexpr std::uint32_t kImplicitSelf = 0xFFFFFFFFu;

struct Binding {
    Span name;
    Value chat;
};

// A registration inside a wrapper: which of the wrapper's parameters feed it.
struct Shape {
    std::int32_t textParam = -1;
    std::int32_t playerParam = -1; // -1: the wrapper's own player argument, in playerCell
    std::int32_t exactParam = -1;  // -1: the wrapper's own flag text, in matchCell
    std::string playerCell;
    std::string matchCell;
};

struct Wrapper {
    std::string key;      // the name compared with callees (Lua: `:` written as `.`)
    std::string lastPart; // Lua: the part after the last `.` or `:`
    std::vector<Shape> shapes;
};

inline constexpr std::uint32_t kAmbiguous = 0xFFFFFFFFu;

struct PendingRow {
    std::uint32_t anchor = 0; // offset and line of what the row is read from
    std::uint32_t line = 0;
    CommandKind kind = CommandKind::registered;
    bool anyCase = false;
    bool named = false;
    NameRef function;
    std::string player;
    std::string match;
    std::string command; // compared rows: known at once
    Span text;           // registered rows: the text argument, resolved at the end
};

// Every assignment of one name the global table follows.
struct NameInfo {
    std::uint32_t assignments = 0;
    bool defined = false; // a definition with its value span was seen
    Span value;
};

struct FinderState {
    std::string_view script;
    ScriptLanguage language = ScriptLanguage::jass;
    // What the rows' strings may still take, all together: rows past it are dropped (only
    // input built to multiply text, e.g. millions of calls of a wrapper, comes near it).
    std::size_t bytesLeft = 0;
    std::string names; // function names, back to back
    std::vector<PendingRow> rows;
    std::vector<Wrapper> wrappers;
    std::unordered_map<std::string, std::uint32_t> wrapperByKey;
    std::unordered_map<std::string, std::uint32_t> wrapperByLastPart; // Lua; kAmbiguous when shared
    std::unordered_map<std::string, std::uint32_t> definitionsByLastPart; // Lua
    std::unordered_map<std::string, Value> getters;
    std::unordered_map<std::string_view, NameInfo> globals;
    std::array<std::uint64_t, 4> globalsFilter{}; // see nameFilterBit
};

// A bit of FinderState::globalsFilter for a name: a name whose bit is clear is not in the
// table, without hashing it (most assignments in a JASS function are to locals).
inline std::size_t nameFilterBit(std::string_view name) {
    const std::size_t mix = name.size() * 31u + static_cast<unsigned char>(name.front()) * 7u +
                            static_cast<unsigned char>(name.back());
    return mix % 256u;
}

} // namespace quorvell::deep::detail
