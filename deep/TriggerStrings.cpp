/*
 * Builds the string table from a private copy of the .wts bytes and answers lookups by number. The
 * constructor walks the text once with LineReader: a `STRING n` line opens an entry, blank and
 * `//` lines are passed over up to a `{` line, and every line up to the first `}` line is the
 * entry's text. Keys and values are views into bytes_, with each key stripped of leading zeros.
 * find strips its digits the same way before the lookup. referenceNumber cuts the digits out of a
 * "TRIGSTR_n" text, so its result can be handed to find.
 */
#include "deep/TriggerStrings.h"

#include <algorithm>

namespace quorvell::deep {

namespace {

// LF is not listed: lines are already split on it, so only spaces, tabs and the CR of a CRLF are
// left to strip.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "12" for "0012"; "0" for "000".
std::string_view withoutLeadingZeros(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    return digits;
}

// The lines of a text, each without its LF.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }
    void rewind(std::size_t pos) { pos_ = pos; }
    // When no LF is left, the rest is the last line and pos_ moves to the end. A text ending in LF
    // therefore gives no empty last line: "a\n" yields "a" and then atEnd.
    std::string_view next() {
        const std::size_t lf = text_.find('\n', pos_);
        const std::size_t stop = lf == std::string_view::npos ? text_.size() : lf;
        const std::string_view line = text_.substr(pos_, stop - pos_);
        pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
        return line;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The number of a `STRING n` line, or nothing.
std::optional<std::string_view> entryNumber(std::string_view line) {
    line = trimmed(line);
    constexpr std::string_view kKeyword = "STRING";
    // The keyword must be followed by a blank (checked next), so "STRINGS 5" and a bare "STRING"
    // give no number.
    if (line.substr(0, kKeyword.size()) != kKeyword) {
        return std::nullopt;
    }
    line.remove_prefix(kKeyword.size());
    if (line.empty() || (line.front() != ' ' && line.front() != '\t')) {
        return std::nullopt;
    }
    // Trimmed again so several blanks may stand between keyword and number: "STRING \t 0012" gives
    // "12".
    line = trimmed(line);
    if (!allDigits(line)) {
        return std::nullopt;
    }
    return withoutLeadingZeros(line);
}

} // namespace

TriggerStrings::TriggerStrings(std::string_view wts) : bytes_(wts.begin(), wts.end()) {
    std::string_view text(bytes_.data(), bytes_.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    LineReader lines(text);
    while (!lines.atEnd()) {
        const auto number = entryNumber(lines.next());
        if (!number) {
            continue;
        }
        // Blank and comment lines, then the opening brace.
        std::size_t at = lines.position();
        std::string_view line;
        // at holds the start of the line just read, so a line that is not `{` can be read again
        // below as a possible `STRING` header.
        do {
            at = lines.position();
            line = trimmed(lines.next());
        } while (!lines.atEnd() && (line.empty() || line.substr(0, 2) == "//"));
        // Rewinding keeps a header that follows a header: in "STRING 1\nSTRING 2\n{" the second
        // line is read again and opens entry 2.
        if (line != "{") {
            lines.rewind(at);
            continue;
        }
        const std::size_t textBegin = lines.position();
        bool closed = false;
        std::size_t textEnd = textBegin;
        // The text runs from the line after `{` to the start of the first `}` line, so a `{` line
        // inside the text is kept as text.
        while (!lines.atEnd()) {
            const std::size_t lineBegin = lines.position();
            if (trimmed(lines.next()) == "}") {
                closed = true;
                textEnd = lineBegin;
                break;
            }
        }
        // No `}` line was found before the end, so no later entry could be closed either, and
        // reading stops.
        if (!closed) {
            break;
        }
        // The line break before the closing line is not part of the text.
        std::string_view value = text.substr(textBegin, textEnd - textBegin);
        // "{\nhi\r\n}" gives "hi": the slice "hi\r\n" loses its LF, then its CR. `{` directly
        // followed by `}` gives an empty text.
        if (!value.empty() && value.back() == '\n') {
            value.remove_suffix(1);
            if (!value.empty() && value.back() == '\r') {
                value.remove_suffix(1);
            }
        }
        // try_emplace leaves an existing key untouched, so the first entry with a number wins.
        entries_.try_emplace(*number, value);
    }
}

std::optional<std::string_view> TriggerStrings::find(std::string_view digits) const {
    if (!allDigits(digits)) {
        return std::nullopt;
    }
    // Both sides are stripped the same way, so "007" finds the entry written "STRING 7".
    const auto it = entries_.find(withoutLeadingZeros(digits));
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string_view> TriggerStrings::referenceNumber(std::string_view text) {
    constexpr std::string_view kPrefix = "TRIGSTR_";
    // "TRIGSTR_" alone fails because allDigits rejects the empty rest, and "TRIGSTR_12a" fails
    // too. The digits returned are a view into text.
    if (text.substr(0, kPrefix.size()) != kPrefix || !allDigits(text.substr(kPrefix.size()))) {
        return std::nullopt;
    }
    return text.substr(kPrefix.size());
}

} // namespace quorvell::deep
