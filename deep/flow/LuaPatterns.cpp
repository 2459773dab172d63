/*
 * Reads a Lua pattern only as far as its leading literal goes, with no shared state between the
 * three functions. patternText gathers literal bytes from the start, undoing `%` escapes and
 * passing over parentheses, until it meets a magic item, a quantifier or a final `$`, and then
 * judges how the result is anchored. matchFirstValue scans to the first capture to tell where
 * string.match's first value begins. matchesFirstWord recognizes the first-word forms and is tried
 * by matchFirstValue before its own scan.
 */
#include "deep/flow/LuaPatterns.h"

#include <cctype>

namespace quorvell::deep::flow {

namespace {

// `-` counts as a quantifier, so a literal followed by `-` may match zero times and ends the
// literal before that byte.
bool isQuantifier(char c) {
    return c == '*' || c == '+' || c == '-' || c == '?';
}

} // namespace

// Traced on `^(%S+)%s*(.*)$`: the `^` and `(` go, `%S+` matches, and the rest `)%s*(.*)$` opens
// with `)`, so it is true. On `^%S+x` the rest is `x`, not empty, so it is false.
bool matchesFirstWord(std::string_view pattern) {
    if (pattern.starts_with('^')) {
        pattern.remove_prefix(1);
    }
    const bool captured = pattern.starts_with('(');
    if (captured) {
        pattern.remove_prefix(1);
    }
    for (const std::string_view word : {"%S+", "[^%s]+", "[^ ]+"}) {
        if (pattern.starts_with(word)) {
            const std::string_view rest = pattern.substr(word.size());
            return captured ? rest.starts_with(')') : rest.empty();
        }
    }
    return false;
}

Shape matchFirstValue(std::string_view pattern) {
    if (matchesFirstWord(pattern)) {
        return kStart;
    }
    const bool anchored = pattern.starts_with('^');
    // Escapes and bracket sets are skipped whole, so a `(` inside them is never taken for a
    // capture.
    for (std::size_t i = anchored ? 1 : 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%') {
            ++i; // an escaped byte or a class: never a capture
        } else if (c == '[') {
            // A set: `]` right after `[` or `[^` is a member, `%]` too.
            ++i;
            if (i < pattern.size() && pattern[i] == '^') {
                ++i;
            }
            if (i < pattern.size() && pattern[i] == ']') {
                ++i;
            }
            // A `%` inside the set takes the next byte too, so `%]` does not close it.
            while (i < pattern.size() && pattern[i] != ']') {
                i += pattern[i] == '%' ? std::size_t{2} : std::size_t{1};
            }
        } else if (c == '(') {
            // `()` is a position capture and returns a number, not text.
            if (i + 1 < pattern.size() && pattern[i + 1] == ')') {
                return 0;
            }
            // Only a capture opening right after `^` (index 1) starts at the subject's first byte.
            // In `^-(%w+)` the `(` stands at index 2, so the result is kPiece.
            return anchored && i == 1 ? kStart : kPiece;
        }
    }
    // With no capture the first value is the whole match, which starts the subject only when
    // anchored.
    return anchored ? kStart : kPiece;
}

PatternText patternText(std::string_view pattern, bool plain, bool atStart) {
    PatternText out;
    // A plain find takes the pattern as is, so no escapes are undone and any non-empty pattern
    // counts.
    if (plain) {
        out.found = !pattern.empty();
        out.text = pattern;
        out.shape = atStart ? kStart : kPiece;
        return out;
    }
    const bool caret = !pattern.empty() && pattern[0] == '^';
    const bool anchored = caret || atStart;
    std::size_t i = caret ? 1 : 0;
    bool magic = false;
    bool exact = false;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // `$` anchors only as the very last byte; anywhere else it is taken as a literal.
        if (c == '$' && i + 1 == pattern.size()) {
            exact = true;
            break;
        }
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        char literal = c;
        std::size_t width = 1;
        if (c == '%') {
            // `%` before a letter or digit is a class such as `%s` or `%d`, and a `%` at the end
            // escapes nothing; both end the literal. Before punctuation it escapes that byte, as
            // in `%-` giving `-`.
            if (i + 1 >= pattern.size() ||
                std::isalnum(static_cast<unsigned char>(pattern[i + 1])) != 0) {
                magic = true;
                break;
            }
            literal = pattern[i + 1];
            width = 2;
        } else if (c == '.' || c == '[') {
            magic = true;
            break;
        }
        const char next = i + width < pattern.size() ? pattern[i + width] : '\0';
        if (next != '\0' && isQuantifier(next)) {
            // `+` guarantees one copy, so it is kept. `*`, `?` and `-` may match nothing, so their
            // byte is dropped.
            if (next == '+') {
                out.text += literal; // at least once
            }
            magic = true;
            break;
        }
        out.text += literal;
        i += width;
    }
    if (!magic) {
        // An unanchored pattern ending in `$` pins its literal to the subject's end, not its
        // start, so it gives no row: `-x$` is not found, while `^-cam$` gives whole "-cam".
        out.found = !out.text.empty() && (anchored || !exact);
        out.shape = anchored ? (exact ? kWhole : kStart) : kPiece;
        return out;
    }
    // Traced on `^%-gg%s`: `%-` gives "-", then `g` and `g` follow, and `%s` is magic. The 3-byte
    // "-gg" is anchored, so found is true with shape start.
    out.found = anchored && out.text.size() >= 2;
    out.shape = kStart;
    return out;
}

} // namespace quorvell::deep::flow
