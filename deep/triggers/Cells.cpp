#include "deep/triggers/Cells.h"

#include "base/Text.h"
#include "scan/TextOps.h"

#include <algorithm>

namespace quorvell::deep::triggers {

namespace {

constexpr std::string_view kPlayerLabel = "\xE7\x8E\xA9\xE5\xAE\xB6"; // "玩家" in UTF-8
constexpr int kMaxLeftSteps = 256;

syntax::TokenIndex firstToken(const SyntaxTree& tree, NodeIndex e) {
    for (int i = 0; i < kMaxLeftSteps; ++i) {
        const syntax::Node& n = tree.node(e);
        switch (n.tag) {
        case NodeTag::binary:
        case NodeTag::call:
        case NodeTag::methodCall:
        case NodeTag::index:
        case NodeTag::field:
            if (n.a == kNoNode) {
                return n.token;
            }
            e = n.a;
            continue;
        case NodeTag::functionRef:
            return n.token > 0 ? n.token - 1 : n.token; // the `function` keyword
        default:
            return n.token;
        }
    }
    return tree.node(e).token;
}

struct TokenSpan {
    syntax::TokenIndex first = 0;
    syntax::TokenIndex delimiter = 0; // the `,` or closing bracket after the argument
};

// The argument's tokens: from its first up to the comma or unmatched closing bracket.
TokenSpan argumentSpan(const SyntaxTree& tree, NodeIndex argument) {
    TokenSpan span;
    span.first = firstToken(tree, argument);
    int depth = 0;
    const auto count = static_cast<syntax::TokenIndex>(tree.tokenCount());
    syntax::TokenIndex t = span.first;
    for (; t < count && t - span.first < kMaxArgumentTokens; ++t) {
        const Token& token = tree.token(t);
        if (token.kind == TokenKind::end) {
            break;
        }
        if (token.is(Punct::lParen) || token.is(Punct::lBracket) || token.is(Punct::lBrace)) {
            ++depth;
        } else if (token.is(Punct::rParen) || token.is(Punct::rBracket) ||
                   token.is(Punct::rBrace)) {
            if (depth-- == 0) {
                break;
            }
        } else if (token.is(Punct::comma) && depth == 0) {
            break;
        }
    }
    span.delimiter = t;
    return span;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string writtenText(const SyntaxTree& tree, NodeIndex argument) {
    if (argument == kNoNode) {
        return {};
    }
    const TokenSpan span = argumentSpan(tree, argument);
    if (span.delimiter <= span.first) {
        return std::string(tree.text(argument));
    }
    const std::uint32_t begin = tree.token(span.first).begin;
    const std::uint32_t end = tree.token(span.delimiter - 1).end;
    const std::string_view bytes = tree.script().substr(begin, end > begin ? end - begin : 0);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!isBlank(bytes[i])) {
            out += bytes[i];
        } else if (i == 0 || !isBlank(bytes[i - 1])) {
            out += ' ';
        }
    }
    return out;
}

std::optional<std::string> windowPlayerLabel(const SyntaxTree& tree, NodeIndex argument) {
    if (argument == kNoNode) {
        return std::nullopt;
    }
    const TokenSpan span = argumentSpan(tree, argument);
    if (span.delimiter != span.first + 4) {
        return std::nullopt;
    }
    const Token& name = tree.token(span.first);
    const Token& open = tree.token(span.first + 1);
    const Token& number = tree.token(span.first + 2);
    const Token& close = tree.token(span.first + 3);
    if (name.kind != TokenKind::name || name.text(tree.script()) != "Player" ||
        !open.is(Punct::lParen) || number.kind != TokenKind::integer || !close.is(Punct::rParen)) {
        return std::nullopt;
    }
    // The window reads the text between the brackets with its own number rule.
    const std::string_view inside = tree.script().substr(open.end, close.begin - open.end);
    const std::int32_t value = toInteger(Text(inside));
    const Text label = numberToText(static_cast<double>(value) + 1.0);
    return std::string(kPlayerLabel) + label.bytes();
}

std::string windowMatchText(const SyntaxTree& tree, NodeIndex nativeCall) {
    const auto args = arguments(tree, nativeCall);
    if (args.size() < 4) {
        return {};
    }
    const Token& comma = tree.token(argumentSpan(tree, args[2]).delimiter);
    const Token& close = tree.token(argumentSpan(tree, args[3]).delimiter);
    if (!comma.is(Punct::comma)) {
        return {};
    }
    const std::string_view script = tree.script();
    const std::size_t from = std::min<std::size_t>(comma.end, script.size());
    const std::size_t limit = std::min<std::size_t>(std::max(close.end, comma.end), script.size());
    std::size_t to = from;
    while (to < limit && script[to] != ')') {
        ++to;
    }
    std::string_view text = script.substr(from, to - from);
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

} // namespace quorvell::deep::triggers
