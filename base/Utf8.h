// UTF-8 read one character at a time, under the rule the platform's converter follows
// without its strict flag: each maximal ill-formed subsequence (the longest prefix of a
// sequence that could still have become a character, at least one byte) reads as
// U+FFFD, and what follows it is read as usual.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvell::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at p (p < end) and moves p past it.
inline char32_t decode(const std::uint8_t*& p, const std::uint8_t* end) {
    const std::uint8_t b0 = *p++;
    if (b0 < 0x80) {
        return b0;
    }
    int more = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
        c = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        c = b0 & 0x0Fu;
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        c = b0 & 0x07u;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < more; ++i) {
        const std::uint8_t lowest = i == 0 ? low : std::uint8_t{0x80};
        const std::uint8_t highest = i == 0 ? high : std::uint8_t{0xBF};
        if (p == end || *p < lowest || *p > highest) {
            return kReplacement;
        }
        c = (c << 6) | (*p++ & 0x3Fu);
    }
    return c;
}

// Appends the UTF-8 bytes of `c` (a scalar value up to U+10FFFF).
void append(std::string& out, char32_t c);

// `bytes` with each ill-formed subsequence replaced by U+FFFD; valid UTF-8 comes back
// unchanged.
std::string sanitized(std::string_view bytes);

} // namespace quorvell::utf8
