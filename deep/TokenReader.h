// What both tokenizers share: the place reading stands in a script, and the loop that
// passes over blanks and comments and cuts one token after another. The language comes
// in as two functions of the tokenizer's own file, so the loop is compiled together with
// them:
//   const std::uint8_t* skipBlank(const std::uint8_t* p, const std::uint8_t* end,
//                                 std::uint32_t& line)
//   void scanToken(Token& t, const std::uint8_t* base, const std::uint8_t*& p,
//                  const std::uint8_t* end, std::uint32_t& line)
#pragma once

#include "deep/Token.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvell::deep {

struct ScriptCursor {
    // The bytes [begin, end) of `script`, at most its first kMaxScriptBytes; offsets count
    // from the script's first byte. A UTF-8 byte order mark is passed over when begin is 0.
    ScriptCursor(std::string_view script, std::size_t from, std::size_t to) {
        to = std::min({to, script.size(), std::size_t{kMaxScriptBytes}});
        from = std::min(from, to);
        base = reinterpret_cast<const std::uint8_t*>(script.data());
        pos = base + from;
        end = base + to;
        if (from == 0 && end - pos >= 3 && pos[0] == 0xEF && pos[1] == 0xBB && pos[2] == 0xBF) {
            pos += 3;
        }
    }

    const std::uint8_t* base;
    const std::uint8_t* pos;
    const std::uint8_t* end;
    std::uint32_t line = 1;
};

using SkipBlank = const std::uint8_t* (*)(const std::uint8_t*, const std::uint8_t*, std::uint32_t&);
using ScanToken = void (*)(Token&, const std::uint8_t*, const std::uint8_t*&, const std::uint8_t*,
                           std::uint32_t&);

// Writes up to `capacity` (at least 1) tokens to `out` and returns how many; after the
// script's last token comes one end token, and every later call writes one again.
template <SkipBlank skipBlank, ScanToken scanToken>
std::size_t readTokens(ScriptCursor& cursor, Token* out, std::size_t capacity) {
    std::size_t n = 0;
    const std::uint8_t* p = cursor.pos;
    std::uint32_t line = cursor.line;
    while (n < capacity) {
        p = skipBlank(p, cursor.end, line);
        if (p == cursor.end) {
            Token t;
            t.begin = t.end = static_cast<std::uint32_t>(cursor.end - cursor.base);
            t.line = line;
            out[n++] = t;
            break;
        }
        scanToken(out[n++], cursor.base, p, cursor.end, line);
    }
    cursor.pos = p;
    cursor.line = line;
    return n;
}

} // namespace quorvell::deep
