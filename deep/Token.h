// Token: one lexical unit of a map script, as both tokenizers hand it out. A token
// names its bytes by offsets into the script (so scripts are read in place and a token
// costs sixteen bytes, nothing on the heap) and carries the line it starts on;
// whitespace and comments give no tokens.
//
// Lines are counted from 1; LF, CRLF and a bare CR each end one line, wherever they
// stand (also inside strings and comments).
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvell::deep {

enum class TokenKind : std::uint8_t {
    end,        // after the last token; also what a look before the first token sees
    name,       // identifiers and keywords alike (maximal munch: `endfunctionfunction` is one)
    integer,    // an integer literal: decimal, octal, hexadecimal (`0x1F`, JASS `$1F`)
    real,       // a number with a fraction or an exponent
    string,     // a quoted string, quotes included
    longString, // Lua `[[...]]` or `[==[...]==]`, brackets included
    rawcode,    // JASS `'A00A'`, quotes included
    punct,      // an operator or a bracket; which one is in Token::punct
    other,      // a byte that starts no token (stray control bytes, `@`, a lone `!`, ...)
};

enum class Punct : std::uint8_t {
    none,
    lParen,
    rParen,
    lBracket,
    rBracket,
    lBrace,
    rBrace,
    comma,
    assign,       // =
    equal,        // ==
    notEqual,     // JASS !=, Lua ~=
    less,         // <
    lessEqual,    // <=
    greater,      // >
    greaterEqual, // >=
    plus,
    minus,
    star,
    slash,
    floorDivide, // Lua //
    percent,
    caret,
    hash,
    ampersand,
    tilde,
    pipe,
    shiftLeft,
    shiftRight,
    doubleColon,
    semicolon,
    colon,
    dot,
    concat,   // Lua ..
    ellipsis, // Lua ...
};

// Token::flags bits.
inline constexpr std::uint8_t kUnterminated =
    1; // a string, rawcode or long string the input ended in

struct Token {
    std::uint32_t begin = 0; // offset of the first byte in the script
    std::uint32_t end = 0;   // offset one past the last byte
    std::uint32_t line = 1;  // the line of the first byte
    TokenKind kind = TokenKind::end;
    Punct punct = Punct::none;
    std::uint8_t flags = 0;
    std::uint8_t reserved = 0; // no padding: a token copies as two whole words

    std::uint32_t size() const { return end - begin; }
    bool is(Punct p) const { return kind == TokenKind::punct && punct == p; }
    std::string_view text(std::string_view script) const {
        return script.substr(begin, end - begin);
    }
};

// Offsets are 32-bit: tokenizers read at most this many bytes of a script.
inline constexpr std::uint32_t kMaxScriptBytes = 0xFFFFFFFFu;

} // namespace quorvell::deep
