/*
 * Encodes code points as UTF-8 and cleans byte runs: sanitized walks the input with decode,
 * copying each well-formed character's bytes and writing U+FFFD for each ill-formed subsequence.
 */
#include "base/Utf8.h"

#include <algorithm>

namespace quorvell::utf8 {

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string sanitized(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Most texts are ASCII or valid: copy runs as they are, rewrite only what is not.
    if (std::all_of(p, end, [](std::uint8_t b) { return b < 0x80; })) {
        return std::string(bytes);
    }
    std::string out;
    // Replacement can grow the output: a lone 0x80 byte becomes three bytes, so the reserve is
    // only a first estimate.
    out.reserve(bytes.size());
    while (p < end) {
        const std::uint8_t* const start = p;
        const char32_t c = decode(p, end);
        // decode also returns U+FFFD for a well-formed EF BF BD, so those three bytes are kept as
        // they are; any other U+FFFD marks bytes it rejected.
        if (c == kReplacement &&
            !(p - start == 3 && start[0] == 0xEF && start[1] == 0xBF && start[2] == 0xBD)) {
            append(out, kReplacement);
        } else {
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
        }
    }
    return out;
}

} // namespace quorvell::utf8
