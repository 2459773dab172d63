// TriggerStrings: the map's string table (war3map.wts), looked up by number for the
// `"TRIGSTR_n"` texts of a script.
//
// The table is read line by line (LF or CRLF; a byte order mark at the start is
// skipped). An entry is a line `STRING n` (n: decimal digits, leading zeros allowed,
// blanks around allowed), then any number of blank lines and `//` comment lines, then a
// line holding only `{`; its text is every line after that up to the first line holding
// only `}` (blanks and a CR around the brace do not count), line breaks inside kept as
// written. So a brace inside a text line is text, and a `}` line always ends the entry.
//   - An entry whose `{` line does not follow is dropped; reading goes on at that line.
//   - An entry whose `}` line never comes is dropped.
//   - When two entries carry the same number, the first one counts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvell::deep {

class TriggerStrings {
  public:
    TriggerStrings() = default; // the empty table
    explicit TriggerStrings(std::string_view wts);

    // The table keeps views into its own copy of the file: no copies of it.
    TriggerStrings(const TriggerStrings&) = delete;
    TriggerStrings& operator=(const TriggerStrings&) = delete;
    TriggerStrings(TriggerStrings&&) = default;
    TriggerStrings& operator=(TriggerStrings&&) = default;

    // The text of entry `digits` (decimal digits, leading zeros ignored), or nothing.
    std::optional<std::string_view> find(std::string_view digits) const;
    std::size_t size() const { return entries_.size(); }

    // The digits after "TRIGSTR_" when `text` is exactly "TRIGSTR_" and one or more
    // decimal digits; nothing otherwise.
    static std::optional<std::string_view> referenceNumber(std::string_view text);

  private:
    std::vector<char> bytes_;
    std::unordered_map<std::string_view, std::string_view> entries_; // number -> text
};

} // namespace quorvell::deep
