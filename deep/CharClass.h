// Byte classes shared by the two tokenizers (internal).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvell::deep::charclass {

// Space, tab, LF, vertical tab, form feed, CR: the whitespace of both languages.
inline constexpr std::array<bool, 256> kSpace = [] {
    std::array<bool, 256> t{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        t[static_cast<std::uint8_t>(c)] = true;
    }
    return t;
}();

// Letters, `_` and every byte of 0x80 or above (UTF-8 text in a name is read as part of
// it rather than as junk between names).
inline constexpr std::array<bool, 256> kNameStart = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[static_cast<std::size_t>(c)] =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    }
    return t;
}();

inline constexpr std::array<bool, 256> kNamePart = [] {
    std::array<bool, 256> t = kNameStart;
    for (int c = '0'; c <= '9'; ++c) {
        t[static_cast<std::size_t>(c)] = true;
    }
    return t;
}();

// Past runs of eight spaces at a time: indentation is most of many scripts.
inline const std::uint8_t* skipSpaceRun(const std::uint8_t* p, const std::uint8_t* end) {
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word != kEightSpaces) {
            break;
        }
        p += 8;
    }
    return p;
}

// Past the name bytes (kNamePart) from p. Generated names run to dozens of bytes, so
// where the processor has SSE2 sixteen bytes are classed at a time.
inline const std::uint8_t* skipNameRun(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
    // x < n for bytes taken as unsigned, with SSE2's signed compare: flip the top bits.
    const auto below = [](__m128i x, char n) {
        const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
        return _mm_cmplt_epi8(_mm_xor_si128(x, flip), _mm_xor_si128(_mm_set1_epi8(n), flip));
    };
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128()); // 0x80 and above
        const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20)); // A-Z as a-z
        const __m128i letter = below(_mm_sub_epi8(folded, _mm_set1_epi8('a')), 26);
        const __m128i digit = below(_mm_sub_epi8(v, _mm_set1_epi8('0')), 10);
        const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
        const __m128i name =
            _mm_or_si128(_mm_or_si128(high, letter), _mm_or_si128(digit, underscore));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
        if (others != 0) {
            return p + __builtin_ctz(others);
        }
        p += 16;
    }
#endif
    while (p < end && kNamePart[*p]) {
        ++p;
    }
    return p;
}

// Line ends in [from, to): LF, a CR not followed by LF (the byte at `to` is looked at
// when it is before `end`).
inline std::uint32_t countLineEnds(const std::uint8_t* from, const std::uint8_t* to,
                                   const std::uint8_t* end) {
    std::uint32_t n = 0;
    for (const std::uint8_t* p = from; p < to; ++p) {
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
            ++n;
        }
    }
    return n;
}

inline bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

inline bool isHexDigit(std::uint8_t c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace quorvell::deep::charclass
