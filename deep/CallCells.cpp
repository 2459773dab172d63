/*
 * Rebuilds the cells of a row from the script's own text. Argument spans are read again with the
 * JASS or Lua tokenizer, chosen by `language`, and each read is capped at a token limit so it
 * stays bounded. playerCell and readJoin build on readSpan. windowMatchCell and argumentCell only
 * slice raw bytes by offset, with no tokenizing. literalValue turns a string token into its value,
 * decided by language and token kind.
 */
#include "deep/CallCells.h"

#include "deep/JassTokenizer.h"
#include "deep/Keywords.h"
#include "deep/Literals.h"
#include "deep/LuaTokenizer.h"
#include "scan/TextOps.h"

#include <algorithm>

namespace quorvell::deep::detail {

namespace {

// Token cap for a join; a longer span makes readJoin return false.
constexpr std::size_t kMaxJoinTokens = 4096;
constexpr std::string_view kPlayerLabel = "\xE7\x8E\xA9\xE5\xAE\xB6"; // "玩家" in UTF-8

template <class Tokenizer>
bool readWith(std::string_view script, Span span, std::size_t limit, std::vector<Token>& out) {
    Tokenizer tokenizer(script, span.begin, span.end);
    out.clear();
    Token t;
    // Reading stops at the end token or when the tokenizer yields nothing. The limit check comes
    // before the push, so a span of exactly `limit` tokens succeeds, while one more token returns
    // false with `out` already holding `limit` tokens.
    while (tokenizer.read(&t, 1) == 1 && t.kind != TokenKind::end) {
        if (out.size() == limit) {
            return false;
        }
        out.push_back(t);
    }
    return true;
}

// A name that can hold a text: not a keyword (`null`, `true`, `nil`, ...).
bool isVariableName(std::string_view script, ScriptLanguage language, const Token& t) {
    if (t.kind != TokenKind::name) {
        return false;
    }
    const std::string_view word = t.text(script);
    return (language == ScriptLanguage::lua ? luaKeyword(word) : jassKeyword(word)) ==
           Keyword::none;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool readSpan(std::string_view script, ScriptLanguage language, Span span, std::size_t limit,
              std::vector<Token>& out) {
    return language == ScriptLanguage::lua ? readWith<LuaTokenizer>(script, span, limit, out)
                                           : readWith<JassTokenizer>(script, span, limit, out);
}

std::string playerCell(std::string_view script, ScriptLanguage language, Span argument) {
    std::vector<Token> tokens;
    // With a limit of 4, a fifth token makes readSpan fail, so `Player(1) + x` falls through to
    // the trimmed text below.
    if (readSpan(script, language, argument, 4, tokens) && tokens.size() == 4 &&
        tokens[0].kind == TokenKind::name && tokens[0].text(script) == "Player" &&
        tokens[1].is(Punct::lParen) && tokens[2].kind == TokenKind::integer &&
        tokens[3].is(Punct::rParen)) {
        // The window reads the text between the brackets with its own number rule.
        const std::string_view inside =
            script.substr(tokens[1].end, tokens[3].begin - tokens[1].end);
        const std::int32_t number = toInteger(Text(inside));
        // The sum is taken in double, so INT32_MAX does not overflow; Player(0) gives 0 + 1.0 = 1.
        const Text label = numberToText(static_cast<double>(number) + 1.0);
        return std::string(kPlayerLabel) + label.bytes();
    }
    // Fallback: only blanks at the two ends are removed, and inner whitespace stays as written.
    std::string_view text = script.substr(argument.begin, argument.end - argument.begin);
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string windowMatchCell(std::string_view script, std::uint32_t comma, std::uint32_t close) {
    // Both ends are clamped to the script, so a comma at the last byte gives from == size and an
    // empty text rather than an out-of-range substr.
    const std::size_t from = std::min<std::size_t>(comma + 1u, script.size());
    const std::size_t limit = std::min<std::size_t>(close, script.size());
    std::size_t to = from;
    // The scan stops at the first `)` or at `close`, and the byte at `close` is never included.
    while (to < limit && script[to] != ')') {
        ++to;
    }
    // When `close` is at or before `comma`, `to` stays at `from` and the length is 0.
    std::string_view text = script.substr(from, to > from ? to - from : 0);
    // Strips any mix of leading ASCII and full-width spaces in any order; trailing ones are kept.
    for (;;) {
        if (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        } else if (text.substr(0, 3) == "\xE3\x80\x80") { // U+3000, the full-width space
            text.remove_prefix(3);
        } else {
            break;
        }
    }
    return std::string(text);
}

std::string argumentCell(std::string_view script, std::uint32_t begin, std::uint32_t delimiter) {
    // Requires begin < delimiter <= size, so the substr below is always in range; anything else
    // gives "".
    if (delimiter <= begin || delimiter > script.size()) {
        return {};
    }
    return std::string(script.substr(begin, delimiter - begin));
}

bool readJoin(std::string_view script, ScriptLanguage language, Span span,
              std::vector<Atom>& atoms) {
    std::vector<Token> tokens;
    // An empty span or one over kMaxJoinTokens is not a join.
    if (!readSpan(script, language, span, kMaxJoinTokens, tokens) || tokens.empty()) {
        return false;
    }
    const Punct join = language == ScriptLanguage::lua ? Punct::concat : Punct::plus;
    atoms.clear();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Operands sit at even positions and the operator at odd ones: `"a" .. s .. "b"` is 5
        // tokens.
        if (i % 2 == 1) {
            if (!t.is(join)) {
                return false;
            }
            continue;
        }
        // Long strings count as literals only in Lua.
        const bool literal = t.kind == TokenKind::string ||
                             (t.kind == TokenKind::longString && language == ScriptLanguage::lua);
        if (!literal && !isVariableName(script, language, t)) {
            return false;
        }
        atoms.push_back(Atom{t});
    }
    // An even count means a trailing operator: `"a" ..` is 2 tokens and gives false. On any false
    // return, `atoms` may already hold entries.
    return tokens.size() % 2 == 1;
}

std::string literalValue(std::string_view script, ScriptLanguage language, const Token& token) {
    const std::string_view text = token.text(script);
    // The unterminated flag is passed on so the value readers can handle an unclosed literal.
    const bool terminated = (token.flags & kUnterminated) == 0;
    if (language == ScriptLanguage::jass) {
        return jassStringValue(text, terminated);
    }
    if (token.kind == TokenKind::longString) {
        return luaLongStringValue(text, terminated);
    }
    return luaStringValue(text, terminated);
}

} // namespace quorvell::deep::detail
