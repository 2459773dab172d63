// JassTokenizer: a JASS script cut into tokens, front to back, in one pass.
//
// What it reads (whitespace and `//` comments give no token):
//   names      a letter, `_` or a byte of 0x80+, then those and digits; keywords are
//              names too. Maximal munch: `endfunctionfunction` is one name.
//   numbers    `42`, `012`, `0x1F`/`0X1F`, `$1F` (integer); `1.5`, `1.`, `.5` (real)
//   strings    `"..."`: a backslash and the byte after it are one unit, so `\"` never
//              ends a string; raw line breaks are part of it.
//   rawcodes   `'...'` under the same backslash rule (`'\''` is one rawcode).
//   punctuation ( ) [ ] , = == != < <= > >= + - * / and a lone `.`
// A comment runs from `//` to the next LF: a bare CR does not end it, as in the game.
// Lines are counted as Token.h says, so a bare CR in a comment still counts as a line end.
// A string or rawcode the input ends in ends there (flag kUnterminated). A UTF-8 byte
// order mark at the start is skipped. Time is linear in the script's size.
#pragma once

#include "deep/Token.h"
#include "deep/TokenReader.h"

#include <cstddef>
#include <string_view>

namespace quorvell::deep {

class JassTokenizer {
  public:
    // Reads the first kMaxScriptBytes bytes of `script` at most; the caller keeps the
    // bytes alive while tokens are read.
    explicit JassTokenizer(std::string_view script);
    // Reads only the bytes [begin, end) of `script` (a part of it read again); offsets
    // still count from the script's first byte, and no byte order mark is skipped
    // unless begin is 0.
    JassTokenizer(std::string_view script, std::size_t begin, std::size_t end);

    // Writes up to `capacity` (at least 1) tokens to `out` and returns how many. The last
    // token of the script is followed by one end token; once the end is reached, every
    // later call writes one end token again.
    std::size_t read(Token* out, std::size_t capacity);

  private:
    ScriptCursor cursor_;
};

} // namespace quorvell::deep
