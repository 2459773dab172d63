#include "deep/CommandFinder.h"

#include "base/Utf8.h"
#include "deep/CallCells.h"
#include "deep/FinderState.h"
#include "deep/ScriptWalker.h"
#include "deep/TextResolver.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace quorvell::deep {

namespace {

using detail::FinderState;
using detail::PendingRow;
using detail::Span;

// What the rows' texts may take beyond the script's own size, all together.
constexpr std::size_t kRowBytesBeyondScript = std::size_t{64} << 20;

// Without either native's name the script has no rows: no tokens need reading.
bool mentionsChat(std::string_view script) {
    for (const std::string_view name :
         {"TriggerRegisterPlayerChatEvent", "GetEventPlayerChatString"}) {
        const std::boyer_moore_horspool_searcher searcher(name.begin(), name.end());
        if (std::search(script.begin(), script.end(), searcher) != script.end()) {
            return true;
        }
    }
    return false;
}

std::vector<CommandRow> finishRows(FinderState& state, std::size_t firstWalkRows,
                                   const TriggerStrings& strings) {
    // A walk gives its rows almost always in script order (a comparison inside a
    // registration's arguments comes before it): each walk's rows are sorted only when
    // they need it, then the second walk's are merged in.
    const auto byAnchor = [](const PendingRow& a, const PendingRow& b) {
        return a.anchor < b.anchor;
    };
    const auto second = state.rows.begin() + static_cast<std::ptrdiff_t>(firstWalkRows);
    for (const auto& [from, to] :
         {std::pair{state.rows.begin(), second}, std::pair{second, state.rows.end()}}) {
        if (!std::is_sorted(from, to, byAnchor)) {
            std::stable_sort(from, to, byAnchor);
        }
    }
    std::inplace_merge(state.rows.begin(), second, state.rows.end(), byAnchor);
    detail::TextResolver resolver(state, strings);
    std::vector<CommandRow> out;
    out.reserve(state.rows.size());
    for (PendingRow& pending : state.rows) {
        if (pending.kind == CommandKind::registered) {
            auto text = resolver.resolve(pending.text);
            if (!text) {
                continue;
            }
            pending.command = std::move(*text);
        }
        CommandRow row;
        row.player = utf8::sanitized(pending.player);
        row.command = utf8::sanitized(pending.command);
        row.match = utf8::sanitized(pending.match);
        row.kind = pending.kind;
        if (pending.named) {
            row.function =
                utf8::sanitized(std::string_view(state.names)
                                    .substr(pending.function.begin, pending.function.size));
        }
        row.line = static_cast<std::int32_t>(std::min<std::uint32_t>(pending.line, 0x7FFFFFFF));
        row.anyCase = pending.anyCase;
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

std::string_view kindName(CommandKind kind) {
    switch (kind) {
    case CommandKind::registered:
        return "registered";
    case CommandKind::compared:
        return "compared";
    case CommandKind::prefix:
        return "prefix";
    case CommandKind::part:
        return "part";
    case CommandKind::dispatch:
        return "dispatch";
    }
    return "registered";
}

std::vector<CommandRow> findCommands(std::string_view script, ScriptLanguage language,
                                     const TriggerStrings& strings) {
    script = script.substr(0, std::min(script.find('\0'), std::size_t{kMaxScriptBytes}));
    if (!mentionsChat(script)) {
        return {};
    }
    FinderState state;
    state.script = script;
    state.language = language;
    state.bytesLeft = kRowBytesBeyondScript + script.size();
    std::size_t firstWalkRows = 0;
    if (language == ScriptLanguage::lua) {
        detail::ScriptWalker<ScriptLanguage::lua>(state, detail::WalkMode::full).run();
        firstWalkRows = state.rows.size();
        if (!state.wrappers.empty()) {
            detail::ScriptWalker<ScriptLanguage::lua>(state, detail::WalkMode::wrapperCalls).run();
        }
    } else {
        detail::ScriptWalker<ScriptLanguage::jass>(state, detail::WalkMode::full).run();
        firstWalkRows = state.rows.size();
    }
    return finishRows(state, firstWalkRows, strings);
}

} // namespace quorvell::deep
