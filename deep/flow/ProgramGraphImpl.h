// The tables behind ProgramGraph, shared by its two source files (the queries and the
// construction, ProgramGraph.cpp; naming functions and resolving calls,
// ProgramGraphCalls.cpp). Private to the graph.
#pragma once

#include "deep/flow/Paths.h"
#include "deep/flow/ProgramGraph.h"

#include <string>
#include <unordered_map>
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
    // Lua: the last part of every path, local ones too. A name or path whose last part is
    // none of these names no function, which most names in a script are not.
    Interner lastParts{16};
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
            const std::size_t dot = path.rfind('.');
            const std::string_view last =
                dot == std::string_view::npos ? path : path.substr(dot + 1);
            lastParts.intern(last);
            if (local[f] != 0) {
                localFunctions.emplace(scopedKey(parent[f], symbols.intern(path)), f);
                continue;
            }
            byPath.emplace(path, f);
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

} // namespace quorvell::deep::flow
