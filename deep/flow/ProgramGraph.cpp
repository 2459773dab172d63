#include "deep/flow/ProgramGraph.h"

#include "deep/flow/Paths.h"
#include "deep/flow/TreeWalk.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace quorvell::deep::flow {

using syntax::NodeTag;
using syntax::SyntaxTree;

namespace {

bool isLua(const SyntaxTree& tree) {
    return tree.language() == ScriptLanguage::lua;
}

std::uint64_t scopedKey(FunctionId scope, std::uint32_t symbol) {
    return (static_cast<std::uint64_t>(scope + 1u) << 32) | symbol;
}

} // namespace

struct ProgramGraph::Impl {
    explicit Impl(std::size_t functions) : symbols(functions * 2 + 16) {}

    std::vector<std::pair<NodeIndex, FunctionId>> functionByNode; // sorted by node
    std::vector<FunctionId> parent;
    std::vector<std::string> paths;  // Lua: the header or assigned path ("" when none)
    std::vector<char> local;         // Lua: `local function f`, `local f = function`
    std::vector<std::string> labels; // displayName of each function
    // Resolution by name: JASS names, Lua header paths; Lua local functions by scope; Lua
    // the last part of every path (with how many functions end in it).
    std::unordered_multimap<std::string_view, FunctionId> byPath;
    Interner symbols;
    std::unordered_map<std::uint64_t, FunctionId> localFunctions;
    std::unordered_map<std::string_view, std::pair<std::uint32_t, FunctionId>> byLastPart;
    // Calls in node order, each with its callees' range in calleeList.
    std::vector<NodeIndex> calls;
    std::vector<std::uint32_t> calleeBegin; // calls.size() + 1 entries
    std::vector<FunctionId> calleeList;
    std::vector<std::uint32_t> callerBegin; // functions + 1 entries
    std::vector<NodeIndex> callerList;
    Interner callNames{1024};
    std::vector<std::uint32_t> namedBegin;
    std::vector<NodeIndex> namedList;
    std::string scratch;

    void addLuaHeader(FunctionId f, std::string path) {
        if (path.empty() || !paths[f].empty()) {
            return;
        }
        paths[f] = std::move(path);
    }
    void indexPaths() {
        for (FunctionId f = 0; f < paths.size(); ++f) {
            if (paths[f].empty()) {
                continue;
            }
            const std::string_view path = paths[f];
            if (local[f] != 0) {
                localFunctions.emplace(scopedKey(parent[f], symbols.intern(path)), f);
                continue;
            }
            byPath.emplace(path, f);
            const std::size_t dot = path.rfind('.');
            const std::string_view last =
                dot == std::string_view::npos ? path : path.substr(dot + 1);
            auto [it, added] = byLastPart.try_emplace(last, 0u, f);
            ++it->second.first;
        }
    }

    // The functions a callee expression (or `object:method`) names, seen from `from`.
    void resolve(const SyntaxTree& tree, NodeIndex call, NodeIndex callee, NodeIndex methodCall,
                 FunctionId from, std::vector<FunctionId>& out);
    bool resolveOwnClass(std::string_view method, FunctionId from, std::vector<FunctionId>& out);
    void resolveLuaPath(std::string_view path, bool bareName, FunctionId from,
                        std::vector<FunctionId>& out) const;
};

void ProgramGraph::Impl::resolveLuaPath(std::string_view path, bool bareName, FunctionId from,
                                        std::vector<FunctionId>& out) const {
    if (bareName) {
        const std::uint32_t symbol = symbols.find(path);
        if (symbol != Interner::kAbsent) {
            // Innermost scope first; the walk is bounded by the nesting of functions.
            FunctionId scope = from;
            for (std::uint32_t depth = 0; depth <= syntax::kMaxDepth; ++depth) {
                const auto it = localFunctions.find(scopedKey(scope, symbol));
                if (it != localFunctions.end()) {
                    out.push_back(it->second);
                    return;
                }
                if (scope == kTopLevel) {
                    break;
                }
                scope = parent[scope];
            }
        }
    }
    const auto [first, last] = byPath.equal_range(path);
    for (auto it = first; it != last; ++it) {
        out.push_back(it->second);
    }
    if (out.empty() && !bareName) {
        const std::size_t dot = path.rfind('.');
        const auto it = byLastPart.find(path.substr(dot + 1));
        if (it != byLastPart.end() && it->second.first == 1) {
            out.push_back(it->second.second);
        }
    }
}

