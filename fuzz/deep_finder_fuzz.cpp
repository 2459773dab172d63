// The command finder on arbitrary bytes, read as JASS and as Lua, with a string table
// taken from the input's tail: every row's strings are valid UTF-8, lines count from 1,
// never go back and never pass the input's last line, only registration rows (registered,
// dispatch) have player and match cells, and players are ascending slot numbers. Any
// violation aborts.
#include "base/Utf8.h"
#include "deep/CommandFinder.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvell::deep;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const TriggerStrings strings(input.substr(input.size() / 2));
    std::int64_t lines = 1;
    for (const char c : input) {
        lines += c == '\n' || c == '\r';
    }
    for (const ScriptLanguage language : {ScriptLanguage::jass, ScriptLanguage::lua}) {
        std::int32_t previous = 1;
        for (const CommandRow& row : findCommands(input, language, strings)) {
            for (const std::string* cell :
                 {&row.player, &row.command, &row.match, &row.function, &row.handler}) {
                if (quorvell::utf8::sanitized(*cell) != *cell) {
                    std::abort();
                }
            }
            const bool registration =
                row.kind == CommandKind::registered || row.kind == CommandKind::dispatch;
            if (row.line < previous || row.line > lines ||
                (!registration && (!row.player.empty() || !row.match.empty()))) {
                std::abort();
            }
            for (std::size_t i = 0; i < row.players.size(); ++i) {
                if (row.players[i] < 1 || row.players[i] > 28 ||
                    (i > 0 && row.players[i] <= row.players[i - 1])) {
                    std::abort();
                }
            }
            previous = row.line;
        }
    }
    return 0;
}
