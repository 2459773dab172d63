#include "deep/triggers/Reachability.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace quorvell::deep::triggers {

namespace {

// The literal a name joined at run time starts with: `"Cmd_"` in `"Cmd_" + s` (JASS `+`,
// Lua `..`, leftmost first); empty when it starts with no literal.
std::string leadingLiteral(const SyntaxTree& tree, NodeIndex e) {
    for (int depth = 0; depth < 64; ++depth) {
        e = unparen(tree, e);
        if (e == kNoNode || tree.node(e).tag != NodeTag::binary) {
            break;
        }
        const Token& op = tree.token(tree.node(e).token);
        if (!op.is(Punct::plus) && !op.is(Punct::concat)) {
            return {};
        }
        e = tree.node(e).a;
    }
    return e == kNoNode ? std::string() : stringLiteral(tree, e).value_or(std::string());
}

// Lua: the nodes that declare a function or name what is assigned, which are no use of a
// function as a value: header names, assignment targets, function statements, and
// function expressions assigned to a name or path (`local f = function`, `a.b = function`).
// One pass in node order: a function statement is a function node with a name (only
// statements have one; a statement given up stands in no function list, so it refers to
// nothing either way), and an assignment's targets and values are its own lists.
std::vector<bool> declarationNodes(const SyntaxTree& tree) {
    std::vector<bool> declared(tree.nodeCount(), false);
    const auto mark = [&](std::uint32_t i) {
        if (i < declared.size()) {
            declared[i] = true;
        }
    };
    for (NodeIndex i = 0; i < tree.nodeCount(); ++i) {
        const syntax::Node& n = tree.node(i);
        if (n.tag == NodeTag::function) {
            const NodeIndex name = tree.functionRecord(i).name;
            if (name != kNoNode) {
                mark(i);
                mark(name);
            }
        } else if (n.tag == NodeTag::assign || n.tag == NodeTag::localAssign) {
            for (const std::uint32_t target : tree.list(n.a)) {
                mark(target);
            }
            for (const std::uint32_t value : tree.list(n.b)) {
                if (value < declared.size() && tree.node(value).tag == NodeTag::function) {
                    mark(value);
                }
            }
        }
    }
    return declared;
}

} // namespace

Reachability::Reachability(const ProgramGraph& graph, const TriggerLinks& links)
    : functionCount_(static_cast<std::uint32_t>(graph.functionCount())),
      lastPartNames_(graph.tree().language() == ScriptLanguage::lua ? graph.functionCount() : 0) {
    addEdges(graph, links);
    build();
    markReachable(graph);
    stamp_.assign(functionCount_ + 1u, 0);
}

bool Reachability::reachable(FunctionId f) const {
    const std::uint32_t s = slot(f);
    return s < reachable_.size() && reachable_[s];
}

void Reachability::addEdges(const ProgramGraph& graph, const TriggerLinks& links) {
    for (FunctionId f = 0; f < functionCount_; ++f) {
        for (const NodeIndex call : graph.callersOf(f)) {
            edges_.push_back({slot(graph.enclosing(call)), f, true});
        }
    }
    for (const TriggerRun& run : links.runs()) {
        const TriggerId t = run.trigger;
        for (const auto handlers : {links.actions(t), links.conditions(t)}) {
            for (const FunctionId h : handlers) {
                edges_.push_back({slot(run.from), h, true});
            }
        }
    }
    addReferenceEdges(graph, links);
    addExecuteFuncEdges(graph);
}

