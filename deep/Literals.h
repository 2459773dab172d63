// The values of literal tokens: what a string literal stands for, and small integers.
//
// JASS strings: `\"` `\\` `\n` `\r` `\t` `\b` `\f` stand for the byte they name. Any other
// backslash pair (`\q`, `\` and the first byte of a UTF-8 character) stands for its two
// bytes as written: the game's reading of it is unknown, so nothing is dropped and
// nothing is made up. A lone `\` at the end stands for itself.
//
// Lua strings follow Lua 5.3: `\a \b \f \n \r \t \v \\ \" \'`, a backslash before a line
// break (LF, CR, CRLF or LFCR) is one LF, `\z` skips the whitespace after it, `\xhh`
// (exactly two hex digits), `\ddd` (one to three digits, at most 255), `\u{hex}` (at most
// 10FFFF, written as UTF-8; a surrogate is written as Lua writes it, which reads back as
// malformed). An escape Lua rejects stands for its bytes as written, like the JASS rule.
// Long strings have no escapes: a line break right after the opener is dropped, and
// every line break inside (CR, LF, CRLF, LFCR) is one LF.
//
// The value of a string the input ended in is what it holds up to there.
#pragma once

#include "deep/Token.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvell::deep {

// `token` is the whole literal as the tokenizer gave it, quotes or brackets included;
// `terminated` says whether it has its closing quote or bracket.
std::string jassStringValue(std::string_view token, bool terminated);
std::string luaStringValue(std::string_view token, bool terminated);
std::string luaLongStringValue(std::string_view token, bool terminated);

// The value of an integer token (JASS: decimal, octal `012`, hex `0x1F`/`$1F`; Lua:
// decimal, hex), or nothing when it does not fit in 32 bits or is not well-formed.
std::optional<std::int64_t> integerValue(std::string_view token);

} // namespace quorvell::deep
