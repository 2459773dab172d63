// ProgramGraph: naming functions (display names, Lua header and assigned paths) and
// resolving calls to the functions they can run.
#include "deep/flow/ProgramGraphImpl.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace quorvell::deep::flow {

// Sorts `named` into runs by interned path id with a counting sort, so byPath reads one path's
// functions as pathFunctions[pathBegin[id], pathBegin[id+1]). For example, named = [("a",0),
// ("b",1), ("a",2)] with ids a=0 and b=1 gives counts [0,2,1], then starts [0,2,3], then
// pathFunctions = [0,2,1].
void ProgramGraph::Impl::indexByPath(
    std::span<const std::pair<std::string_view, FunctionId>> named) {
    std::vector<std::uint32_t> idOf(named.size());
    // Set when any path has two or more functions; only then is the multimap pass below needed.
    bool shared = false;
    for (std::size_t k = 0; k < named.size(); ++k) {
        idOf[k] = pathNames.intern(named[k].first);
    }
    // Taken after every path is interned, so each idOf entry is below ids.
    const std::size_t ids = pathNames.size();
    pathBegin.assign(ids + 1, 0);
    for (const std::uint32_t id : idOf) {
        // Counted at id+1 so that the running sum below turns each slot into the start of its run.
        ++pathBegin[id + 1];
    }
    for (std::size_t id = 0; id < ids; ++id) {
        // This is read before the add, while pathBegin[id+1] still holds this id's own count
        // rather than a running total.
        shared = shared || pathBegin[id + 1] > 1;
        pathBegin[id + 1] += pathBegin[id];
    }
    pathFunctions.resize(named.size());
    // Each run's next free slot; filling walks `named` in order, so each run keeps insertion
    // order.
    std::vector<std::uint32_t> fill(pathBegin.begin(), pathBegin.end() - 1);
    for (std::size_t k = 0; k < named.size(); ++k) {
        pathFunctions[fill[idOf[k]]++] = named[k].second;
    }
    // With every run one function long, order within a run is already settled.
    if (!shared) {
        return;
    }
    // Functions that share a path keep the order a multimap filled in the same order
    // gives them, as resolution always has; built only when some path is shared.
    std::unordered_multimap<std::string_view, FunctionId> order;
    // parent has one entry per function, and `named` has at most one entry per function, so this
    // reserve bounds it.
    order.reserve(parent.size());
    for (const auto& [path, f] : named) {
        order.emplace(path, f);
    }
    // Runs of one function are already right; only shared paths are rewritten.
    for (std::uint32_t id = 0; id < ids; ++id) {
        if (pathBegin[id + 1] - pathBegin[id] < 2) {
            continue;
        }
        // equal_range yields exactly the functions of this path in `named`, so it fills the run's
        // slots exactly.
        const auto [first, last] = order.equal_range(pathNames.name(id));
        std::uint32_t at = pathBegin[id];
        for (auto it = first; it != last; ++it) {
            pathFunctions[at++] = it->second;
        }
    }
}

// Lua only: indexes every function with a path. Each path's last part goes into lastParts, local
// functions included. Local functions are keyed by (parent scope, name) in localFunctions. The
// rest go to byPath and to the per-last-part counts that resolveLuaPath's fallback reads. For
// example, "A.b.c" has the last part "c".
void ProgramGraph::Impl::indexPaths() {
    std::vector<std::pair<std::string_view, FunctionId>> named;
    named.reserve(paths.size());
    for (FunctionId f = 0; f < paths.size(); ++f) {
        if (paths[f].empty()) {
            continue;
        }
        const std::string_view path = paths[f];
        const std::size_t dot = path.rfind('.');
        const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
        const std::uint32_t lastId = lastParts.intern(last);
        // A new lastParts id gets its entry here, keeping byLastPart indexed by id. If only local
        // functions end in that part, its count stays 0 and the fallback never picks it.
        if (lastId == byLastPart.size()) {
            byLastPart.emplace_back(0u, f);
        }
        // Local functions are kept out of `named`, so byPath never finds them; only the scope walk
        // in resolveLuaPath does, from the scope holding their header or deeper.
        if (local[f] != 0) {
            bool added = false;
            localFunctions.findOrAdd(scopedKey(parent[f], symbols.intern(path)), f, added);
            continue;
        }
        named.emplace_back(path, f);
        // The count is of non-local functions ending in this part; `first` is the lowest such
        // FunctionId.
        auto& [ending, first] = byLastPart[lastId];
        if (ending++ == 0) {
            first = f;
        }
    }
    indexByPath(named);
}

