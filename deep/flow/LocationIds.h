// Special ids of the value flow's location and scope tables (internal).
#pragma once

#include "deep/flow/ValueFlow.h"

#include <cstdint>

namespace quorvell::deep::flow::ids {

// The owner of locations that no function owns (globals): a parameter tag
// never survives being stored there.
inline constexpr FunctionId kNoOwner = 0xFFFFFFFEu;
// declaringScope_ entries besides a scope (kTopLevel is one).
inline constexpr FunctionId kNoScope = 0xFFFFFFFDu;
inline constexpr FunctionId kManyScopes = 0xFFFFFFFCu;
inline constexpr std::uint32_t kNoFlow = 0xFFFFFFFFu;
inline constexpr std::uint32_t kSymbolBits = 29;
inline constexpr std::uint32_t kDeclaredBit = 0x80000000u;
inline constexpr LocationId kUnresolved = 0xFFFFFFFEu;

inline std::uint64_t scopedKey(FunctionId scope, std::uint32_t symbol) {
    return (static_cast<std::uint64_t>(scope + 1u) << 32) | symbol;
}

} // namespace quorvell::deep::flow::ids
