#include "deep/flow/ProgramGraph.h"

#include "deep/flow/ProgramGraphImpl.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quorvell::deep::flow {

namespace {

// Gives every token its innermost function and every function its parent: runs of tokens
// between two events (a function opens, the innermost one closes) take one function
// each. `starts`: (main token, function) in token order.
void sweepTokens(std::span<const std::pair<syntax::TokenIndex, FunctionId>> starts,
                 std::span<const syntax::TokenIndex> lastTokens, std::vector<FunctionId>& parent,
                 FunctionId* byToken, syntax::TokenIndex tokens) {
    std::vector<FunctionId> open;
    std::size_t next = 0;
    for (syntax::TokenIndex t = 0; t < tokens;) {
        while (!open.empty() && lastTokens[open.back()] < t) {
            open.pop_back();
        }
        while (next < starts.size() && starts[next].first == t) {
            const FunctionId f = starts[next++].second;
            parent[f] = open.empty() ? kTopLevel : open.back();
            if (open.size() < syntax::kMaxDepth * 4) {
                open.push_back(f);
            }
        }
        std::uint64_t until = tokens;
        if (next < starts.size()) {
            until = std::min<std::uint64_t>(until, starts[next].first);
        }
        if (!open.empty()) {
            until = std::min<std::uint64_t>(until, std::uint64_t{lastTokens[open.back()]} + 1);
        }
        const auto to = static_cast<syntax::TokenIndex>(std::max<std::uint64_t>(until, t + 1u));
        std::fill(byToken + t, byToken + to, open.empty() ? kTopLevel : open.back());
        t = to;
    }
}

} // namespace

ProgramGraph::~ProgramGraph() = default;

ProgramGraph::ProgramGraph(const SyntaxTree& tree)
    : tree_(tree), enclosing_(tree.nodeCount(), kTopLevel),
      impl_(std::make_unique<Impl>(tree.functions().size())) {
    Impl& m = *impl_;
    const std::span<const NodeIndex> functions = tree.functions();
    const auto count = static_cast<FunctionId>(functions.size());
    m.functionByNode.reserve(count);
    for (FunctionId f = 0; f < count; ++f) {
        m.functionByNode.emplace_back(functions[f], f);
    }
    std::sort(m.functionByNode.begin(), m.functionByNode.end());

    // Enclosing functions by token ranges: a function holds the tokens from its main token
    // (JASS its name, Lua `function`) to its last; ranges nest as functions do, and
    // headers stand in the order functions start. One sweep over the tokens with a stack
    // of open functions gives each token its innermost function, and each node takes its
    // main token's. A function node itself, and its name expression, belong to the code
    // around it.
    // Each function's node and record are read once, here (its node fetched ahead, as
    // function nodes stand far apart).
    std::vector<std::pair<syntax::TokenIndex, FunctionId>> starts(count);
    std::vector<syntax::TokenIndex> lastTokens(count);
    std::vector<NodeIndex> nameNodes(count);
    for (FunctionId f = 0; f < count; ++f) {
        if (f + 16 < count) {
            __builtin_prefetch(&tree.node(functions[f + 16]));
        }
        const syntax::FunctionRecord record = tree.functionRecord(functions[f]);
        starts[f] = {tree.node(functions[f]).token, f};
        lastTokens[f] = record.lastToken;
        nameNodes[f] = record.name;
    }
    std::stable_sort(starts.begin(), starts.end());
    m.parent.assign(count, kTopLevel);
    // Every token is given its function below: no need to clear them first.
    const std::unique_ptr<FunctionId[]> byToken(new FunctionId[tree.tokenCount()]);
    sweepTokens(starts, lastTokens, m.parent, byToken.get(),
                static_cast<syntax::TokenIndex>(tree.tokenCount()));
    const auto tokens = static_cast<syntax::TokenIndex>(tree.tokenCount());
    // One pass over the nodes: each takes its main token's function, and the calls (and
    // Lua's assignments, which can name a function expression) are noted for the passes
    // that follow.
    const bool lua = isLua(tree);
    std::vector<NodeIndex> assigns;
    std::vector<syntax::TokenIndex> callTokens;
    std::vector<char> namedCallee;
    std::vector<syntax::TokenIndex> refTokens;
    for (NodeIndex i = 0; i < tree.nodeCount(); ++i) {
        const syntax::Node& n = tree.node(i);
        enclosing_[i] = n.token < tokens ? byToken[n.token] : kTopLevel;
        if (n.tag == NodeTag::call || n.tag == NodeTag::methodCall) {
            // The callee was made just before its call: its node is still at hand.
            m.calls.push_back(i);
            callTokens.push_back(n.token);
            namedCallee.push_back(n.tag == NodeTag::call && n.a != syntax::kNoNode &&
                                  n.a < tree.nodeCount() && tree.node(n.a).tag == NodeTag::name);
        } else if (lua && (n.tag == NodeTag::assign || n.tag == NodeTag::localAssign)) {
            assigns.push_back(i);
        } else if (!lua && n.tag == NodeTag::functionRef) {
            m.refNodes.push_back(i);
            refTokens.push_back(n.token);
        }
    }
    enclosing_[0] = kTopLevel;
    for (FunctionId f = 0; f < count; ++f) {
        enclosing_[functions[f]] = m.parent[f];
        NodeIndex name = nameNodes[f];
        for (std::uint32_t part = 0;
             part < kMaxPathParts && name != syntax::kNoNode && name < tree.nodeCount(); ++part) {
            enclosing_[name] = m.parent[f];
            const syntax::Node& n = tree.node(name);
            name = n.tag == NodeTag::field || n.tag == NodeTag::methodCall ? n.a : syntax::kNoNode;
        }
    }
    buildNames(nameNodes, assigns);
    resolveFunctionRefs(refTokens);
    buildCalls(callTokens, namedCallee);
}