// A bare name first walks scopes outward from `from` for a local function, and the first hit
// shadows everything else. Otherwise the path's header functions are used. A dotted path that
// matches no header falls back to the single non-local function whose path ends in the same last
// part.
void ProgramGraph::Impl::resolveLuaPath(std::string_view path, bool bareName, FunctionId from,
                                        std::vector<FunctionId>& out) const {
    if (bareName) {
        const std::uint32_t symbol = symbols.find(path);
        // find rather than intern: a name indexPaths never saw cannot name any local function.
        if (symbol != Interner::kAbsent) {
            // Innermost scope first; the walk is bounded by the nesting of functions.
            FunctionId scope = from;
            // At kTopLevel, scopedKey uses kTopLevel+1, which wraps to 0, so chunk-level locals
            // are tried before the loop breaks.
            for (std::uint32_t depth = 0; depth <= syntax::kMaxDepth; ++depth) {
                if (const std::uint32_t* f = localFunctions.find(scopedKey(scope, symbol))) {
                    out.push_back(*f);
                    return;
                }
                if (scope == kTopLevel) {
                    break;
                }
                scope = parent[scope];
            }
        }
    }
    const auto functions = byPath(path);
    out.insert(out.end(), functions.begin(), functions.end());
    // `out` is empty on entry from resolve, so emptiness here means no header matched.
    if (out.empty() && !bareName) {
        // When there is no dot, npos+1 wraps to 0 and the whole path is its own last part.
        const std::size_t dot = path.rfind('.');
        const std::uint32_t id = lastParts.find(path.substr(dot + 1));
        // Exactly one function must end in that part; with two or more candidates the call
        // resolves to nothing.
        if (id != Interner::kAbsent && byLastPart[id].first == 1) {
            out.push_back(byLastPart[id].second);
        }
    }
}

// Clears `out` first. JASS looks up the callee name's text among function names; natives have no
// entry, so they come back empty. Lua handles `obj:m` first, then `__TS__New`, then plain names
// and dotted paths.
void ProgramGraph::Impl::resolve(const SyntaxTree& tree, NodeIndex call, NodeIndex callee,
                                 NodeIndex methodCall, FunctionId from,
                                 std::vector<FunctionId>& out) {
    out.clear();
    if (!isLua(tree)) {
        if (callee != syntax::kNoNode && tree.node(callee).tag == NodeTag::name) {
            const auto functions = byPath(nodeText(tree, callee));
            out.insert(out.end(), functions.begin(), functions.end());
        }
        return;
    }
    if (methodCall != syntax::kNoNode) {
        // Field `a` of a methodCall node is the object expression before the `:`.
        const NodeIndex object = tree.node(methodCall).a;
        // If `self:m()` finds no class method, it falls through and is tried as the path "self.m".
        if (object != syntax::kNoNode && tree.node(object).tag == NodeTag::name &&
            nodeText(tree, object) == "self" &&
            resolveOwnClass(nodeText(tree, methodCall), from, out)) {
            return;
        }
        // For `f():m()` the path becomes ".m", and the fallback resolves it by the last part "m"
        // alone.
        if (!pathOf(tree, object, scratch)) {
            scratch.clear(); // `f():m()`: only the method's own name can tell
        }
        // Method headers are stored with `.` in place of `:`, so `A.b:m()` looks up "A.b.m".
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
            // For example, `__TS__New(Foo, x)` looks up "Foo.prototype.____constructor".
            scratch += ".prototype.____constructor";
            const auto functions = byPath(scratch);
            out.insert(out.end(), functions.begin(), functions.end());
        }
        // Returns even when nothing is found, so `__TS__New` itself is never resolved as a name.
        return;
    }
    if (pathOf(tree, callee, scratch)) {
        // Only a plain name node counts as bare and gets the local-scope lookup. Dotted callees
        // use headers and the last-part fallback.
        resolveLuaPath(scratch, tree.node(callee).tag == NodeTag::name, from, out);
    }
}

// Walks outward past anonymous functions, which have empty paths, to the nearest function with a
// path. If that path is dotted, the class prefix plus the method is looked up; if it is undotted,
// the walk gives up. For example, `self:m()` inside `A.b` tries "A.m".
bool ProgramGraph::Impl::resolveOwnClass(std::string_view method, FunctionId from,
                                         std::vector<FunctionId>& out) {
    // `self:m()` inside a method (or a function nested in one) of `A.b` (or `A:b`) is
    // `A.m` first: the nearest named function outside says which class `self` is.
    FunctionId f = from;
    for (std::uint32_t depth = 0; depth <= syntax::kMaxDepth && f != kTopLevel; ++depth) {
        const std::string_view path = paths[f];
        const std::size_t dot = path.rfind('.');
        if (dot != std::string_view::npos) {
            // The prefix keeps its dot: "A." + "m".
            std::string own(path.substr(0, dot + 1));
            own += method;
            const auto functions = byPath(own);
            out.insert(out.end(), functions.begin(), functions.end());
            // Returns false when "A.m" has no function, letting resolve fall back to the "self.m"
            // path.
            return !out.empty();
        }
        if (!path.empty()) {
            return false;
        }
        f = parent[f];
    }
    return false;
}