void ProgramGraph::Impl::resolve(const SyntaxTree& tree, NodeIndex call, NodeIndex callee,
                                 NodeIndex methodCall, FunctionId from,
                                 std::vector<FunctionId>& out) {
    out.clear();
    if (!isLua(tree)) {
        if (callee != syntax::kNoNode && tree.node(callee).tag == NodeTag::name) {
            const auto [first, last] = byPath.equal_range(nodeText(tree, callee));
            for (auto it = first; it != last; ++it) {
                out.push_back(it->second);
            }
        }
        return;
    }
    if (methodCall != syntax::kNoNode) {
        const NodeIndex object = tree.node(methodCall).a;
        if (object != syntax::kNoNode && tree.node(object).tag == NodeTag::name &&
            nodeText(tree, object) == "self" &&
            resolveOwnClass(nodeText(tree, methodCall), from, out)) {
            return;
        }
        if (!pathOf(tree, object, scratch)) {
            scratch.clear(); // `f():m()`: only the method's own name can tell
        }
        scratch += '.';
        scratch += nodeText(tree, methodCall);
        resolveLuaPath(scratch, false, from, out);
        return;
    }
    if (callee != syntax::kNoNode && tree.node(callee).tag == NodeTag::name &&
        nodeText(tree, callee) == "__TS__New") {
        // `__TS__New(C, a, b)` runs `C.prototype.____constructor(object, a, b)`: the
        // class stands where the object is passed, so positions match.
        const auto args = tree.list(tree.node(call).b);
        if (!args.empty() && pathOf(tree, args[0], scratch)) {
            scratch += ".prototype.____constructor";
            const auto [first, last] = byPath.equal_range(scratch);
            for (auto it = first; it != last; ++it) {
                out.push_back(it->second);
            }
        }
        return;
    }
    if (pathOf(tree, callee, scratch)) {
        resolveLuaPath(scratch, tree.node(callee).tag == NodeTag::name, from, out);
    }
}

bool ProgramGraph::Impl::resolveOwnClass(std::string_view method, FunctionId from,
                                         std::vector<FunctionId>& out) {
    // `self:m()` inside a method (or a function nested in one) of `A.b` (or `A:b`) is
    // `A.m` first: the nearest named function outside says which class `self` is.
    FunctionId f = from;
    for (std::uint32_t depth = 0; depth <= syntax::kMaxDepth && f != kTopLevel; ++depth) {
        const std::string_view path = paths[f];
        const std::size_t dot = path.rfind('.');
        if (dot != std::string_view::npos) {
            std::string own(path.substr(0, dot + 1));
            own += method;
            const auto [first, last] = byPath.equal_range(own);
            for (auto it = first; it != last; ++it) {
                out.push_back(it->second);
            }
            return !out.empty();
        }
        if (!path.empty()) {
            return false;
        }
        f = parent[f];
    }
    return false;
}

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
    std::vector<std::pair<syntax::TokenIndex, FunctionId>> starts;
    starts.reserve(count);
    for (FunctionId f = 0; f < count; ++f) {
        starts.emplace_back(tree.node(functions[f]).token, f);
    }
    std::stable_sort(starts.begin(), starts.end());
    m.parent.assign(count, kTopLevel);
    std::vector<FunctionId> byToken(tree.tokenCount(), kTopLevel);
    std::vector<syntax::TokenIndex> lastTokens(count);
    for (FunctionId f = 0; f < count; ++f) {
        lastTokens[f] = tree.functionRecord(functions[f]).lastToken;
    }
    std::vector<FunctionId> open;
    std::size_t next = 0;
    for (syntax::TokenIndex t = 0; t < tree.tokenCount(); ++t) {
        while (!open.empty() && lastTokens[open.back()] < t) {
            open.pop_back();
        }
        while (next < starts.size() && starts[next].first == t) {
            const FunctionId f = starts[next++].second;
            m.parent[f] = open.empty() ? kTopLevel : open.back();
            if (open.size() < syntax::kMaxDepth * 4) {
                open.push_back(f);
            }
        }
        byToken[t] = open.empty() ? kTopLevel : open.back();
    }
    for (NodeIndex i = 0; i < tree.nodeCount(); ++i) {
        const syntax::TokenIndex t = tree.node(i).token;
        enclosing_[i] = t < byToken.size() ? byToken[t] : kTopLevel;
    }
    enclosing_[0] = kTopLevel;
    for (FunctionId f = 0; f < count; ++f) {
        enclosing_[functions[f]] = m.parent[f];
        NodeIndex name = tree.functionRecord(functions[f]).name;
        for (std::uint32_t part = 0;
             part < kMaxPathParts && name != syntax::kNoNode && name < tree.nodeCount(); ++part) {
            enclosing_[name] = m.parent[f];
            const syntax::Node& n = tree.node(name);
            name = n.tag == NodeTag::field || n.tag == NodeTag::methodCall ? n.a : syntax::kNoNode;
        }
    }
    buildNames();
    buildCalls();
}

