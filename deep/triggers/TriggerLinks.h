// TriggerLinks: which functions a trigger runs, and which code runs other triggers.
//
// A trigger is known by the variable that holds it:
//   - a global (`gg_trg_X`, `udg_t`), or an array as one location (`s__X_t[this]`, `ts[i]`);
//   - a local or parameter of the function that names it (a local set from
//     CreateTrigger() is one trigger per function, as the script reads);
//   - a Lua field path as written (`self.trig`, `Cmd.t`);
//   - a parameter of a wrapper: resolved at each call site of the wrapper to the argument
//     given there, through at most kMaxWrapperDepth calls.
// Handlers: TriggerAddAction(t, f) and TriggerAddCondition(t, Condition(f) / Filter(f))
// with f a JASS `function f`, a Lua function name or path, or a Lua function expression;
// also through wrappers (a wrapper that passes its trigger and its handler parameters on
// resolves both at the same call site, so pairs stay pairs).
// Runs: TriggerExecute(t), TriggerEvaluate(t), ConditionalTriggerExecute(t) and their
// waiting and BJ forms run t's handlers from the function that calls them.
#pragma once

#include "deep/triggers/SyntaxQueries.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvell::deep::triggers {

// Parameter hops followed back to the call sites that supply a trigger or a handler.
inline constexpr int kMaxWrapperDepth = 16;
// Expressions one resolution may visit across all those call sites, and all resolutions
// of a script together; past either bound a resolution gives what it found so far.
inline constexpr std::size_t kMaxResolveSteps = 4096;
inline constexpr std::size_t kMaxScriptResolveSteps = std::size_t{1} << 22;

using TriggerId = std::uint32_t;

struct TriggerRun {
    FunctionId from = kTopLevel; // the function that runs the trigger
    TriggerId trigger = 0;
};

class TriggerLinks {
  public:
    TriggerLinks(const ProgramGraph& graph, VariableScopes& scopes);

    // The triggers an expression can name (through wrappers' call sites), each once.
    std::vector<TriggerId> triggersOf(NodeIndex expression);
    // The functions a trigger runs on its event: actions first, then conditions.
    std::span<const FunctionId> actions(TriggerId t) const;
    std::span<const FunctionId> conditions(TriggerId t) const;
    const std::vector<TriggerRun>& runs() const { return runs_; }
    // The expressions that hand a function to a trigger or a timer (their code runs on a
    // later event, not in the function that names them).
    bool isAttachment(NodeIndex expression) const { return attachments_.contains(expression); }

  private:
    struct Key {
        FunctionId scope;
        std::string_view name;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string_view>{}(k.name) * 31u + k.scope;
        }
    };
    struct Handlers {
        std::vector<FunctionId> actions;
        std::vector<FunctionId> conditions;
    };

    // The trigger a resolved expression names, if it names one.
    std::optional<TriggerId> triggerKey(NodeIndex expression);
    // The function a parameter-free expression names as a handler (Condition/Filter
    // unwrapped), or kTopLevel.
    NodeIndex unwrapBoolexpr(NodeIndex expression) const;
    // The parameter an expression is, as (function, index), when it is one.
    std::optional<std::pair<FunctionId, int>> parameterOf(NodeIndex expression);
    void attach(NodeIndex call, bool condition);
    void addRuns(NodeIndex call);
    std::string_view fieldPath(NodeIndex field) const;

    const ProgramGraph& graph_;
    const SyntaxTree& tree_;
    VariableScopes& scopes_;
    std::unordered_map<Key, TriggerId, KeyHash> ids_;
    std::vector<Handlers> handlers_;
    std::vector<TriggerRun> runs_;
    std::unordered_set<NodeIndex> attachments_;
    std::size_t stepsLeft_ = kMaxScriptResolveSteps;
};

} // namespace quorvell::deep::triggers