// JASS labels and indexes each function by its name's text. Lua gathers header paths, then
// assignment paths, then builds the path views, indexes them, and finally derives labels.
void ProgramGraph::buildNames(std::span<const NodeIndex> nameNodes,
                              std::span<const NodeIndex> assigns) {
    Impl& m = *impl_;
    const std::span<const NodeIndex> functions = tree_.functions();
    const auto count = static_cast<FunctionId>(functions.size());
    m.labels.resize(count);
    if (!isLua(tree_)) {
        std::vector<std::pair<std::string_view, FunctionId>> named;
        named.reserve(count);
        // A name is three hops from its function (node, token, bytes), each fetched some
        // functions ahead.
        const auto nodes = static_cast<NodeIndex>(tree_.nodeCount());
        const std::string_view script = tree_.script();
        for (FunctionId f = 0; f < count; ++f) {
            // Each stage is fetched further ahead than the next one needs: the node 16 ahead, its
            // token 8 ahead, and the token's bytes 4 ahead. The bounds checks keep every
            // prefetched address inside its table.
            if (f + 16 < count && nameNodes[f + 16] < nodes) {
                __builtin_prefetch(&tree_.node(nameNodes[f + 16]));
            }
            if (f + 8 < count && nameNodes[f + 8] < nodes) {
                const syntax::TokenIndex t = tree_.node(nameNodes[f + 8]).token;
                if (t < tree_.tokenCount()) {
                    __builtin_prefetch(&tree_.token(t));
                }
            }
            if (f + 4 < count && nameNodes[f + 4] < nodes) {
                const syntax::TokenIndex t = tree_.node(nameNodes[f + 4]).token;
                if (t < tree_.tokenCount()) {
                    __builtin_prefetch(script.data() + tree_.token(t).begin);
                }
            }
            const NodeIndex name = nameNodes[f];
            // A function without a usable name node keeps an empty label and is left out of the
            // index.
            if (name != syntax::kNoNode && name < nodes) {
                m.labels[f] = tree_.text(name);
                named.emplace_back(m.labels[f], f);
            }
        }
        m.indexByPath(named);
        return;
    }
    // A pathAt size of 0 marks a function that has no path yet.
    m.pathAt.assign(count, {0u, 0u});
    m.local.assign(count, 0);
    for (FunctionId f = 0; f < count; ++f) {
        const syntax::Node& fn = tree_.node(functions[f]);
        const NodeIndex name = nameNodes[f];
        if (name != syntax::kNoNode && name < tree_.nodeCount() && pathOf(tree_, name, m.scratch)) {
            m.addLuaHeader(f, m.scratch);
            // `local` is set only when a header path was found.
            m.local[f] = (fn.flags & syntax::kLocal) != 0 ? 1 : 0;
        }
    }
    // `a.b = function ... end` and `local f = function ... end` name their function.
    for (const NodeIndex i : assigns) {
        const syntax::Node& n = tree_.node(i);
        const auto targets = tree_.list(n.a);
        const auto values = tree_.list(n.b);
        // Targets and values pair by position; extras on either side are skipped.
        for (std::size_t k = 0; k < targets.size() && k < values.size(); ++k) {
            if (values[k] >= tree_.nodeCount() || tree_.node(values[k]).tag != NodeTag::function) {
                continue;
            }
            const FunctionId f = functionOf(values[k]);
            // A function that already has a header or an earlier assignment keeps that first path.
            if (f == kTopLevel || m.pathAt[f].second != 0 ||
                !pathOf(tree_, targets[k], m.scratch)) {
                continue;
            }
            m.addLuaHeader(f, m.scratch);
            // `local f = function` becomes a scoped local function, so only the scope walk finds
            // it.
            m.local[f] = n.tag == NodeTag::localAssign ? 1 : 0;
        }
    }
    // Views are taken only after every append, because appending to pathBytes may reallocate and
    // would invalidate earlier views.
    m.paths.resize(count);
    // A method label is as long as its path (`:` replaces the last `.`), so this sum bounds what
    // labelBytes will take.
    std::size_t methodBytes = 0;
    for (FunctionId f = 0; f < count; ++f) {
        m.paths[f] = std::string_view(m.pathBytes).substr(m.pathAt[f].first, m.pathAt[f].second);
        if ((tree_.node(functions[f]).flags & syntax::kMethod) != 0) {
            methodBytes += m.paths[f].size();
        }
    }
    m.indexPaths();
    m.labelBytes.reserve(methodBytes); // the views below stay where they are
    for (FunctionId f = 0; f < count; ++f) {
        const std::string_view path = m.paths[f];
        if (path.empty()) {
            // An anonymous function copies its parent's label only when the parent has a lower id
            // and so is already labelled in this loop; otherwise its label is empty.
            const FunctionId outer = m.parent[f];
            m.labels[f] = outer != kTopLevel && outer < f ? m.labels[outer] : std::string_view{};
            continue;
        }
        const std::size_t dot = path.rfind('.');
        if ((tree_.node(functions[f]).flags & syntax::kMethod) == 0 ||
            dot == std::string_view::npos) {
            m.labels[f] = path;
            continue;
        }
        // For example, "A.b.m" becomes "A.b:m", 5 bytes like its path.
        const std::size_t at = m.labelBytes.size();
        m.labelBytes += path.substr(0, dot);
        m.labelBytes += ':';
        m.labelBytes += path.substr(dot + 1);
        m.labels[f] = std::string_view(m.labelBytes).substr(at, path.size());
    }
}

