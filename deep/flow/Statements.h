// Statements inside a function: the bodies a statement holds, the statements on the way
// down to a node, and the assignment a variable last had before one of them.
#pragma once

#include "deep/flow/ProgramGraph.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvell::deep::flow {

using syntax::kNoNode;
using syntax::NodeIndex;
using syntax::NodeTag;
using syntax::SyntaxTree;

// Statement nesting followed when locating a node inside its function.
inline constexpr std::size_t kMaxStatementPath = 64;

// The statements of function f's body (the chunk's for kTopLevel).
syntax::ListIndex functionBody(const ProgramGraph& graph, FunctionId f);

// The body lists of a statement that holds statements (if: each clause's body).
template <class Visit> void forEachBody(const SyntaxTree& tree, NodeIndex stmt, Visit&& visit) {
    const syntax::Node& n = tree.node(stmt);
    switch (n.tag) {
    case NodeTag::ifStatement:
        for (const std::uint32_t clause : tree.list(n.a)) {
            visit(tree.node(clause).b);
        }
        break;
    case NodeTag::loop:
    case NodeTag::whileLoop:
    case NodeTag::numericFor:
    case NodeTag::doBlock:
    case NodeTag::ifClause:
        visit(n.b);
        break;
    case NodeTag::repeatLoop:
        visit(n.a);
        break;
    case NodeTag::genericFor:
        visit(tree.extraWord(n.b + 1)); // its record: the expression list, the body list
        break;
    default:
        break;
    }
}

// One statement on the way from a function's body down to a node: the list it stands in
// and its position there.
struct PathStep {
    syntax::ListIndex list = syntax::kEmptyList;
    std::uint32_t position = 0;
};

// The statements that hold `node`, outermost first, inside the body of the function that
// encloses it (the chunk for top-level code). Found by token order, so it costs the
// path's length times a binary search.
std::vector<PathStep> statementPath(const ProgramGraph& graph, NodeIndex node);

// Statements looked at backwards for the assignment a variable last had.
inline constexpr std::size_t kMaxLookBack = 256;

// Whether `stmt` assigns to the name `variable` (JASS `set v = x`, a JASS local's
// declaration, Lua `v = x` or `local v = x`): `assigns` tells, and the value is x when it
// is the one value of a one-target assignment (else kNoNode).
NodeIndex assignedValue(const SyntaxTree& tree, NodeIndex stmt, std::string_view variable,
                        bool& assigns);

// The last statement before path[depth] that assigns `variable`, at that statement's
// level or an outer one (statements inside earlier blocks are not looked into), or
// kNoNode; `value` as assignedValue gives it.
NodeIndex assignmentBefore(const SyntaxTree& tree, const std::vector<PathStep>& path,
                           std::size_t depth, std::string_view variable, NodeIndex& value);

} // namespace quorvell::deep::flow
