// Small questions the trigger stage asks of the syntax tree and the program graph: a
// call's name and arguments, which argument feeds a parameter, the statements around a
// node, the locals a function declares. Each answer is bounded by the named limits.
#pragma once

#include "deep/flow/ProgramGraph.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvell::deep::triggers {

using flow::FunctionId;
using flow::kTopLevel;
using flow::ProgramGraph;
using syntax::kNoNode;
using syntax::NodeIndex;
using syntax::NodeTag;
using syntax::SyntaxTree;

// Statement nesting followed when locating a node inside its function.
inline constexpr std::size_t kMaxStatementPath = 64;

// The node with brackets around it taken off (a bounded number of them).
NodeIndex unparen(const SyntaxTree& tree, NodeIndex expression);

// The last name of a call's callee ("Player" in `Player(3)`, "lower" in `s:lower()`);
// empty for anything that is no call.
std::string_view calleeName(const SyntaxTree& tree, NodeIndex call);

// The arguments of a call or method call (a method call's object not included).
std::span<const std::uint32_t> arguments(const SyntaxTree& tree, NodeIndex call);

// The expression a call site passes for parameter `index` of the function it runs (Lua
// method calls pass their object as parameter 0); kNoNode when it passes none.
NodeIndex argumentFor(const SyntaxTree& tree, NodeIndex call, int index);

// An integer the expression is written as (`12`, `-1`, `(3)`).
std::optional<std::int64_t> integerLiteral(const SyntaxTree& tree, NodeIndex expression);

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

// The value of a string literal (JASS or Lua, a Lua long string too).
std::optional<std::string> stringLiteral(const SyntaxTree& tree, NodeIndex expression);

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

// Where a variable name lives: a parameter or local of the function it is used in, or of
// a function around it (Lua upvalues), gives that function; anything else the globals
// (kTopLevel; Lua top-level locals count as globals). Each function's names are listed
// once, on first use.
class VariableScopes {
  public:
    explicit VariableScopes(const ProgramGraph& graph) : graph_(graph) {}
    FunctionId scopeOf(FunctionId usedIn, std::string_view name);

  private:
    const std::vector<std::string_view>& localsOf(FunctionId f);

    const ProgramGraph& graph_;
    std::unordered_map<FunctionId, std::vector<std::string_view>> locals_;
};

} // namespace quorvell::deep::triggers