// The text of each ref token is looked up by name, and the first function in byPath order is
// recorded; kTopLevel is recorded when the name has no function.
void ProgramGraph::resolveFunctionRefs(std::span<const syntax::TokenIndex> refTokens) {
    // Each `function f` names the first function called f; names are fetched ahead, as
    // the calls' are.
    Impl& m = *impl_;
    const std::string_view script = tree_.script();
    const auto tokens = static_cast<syntax::TokenIndex>(tree_.tokenCount());
    const std::size_t refs = refTokens.size();
    m.refFunctions.resize(refs);
    for (std::size_t k = 0; k < refs; ++k) {
        if (k + 16 < refs && refTokens[k + 16] < tokens) {
            __builtin_prefetch(&tree_.token(refTokens[k + 16]));
        }
        if (k + 8 < refs && refTokens[k + 8] < tokens) {
            __builtin_prefetch(script.data() + tree_.token(refTokens[k + 8]).begin);
        }
        const auto functions = m.byPath(
            refTokens[k] < tokens ? tree_.token(refTokens[k]).text(script) : std::string_view{});
        m.refFunctions[k] = functions.empty() ? kTopLevel : functions.front();
    }
}

// Resolves the calls in m.calls order and appends each call's callees to calleeList.
// calleeBegin[k+1] closes call k's range, and callSlot_ maps each call node to k. indexCalls then
// inverts these results.
void ProgramGraph::buildCalls(std::span<const syntax::TokenIndex> callTokens,
                              std::span<const char> namedCallee) {
    Impl& m = *impl_;
    const bool lua = isLua(tree_);
    std::vector<FunctionId> found;
    std::vector<std::uint32_t> nameOfCall; // the callNames id of each call
    nameOfCall.reserve(m.calls.size());
    constexpr std::uint32_t kUnresolved = 0xFFFFFFFFu;
    std::vector<std::uint32_t> jassByName;  // name id -> its callees' run in jassCallees
    std::vector<std::uint32_t> jassCallees; // runs: a count, then the functions
    // Lua, by name id: whether a call of that name can run a function of the script. A
    // call's name is its path's last part (a method's too), so one that ends no function
    // path runs none; `__TS__New` runs its class's constructor.
    std::vector<char> mayResolve;
    // Call k's callees are calleeList[calleeBegin[k], calleeBegin[k+1]).
    m.calleeBegin.reserve(m.calls.size() + 1);
    m.calleeBegin.push_back(0);
    // Every node starts as kNotCall; only call nodes get a slot below.
    callSlot_.assign(tree_.nodeCount(), kNotCall);
    // A call's name lies two hops away (its token, then the script's bytes), and calls
    // stand far apart: both are fetched some calls ahead of their use.
    const std::string_view script = tree_.script();
    const auto tokens = static_cast<syntax::TokenIndex>(tree_.tokenCount());
    const auto calls = static_cast<std::uint32_t>(m.calls.size());
    constexpr std::uint32_t kTokenAhead = 16;
    constexpr std::uint32_t kBytesAhead = 8;
    for (std::uint32_t k = 0; k < calls; ++k) {
        if (k + kTokenAhead < calls && callTokens[k + kTokenAhead] < tokens) {
            __builtin_prefetch(&tree_.token(callTokens[k + kTokenAhead]));
        }
        if (k + kBytesAhead < calls && callTokens[k + kBytesAhead] < tokens) {
            __builtin_prefetch(script.data() + tree_.token(callTokens[k + kBytesAhead]).begin);
        }
        const NodeIndex i = m.calls[k];
        const std::string_view name =
            callTokens[k] < tokens ? tree_.token(callTokens[k]).text(script) : std::string_view{};
        // Every call's name is interned, natives included, so callsNamed covers them.
        const std::uint32_t nameId = m.callNames.intern(name);
        if (!lua) {
            // A JASS callee is its name: resolved once per name.
            if (nameId >= jassByName.size()) {
                jassByName.resize(nameId + 1u, kUnresolved);
            }
            if (jassByName[nameId] == kUnresolved) {
                m.resolve(tree_, i, tree_.node(i).a, syntax::kNoNode, enclosing_[i], found);
                jassByName[nameId] = static_cast<std::uint32_t>(jassCallees.size());
                jassCallees.push_back(static_cast<std::uint32_t>(found.size()));
                jassCallees.insert(jassCallees.end(), found.begin(), found.end());
            }
            const std::uint32_t at = jassByName[nameId];
            // Only calls of a plain name copy the run; any other call keeps an empty range but
            // still counts for callsNamed.
            if (namedCallee[k] != 0) {
                const auto begin = jassCallees.begin() + static_cast<std::ptrdiff_t>(at) + 1;
                m.calleeList.insert(m.calleeList.end(), begin,
                                    begin + static_cast<std::ptrdiff_t>(jassCallees[at]));
            }
        } else {
            // Name ids are dense in first-seen order, so the id equals the table size exactly when
            // a name is new.
            if (nameId == mayResolve.size()) {
                mayResolve.push_back(name == "__TS__New" ||
                                     m.lastParts.find(name) != Interner::kAbsent);
            }
            if (mayResolve[nameId] != 0) {
                const syntax::Node& n = tree_.node(i);
                // A call passes its callee expression; a methodCall passes itself as the method
                // node.
                if (n.tag == NodeTag::call) {
                    m.resolve(tree_, i, n.a, syntax::kNoNode, enclosing_[i], found);
                } else {
                    m.resolve(tree_, i, syntax::kNoNode, i, enclosing_[i], found);
                }
                m.calleeList.insert(m.calleeList.end(), found.begin(), found.end());
            }
        }
        // Every call gets a slot and a range, resolved or not.
        callSlot_[i] = k;
        m.calleeBegin.push_back(static_cast<std::uint32_t>(m.calleeList.size()));
        nameOfCall.push_back(nameId);
    }
    indexCalls(callTokens, nameOfCall);
}

