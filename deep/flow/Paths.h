// Paths: the dotted name an expression spells (`a`, `a.b.c`), as Lua headers, calls and
// globals name things, and the interning of names into small numbers.
#pragma once

#include "deep/flow/FlatTables.h"
#include "deep/syntax/SyntaxTree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvell::deep::flow {

// The longest path followed (`a.b.c...`): longer ones name nothing.
inline constexpr std::uint32_t kMaxPathParts = 16;

// Writes the path of `expression` to `out` (replacing what it held) and returns true when
// it is a name, or a field of a path (`a.b`); false for anything else.
bool pathOf(const syntax::SyntaxTree& tree, syntax::NodeIndex expression, std::string& out);

// The text of node i's main token (SyntaxTree::text, inline for the hot loops).
inline std::string_view nodeText(const syntax::SyntaxTree& tree, syntax::NodeIndex i) {
    const syntax::TokenIndex t = tree.node(i).token;
    return t < tree.tokenCount() ? tree.token(t).text(tree.script()) : std::string_view{};
}

} // namespace quorvell::deep::flow
