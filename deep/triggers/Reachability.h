// Reachability: which functions can run, and which functions a trigger's handlers go on
// to run.
//
// Code reaches code by
//   calls            a call of a function of the script (ProgramGraph::callees);
//   references       JASS `function f`, a Lua function name, path or function expression
//                    used as a value (not where it is declared or assigned its function);
//                    Lua: a name, field or method call the graph does not resolve refers
//                    to the named functions whose path ends in it (modules bundled into
//                    one script reach each other through local aliases, objects through
//                    methods of the same name); of several (at most kMaxLastPartTargets,
//                    kMaxLastPartEdges such edges in all) each is reachable, but a
//                    handler's walk follows only a single one;
//   trigger runs     TriggerExecute(t) and its kin run t's handlers (TriggerLinks);
//   ExecuteFunc      ExecuteFunc("name") with a literal name, or a JASS global string
//                    given a literal where it is declared. A name made while the map
//                    runs (`"Cmd_" + s`, a variable) may be any function whose name starts
//                    with the literal it is joined from (any function when there is none;
//                    JASS: any that takes nothing): each is reachable, since no row of it
//                    can be said to never run (at most kMaxOpenNameEdges such edges, then
//                    they count as reached from the entry points; past kMaxOpenNames
//                    distinct (start, caller) pairs, every function counts so at once).
// Entry points: top-level code (JASS global initial values, Lua's chunk) and the
// functions the game calls, `main` and `config` (in both languages). A function is
// reachable when some path leads to it from an entry point.
//
// A trigger's handlers "go on to run" what they reach through calls, references that
// run at once (a ForGroup callback) and trigger runs, but not handlers they attach to
// other triggers or timers: those run on another event. Each such walk visits at most
// kMaxLeadVisits functions, and all walks together at most kMaxLeadBudget edges; past a
// bound a walk stops (what it did not reach is not counted).
#pragma once

#include "deep/flow/FlatTables.h"
#include "deep/triggers/TriggerLinks.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvell::deep::triggers {

inline constexpr std::size_t kMaxLeadVisits = std::size_t{1} << 12;
inline constexpr std::size_t kMaxLeadBudget = std::size_t{1} << 20;
inline constexpr std::size_t kMaxLastPartTargets = 256;
inline constexpr std::size_t kMaxLastPartEdges = std::size_t{1} << 20;
inline constexpr std::size_t kMaxOpenNameEdges = std::size_t{1} << 20;
inline constexpr std::size_t kMaxOpenNames = 64;

class Reachability {
  public:
    Reachability(const ProgramGraph& graph, const TriggerLinks& links);

    bool reachable(FunctionId f) const;

    // Calls `visit(f)` for every function the handlers `from` run, themselves included,
    // each once.
    template <class Visit> void forEachRun(std::span<const FunctionId> from, Visit&& visit);

  private:
    std::uint32_t slot(FunctionId f) const { return f == kTopLevel ? functionCount_ : f; }
    void addEdges(const ProgramGraph& graph, const TriggerLinks& links);
    void addReferenceEdges(const ProgramGraph& graph, const TriggerLinks& links);
    void addExecuteFuncEdges(const ProgramGraph& graph);
    // ExecuteFunc with names made at run time: (the literal they start with, the caller).
    void addOpenNameEdges(const ProgramGraph& graph,
                          std::vector<std::pair<std::string, std::uint32_t>> asks);
    void collectLastParts(const ProgramGraph& graph);
    void addLastPartEdges(FunctionId from, std::string_view name);
    void build(); // sorts the edges into offsets_/targets_
    void markReachable(const ProgramGraph& graph);

    struct Edge {
        std::uint32_t from;
        std::uint32_t to;
        bool runsNow; // false: an attachment, runs on a later event
    };

    std::uint32_t functionCount_ = 0;
    std::vector<Edge> edges_;
    // Lua only: the named functions by the last part of their path (`initScarab` for
    // `____exports.initScarab`), each list indexed by the part's number.
    flow::Interner lastPartNames_;
    std::vector<std::vector<FunctionId>> lastParts_;
    std::size_t lastPartEdgesLeft_ = kMaxLastPartEdges;
    std::vector<std::uint32_t> offsets_; // by slot, then one past the last
    std::vector<std::uint32_t> targets_; // high bit set: runs now
    std::vector<bool> reachable_;
    std::vector<std::uint32_t> stamp_; // walk generation that last visited each slot
    std::uint32_t generation_ = 0;
    std::size_t budget_ = kMaxLeadBudget;
};

template <class Visit>
void Reachability::forEachRun(std::span<const FunctionId> from, Visit&& visit) {
    ++generation_;
    std::vector<std::uint32_t> stack;
    std::size_t visits = 0;
    for (const FunctionId f : from) {
        if (f < functionCount_ && stamp_[f] != generation_) {
            stamp_[f] = generation_;
            stack.push_back(f);
        }
    }
    while (!stack.empty() && visits < kMaxLeadVisits && budget_ > 0) {
        const std::uint32_t f = stack.back();
        stack.pop_back();
        ++visits;
        visit(static_cast<FunctionId>(f));
        for (std::uint32_t e = offsets_[f]; e < offsets_[f + 1] && budget_ > 0; ++e, --budget_) {
            const std::uint32_t target = targets_[e];
            const std::uint32_t to = target & 0x7FFFFFFFu;
            if ((target & 0x80000000u) != 0 && to < functionCount_ && stamp_[to] != generation_) {
                stamp_[to] = generation_;
                stack.push_back(to);
            }
        }
    }
}

} // namespace quorvell::deep::triggers
