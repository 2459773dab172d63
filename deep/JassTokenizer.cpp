/*
 * Cuts JASS source into tokens for the shared readTokens loop. skipBlank steps over whitespace and
 * `//` comments while keeping the line counter, and scanToken sorts the next token by its first
 * byte, handing quoted runs, numbers and operators to their scanners. Both take the running line
 * count by reference, so line breaks inside a string advance the count for the tokens after it.
 * Token offsets are stored relative to the script's base pointer.
 */
#include "deep/JassTokenizer.h"

#include "deep/CharClass.h"

#include <algorithm>
#include <cstring>

namespace quorvell::deep {

namespace {

using Byte = std::uint8_t;
using charclass::isDigit;
using charclass::isHexDigit;

// Past whitespace and comments, counting the line ends passed.
const Byte* skipBlank(const Byte* p, const Byte* end, std::uint32_t& line) {
    for (;;) {
        p = charclass::skipSpaceRun(p, end);
        while (p < end && charclass::kSpace[*p]) {
            const Byte c = *p++;
            // A CR followed by LF adds nothing and the LF then adds one, so "\r\n" counts once
            // while a bare "\r" or "\n" each counts on its own.
            line +=
                static_cast<std::uint32_t>(c == '\n' || (c == '\r' && (p == end || *p != '\n')));
        }
        if (end - p >= 2 && p[0] == '/' && p[1] == '/') {
            const void* lf = std::memchr(p + 2, '\n', static_cast<std::size_t>(end - p - 2));
            const Byte* stop = lf != nullptr ? static_cast<const Byte*>(lf) : end;
            // A CR right before the LF is part of a CRLF: only other CRs count here.
            const Byte* body = (lf != nullptr && stop[-1] == '\r') ? stop - 1 : stop;
            if (std::memchr(p, '\r', static_cast<std::size_t>(body - p)) != nullptr) {
                line += charclass::countLineEnds(p, body, end); // bare CRs in the comment
            }
            // Stops at the LF rather than past it, so the next loop turn counts that line end
            // together with the blanks after it.
            p = stop;
            continue;
        }
        return p;
    }
}

// A quoted run from the opening `quote` at p: a backslash takes the next byte with it.
const Byte* scanQuoted(const Byte* p, const Byte* end, Byte quote, std::uint8_t& flags,
                       std::uint32_t& line) {
    const Byte* start = p++;
    bool closed = false;
    bool lineBreaks = false;
    while (p < end) {
        const Byte c = *p;
        if (c == quote) {
            ++p;
            closed = true;
            break;
        }
        // A backslash and the byte after it are stepped over as one unit, except when the
        // backslash is the input's last byte, where it stands alone.
        const std::size_t width = (c == '\\' && end - p >= 2) ? 2 : 1;
        lineBreaks =
            lineBreaks || c == '\n' || c == '\r' || p[width - 1] == '\n' || p[width - 1] == '\r';
        p += width;
    }
    // Only an input that ends inside the quote gets here unclosed; plain assignment is enough
    // because scanToken has just cleared the token's flags.
    if (!closed) {
        flags = kUnterminated;
    }
    // Line ends are recounted only when the run held one, which spares the recount for single-line
    // strings.
    if (lineBreaks) {
        line += charclass::countLineEnds(start, p, end);
    }
    return p;
}

const Byte* scanNumber(const Byte* p, const Byte* end, TokenKind& kind) {
    kind = TokenKind::integer;
    if (*p == '$') {
        ++p;
        while (p < end && isHexDigit(*p)) {
            ++p;
        }
        return p;
    }
    // The `0x` form needs a hex digit after it: "0xG" reads as the integer "0", and the `x` then
    // starts a name.
    if (*p == '0' && end - p >= 3 && (p[1] == 'x' || p[1] == 'X') && isHexDigit(p[2])) {
        p += 2;
        while (p < end && isHexDigit(*p)) {
            ++p;
        }
        return p;
    }
    while (p < end && isDigit(*p)) {
        ++p;
    }
    // A `.` makes the token real even with no digits after it ("1."); ".5" reaches here with no
    // integer digits and takes the same path.
    if (p < end && *p == '.') {
        kind = TokenKind::real;
        ++p;
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    return p;
}

// Operators; `width` is set to the number of bytes taken.
Punct scanPunct(const Byte* p, const Byte* end, std::size_t& width) {
    const bool eqNext = end - p >= 2 && p[1] == '=';
    width = 1;
    switch (*p) {
    case '(':
        return Punct::lParen;
    case ')':
        return Punct::rParen;
    case '[':
        return Punct::lBracket;
    case ']':
        return Punct::rBracket;
    case ',':
        return Punct::comma;
    case '+':
        return Punct::plus;
    case '-':
        return Punct::minus;
    case '*':
        return Punct::star;
    case '/':
        return Punct::slash;
    case '.':
        return Punct::dot;
    case '=':
        width = eqNext ? 2 : 1;
        return eqNext ? Punct::equal : Punct::assign;
    case '<':
        width = eqNext ? 2 : 1;
        return eqNext ? Punct::lessEqual : Punct::less;
    case '>':
        width = eqNext ? 2 : 1;
        return eqNext ? Punct::greaterEqual : Punct::greater;
    case '!':
        if (eqNext) {
            width = 2;
            return Punct::notEqual;
        }
        // A lone `!` gives Punct::none, which scanToken turns into a one-byte token of kind other.
        return Punct::none;
    default:
        return Punct::none;
    }
}

// Reads the token at p into `t` (written in place: no token is copied on the way out).
void scanToken(Token& t, const Byte* base, const Byte*& p, const Byte* end, std::uint32_t& line) {
    t = Token{};
    // The line is taken before scanning, so a string spanning lines carries the line it opens on.
    t.line = line;
    const Byte* start = p;
    const Byte c = *p;
    if (charclass::kNameStart[c]) {
        p = charclass::skipNameRun(p + 1, end);
        t.kind = TokenKind::name;
    } else if (isDigit(c) || (c == '.' && end - p >= 2 && isDigit(p[1])) ||
               (c == '$' && end - p >= 2 && isHexDigit(p[1]))) {
        p = scanNumber(p, end, t.kind);
    } else if (c == '"' || c == '\'') {
        p = scanQuoted(p, end, c, t.flags, line);
        t.kind = c == '"' ? TokenKind::string : TokenKind::rawcode;
    } else {
        std::size_t width = 1;
        t.punct = scanPunct(p, end, width);
        t.kind = t.punct == Punct::none ? TokenKind::other : TokenKind::punct;
        p += width;
    }
    t.begin = static_cast<std::uint32_t>(start - base);
    t.end = static_cast<std::uint32_t>(p - base);
}

} // namespace

// Delegates with the whole script as the range [0, size).
JassTokenizer::JassTokenizer(std::string_view script) : JassTokenizer(script, 0, script.size()) {}

JassTokenizer::JassTokenizer(std::string_view script, std::size_t begin, std::size_t end)
    : cursor_(script, begin, end) {}

std::size_t JassTokenizer::read(Token* out, std::size_t capacity) {
    return readTokens<&skipBlank, &scanToken>(cursor_, out, capacity);
}

} // namespace quorvell::deep
