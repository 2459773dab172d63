// CommandRow: one chat command a map answers to, as the deep scan reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvell::deep {

enum class ScriptLanguage : std::uint8_t { jass, lua };

enum class CommandKind : std::uint8_t {
    registered, // the text a chat event is registered for
    compared,   // a text the whole chat message is compared with
    prefix,     // a text the start of the chat message (or its first word) is compared with
    part,       // a text compared with a piece of the message that does not start at its start
    dispatch,   // a registration where commands enter ("" or a text whose handler goes on to
                // compare the message): not a command of its own
};

// "registered", "compared", "prefix", "part", "dispatch".
std::string_view kindName(CommandKind kind);

struct CommandRow {
    std::string player;  // registered rows: the player argument (see CommandFinder.h)
    std::string command; // the chat text, UTF-8
    std::string match;   // registered rows: the exact-match argument's text
    CommandKind kind = CommandKind::registered;
    std::string function;  // the enclosing function's name; empty for top-level code
    std::int32_t line = 0; // 1-based line of the registration call or of the comparison
    bool anyCase = false;  // the chat text is lower-cased before the comparison
    // The players (1-based, as the window counts) who can type the command, ascending;
    // empty when the analysis does not know them.
    std::vector<std::uint8_t> players;
    bool reachable = true; // false: the code holding it runs from no entry point
    std::string handler;   // the function the chat event's trigger runs; empty when unknown

    friend bool operator==(const CommandRow&, const CommandRow&) = default;
};

} // namespace quorvell::deep