void Reachability::addReferenceEdges(const ProgramGraph& graph, const TriggerLinks& links) {
    const SyntaxTree& tree = graph.tree();
    const bool lua = tree.language() == ScriptLanguage::lua;
    if (!lua) {
        // JASS refers to functions only by `function f`, which the graph lists.
        for (const NodeIndex i : graph.functionRefs()) {
            const FunctionId to = graph.referredFunction(i);
            if (to != kTopLevel && to < functionCount_) {
                edges_.push_back({slot(graph.enclosing(i)), to, !links.isAttachment(i)});
            }
        }
        return;
    }
    const std::vector<bool> declared = declarationNodes(tree);
    collectLastParts(graph);
    for (NodeIndex i = 1; i < tree.nodeCount(); ++i) {
        const NodeTag tag = tree.node(i).tag;
        if (tag == NodeTag::methodCall && graph.callees(i).empty()) {
            addLastPartEdges(graph.enclosing(i), tree.text(i));
            continue;
        }
        const bool candidate =
            (tag == NodeTag::name || tag == NodeTag::field || tag == NodeTag::function) &&
            !declared[i];
        if (!candidate) {
            continue;
        }
        const FunctionId to = graph.referredFunction(i);
        if (to == kTopLevel && tag != NodeTag::function) {
            addLastPartEdges(graph.enclosing(i), tree.text(i));
        }
        if (to == kTopLevel || to >= functionCount_) {
            continue;
        }
        edges_.push_back({slot(graph.enclosing(i)), to, !links.isAttachment(i)});
    }
}

void Reachability::collectLastParts(const ProgramGraph& graph) {
    const SyntaxTree& tree = graph.tree();
    for (FunctionId f = 0; f < graph.functionCount(); ++f) {
        if (tree.functionRecord(graph.functionNode(f)).name == kNoNode) {
            continue;
        }
        std::string_view name = graph.displayName(f);
        name = name.substr(name.find_last_of(".:") + 1);
        const std::uint32_t id = lastPartNames_.intern(name);
        if (id == lastParts_.size()) {
            lastParts_.emplace_back();
        }
        auto& list = lastParts_[id];
        if (list.size() <= kMaxLastPartTargets) {
            list.push_back(f);
        }
    }
}

void Reachability::addLastPartEdges(FunctionId from, std::string_view name) {
    if (lastParts_.empty()) {
        return;
    }
    const std::uint32_t id = lastPartNames_.find(name);
    if (id == flow::Interner::kAbsent) {
        return;
    }
    const std::vector<FunctionId>& found = lastParts_[id];
    if (found.size() > kMaxLastPartTargets || found.size() > lastPartEdgesLeft_) {
        return;
    }
    lastPartEdgesLeft_ -= found.size();
    // One function of that name surely runs; of several, each may.
    const bool one = found.size() == 1;
    for (const FunctionId to : found) {
        edges_.push_back({slot(from), to, one});
    }
}

void Reachability::addExecuteFuncEdges(const ProgramGraph& graph) {
    const auto calls = graph.callsNamed("ExecuteFunc");
    if (calls.empty()) {
        return;
    }
    const SyntaxTree& tree = graph.tree();
    // The names asked for first (few), then one pass over the functions for them.
    std::vector<std::pair<NodeIndex, NodeIndex>> asks; // (call, the name's expression)
    bool namesGlobals = false;
    for (const NodeIndex call : calls) {
        const auto args = arguments(tree, call);
        const NodeIndex arg = args.empty() ? kNoNode : unparen(tree, args[0]);
        if (arg != kNoNode) {
            asks.emplace_back(call, arg);
            namesGlobals = namesGlobals || tree.node(arg).tag == NodeTag::name;
        }
    }
    // JASS string globals given a literal where they are declared (read only when asked).
    std::unordered_map<std::string_view, NodeIndex> globals;
    for (const std::uint32_t item :
         namesGlobals ? tree.list(tree.node(0).a) : std::span<const std::uint32_t>{}) {
        const syntax::Node& n = tree.node(item);
        if (n.tag == NodeTag::varDecl && (n.flags & syntax::kArray) == 0 && n.a != kNoNode) {
            globals.try_emplace(tree.text(item), n.a);
        }
    }
    std::vector<std::string> names; // the views below look into these
    names.reserve(asks.size());
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> wanted; // -> callers
    std::vector<std::pair<std::string, std::uint32_t>> open; // names made at run time
    for (auto& [call, arg] : asks) {
        const NodeIndex written = arg;
        if (tree.node(arg).tag == NodeTag::name) {
            const auto global = globals.find(tree.text(arg));
            arg = global == globals.end() ? kNoNode : global->second;
        }
        if (auto name = stringLiteral(tree, arg)) {
            names.push_back(std::move(*name));
            wanted[names.back()].push_back(slot(graph.enclosing(call)));
        } else {
            open.emplace_back(leadingLiteral(tree, written), slot(graph.enclosing(call)));
        }
    }
    addOpenNameEdges(graph, std::move(open));
    for (FunctionId f = 0; f < functionCount_ && !wanted.empty(); ++f) {
        const auto found = wanted.find(graph.displayName(f));
        if (found == wanted.end()) {
            continue;
        }
        for (const std::uint32_t from : found->second) {
            edges_.push_back({from, f, true});
        }
        wanted.erase(found); // the first function of that name, as the game finds it
    }
}

