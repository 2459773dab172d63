// The JASS parser's tokens: the tokenizer's stream written into the tree, words glued to
// `endfunction` cut there, and words glued of keywords read as each of them in turn.
#include "base/Memory.h"
#include "deep/JassTokenizer.h"
#include "deep/jass/Parser.h"

#include <cstring>

namespace quorvell::deep::jass {

namespace {

constexpr std::string_view kEndfunction = "endfunction";
constexpr std::size_t kTokenBatch = 4096;

// Guesses of the arrays' sizes from the script's (World Editor output has about one
// token per ten bytes, two nodes per three tokens, a list word per two tokens); a guess
// too small costs one growth, one too large only address space.
constexpr std::size_t kBytesPerToken = 6;

bool startsWithEndfunction(const char* p, std::size_t size) {
    return size > kEndfunction.size() && p[0] == 'e' && p[10] == 'n' &&
           std::memcmp(p, kEndfunction.data(), kEndfunction.size()) == 0;
}

bool endsWithEndfunction(const char* p, std::size_t size) {
    return size > kEndfunction.size() && p[size - 1] == 'n' &&
           p[size - kEndfunction.size()] == 'e' &&
           std::memcmp(p + size - kEndfunction.size(), kEndfunction.data(), kEndfunction.size()) ==
               0;
}

bool gluedToEndfunction(const Token& t, std::string_view script) {
    return t.kind == TokenKind::name && t.size() > kEndfunction.size() &&
           (startsWithEndfunction(script.data() + t.begin, t.size()) ||
            endsWithEndfunction(script.data() + t.begin, t.size()));
}

// A name glued to `endfunction` on either side, cut into its parts: `endfunction` first
// as often as it leads, then a tail of `endfunction` after what stands before it.
void pushCut(Token t, std::string_view script, std::vector<Token>& tokens) {
    const auto cut = [&](std::uint32_t at) {
        Token head = t;
        head.end = at;
        tokens.push_back(head);
        t.begin = at;
    };
    while (startsWithEndfunction(script.data() + t.begin, t.size())) {
        cut(t.begin + static_cast<std::uint32_t>(kEndfunction.size()));
    }
    if (endsWithEndfunction(script.data() + t.begin, t.size())) {
        cut(t.end - static_cast<std::uint32_t>(kEndfunction.size()));
    }
    tokens.push_back(t);
}

// The tokenizer writes straight into the tree's array, a batch at a time; the rare batch
// with a glued word is written again with the word cut.
} // namespace

void readTokens(std::string_view script, std::vector<Token>& tokens) {
    tokens.reserve(script.size() / kBytesPerToken + kTokenBatch);
    adviseLargePages(tokens.data(), tokens.capacity() * sizeof(Token));
    JassTokenizer tokenizer(script);
    std::vector<Token> glued;
    for (;;) {
        const std::size_t at = tokens.size();
        tokens.resize(at + kTokenBatch);
        const std::size_t n = tokenizer.read(tokens.data() + at, kTokenBatch);
        tokens.resize(at + n);
        const bool last = n == 0 || tokens.back().kind == TokenKind::end;
        std::size_t i = at;
        while (i < tokens.size() && !gluedToEndfunction(tokens[i], script)) {
            ++i;
        }
        if (i < tokens.size()) {
            glued.assign(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end());
            tokens.resize(i);
            for (const Token& t : glued) {
                if (gluedToEndfunction(t, script)) {
                    pushCut(t, script, tokens);
                } else {
                    tokens.push_back(t);
                }
            }
        }
        if (last) {
            return;
        }
    }
}

namespace {

constexpr std::size_t kShortestKeyword = 2;
constexpr std::size_t kLongestKeyword = 11;

// Cuts word[from..] into keywords, front to back: false when it is not made of them (or
// of more than kMaxGlueParts). ok[i] tells whether word[i..] cuts, first[i] the length of
// the keyword it then starts with.
bool cutIntoKeywords(std::string_view word, std::size_t from, GlueParts& parts) {
    constexpr std::size_t kLongest = kMaxGlueParts * kLongestKeyword;
    const std::size_t n = word.size();
    if (n - from > kLongest || n - from < kShortestKeyword) {
        return false;
    }
    std::array<std::uint8_t, kLongest + 1> first{};
    std::array<bool, kLongest + 1> ok{};
    const std::string_view rest = word.substr(from);
    ok[rest.size()] = true;
    for (std::size_t i = rest.size(); i-- > 0;) {
        for (std::size_t k = kShortestKeyword; k <= kLongestKeyword && i + k <= rest.size(); ++k) {
            if (ok[i + k] && jassKeyword(rest.substr(i, k)) != Keyword::none) {
                first[i] = static_cast<std::uint8_t>(k);
                ok[i] = true;
                break;
            }
        }
    }
    if (!ok[0]) {
        return false;
    }
    parts.count = 0;
    for (std::size_t i = 0; i < rest.size(); i += first[i]) {
        if (parts.count == kMaxGlueParts) {
            return false;
        }
        parts.words[parts.count++] = jassKeyword(rest.substr(i, first[i]));
    }
    return true;
}

} // namespace

Keyword Parser::keywordAt(TokenIndex i) const {
    const Token& t = tokens_[i];
    if (t.kind != TokenKind::name || t.size() > kLongestKeyword) {
        return Keyword::none;
    }
    const char first = script_[t.begin];
    if (first < 'a' || first > 'z') {
        return Keyword::none; // keywords are lower case
    }
    return jassKeyword(t.text(script_));
}

void Parser::advance() {
    ++steps_;
    if (glue_.next < glue_.count) {
        kw_ = glue_.words[glue_.next++];
        return;
    }
    glue_ = {};
    if (!atEnd()) {
        ++pos_;
    }
    kw_ = keywordAt(pos_);
}

void Parser::readGlue() {
    kw_ = glue_.words[0];
    glue_.next = 1;
}

bool Parser::splitGlue() {
    if (!atIdentifier()) {
        return false; // a keyword, or a glued word being read already
    }
    if (!cutIntoKeywords(text(), 0, glue_) || glue_.count < 2) {
        glue_ = {};
        return false;
    }
    readGlue();
    return true;
}

bool Parser::splitGlueAfterType() {
    const std::string_view word = text();
    for (std::size_t from = 1; from + kShortestKeyword <= word.size(); ++from) {
        if (cutIntoKeywords(word, from, glue_)) {
            readGlue();
            return true;
        }
    }
    glue_ = {};
    return false;
}

} // namespace quorvell::deep::jass
