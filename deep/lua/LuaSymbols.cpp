/*
 * Maps the tokenizer's tokens to the Lua parser's symbols and checks what the tokenizer let
 * through. Names become keyword symbols or `name`; numerals must have Lua's numeral shape; short
 * strings may hold only escapes Lua 5.3 accepts. classifyWord handles the tokens the inline
 * classify leaves to it, dispatching on token kind to the numeral and escape checks below. A
 * rejected token is never an error here: it becomes Sym::bad, which no grammar rule accepts.
 */
#include "deep/lua/LuaSymbols.h"

#include "deep/CharClass.h"
#include "deep/Keywords.h"

namespace quorvell::deep::lua {

namespace {

using charclass::isDigit;
using charclass::isHexDigit;

// Any Keyword value not listed falls to Sym::name, including whatever luaKeyword returns for a
// word that is no keyword.
Sym keywordSym(Keyword k) {
    switch (k) {
    case Keyword::kwAnd:
        return Sym::kwAnd;
    case Keyword::kwBreak:
        return Sym::kwBreak;
    case Keyword::kwDo:
        return Sym::kwDo;
    case Keyword::kwElse:
        return Sym::kwElse;
    case Keyword::kwElseif:
        return Sym::kwElseif;
    case Keyword::kwEnd:
        return Sym::kwEnd;
    case Keyword::kwFalse:
        return Sym::kwFalse;
    case Keyword::kwFor:
        return Sym::kwFor;
    case Keyword::kwFunction:
        return Sym::kwFunction;
    case Keyword::kwGoto:
        return Sym::kwGoto;
    case Keyword::kwIf:
        return Sym::kwIf;
    case Keyword::kwIn:
        return Sym::kwIn;
    case Keyword::kwLocal:
        return Sym::kwLocal;
    case Keyword::kwNil:
        return Sym::kwNil;
    case Keyword::kwNot:
        return Sym::kwNot;
    case Keyword::kwOr:
        return Sym::kwOr;
    case Keyword::kwRepeat:
        return Sym::kwRepeat;
    case Keyword::kwReturn:
        return Sym::kwReturn;
    case Keyword::kwThen:
        return Sym::kwThen;
    case Keyword::kwTrue:
        return Sym::kwTrue;
    case Keyword::kwUntil:
        return Sym::kwUntil;
    case Keyword::kwWhile:
        return Sym::kwWhile;
    default:
        return Sym::name;
    }
}

// Past a run of digits of the given kind from s[i]; `count` gets how many.
std::size_t skipDigits(std::string_view s, std::size_t i, bool hex, std::size_t& count) {
    // `i` comes back unchanged and `count` is 0 when s[i] is no digit of the kind. Example:
    // "0x1F.8p3" from i = 2 with hex stops at the '.', so count = 2 and the result is 4.
    const std::size_t from = i;
    while (i < s.size()) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        if (!(hex ? isHexDigit(c) : isDigit(c))) {
            break;
        }
        ++i;
    }
    count = i - from;
    return i;
}

// Only called on bytes already checked as hex digits. OR-ing 0x20 folds 'A'..'F' onto 'a'..'f', so
// 'C' gives 12.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// The escape at s[i] (the byte after a backslash): the index past it, or 0 when Lua
// rejects it.
std::size_t checkEscape(std::string_view s, std::size_t i) {
    // Precondition: i < s.size(). The caller checks this before calling.
    const char e = s[i];
    switch (e) {
    case 'a':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'v':
    case '\\':
    case '"':
    case '\'':
    case '\n':
    case '\r':
    case 'z':
        return i + 1; // the tokenizer already took a CRLF pair or `\z`'s blanks whole
    // Needs exactly two hex digits after the 'x', so "\x4" at the end of the string, or "\x4g",
    // returns 0.
    case 'x':
        if (i + 2 < s.size() && isHexDigit(static_cast<std::uint8_t>(s[i + 1])) &&
            isHexDigit(static_cast<std::uint8_t>(s[i + 2]))) {
            return i + 3;
        }
        return 0;
    case 'u': {
        if (i + 1 >= s.size() || s[i + 1] != '{') {
            return 0;
        }
        std::size_t j = i + 2;
        std::uint32_t value = 0;
        const std::size_t from = j;
        while (j < s.size() && isHexDigit(static_cast<std::uint8_t>(s[j]))) {
            value = value * 16 + static_cast<std::uint32_t>(hexDigitValue(s[j]));
            if (value > 0x10FFFF) {
                return 0;
            }
            ++j;
        }
        return j > from && j < s.size() && s[j] == '}' ? j + 1 : 0;
    }
    default:
        break;
    }
    // Any other byte after the backslash, such as `\q`, is rejected.
    if (!isDigit(static_cast<std::uint8_t>(e))) {
        return 0;
    }
    unsigned value = 0;
    std::size_t j = i;
    // A decimal escape takes at most three digits. `\0651` reads `\065` and leaves the '1' as
    // plain text; `\256` is 256, over 255, and is rejected.
    while (j < s.size() && j < i + 3 && isDigit(static_cast<std::uint8_t>(s[j]))) {
        value = value * 10 + static_cast<unsigned>(s[j] - '0');
        ++j;
    }
    return value <= 255 ? j : 0;
}

} // namespace

