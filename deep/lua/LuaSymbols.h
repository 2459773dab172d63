// The Lua parser's view of a token (internal): one byte per token saying what the parser
// needs to know of it, worked out once when the script is cut into tokens. Keywords are
// told apart from names here, and tokens Lua rejects outright (a malformed numeral, a
// string with a bad escape or no closing quote, a byte that starts no token) become
// `bad`, which no rule of the grammar accepts.
#pragma once

#include "deep/Token.h"

#include <cstdint>
#include <string_view>

namespace quorvell::deep::lua {

enum class Sym : std::uint8_t {
    eof,
    name,
    integer,
    real,
    string, // a short or a long string
    bad,
    // keywords
    kwAnd,
    kwBreak,
    kwDo,
    kwElse,
    kwElseif,
    kwEnd,
    kwFalse,
    kwFor,
    kwFunction,
    kwGoto,
    kwIf,
    kwIn,
    kwLocal,
    kwNil,
    kwNot,
    kwOr,
    kwRepeat,
    kwReturn,
    kwThen,
    kwTrue,
    kwUntil,
    kwWhile,
    // punctuation, in the order of Punct: punctSym(p) is the one of p
    pNone,
    pLParen,
    pRParen,
    pLBracket,
    pRBracket,
    pLBrace,
    pRBrace,
    pComma,
    pAssign,
    pEqual,
    pNotEqual,
    pLess,
    pLessEqual,
    pGreater,
    pGreaterEqual,
    pPlus,
    pMinus,
    pStar,
    pSlash,
    pFloorDivide,
    pPercent,
    pCaret,
    pHash,
    pAmpersand,
    pTilde,
    pPipe,
    pShiftLeft,
    pShiftRight,
    pDoubleColon,
    pSemicolon,
    pColon,
    pDot,
    pConcat,
    pEllipsis,
};

inline constexpr Sym punctSym(Punct p) {
    return static_cast<Sym>(static_cast<std::uint8_t>(Sym::pNone) + static_cast<std::uint8_t>(p));
}
static_assert(punctSym(Punct::ellipsis) == Sym::pEllipsis);
static_assert(punctSym(Punct::comma) == Sym::pComma);

// The symbol of a token that is no punctuation (`text` is its bytes).
Sym classifyWord(const Token& token, std::string_view text);

// The symbol of `token` (`text` is its bytes). Punctuation, the most common token, and
// names that cannot be keywords (2 to 8 letters, the first `a` to `w`) are told here, in
// line; the rest by classifyWord.
inline Sym classify(const Token& token, std::string_view text) {
    if (token.kind == TokenKind::punct) {
        return punctSym(token.punct);
    }
    if (token.kind == TokenKind::name &&
        (text.size() > 8 || text.size() < 2 || text[0] < 'a' || text[0] > 'w')) {
        return Sym::name;
    }
    return classifyWord(token, text);
}

// Whether a numeral as the tokenizer cut it is one Lua reads: decimal digits with an
// optional fraction and exponent, or `0x` hex digits with an optional fraction and
// binary exponent, at least one digit before the exponent.
bool wellFormedNumeral(std::string_view text);
// Whether every escape of a terminated short string (quotes included) is one Lua 5.3
// accepts.
bool wellFormedEscapes(std::string_view text);

} // namespace quorvell::deep::lua
