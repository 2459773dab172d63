// The shape of a Lua syntax tree against SyntaxTree.h's contract, for tests and the fuzz
// target: every data word in range for its tag (a node, a whole list of nodes, a record,
// a token), every node under at most one parent, functions() exactly the function nodes
// under the chunk in the order of their tokens; and how deep the tree nests, measured
// without recursion.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <cstdint>
#include <string>

namespace quorvell::deep::testing {

struct LuaTreeShape {
    std::string problem;     // the first breach of the contract; empty when none
    std::uint32_t depth = 0; // the longest path from the chunk, in nodes
};

LuaTreeShape luaTreeShape(const syntax::SyntaxTree& tree);

} // namespace quorvell::deep::testing