FunctionId ProgramGraph::functionOf(NodeIndex functionNode) const {
    const auto& v = impl_->functionByNode;
    const auto it =
        std::lower_bound(v.begin(), v.end(), std::make_pair(functionNode, FunctionId{0}));
    return it != v.end() && it->first == functionNode ? it->second : kTopLevel;
}

FunctionId ProgramGraph::parentOf(FunctionId f) const {
    return f < impl_->parent.size() ? impl_->parent[f] : kTopLevel;
}

std::size_t ProgramGraph::functionCount() const {
    return tree_.functions().size();
}

NodeIndex ProgramGraph::functionNode(FunctionId f) const {
    return f < functionCount() ? tree_.functions()[f] : syntax::kNoNode;
}

std::string_view ProgramGraph::displayName(FunctionId f) const {
    return f < impl_->labels.size() ? impl_->labels[f] : std::string_view{};
}

std::span<const FunctionId> ProgramGraph::callees(NodeIndex call) const {
    const Impl& m = *impl_;
    if (call >= callSlot_.size() || callSlot_[call] == kNotCall) {
        return {};
    }
    const std::size_t k = callSlot_[call];
    return {m.calleeList.data() + m.calleeBegin[k], m.calleeBegin[k + 1] - m.calleeBegin[k]};
}

std::span<const NodeIndex> ProgramGraph::callersOf(FunctionId f) const {
    const Impl& m = *impl_;
    if (f >= functionCount()) {
        return {};
    }
    return {m.callerList.data() + m.callerBegin[f], m.callerBegin[f + 1] - m.callerBegin[f]};
}

std::span<const NodeIndex> ProgramGraph::callsNamed(std::string_view name) const {
    const Impl& m = *impl_;
    const std::uint32_t id = m.callNames.find(name);
    if (id == Interner::kAbsent) {
        return {};
    }
    return {m.namedList.data() + m.namedBegin[id], m.namedBegin[id + 1] - m.namedBegin[id]};
}

FunctionId ProgramGraph::referredFunction(NodeIndex expression) const {
    if (expression == syntax::kNoNode || expression >= tree_.nodeCount()) {
        return kTopLevel;
    }
    const syntax::Node& n = tree_.node(expression);
    if (n.tag == NodeTag::function) {
        return functionOf(expression);
    }
    if (n.tag == NodeTag::paren) {
        return referredFunction(n.a);
    }
    if (n.tag == NodeTag::functionRef) {
        const auto& refs = impl_->refNodes;
        const auto it = std::lower_bound(refs.begin(), refs.end(), expression);
        return it != refs.end() && *it == expression
                   ? impl_->refFunctions[static_cast<std::size_t>(it - refs.begin())]
                   : kTopLevel;
    }
    if (!isLua(tree_) || (n.tag != NodeTag::name && n.tag != NodeTag::field)) {
        return kTopLevel;
    }
    // A name's or a field's own token is its path's last part.
    if (impl_->lastParts.find(nodeText(tree_, expression)) == Interner::kAbsent) {
        return kTopLevel;
    }
    std::vector<FunctionId> found;
    std::string path;
    if (!pathOf(tree_, expression, path)) {
        return kTopLevel;
    }
    impl_->resolveLuaPath(path, n.tag == NodeTag::name, enclosing(expression), found);
    return found.empty() ? kTopLevel : found.front();
}

std::span<const NodeIndex> ProgramGraph::functionRefs() const {
    return impl_->refNodes;
}

int ProgramGraph::parameterIndex(FunctionId f, std::string_view name) const {
    if (f >= functionCount()) {
        return -1;
    }
    const syntax::Node& fn = tree_.node(functionNode(f));
    int at = 0;
    if ((fn.flags & syntax::kMethod) != 0) {
        if (name == "self") {
            return 0;
        }
        at = 1;
    }
    for (const std::uint32_t param : tree_.list(fn.a)) {
        if (tree_.text(param) == name) {
            return at;
        }
        ++at;
    }
    return -1;
}

} // namespace quorvell::deep::flow
