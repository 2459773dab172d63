// TriggerLinks: which functions a trigger runs, and which code runs other triggers.
//
// A trigger is known by the variable that holds it:
//   - a global (`gg_trg_X`, `udg_t`), or an array as one location (`s__X_t[this]`, `ts[i]`);
//   - a local of the function that names it: the last assignment before the use (at the
//     use's level or an outer one) decides; a local set from another variable is that
//     variable's trigger, one set from a call (CreateTrigger()) is a trigger of its own
//     for each such assignment, so a local reused for many triggers keeps them apart;
//   - a Lua field path as written (`self.trig`, `Cmd.t`);
//   - a trigger kept in a hashtable: LoadTriggerHandle(...) as written (whitespace made
//     one space), so each load with the same table and keys is the same trigger;
//   - a parameter of a wrapper: resolved at each call site of the wrapper to the argument
//     given there, through at most kMaxWrapperDepth calls. A field of a parameter (a
//     class wrapper's `self.handle`) is the trigger of the object the call site names.
// Handlers: TriggerAddAction(t, f) and TriggerAddCondition(t, Condition(f) / Filter(f))
// with f a JASS `function f`, a Lua function name or path, a Lua function expression, or
// a variable that is given functions (`set xd = function jK`: each of them);
// also through wrappers (a wrapper that passes its trigger and its handler parameters on
// resolves both at the same call site, so pairs stay pairs). A wrapper that makes a trigger
// of its own and gives it the handler its caller passes (`RegisterCommand("-kick",
// function Kick)`) gives that trigger every caller's handler; parameterHandlers() keeps
// which parameter it was, so a registration through that wrapper can take its own call's.
// Runs: TriggerExecute(t), TriggerEvaluate(t), ConditionalTriggerExecute(t) and their
// waiting and BJ forms run t's handlers from the function that calls them.
#pragma once

#include "deep/triggers/SyntaxQueries.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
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

// A handler a trigger is given from a parameter of the function that gives it.
struct ParameterHandler {
    FunctionId wrapper = kTopLevel;
    int index = -1;
    bool condition = false;
};

struct TriggerRun {
    FunctionId from = kTopLevel; // the function that runs the trigger
    TriggerId trigger = 0;
};

class TriggerLinks {
  public:
    TriggerLinks(const ProgramGraph& graph, VariableScopes& scopes);

    // The triggers an expression can name (through wrappers' call sites), each once.
    // `atNative`: the expression is a native's own argument, where a field of a
    // parameter (`self.handle`) stands for the caller's object.
    std::vector<TriggerId> triggersOf(NodeIndex expression, bool atNative = true);
    // The functions a trigger runs on its event: actions first, then conditions.
    std::span<const FunctionId> actions(TriggerId t) const;
    std::span<const FunctionId> conditions(TriggerId t) const;
    // The handlers `t` is given from parameters of the function that gives them.
    std::span<const ParameterHandler> parameterHandlers(TriggerId t) const;
    // The functions the argument of `call` at parameter position `index` names as a handler
    // (Condition/Filter unwrapped).
    std::vector<FunctionId> handlersPassed(NodeIndex call, int index);
    const std::vector<TriggerRun>& runs() const { return runs_; }
    // The expressions that hand a function to a trigger or a timer (their code runs on a
    // later event, not in the function that names them).
    bool isAttachment(NodeIndex expression) const { return attachments_.contains(expression); }

  private:
    struct Key {
        FunctionId scope;
        std::string_view name;
        NodeIndex site; // the local's assignment that made the trigger, or kNoNode
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return (std::hash<std::string_view>{}(k.name) * 31u + k.scope) * 31u + k.site;
        }
    };
    struct Handlers {
        std::vector<FunctionId> actions;
        std::vector<FunctionId> conditions;
        std::vector<ParameterHandler> fromParameters;
    };

    // The trigger a resolved expression names, if it names one.
    std::optional<TriggerId> triggerKey(NodeIndex expression, int depth = 0);
    // The function a parameter-free expression names as a handler (Condition/Filter
    // unwrapped), or kTopLevel.
    NodeIndex unwrapBoolexpr(NodeIndex expression) const;
    // The parameter an expression is, as (function, index), when it is one; with
    // `objectToo` also a field of one (`self.handle`), which then stands for its object.
    std::optional<std::pair<FunctionId, int>> parameterOf(NodeIndex expression,
                                                          bool objectToo = false);
    void attach(NodeIndex call, bool condition);
    void collectCodeVariables();
    // The functions a handler expression names: itself, or a code variable's values.
    std::span<const FunctionId> handlersNamed(NodeIndex expression, FunctionId& single);
    void addRuns(NodeIndex call);
    std::string_view fieldPath(NodeIndex field) const;

    const ProgramGraph& graph_;
    const SyntaxTree& tree_;
    VariableScopes& scopes_;
    std::unordered_map<Key, TriggerId, KeyHash> ids_;
    std::vector<Handlers> handlers_;
    std::vector<TriggerRun> runs_;
    std::unordered_set<NodeIndex> attachments_;
    std::unordered_map<std::string_view, std::vector<FunctionId>> codeVariables_;
    bool codeVariablesRead_ = false;
    std::deque<std::string> loadTexts_; // the names of hashtable loads, kept for the keys
    std::size_t stepsLeft_ = kMaxScriptResolveSteps;
};

} // namespace quorvell::deep::triggers
