// Small questions the trigger stage asks of the syntax tree and the program graph: a
// call's name and arguments, which argument feeds a parameter, the statements around a
// node, the locals a function declares. Each answer is bounded by the named limits.
#pragma once

#include "deep/flow/ProgramGraph.h"
#include "deep/flow/Statements.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvell::deep::triggers {

using flow::assignedValue;
using flow::assignmentBefore;
using flow::forEachBody;
using flow::FunctionId;
using flow::kMaxLookBack;
using flow::kMaxStatementPath;
using flow::kTopLevel;
using flow::PathStep;
using flow::ProgramGraph;
using flow::statementPath;
using syntax::kNoNode;
using syntax::NodeIndex;
using syntax::NodeTag;
using syntax::SyntaxTree;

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

// The value of a string literal (JASS or Lua, a Lua long string too).
std::optional<std::string> stringLiteral(const SyntaxTree& tree, NodeIndex expression);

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
