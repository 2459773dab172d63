/*
 * Entry point of the command finder. The script is cut at its first NUL and at kMaxScriptBytes,
 * and a quick text search skips scripts naming neither chat native. Otherwise the stages run in a
 * fixed order, each consuming the one before: parse by language, build the program graph, find
 * chat uses against the string table, then make rows. kindName maps each CommandKind to its label.
 */
#include "deep/CommandFinder.h"

#include "deep/flow/ChatUses.h"
#include "deep/flow/ProgramGraph.h"
#include "deep/jass/JassParser.h"
#include "deep/lua/LuaParser.h"
#include "deep/triggers/Rows.h"

#include <algorithm>
#include <functional>

namespace quorvell::deep {

namespace {

// Without either native's name the script has no rows: nothing needs parsing.
bool mentionsChat(std::string_view script) {
    for (const std::string_view name :
         {"TriggerRegisterPlayerChatEvent", "GetEventPlayerChatString"}) {
        // A raw byte search, so a mention inside a comment or a string also counts and the script
        // is parsed.
        const std::boyer_moore_horspool_searcher searcher(name.begin(), name.end());
        if (std::search(script.begin(), script.end(), searcher) != script.end()) {
            return true;
        }
    }
    return false;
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
    // Reached only for a value outside the listed enumerators.
    return "registered";
}

std::vector<CommandRow> findCommands(std::string_view script, ScriptLanguage language,
                                     const TriggerStrings& strings) {
    // find returns npos when there is no NUL, so min falls back to the byte cap.
    script = script.substr(0, std::min(script.find('\0'), std::size_t{kMaxScriptBytes}));
    if (!mentionsChat(script)) {
        return {};
    }
    const syntax::SyntaxTree tree =
        language == ScriptLanguage::lua ? lua::parseLua(script) : parseJass(script);
    const flow::ProgramGraph graph(tree);
    const flow::ChatUses uses = flow::findChatUses(graph, strings);
    return triggers::makeRows(graph, uses);
}

} // namespace quorvell::deep