void ProgramGraph::buildNames() {
    Impl& m = *impl_;
    const std::span<const NodeIndex> functions = tree_.functions();
    const auto count = static_cast<FunctionId>(functions.size());
    m.labels.resize(count);
    if (!isLua(tree_)) {
        for (FunctionId f = 0; f < count; ++f) {
            const NodeIndex name = tree_.functionRecord(functions[f]).name;
            if (name != syntax::kNoNode && name < tree_.nodeCount()) {
                m.labels[f] = tree_.text(name);
                m.byPath.emplace(tree_.text(name), f);
            }
        }
        return;
    }
    m.paths.resize(count);
    m.local.assign(count, 0);
    for (FunctionId f = 0; f < count; ++f) {
        const syntax::Node& fn = tree_.node(functions[f]);
        const NodeIndex name = tree_.functionRecord(functions[f]).name;
        if (name != syntax::kNoNode && name < tree_.nodeCount() && pathOf(tree_, name, m.scratch)) {
            m.addLuaHeader(f, m.scratch);
            m.local[f] = (fn.flags & syntax::kLocal) != 0 ? 1 : 0;
        }
    }
    // `a.b = function ... end` and `local f = function ... end` name their function.
    for (NodeIndex i = 1; i < tree_.nodeCount(); ++i) {
        const syntax::Node& n = tree_.node(i);
        if (n.tag != NodeTag::assign && n.tag != NodeTag::localAssign) {
            continue;
        }
        const auto targets = tree_.list(n.a);
        const auto values = tree_.list(n.b);
        for (std::size_t k = 0; k < targets.size() && k < values.size(); ++k) {
            if (values[k] >= tree_.nodeCount() || tree_.node(values[k]).tag != NodeTag::function) {
                continue;
            }
            const FunctionId f = functionOf(values[k]);
            if (f == kTopLevel || !m.paths[f].empty() || !pathOf(tree_, targets[k], m.scratch)) {
                continue;
            }
            m.addLuaHeader(f, m.scratch);
            m.local[f] = n.tag == NodeTag::localAssign ? 1 : 0;
        }
    }
    m.indexPaths();
    for (FunctionId f = 0; f < count; ++f) {
        std::string label = m.paths[f];
        if (label.empty()) {
            const FunctionId outer = m.parent[f];
            m.labels[f] = outer != kTopLevel && outer < f ? m.labels[outer] : std::string{};
            continue;
        }
        if ((tree_.node(functions[f]).flags & syntax::kMethod) != 0) {
            const std::size_t dot = label.rfind('.');
            if (dot != std::string::npos) {
                label[dot] = ':';
            }
        }
        m.labels[f] = std::move(label);
    }
}

