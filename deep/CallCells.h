// Reading a call's arguments again, token by token, for the cells of a row (internal).
// Arguments are short; every read stops after a fixed number of tokens.
#pragma once

#include "deep/FinderState.h"

#include <string>
#include <vector>

namespace quorvell::deep::detail {

// The tokens of `span` (at most `limit`); false when the span holds more.
bool readSpan(std::string_view script, ScriptLanguage language, Span span, std::size_t limit,
              std::vector<Token>& out);

// The player cell of a registration: for exactly `Player(<integer literal>)` the window's
// label ("玩家" and the window's reading of the number plus one); otherwise the
// argument's text as written, without the blanks around it.
std::string playerCell(std::string_view script, ScriptLanguage language, Span argument);

// The window's flag text: the bytes after the comma at `comma` up to the first `)` after
// it (at most up to `close`), without leading spaces (U+0020, U+3000); trailing kept.
std::string windowMatchCell(std::string_view script, std::uint32_t comma, std::uint32_t close);

// A caller's argument as written: from its first token up to the comma or bracket after
// it, trailing blanks kept.
std::string argumentCell(std::string_view script, std::uint32_t begin, std::uint32_t delimiter);

// A text argument made of literals and names joined by `+` (JASS) or `..` (Lua).
struct Atom {
    Token token; // a string, a Lua long string or a name
};
// Reads `span` as such a join into `atoms`; false when it is anything else.
bool readJoin(std::string_view script, ScriptLanguage language, Span span,
              std::vector<Atom>& atoms);

// The value of a string or long-string token.
std::string literalValue(std::string_view script, ScriptLanguage language, const Token& token);

} // namespace quorvell::deep::detail