bool wellFormedNumeral(std::string_view s) {
    std::size_t i = 0;
    // The prefix may be `0x` or `0X`; the same 0x20 fold makes both compare equal to 'x'.
    const bool hex = s.size() >= 2 && s[0] == '0' && (s[1] | 0x20) == 'x';
    if (hex) {
        i = 2;
    }
    std::size_t whole = 0;
    std::size_t fraction = 0;
    i = skipDigits(s, i, hex, whole);
    if (i < s.size() && s[i] == '.') {
        i = skipDigits(s, i + 1, hex, fraction);
    }
    // A lone "." or a bare "0x" has no digit on either side and is rejected, while "5." and ".5"
    // both pass.
    if (whole + fraction == 0) {
        return false;
    }
    // The exponent letter is 'e' for decimal numerals and 'p' for hex ones, and its digits are
    // always decimal. "3e" and "3e+" fail at the count check below.
    if (i < s.size() && (s[i] | 0x20) == (hex ? 'p' : 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        std::size_t exponent = 0;
        i = skipDigits(s, i, false, exponent);
        if (exponent == 0) {
            return false;
        }
    }
    // Any byte left over fails the numeral, e.g. "12ab" or "1.2.3".
    return i == s.size();
}

// Precondition: text.size() >= 2. classifyWord checks this before calling.
bool wellFormedEscapes(std::string_view s) {
    // The quotes stand at both ends; escapes lie between them.
    const std::string_view inner = s.substr(1, s.size() - 2);
    // The search resumes after each whole escape, so the second backslash of `\\` is never read as
    // the start of a new escape.
    std::size_t i = inner.find('\\');
    while (i != std::string_view::npos) {
        // A backslash that is the last byte inside the quotes has nothing left to escape.
        if (i + 1 >= inner.size()) {
            return false;
        }
        const std::size_t next = checkEscape(inner, i + 1);
        if (next == 0) {
            return false;
        }
        i = inner.find('\\', next);
    }
    return true;
}

Sym classifyWord(const Token& token, std::string_view text) {
    switch (token.kind) {
    case TokenKind::end:
        return Sym::eof;
    case TokenKind::name:
        return keywordSym(luaKeyword(text));
    case TokenKind::integer:
        return wellFormedNumeral(text) ? Sym::integer : Sym::bad;
    case TokenKind::real:
        return wellFormedNumeral(text) ? Sym::real : Sym::bad;
    case TokenKind::string:
        // Under two bytes, the token cannot hold both an opening and a closing quote.
        if ((token.flags & kUnterminated) != 0 || text.size() < 2) {
            return Sym::bad;
        }
        // The find skips the escape scan for the common string with no backslash.
        return text.find('\\') == std::string_view::npos || wellFormedEscapes(text) ? Sym::string
                                                                                    : Sym::bad;
    case TokenKind::longString:
        // Long strings have no escapes; only a missing closing bracket makes them bad.
        return (token.flags & kUnterminated) != 0 ? Sym::bad : Sym::string;
    case TokenKind::punct:
        return punctSym(token.punct);
    // Other token kinds, such as a byte that starts no token, become bad.
    default:
        return Sym::bad;
    }
}

} // namespace quorvell::deep::lua