void ProgramGraph::buildCalls() {
    Impl& m = *impl_;
    const auto count = static_cast<FunctionId>(functionCount());
    std::vector<FunctionId> found;
    std::vector<std::uint32_t> nameOfCall; // the callNames id of each call
    constexpr std::uint32_t kUnresolved = 0xFFFFFFFFu;
    std::vector<std::uint32_t> jassByName;  // name id -> its callees' run in jassCallees
    std::vector<std::uint32_t> jassCallees; // runs: a count, then the functions
    m.calleeBegin.push_back(0);
    for (NodeIndex i = 1; i < tree_.nodeCount(); ++i) {
        const syntax::Node& n = tree_.node(i);
        if (n.tag != NodeTag::call && n.tag != NodeTag::methodCall) {
            continue;
        }
        const std::uint32_t nameId = m.callNames.intern(nodeText(tree_, i));
        if (!isLua(tree_)) {
            // A JASS callee is its name: resolved once per name.
            if (nameId >= jassByName.size()) {
                jassByName.resize(nameId + 1u, kUnresolved);
            }
            if (jassByName[nameId] == kUnresolved) {
                m.resolve(tree_, i, n.a, syntax::kNoNode, enclosing_[i], found);
                jassByName[nameId] = static_cast<std::uint32_t>(jassCallees.size());
                jassCallees.push_back(static_cast<std::uint32_t>(found.size()));
                jassCallees.insert(jassCallees.end(), found.begin(), found.end());
            }
            const std::uint32_t at = jassByName[nameId];
            const bool named = n.tag == NodeTag::call && n.a != syntax::kNoNode &&
                               tree_.node(n.a).tag == NodeTag::name;
            if (named) {
                m.calleeList.insert(m.calleeList.end(), jassCallees.begin() + at + 1,
                                    jassCallees.begin() + at + 1 + jassCallees[at]);
            }
        } else {
            if (n.tag == NodeTag::call) {
                m.resolve(tree_, i, n.a, syntax::kNoNode, enclosing_[i], found);
            } else {
                m.resolve(tree_, i, syntax::kNoNode, i, enclosing_[i], found);
            }
            m.calleeList.insert(m.calleeList.end(), found.begin(), found.end());
        }
        m.calls.push_back(i);
        m.calleeBegin.push_back(static_cast<std::uint32_t>(m.calleeList.size()));
        nameOfCall.push_back(nameId);
    }
    // Callers and calls by name: counting sorts, so each group keeps node order.
    m.callerBegin.assign(count + 1u, 0);
    for (const FunctionId f : m.calleeList) {
        ++m.callerBegin[f + 1u];
    }
    for (FunctionId f = 0; f < count; ++f) {
        m.callerBegin[f + 1u] += m.callerBegin[f];
    }
    m.callerList.resize(m.calleeList.size());
    std::vector<std::uint32_t> fill(m.callerBegin.begin(), m.callerBegin.end() - 1);
    for (std::size_t k = 0; k < m.calls.size(); ++k) {
        for (std::uint32_t c = m.calleeBegin[k]; c < m.calleeBegin[k + 1]; ++c) {
            m.callerList[fill[m.calleeList[c]]++] = m.calls[k];
        }
    }
    const std::size_t names = m.callNames.size();
    m.namedBegin.assign(names + 1, 0);
    for (const std::uint32_t id : nameOfCall) {
        ++m.namedBegin[id + 1];
    }
    for (std::size_t id = 0; id < names; ++id) {
        m.namedBegin[id + 1] += m.namedBegin[id];
    }
    m.namedList.resize(m.calls.size());
    fill.assign(m.namedBegin.begin(), m.namedBegin.end() - 1);
    for (std::size_t k = 0; k < m.calls.size(); ++k) {
        m.namedList[fill[nameOfCall[k]]++] = m.calls[k];
    }
    // Script order: a call inside another's arguments is built first but stands later.
    const auto byToken = [&](NodeIndex a, NodeIndex b) {
        return tree_.node(a).token < tree_.node(b).token;
    };
    for (std::size_t id = 0; id < names; ++id) {
        const auto first = m.namedList.begin() + m.namedBegin[id];
        const auto last = m.namedList.begin() + m.namedBegin[id + 1];
        if (!std::is_sorted(first, last, byToken)) {
            std::sort(first, last, byToken);
        }
    }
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

FunctionId ProgramGraph::enclosing(NodeIndex i) const {
    return i < enclosing_.size() ? enclosing_[i] : kTopLevel;
}

std::string_view ProgramGraph::displayName(FunctionId f) const {
    return f < impl_->labels.size() ? std::string_view(impl_->labels[f]) : std::string_view{};
}

std::span<const FunctionId> ProgramGraph::callees(NodeIndex call) const {
    const Impl& m = *impl_;
    const auto it = std::lower_bound(m.calls.begin(), m.calls.end(), call);
    if (it == m.calls.end() || *it != call) {
        return {};
    }
    const auto k = static_cast<std::size_t>(it - m.calls.begin());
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
    std::vector<FunctionId> found;
    if (n.tag == NodeTag::functionRef) {
        const auto [first, last] = impl_->byPath.equal_range(tree_.text(expression));
        return first == last ? kTopLevel : first->second;
    }
    if (!isLua(tree_) || (n.tag != NodeTag::name && n.tag != NodeTag::field)) {
        return kTopLevel;
    }
    std::string path;
    if (!pathOf(tree_, expression, path)) {
        return kTopLevel;
    }
    impl_->resolveLuaPath(path, n.tag == NodeTag::name, enclosing(expression), found);
    return found.empty() ? kTopLevel : found.front();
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
