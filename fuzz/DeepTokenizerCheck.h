// What every token stream must satisfy, for the deep tokenizers' fuzz targets: tokens
// in order, none empty, inside the input; each one's line is one more than the line
// ends before it; and reading one token at a time gives what batches give. Any
// violation aborts.
#pragma once

#include "deep/Token.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quorvell::deep::fuzzing {

template <class Tokenizer> std::vector<Token> readAll(std::string_view input, std::size_t batch) {
    Tokenizer tokenizer(input);
    std::vector<Token> out;
    std::vector<Token> buffer(batch);
    for (;;) {
        const std::size_t n = tokenizer.read(buffer.data(), batch);
        if (n == 0 || n > batch) {
            std::abort();
        }
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(buffer[i]);
            if (buffer[i].kind == TokenKind::end) {
                return out;
            }
        }
    }
}

inline bool sameToken(const Token& a, const Token& b) {
    return a.begin == b.begin && a.end == b.end && a.line == b.line && a.kind == b.kind &&
           a.punct == b.punct && a.flags == b.flags;
}

template <class Tokenizer> void checkTokens(std::string_view input) {
    const std::vector<Token> tokens = readAll<Tokenizer>(input, 256);
    const std::vector<Token> single = readAll<Tokenizer>(input, 1);
    if (tokens.size() != single.size()) {
        std::abort();
    }
    std::uint32_t previousEnd = 0;
    std::uint32_t line = 1;
    std::size_t counted = 0; // line ends counted up to here
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!sameToken(t, single[i]) || t.begin < previousEnd || t.end > input.size() ||
            (t.kind != TokenKind::end && t.begin >= t.end)) {
            std::abort();
        }
        for (; counted < t.begin; ++counted) {
            const char c = input[counted];
            if (c == '\n' ||
                (c == '\r' && (counted + 1 == input.size() || input[counted + 1] != '\n'))) {
                ++line;
            }
        }
        if (t.line != line) {
            std::abort();
        }
        previousEnd = t.end;
    }
    if (tokens.back().kind != TokenKind::end || tokens.back().begin != input.size()) {
        std::abort();
    }
}

} // namespace quorvell::deep::fuzzing
