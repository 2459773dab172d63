// The tables behind ProgramGraph, shared by its two source files (the queries and the
// construction, ProgramGraph.cpp; naming functions and resolving calls,
// ProgramGraphCalls.cpp). Private to the graph.
#pragma once

#include "deep/flow/Paths.h"
#include "deep/flow/ProgramGraph.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorvell::deep::flow {

using syntax::NodeTag;
using syntax::SyntaxTree;

inline bool isLua(const SyntaxTree& tree) {
    return tree.language() == ScriptLanguage::lua;
}

inline constexpr std::uint32_t kNotCall = 0xFFFFFFFFu;

inline std::uint64_t scopedKey(FunctionId scope, std::uint32_t symbol) {
    return (static_cast<std::uint64_t>(scope + 1u) << 32) | symbol;
}

struct ProgramGraph::Impl {
    explicit Impl(std::size_t functions)
        : symbols(functions * 2 + 16), localFunctions(functions + 16) {}

    std::vector<std::pair<NodeIndex, FunctionId>> functionByNode; // sorted by node
    std::vector<FunctionId> parent;
    // Lua: the header or assigned path of each function ("" when none), views into
    // pathBytes once every path is known (pathAt: offset and size while they are added).
    std::vector<std::string_view> paths;
    std::string pathBytes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pathAt;
    std::vector<char> local; // Lua: `local function f`, `local f = function`
    // displayName of each function: a view into the script (JASS), into pathBytes, or
    // into labelBytes (a Lua method's path with its `:`).
    std::vector<std::string_view> labels;
    std::string labelBytes;
    // Resolution by name: JASS names, Lua header paths (each path's functions, a run of
    // pathFunctions); Lua local functions by scope; Lua the last part of every path, local
    // ones too (a name or path whose last part is none of these names no function, which
    // most names in a script are not), with how many non-local functions end in it and
    // the first of them.
    Interner pathNames{16};
    std::vector<std::uint32_t> pathBegin; // pathNames.size() + 1 entries
    std::vector<FunctionId> pathFunctions;
    Interner symbols;
    FlatMap64 localFunctions;
    Interner lastParts{16};
    std::vector<std::pair<std::uint32_t, FunctionId>> byLastPart; // by lastParts id
    // Calls in node order, each with its callees' range in calleeList.
    std::vector<NodeIndex> calls;
    std::vector<std::uint32_t> calleeBegin; // calls.size() + 1 entries
    std::vector<FunctionId> calleeList;
    std::vector<std::uint32_t> callerBegin; // functions + 1 entries
    std::vector<NodeIndex> callerList;
    Interner callNames{1024};
    std::vector<std::uint32_t> namedBegin;
    std::vector<NodeIndex> namedList;
    // JASS: every `function f` in node order, and the function each names (kTopLevel for
    // none), resolved as the graph is built.
    std::vector<NodeIndex> refNodes;
    std::vector<FunctionId> refFunctions;
    std::string scratch;

    // The functions of a path (JASS: of a name), in the order of their headers but where
    // several share one (see indexByPath).
    std::span<const FunctionId> byPath(std::string_view path) const {
        const std::uint32_t id = pathNames.find(path);
        if (id == Interner::kAbsent) {
            return {};
        }
        return {pathFunctions.data() + pathBegin[id], pathBegin[id + 1] - pathBegin[id]};
    }
    void addLuaHeader(FunctionId f, std::string_view path) {
        if (path.empty() || pathAt[f].second != 0) {
            return;
        }
        pathAt[f] = {static_cast<std::uint32_t>(pathBytes.size()),
                     static_cast<std::uint32_t>(path.size())};
        pathBytes += path;
    }
    // Indexes `named` (functions and their paths, in insertion order) by path.
    void indexByPath(std::span<const std::pair<std::string_view, FunctionId>> named);
    void indexPaths();

    // The functions a callee expression (or `object:method`) names, seen from `from`.
    void resolve(const SyntaxTree& tree, NodeIndex call, NodeIndex callee, NodeIndex methodCall,
                 FunctionId from, std::vector<FunctionId>& out);
    bool resolveOwnClass(std::string_view method, FunctionId from, std::vector<FunctionId>& out);
    void resolveLuaPath(std::string_view path, bool bareName, FunctionId from,
                        std::vector<FunctionId>& out) const;
};

} // namespace quorvell::deep::flow