// Both indexes are counting sorts. Callers are grouped by function, and walking calls in order k
// keeps each group in call order. Calls are then grouped by name id.
void ProgramGraph::indexCalls(std::span<const syntax::TokenIndex> callTokens,
                              std::span<const std::uint32_t> nameOfCall) {
    Impl& m = *impl_;
    const auto count = static_cast<FunctionId>(functionCount());
    const auto calls = static_cast<std::uint32_t>(m.calls.size());
    // Callers and calls by name: counting sorts, so each group keeps node order.
    m.callerBegin.assign(count + 1u, 0);
    // Offset by one so the running sum gives each function's start.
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
    // Filled with call positions first, so script order is checked (and, where a call
    // inside another's arguments was built first but stands later, restored) on the
    // tokens at hand; then the positions become nodes.
    m.namedList.resize(m.calls.size());
    fill.assign(m.namedBegin.begin(), m.namedBegin.end() - 1);
    for (std::uint32_t k = 0; k < calls; ++k) {
        m.namedList[fill[nameOfCall[k]]++] = k;
    }
    // Main tokens follow script order, so comparing them orders calls as they stand in the script.
    const auto byToken = [&](std::uint32_t a, std::uint32_t b) {
        return callTokens[a] < callTokens[b];
    };
    for (std::size_t id = 0; id < names; ++id) {
        const auto first = m.namedList.begin() + static_cast<std::ptrdiff_t>(m.namedBegin[id]);
        const auto last = m.namedList.begin() + static_cast<std::ptrdiff_t>(m.namedBegin[id + 1]);
        // Groups are usually already in order; sorting runs only for the ones that are not.
        if (!std::is_sorted(first, last, byToken)) {
            std::sort(first, last, byToken);
        }
    }
    // Positions become call nodes only after every group is in order.
    for (NodeIndex& call : m.namedList) {
        call = m.calls[call];
    }
}

} // namespace quorvell::deep::flow
