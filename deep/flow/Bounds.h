// Bounds of the value flow, in one place. Each one keeps a hostile script (a join of
// 200,000 literals, 100,000 globals each made of the one before twice, 20,000 chained
// wrappers, mutual recursion) in time and memory near linear in its size. At a bound the
// value concerned becomes unknown (top), which gives no row: no text is ever guessed.
#pragma once

#include <cstdint>

namespace quorvell::deep::flow {

// Texts one value can hold. Command tables that maps register in a loop hold a few dozen
// texts; a join of two such sets (`prefix + name`) stays within this, a table of every
// unit name does not, and is no command list anyway.
inline constexpr std::uint32_t kMaxSetTexts = 128;
// Bytes of all texts of one value together: keeps the product of joins small (a global
// made of the one before twice doubles its length at each step).
inline constexpr std::uint32_t kMaxSetBytes = 8192;
// Bytes of one text: no chat line a player can type is longer than this.
inline constexpr std::uint32_t kMaxTextBytes = 1024;
// Times one flow (an expression feeding a location) is worked out again because what it
// reads grew. Every location grows at most kMaxSetTexts + 16 times before it is top, so
// this is reached only by flows reading very many growing locations; their target then
// becomes top at once instead of being joined again and again.
inline constexpr std::uint32_t kMaxFlowEvaluations = 64;
// Statements looked at to find the assignment a read of a local sees (storedBefore): per
// read, and for the whole script this many per node. Past either, the read keeps every
// value the local is given, as if no assignment were known to run last.
inline constexpr std::uint32_t kMaxStoreScan = 4096;
inline constexpr std::uint32_t kStoreScanPerNode = 4;
// Assignments followed back in a row from one read (`set s = SubString(s, 1, 9)` many
// times over); past this the read keeps every value of the local.
inline constexpr std::uint32_t kMaxStoreHops = 8;
// Expressions nested deeper than this are unknown (the parsers already cap nesting; this
// also bounds long operator chains that a parser builds without nesting its own calls).
inline constexpr std::uint32_t kMaxExpressionDepth = 256;
// Table constructors inside table constructors followed this deep (`{ a = { b = ... } }`).
inline constexpr std::uint32_t kMaxTableDepth = 8;
// Summaries per function ("param i reaches the native's text", "param i is compared with
// param j"): a helper has one or two; more is generated code that gains nothing.
inline constexpr std::uint32_t kMaxSummariesPerFunction = 16;
// Wrappers between a call and the native: deeper chains give no registration, which also
// bounds the length of every chain handed on (20,000 chained wrappers stop here).
inline constexpr std::uint32_t kMaxWrapperDepth = 64;
// Registrations and comparisons found through summaries at call sites, all together: a
// wrapper called from everywhere still yields a bounded list.
inline constexpr std::uint32_t kMaxSummaryUses = 200000;

} // namespace quorvell::deep::flow
