// ProgramGraph: the functions of a parsed script and how code reaches code: which
// function holds a node, which functions a call can run, which calls can run a function,
// and which functions are referred to as values (JASS `function f`, a Lua function used
// as a value). Built once per script in time linear in its size.
//
// Calls resolve by name:
//   JASS  a call's callee is the function of that name (natives and unknown names: none).
//   Lua   a name, a dotted path (`A.b`), or a method (`obj:m`, `A.b:m`): the functions whose
//         header path is that path; a method or field call whose path matches no header
//         resolves by its last part when exactly one function of the script ends in that
//         part; a `local function f` or `local f = function` by its scope; a name assigned
//         a function expression (`a.b = function`) as if that were its header. `self:m()`
//         inside a function of `A.b` (or nested in one) is `A.m` when that exists.
//         `__TS__New(C, ...)` calls `C.prototype.____constructor` (the class stands at
//         the object's position, so the arguments keep theirs).
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quorvell::deep::flow {

using syntax::NodeIndex;

// An index into SyntaxTree::functions(); kTopLevel stands for code outside every function
// (JASS: global initial values; Lua: the chunk's own statements).
using FunctionId = std::uint32_t;
inline constexpr FunctionId kTopLevel = 0xFFFFFFFFu;

class ProgramGraph {
  public:
    explicit ProgramGraph(const syntax::SyntaxTree& tree);
    ~ProgramGraph();
    ProgramGraph(const ProgramGraph&) = delete;
    ProgramGraph& operator=(const ProgramGraph&) = delete;

    const syntax::SyntaxTree& tree() const { return tree_; }
    std::size_t functionCount() const;
    NodeIndex functionNode(FunctionId f) const;

    // The innermost function whose body holds node `i`, or kTopLevel.
    FunctionId enclosing(NodeIndex i) const {
        return i < enclosing_.size() ? enclosing_[i] : kTopLevel;
    }
    // The name rows print for code in `f`: JASS its name; Lua its header path (`a.b:c`), or
    // the assigned path for `a.b = function`; an anonymous function takes the nearest
    // named one outside it; top-level code "".
    std::string_view displayName(FunctionId f) const;
    // The functions called by a call or methodCall node (empty: a native or unknown).
    std::span<const FunctionId> callees(NodeIndex call) const;
    // Every call or methodCall node that can run `f`.
    std::span<const NodeIndex> callersOf(FunctionId f) const;
    // Every call or methodCall node whose callee's last name is `name` (natives included),
    // in script order, e.g. callsNamed("TriggerRegisterPlayerChatEvent").
    std::span<const NodeIndex> callsNamed(std::string_view name) const;
    // The function a value expression refers to, when it is one: a JASS functionRef, a Lua
    // name or path naming a function, a Lua function expression. kTopLevel when none.
    FunctionId referredFunction(NodeIndex expression) const;
    // JASS: every functionRef node (`function f`), in node order; Lua: none.
    std::span<const NodeIndex> functionRefs() const;
    // The parameter position of name `name` in `f` (Lua methods: `self` is 0), or -1.
    int parameterIndex(FunctionId f, std::string_view name) const;
    // The function a function node is (kTopLevel for any other node), and the function
    // whose body holds f's header (kTopLevel for a function at the top).
    FunctionId functionOf(NodeIndex functionNode) const;
    FunctionId parentOf(FunctionId f) const;

  private:
    struct Impl;
    // `nameNodes`: each function's name expression (its record's).
    void buildNames(std::span<const NodeIndex> nameNodes, std::span<const NodeIndex> assigns);
    void resolveFunctionRefs(std::span<const syntax::TokenIndex> refTokens);
    // The calls' main tokens, and whether each is a call of a plain name (`f(...)`).
    void buildCalls(std::span<const syntax::TokenIndex> callTokens,
                    std::span<const char> namedCallee);
    // Callers of each function and calls by name (`nameOfCall`: each call's name id).
    void indexCalls(std::span<const syntax::TokenIndex> callTokens,
                    std::span<const std::uint32_t> nameOfCall);

    const syntax::SyntaxTree& tree_;
    std::vector<FunctionId> enclosing_; // by node index
    // By node index: a call's position among the calls, or kNotCall.
    std::vector<std::uint32_t> callSlot_;
    // The rest lives in the implementation's own tables.
    std::unique_ptr<Impl> impl_;
};

} // namespace quorvell::deep::flow
