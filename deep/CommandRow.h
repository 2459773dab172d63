// CommandRow: one chat command a map answers to, as the deep scan reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvell::deep {

enum class ScriptLanguage : std::uint8_t { jass, lua };

enum class CommandKind : std::uint8_t {
    registered, // the text a chat event is registered for
    compared,   // a text the whole chat message is compared with
    prefix,     // a text the start of the chat message is compared with
};

// "registered", "compared", "prefix".
std::string_view kindName(CommandKind kind);

struct CommandRow {
    std::string player;  // registered rows: the player argument (see CommandFinder.h)
    std::string command; // the chat text, UTF-8
    std::string match;   // registered rows: the exact-match argument's text
    CommandKind kind = CommandKind::registered;
    std::string function;  // the enclosing function's name; empty for top-level code
    std::int32_t line = 0; // 1-based line of the registration call or of the comparison
    bool anyCase = false;  // the chat text is lower-cased before the comparison

    friend bool operator==(const CommandRow&, const CommandRow&) = default;
};

} // namespace quorvell::deep
