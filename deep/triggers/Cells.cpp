/*
 * Reads a registration row's argument text straight from the script's bytes. argumentSpan finds an
 * argument's token range: firstToken walks left operands down to the leftmost token,
 * lastNamedToken walks the subtree for the largest token index, and closers are then added to
 * balance brackets opened inside. writtenText copies that range with each whitespace run collapsed
 * to one space. windowPlayerLabel and windowMatchText give the window's own forms of a literal
 * Player(...) argument and of the flag argument.
 */
#include "deep/triggers/Cells.h"

#include "base/Text.h"
#include "scan/TextOps.h"

#include <algorithm>

namespace quorvell::deep::triggers {

namespace {

constexpr std::string_view kPlayerLabel = "\xE7\x8E\xA9\xE5\xAE\xB6"; // "玩家" in UTF-8
// Caps the leftward walk. After 256 steps, the token of the node reached so far is taken.
constexpr int kMaxLeftSteps = 256;

// Binary, call, method call, index and field nodes keep their left part in `a`. That left part
// starts before the node's main token (the operator, name or `[`), so the walk follows `a` until a
// node with no left part.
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
            // A functionRef's main token is the name after `function`, so the keyword is one token
            // back. Token 0 has no token before it and is kept as is.
            return n.token > 0 ? n.token - 1 : n.token; // the `function` keyword
        default:
            return n.token;
        }
    }
    return tree.node(e).token;
}

struct TokenSpan {
    syntax::TokenIndex first = 0;
    syntax::TokenIndex last = 0; // the argument's last token, its closing brackets included
};

bool opens(const Token& t) {
    return t.is(Punct::lParen) || t.is(Punct::lBracket) || t.is(Punct::lBrace);
}

bool closes(const Token& t) {
    return t.is(Punct::rParen) || t.is(Punct::rBracket) || t.is(Punct::rBrace);
}

// The `)` of a call without arguments: its main token is the callee's name, or the `(`.
syntax::TokenIndex emptyCallEnd(const SyntaxTree& tree, syntax::TokenIndex main) {
    const auto count = static_cast<syntax::TokenIndex>(tree.tokenCount());
    syntax::TokenIndex t = main;
    if (!tree.token(t).is(Punct::lParen) && t + 1 < count && tree.token(t + 1).is(Punct::lParen)) {
        ++t;
    }
    return tree.token(t).is(Punct::lParen) && t + 1 < count && tree.token(t + 1).is(Punct::rParen)
               ? t + 1
               : main;
}

// The last token any node of the expression names (a function expression: its `end`).
syntax::TokenIndex lastNamedToken(const SyntaxTree& tree, NodeIndex e) {
    syntax::TokenIndex last = tree.node(e).token;
    // An explicit stack replaces recursion. The visit cap means a huge argument stops early with
    // the largest token seen so far.
    std::vector<NodeIndex> stack{e};
    for (std::uint32_t visits = 0; !stack.empty() && visits < kMaxArgumentTokens; ++visits) {
        const NodeIndex i = stack.back();
        stack.pop_back();
        const syntax::Node& n = tree.node(i);
        last = std::max(last, n.token);
        const auto push = [&](std::uint32_t child) {
            if (child != kNoNode && child < tree.nodeCount()) {
                stack.push_back(child);
            }
        };
        switch (n.tag) {
        case NodeTag::binary:
        case NodeTag::index:
        case NodeTag::tableField:
            push(n.a);
            push(n.b);
            break;
        case NodeTag::unary:
        case NodeTag::paren:
        case NodeTag::field:
            push(n.a);
            break;
        case NodeTag::call:
        case NodeTag::methodCall:
            push(n.a);
            for (const std::uint32_t arg : tree.list(n.b)) {
                push(arg);
            }
            // No node names the `)` of an empty call, so it is found by looking at the tokens next
            // to the call.
            if (tree.list(n.b).empty()) {
                last = std::max(last, emptyCallEnd(tree, n.token));
            }
            break;
        case NodeTag::table:
            for (const std::uint32_t field : tree.list(n.a)) {
                push(field);
            }
            break;
        case NodeTag::function:
            // A function expression's body is not walked; its record's last token (its `end`)
            // already lies beyond everything inside it.
            last = std::max(last, tree.functionRecord(i).lastToken);
            break;
        default:
            break;
        }
    }
    return last;
}

