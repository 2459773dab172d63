/*
 * Turns string and number tokens, as the tokenizers cut them, into the values they stand for. body
 * strips the opening quote or bracket and, for a terminated token, the closing one;
 * jassStringValue, luaStringValue and luaLongStringValue then rebuild the text under each
 * language's escape and line-break rules, and integerValue reads the integer forms of both.
 * Unknown escapes are kept as text rather than rejected, so the string readers always return a
 * value.
 */
#include "deep/Literals.h"

#include "base/Utf8.h"

#include "deep/CharClass.h"
#include "deep/LuaTokenizer.h"

namespace quorvell::deep {

namespace {

using Byte = std::uint8_t;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view body(std::string_view token, std::size_t open, std::size_t close,
                      bool terminated) {
    // An unterminated token has no closer to strip: `"ab` gives "ab" just as `"ab"` does; a token
    // shorter than its delimiters gives an empty body.
    const std::size_t trimmed = terminated ? close : 0;
    if (token.size() < open + trimmed) {
        return {};
    }
    return token.substr(open, token.size() - open - trimmed);
}

// The bytes a Lua escape at s[i] (the byte after the backslash) stands for, appended to
// `out`; returns the index after the escape. Escapes Lua rejects give `\` and go on
// right after it.
std::size_t luaEscape(std::string_view s, std::size_t i, std::string& out) {
    const char e = s[i];
    switch (e) {
    case 'a':
        out += '\a';
        return i + 1;
    case 'b':
        out += '\b';
        return i + 1;
    case 'f':
        out += '\f';
        return i + 1;
    case 'n':
        out += '\n';
        return i + 1;
    case 'r':
        out += '\r';
        return i + 1;
    case 't':
        out += '\t';
        return i + 1;
    case 'v':
        out += '\v';
        return i + 1;
    case '\\':
    case '"':
    case '\'':
        out += e;
        return i + 1;
    case '\n':
    case '\r':
        out += '\n';
        // A CR LF or LF CR pair after the backslash is one line break; two equal bytes are two,
        // the second read on the next turn.
        if (i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r') && s[i + 1] != e) {
            return i + 2;
        }
        return i + 1;
    case 'z':
        ++i;
        while (i < s.size() && charclass::kSpace[static_cast<Byte>(s[i])]) {
            ++i;
        }
        return i;
    case 'x':
        if (i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            return i + 3;
        }
        break;
    case 'u': {
        if (i + 1 >= s.size() || s[i + 1] != '{') {
            break;
        }
        std::size_t j = i + 2;
        std::uint32_t c = 0;
        // The loop stops once the value passes 0x10FFFF, so it stays within 32 bits; such a value
        // is then rejected below.
        while (j < s.size() && hexValue(s[j]) >= 0 && c <= 0x10FFFF) {
            c = c * 16 + static_cast<std::uint32_t>(hexValue(s[j]));
            ++j;
        }
        if (j > i + 2 && j < s.size() && s[j] == '}' && c <= 0x10FFFF) {
            utf8::append(out, c);
            return j + 1;
        }
        break;
    }
    default:
        if (charclass::isDigit(static_cast<Byte>(e))) {
            std::size_t j = i;
            int value = 0;
            // At most three decimal digits are read: "\0659" gives the byte 65 followed by the
            // text "9"; a value over 255 such as "\300" is rejected.
            while (j < s.size() && j < i + 3 && charclass::isDigit(static_cast<Byte>(s[j]))) {
                value = value * 10 + (s[j] - '0');
                ++j;
            }
            if (value <= 255) {
                out += static_cast<char>(value);
                return j;
            }
        }
        break;
    }
    // A rejected escape keeps its backslash and returns the index of the byte after it, so that
    // byte is copied as ordinary text.
    out += '\\';
    return i;
}

} // namespace

std::string jassStringValue(std::string_view token, bool terminated) {
    const std::string_view s = body(token, 1, 1, terminated);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash that is the body's last byte is copied as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        switch (e) {
        case '"':
        case '\\':
            out += e;
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        default:
            // Unknown JASS escapes keep both bytes: `\q` stays `\q`.
            out += '\\';
            out += e;
            break;
        }
    }
    return out;
}

std::string luaStringValue(std::string_view token, bool terminated) {
    const std::string_view s = body(token, 1, 1, terminated);
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i++];
            continue;
        }
        i = luaEscape(s, i + 1, out);
    }
    return out;
}

std::string luaLongStringValue(std::string_view token, bool terminated) {
    const auto* p = reinterpret_cast<const Byte*>(token.data());
    const long level = longBracketLevel(p, p + token.size());
    if (level < 0) {
        return {};
    }
    // The opener and closer are the level's `=` signs plus two brackets: "[==[" has level 2, so
    // four bytes are trimmed on each side.
    const auto bracket = static_cast<std::size_t>(level) + 2;
    std::string_view s = body(token, bracket, bracket, terminated);
    // A line break right after the opener is not part of the string.
    if (!s.empty() && (s[0] == '\n' || s[0] == '\r')) {
        const bool pair = s.size() >= 2 && (s[1] == '\n' || s[1] == '\r') && s[1] != s[0];
        s.remove_prefix(pair ? 2 : 1);
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\n' && c != '\r') {
            out += c;
            continue;
        }
        // Line ends inside are written as LF, a CR LF or LF CR pair giving one.
        out += '\n';
        if (i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r') && s[i + 1] != c) {
            ++i;
        }
    }
    return out;
}

std::optional<std::int64_t> integerValue(std::string_view token) {
    int base = 10;
    if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        token.remove_prefix(2);
    } else if (!token.empty() && token[0] == '$') {
        base = 16;
        token.remove_prefix(1);
    } else if (token.size() >= 2 && token[0] == '0') {
        // A leading 0 with more digits reads as octal: "012" gives 10, and "09" gives no value
        // since 9 is not below the base.
        base = 8;
    }
    // "0x" or "$" with nothing after it is no number.
    if (token.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : token) {
        const int digit = hexValue(c);
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
        // Values above 0xFFFFFFFF give no value; checking after each digit keeps the sum far
        // inside int64. A real such as "1.5" also gives none, since `.` is no digit.
        if (value > 0xFFFFFFFFll) {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace quorvell::deep
