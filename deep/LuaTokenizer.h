// LuaTokenizer: a Lua 5.3 script cut into tokens, front to back, in one pass.
//
// What it reads (whitespace and comments give no token):
//   comments   `--` to the end of the line (a CR or an LF ends it, as in Lua);
//              `--[[ ... ]]`, `--[==[ ... ]==]` (a long comment closes only at its own
//              level; `--[=x` is a line comment)
//   names      a letter, `_` or a byte of 0x80+, then those and digits; keywords too
//   numbers    as Lua reads a numeral: a digit (or `.` and a digit), then hex digits,
//              `.`, and a sign right after an exponent letter (`e`, or `p` after `0x`);
//              with `.` or an exponent it is a real, else an integer
//   strings    `"..."` and `'...'`; a backslash escape is read whole (`\` and a line
//              break, `\z` with the blanks after it); a raw line break ends the string
//              early (Lua rejects it), flagged kUnterminated like a string the input ends in
//   long strings `[[...]]`, `[==[...]==]`, closing only at their own level
//   punctuation + - * / // % ^ # & ~ | << >> == ~= <= >= < > = ( ) { } [ ] :: ; : , . .. ...
// A UTF-8 byte order mark at the start is skipped. Time is linear in the script's size.
#pragma once

#include "deep/Token.h"
#include "deep/TokenReader.h"

#include <cstddef>
#include <string_view>

namespace quorvell::deep {

class LuaTokenizer {
  public:
    // Reads the first kMaxScriptBytes bytes of `script` at most; the caller keeps the
    // bytes alive while tokens are read.
    explicit LuaTokenizer(std::string_view script);
    // Reads only the bytes [begin, end) of `script` (a part of it read again); offsets
    // still count from the script's first byte, and no byte order mark is skipped
    // unless begin is 0.
    LuaTokenizer(std::string_view script, std::size_t begin, std::size_t end);

    // As JassTokenizer::read: up to `capacity` (at least 1) tokens, one end token after
    // the last, end tokens from then on.
    std::size_t read(Token* out, std::size_t capacity);

  private:
    ScriptCursor cursor_;
};

// The level of the long bracket `[`, `=`... `[` at `p` (the count of `=`), or -1 when
// no long bracket opens there. Shared with the string decoder.
long longBracketLevel(const std::uint8_t* p, const std::uint8_t* end);

} // namespace quorvell::deep