// The argument's tokens: from its first to its last named one, then the closing
// brackets that balance those opened in between.
TokenSpan argumentSpan(const SyntaxTree& tree, NodeIndex argument) {
    TokenSpan span;
    span.first = firstToken(tree, argument);
    span.last = std::max(span.first, lastNamedToken(tree, argument));
    const auto count = static_cast<syntax::TokenIndex>(tree.tokenCount());
    // Past the token count, or longer than kMaxArgumentTokens, the span shrinks to the argument's
    // first token.
    if (span.last >= count || span.last - span.first > kMaxArgumentTokens) {
        span.last = span.first;
        return span;
    }
    int depth = 0;
    // Counts opens minus closes inside the span. Example: in `f(g(x))` the last named token is x
    // with depth 2, so the loop below adds both `)`.
    for (syntax::TokenIndex t = span.first; t <= span.last; ++t) {
        depth += opens(tree.token(t)) ? 1 : closes(tree.token(t)) ? -1 : 0;
    }
    // Only adjacent closers are taken, so a call that a later statement cut short ends at its own
    // last token.
    while (depth > 0 && span.last + 1 < count && closes(tree.token(span.last + 1))) {
        ++span.last;
        --depth;
    }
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
    const std::uint32_t begin = tree.token(span.first).begin;
    const std::uint32_t end = tree.token(span.last).end;
    // The guard turns a span with end <= begin into an empty view instead of a negative length.
    const std::string_view bytes = tree.script().substr(begin, end > begin ? end - begin : 0);
    std::string out;
    out.reserve(bytes.size());
    // The span starts and ends on tokens, so a run can only occur inside it. Example: "a  \n b"
    // becomes "a b".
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
    // Exactly four tokens are expected: the name, `(`, the integer and `)`.
    if (span.last != span.first + 3) {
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
    // The number is read from the bytes between the brackets with toInteger, not from the token.
    // numberToText then renders that value plus one, so `Player(0)` gives the label followed by
    // the text of 1.
    const std::int32_t value = toInteger(Text(inside));
    const Text label = numberToText(static_cast<double>(value) + 1.0);
    return std::string(kPlayerLabel) + label.bytes();
}

std::string windowMatchText(const SyntaxTree& tree, NodeIndex nativeCall) {
    const auto args = arguments(tree, nativeCall);
    // The flag is the fourth argument, and its start is found from the end of the third.
    if (args.size() < 4) {
        return {};
    }
    const auto count = static_cast<syntax::TokenIndex>(tree.tokenCount());
    const syntax::TokenIndex afterText = argumentSpan(tree, args[2]).last + 1;
    const syntax::TokenIndex flagLast = argumentSpan(tree, args[3]).last;
    // afterText is the token just past the third argument's span, which must be the comma before
    // the flag.
    if (afterText >= count || !tree.token(afterText).is(Punct::comma)) {
        return {};
    }
    // Up to the bracket that closes the call, when it is there; else the flag's end.
    const bool closed = flagLast + 1 < count && tree.token(flagLast + 1).is(Punct::rParen);
    const Token& end = tree.token(closed ? flagLast + 1 : flagLast);
    const std::string_view script = tree.script();
    // Both bounds are clamped to the script's size. limit never falls below `from`, so the scan
    // below cannot run backwards.
    const std::size_t from = std::min<std::size_t>(tree.token(afterText).end, script.size());
    const std::size_t limit =
        std::min<std::size_t>(std::max<std::size_t>(end.end, from), script.size());
    std::size_t to = from;
    // The scan stops at the first `)` byte. Example: ", true)" yields " true", which the trim
    // below makes "true".
    while (to < limit && script[to] != ')') {
        ++to;
    }
    std::string_view text = script.substr(from, to - from);
    // Removes any mix of leading ASCII spaces and the three-byte sequence; trailing spaces are
    // kept.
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
