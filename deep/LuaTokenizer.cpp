/*
 * Scans Lua source one token at a time. skipBlank moves past whitespace and comments and counts
 * the lines it passes. scanToken then picks the token's kind from its first byte and hands off to
 * the number, string, long-bracket or punctuation scanner. Each scanner takes a position and the
 * end of input and returns one past what it consumed, so none reads beyond end. The two functions
 * are handed to readTokens as template arguments, and the line counter they share is passed by
 * reference.
 */
#include "deep/LuaTokenizer.h"

#include "deep/CharClass.h"

#include <algorithm>
#include <cstring>

namespace quorvell::deep {

namespace {

using Byte = std::uint8_t;
using charclass::isDigit;
using charclass::isHexDigit;

// One past the closing `]`, `=` x level, `]` of a long bracket whose opener ends just
// before `p`; the end of input when it never closes.
const Byte* skipLongBracket(const Byte* p, const Byte* end, long level, bool& closed) {
    // Closing needs `]`, level `=` and `]`: for level 2 that is `]==]`, 4 bytes, so with fewer
    // bytes left no close can follow and the loop stops.
    const auto need = static_cast<std::size_t>(level) + 2;
    while (static_cast<std::size_t>(end - p) >= need) {
        // memchr jumps to the next `]` candidate, which keeps the scan linear over long bodies.
        const void* hit = std::memchr(p, ']', static_cast<std::size_t>(end - p));
        if (hit == nullptr) {
            break;
        }
        const Byte* q = static_cast<const Byte*>(hit) + 1;
        long equals = 0;
        // Counting stops at level, so `]===]` does not close a level-2 bracket: after two `=` the
        // next byte is `=`, not `]`.
        while (q < end && *q == '=' && equals < level) {
            ++q;
            ++equals;
        }
        if (equals == level && q < end && *q == ']') {
            closed = true;
            return q + 1;
        }
        // Restarting one byte past a failed `]` keeps cases like `]]=]` at level 1: the first `]`
        // fails, the second opens the match.
        p = static_cast<const Byte*>(hit) + 1;
    }
    closed = false;
    return end;
}

const Byte* skipLineComment(const Byte* p, const Byte* end) {
    // The line break is left in place for skipBlank's next pass to count.
    while (p < end && *p != '\n' && *p != '\r') {
        ++p;
    }
    return p;
}

// Past whitespace and comments, counting the line ends passed.
const Byte* skipBlank(const Byte* p, const Byte* end, std::uint32_t& line) {
    for (;;) {
        p = charclass::skipSpaceRun(p, end);
        // A CR counts only when no LF follows it, so CRLF adds one line, and an LF always adds
        // one.
        while (p < end && charclass::kSpace[*p]) {
            const Byte c = *p++;
            line +=
                static_cast<std::uint32_t>(c == '\n' || (c == '\r' && (p == end || *p != '\n')));
        }
        // Only `--` starts a comment; a lone `-` is left for scanPunct as minus.
        if (end - p < 2 || p[0] != '-' || p[1] != '-') {
            return p;
        }
        const Byte* start = p;
        p += 2;
        // `--[[` or `--[=[` opens a long comment; `--[=x` gives -1 and is read as a line comment.
        const long level = longBracketLevel(p, end);
        if (level >= 0) {
            bool closed = false;
            // p + level + 2 skips `[`, the `=` run and the second `[`; an unclosed long comment
            // runs to the end of input.
            p = skipLongBracket(p + level + 2, end, level, closed);
            line += charclass::countLineEnds(start, p, end);
        } else {
            p = skipLineComment(p, end);
        }
    }
}

// A short string from its opening quote at p.
const Byte* scanShortString(const Byte* p, const Byte* end, std::uint8_t& flags) {
    const Byte quote = *p++;
    flags = 0;
    while (p < end) {
        const Byte c = *p;
        if (c == quote) {
            return p + 1;
        }
        if (c == '\n' || c == '\r') {
            break; // a raw line break: Lua stops here with an error
        }
        if (c != '\\') {
            ++p;
            continue;
        }
        // A backslash as the last byte: the string runs to the end of input, unterminated.
        if (end - p < 2) {
            p = end;
            break;
        }
        const Byte e = p[1];
        // Every escape is taken as its two bytes here; longer ones such as `\x41` or `\123` go on
        // as plain bytes, since none of their bytes is a quote or a line break.
        p += 2;
        if ((e == '\n' || e == '\r') && p < end && (*p == '\n' || *p == '\r') && *p != e) {
            ++p; // CRLF or LFCR after the backslash is one line break
        } else if (e == 'z') {
            // `\z` also passes line breaks; scanToken counts them once the string is read.
            while (p < end && charclass::kSpace[*p]) {
                ++p;
            }
        }
    }
    // Reached on a raw line break, with p left on it so skipBlank counts it, or at the end of
    // input.
    flags = kUnterminated;
    return p;
}

const Byte* scanNumber(const Byte* p, const Byte* end, TokenKind& kind) {
    Byte exponent = 'e';
    // After `0x` the exponent letter is `p`, and `e` is then a hex digit, so `0x1e` is an integer.
    if (*p == '0' && end - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
        exponent = 'p';
        p += 2;
    }
    kind = TokenKind::integer;
    while (p < end) {
        const Byte c = *p;
        // `| 0x20` folds `E` and `P` to lower case. `1.5e-3` and `0x1p4` come out real; `42` and
        // `0xFF` come out integer.
        if ((c | 0x20) == exponent) {
            kind = TokenKind::real;
            ++p;
            if (p < end && (*p == '+' || *p == '-')) {
                ++p;
            }
        } else if (isHexDigit(c) || c == '.') {
            if (c == '.') {
                kind = TokenKind::real;
            }
            ++p;
        } else {
            break;
        }
    }
    return p;
}

Punct twoByte(const Byte* p, const Byte* end, Byte second, Punct two, Punct one,
              std::size_t& width) {
    // The second byte is compared only when it exists; otherwise the one-byte token is returned.
    if (end - p >= 2 && p[1] == second) {
        width = 2;
        return two;
    }
    return one;
}

// width is how many bytes the token spans; scanToken advances by it.
Punct scanPunct(const Byte* p, const Byte* end, std::size_t& width) {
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
    case '{':
        return Punct::lBrace;
    case '}':
        return Punct::rBrace;
    case ',':
        return Punct::comma;
    case ';':
        return Punct::semicolon;
    case '+':
        return Punct::plus;
    case '-':
        return Punct::minus;
    case '*':
        return Punct::star;
    case '%':
        return Punct::percent;
    case '^':
        return Punct::caret;
    case '#':
        return Punct::hash;
    case '&':
        return Punct::ampersand;
    case '|':
        return Punct::pipe;
    case '/':
        return twoByte(p, end, '/', Punct::floorDivide, Punct::slash, width);
    case '=':
        return twoByte(p, end, '=', Punct::equal, Punct::assign, width);
    case '~':
        return twoByte(p, end, '=', Punct::notEqual, Punct::tilde, width);
    case ':':
        return twoByte(p, end, ':', Punct::doubleColon, Punct::colon, width);
    case '<':
        // `<<` is checked before `<=`, and `...` before `..`, so the longest token is the one
        // taken.
        if (end - p >= 2 && p[1] == '<') {
            width = 2;
            return Punct::shiftLeft;
        }
        return twoByte(p, end, '=', Punct::lessEqual, Punct::less, width);
    case '>':
        if (end - p >= 2 && p[1] == '>') {
            width = 2;
            return Punct::shiftRight;
        }
        return twoByte(p, end, '=', Punct::greaterEqual, Punct::greater, width);
    case '.':
        if (end - p >= 3 && p[1] == '.' && p[2] == '.') {
            width = 3;
            return Punct::ellipsis;
        }
        return twoByte(p, end, '.', Punct::concat, Punct::dot, width);
    // An unknown byte gives none with width 1, which scanToken makes an `other` token so the scan
    // still moves on.
    default:
        return Punct::none;
    }
}

// Reads the token at p into `t` (written in place: no token is copied on the way out).
void scanToken(Token& t, const Byte* base, const Byte*& p, const Byte* end, std::uint32_t& line) {
    // Resetting first leaves flags and punct zero for kinds that do not set them.
    t = Token{};
    // The line is that of the token's first byte; line ends inside the token are added to the
    // counter after it.
    t.line = line;
    const Byte* start = p;
    const Byte c = *p;
    long level = -1;
    if (charclass::kNameStart[c]) {
        ++p;
        while (p < end && charclass::kNamePart[*p]) {
            ++p;
        }
        t.kind = TokenKind::name;
    } else if (isDigit(c) || (c == '.' && end - p >= 2 && isDigit(p[1]))) {
        p = scanNumber(p, end, t.kind);
    } else if (c == '"' || c == '\'') {
        p = scanShortString(p, end, t.flags);
        t.kind = TokenKind::string;
        // The count runs only when the string holds a line break, which only escapes put there
        // (`\` before a line break, `\z`).
        if (std::any_of(start, p, [](Byte b) { return b == '\n' || b == '\r'; })) {
            line += charclass::countLineEnds(start, p, end); // escaped line breaks, `\z`
        }
    } else if (c == '[' && (level = longBracketLevel(p, end)) >= 0) {
        bool closed = false;
        p = skipLongBracket(p + level + 2, end, level, closed);
        line += charclass::countLineEnds(start, p, end);
        t.kind = TokenKind::longString;
        t.flags = closed ? 0 : kUnterminated;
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

long longBracketLevel(const std::uint8_t* p, const std::uint8_t* end) {
    if (p == end || *p != '[') {
        return -1;
    }
    const Byte* q = p + 1;
    while (q < end && *q == '=') {
        ++q;
    }
    if (q < end && *q == '[') {
        // `[==[` gives q - p - 1 = 3 - 0 - 1 = 2.
        return static_cast<long>(q - p - 1);
    }
    return -1;
}

// Delegates with the whole script as the range.
LuaTokenizer::LuaTokenizer(std::string_view script) : LuaTokenizer(script, 0, script.size()) {}

LuaTokenizer::LuaTokenizer(std::string_view script, std::size_t begin, std::size_t end)
    : cursor_(script, begin, end) {}

std::size_t LuaTokenizer::read(Token* out, std::size_t capacity) {
    // Passes skipBlank and scanToken to readTokens as this language's blank skipper and token
    // reader.
    return readTokens<&skipBlank, &scanToken>(cursor_, out, capacity);
}

} // namespace quorvell::deep
