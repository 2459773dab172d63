// Helpers of the deep scan tests: rows written as one line each, and the golden table's
// cells.
#pragma once

#include "deep/CommandRow.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvell::deep::testing {

// "kind|player|command|match|function|line", then "|anyCase" when set.
std::string describe(const CommandRow& row);
std::vector<std::string> describe(const std::vector<CommandRow>& rows);

// A cell of the golden table: backslash, TAB, LF and CR written `\\`, `\t`, `\n`, `\r`.
std::string escapeCell(std::string_view cell);

// The golden table's line of a row: the map file's name, then the row's fields, TAB
// between them (kind, player, command, match, function, line, anyCase as 0 or 1).
std::string goldenLine(std::string_view mapName, const CommandRow& row);

} // namespace quorvell::deep::testing