void Reachability::addOpenNameEdges(const ProgramGraph& graph,
                                    std::vector<std::pair<std::string, std::uint32_t>> asks) {
    if (asks.empty()) {
        return;
    }
    std::sort(asks.begin(), asks.end());
    asks.erase(std::unique(asks.begin(), asks.end()), asks.end());
    if (asks.size() > kMaxOpenNames) {
        // Too many to match one by one: every function may run, as if the entry points
        // ran it.
        asks.assign(1, {std::string(), functionCount_});
    }
    const SyntaxTree& tree = graph.tree();
    const bool lua = tree.language() == ScriptLanguage::lua;
    std::size_t left = kMaxOpenNameEdges;
    for (FunctionId f = 0; f < functionCount_; ++f) {
        const NodeIndex fn = graph.functionNode(f);
        if (tree.functionRecord(fn).name == kNoNode ||
            (!lua && !tree.list(tree.node(fn).a).empty())) {
            continue; // ExecuteFunc runs a named function, in JASS one that takes nothing
        }
        const std::string_view name = graph.displayName(f);
        for (const auto& [prefix, from] : asks) {
            if (!name.starts_with(prefix)) {
                continue;
            }
            // Past the bound, as if the entry points ran it: it is reachable either way.
            edges_.push_back({left > 0 ? from : functionCount_, f, true});
            left -= left > 0 ? 1 : 0;
        }
    }
}

void Reachability::build() {
    const std::uint32_t slots = functionCount_ + 1u;
    offsets_.assign(slots + 1u, 0);
    for (const Edge& e : edges_) {
        ++offsets_[e.from + 1u];
    }
    for (std::uint32_t s = 0; s < slots; ++s) {
        offsets_[s + 1u] += offsets_[s];
    }
    targets_.assign(edges_.size(), 0);
    std::vector<std::uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (const Edge& e : edges_) {
        targets_[fill[e.from]++] = e.to | (e.runsNow ? 0x80000000u : 0u);
    }
    edges_.clear();
    edges_.shrink_to_fit();
}

void Reachability::markReachable(const ProgramGraph& graph) {
    reachable_.assign(functionCount_ + 1u, false);
    std::vector<std::uint32_t> stack{functionCount_};
    reachable_[functionCount_] = true;
    for (FunctionId f = 0; f < functionCount_; ++f) {
        // Named ones only: an anonymous function inside `main` prints as `main` too.
        const std::string_view name = graph.displayName(f);
        if ((name == "main" || name == "config") && !reachable_[f] &&
            graph.tree().functionRecord(graph.functionNode(f)).name != kNoNode) {
            reachable_[f] = true;
            stack.push_back(f);
        }
    }
    while (!stack.empty()) {
        const std::uint32_t f = stack.back();
        stack.pop_back();
        for (std::uint32_t e = offsets_[f]; e < offsets_[f + 1u]; ++e) {
            const std::uint32_t to = targets_[e] & 0x7FFFFFFFu;
            if (to < functionCount_ && !reachable_[to]) {
                reachable_[to] = true;
                stack.push_back(to);
            }
        }
    }
}

} // namespace quorvell::deep::triggers
