// Paths: the dotted name an expression spells (`a`, `a.b.c`), as Lua headers, calls and
// globals name things, and the interning of names into small numbers.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvell::deep::flow {

// The longest path followed (`a.b.c...`): longer ones name nothing.
inline constexpr std::uint32_t kMaxPathParts = 16;

// Writes the path of `expression` to `out` (replacing what it held) and returns true when
// it is a name, or a field of a path (`a.b`); false for anything else.
bool pathOf(const syntax::SyntaxTree& tree, syntax::NodeIndex expression, std::string& out);

// Names to small numbers, first seen first. The views must outlive the table.
class Interner {
  public:
    explicit Interner(std::size_t expected) { ids_.reserve(expected); }
    std::uint32_t intern(std::string_view name) {
        return ids_.try_emplace(name, static_cast<std::uint32_t>(ids_.size())).first->second;
    }
    // The number of `name`, or kAbsent.
    std::uint32_t find(std::string_view name) const {
        const auto it = ids_.find(name);
        return it == ids_.end() ? kAbsent : it->second;
    }
    std::size_t size() const { return ids_.size(); }
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  private:
    std::unordered_map<std::string_view, std::uint32_t> ids_;
};

} // namespace quorvell::deep::flow
