/*
 * Renders command rows as text for test comparisons. describe joins the kind name and the player,
 * command, match and function cells with '|', then the line, then "|anyCase" only when set. Its
 * vector overload applies it to each row in order. goldenLine builds a TAB-separated line that
 * starts with the map name. It always writes anyCase as 0 or 1, and passes every text cell through
 * escapeCell so that a TAB or line break inside a cell cannot split the line.
 */
#include "tests/deep/DeepTestSupport.h"

namespace quorvell::deep::testing {

std::string describe(const CommandRow& row) {
    std::string out(kindName(row.kind));
    // The cell order is fixed: player, command, match, function. An empty function cell shows as
    // "||", as in the expected "true||1".
    for (const std::string* cell : {&row.player, &row.command, &row.match, &row.function}) {
        out += '|';
        out += *cell;
    }
    out += '|' + std::to_string(row.line);
    if (row.anyCase) {
        out += "|anyCase";
    }
    return out;
}

std::vector<std::string> describe(const std::vector<CommandRow>& rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const CommandRow& row : rows) {
        out.push_back(describe(row));
    }
    return out;
}

// Backslash is escaped too, so a real TAB (written "\t") stays distinct from a literal backslash
// followed by t (written "\\t"). Any other byte, non-ASCII ones included, is copied unchanged.
std::string escapeCell(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (const char c : cell) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string goldenLine(std::string_view mapName, const CommandRow& row) {
    std::string out = escapeCell(mapName);
    for (const std::string_view cell :
         {kindName(row.kind), std::string_view(row.player), std::string_view(row.command),
          std::string_view(row.match), std::string_view(row.function)}) {
        out += '\t';
        out += escapeCell(cell);
    }
    // The line and the flag are numbers and need no escaping. Unlike describe, the flag is written
    // for every row.
    out += '\t' + std::to_string(row.line);
    out += row.anyCase ? "\t1" : "\t0";
    return out;
}

} // namespace quorvell::deep::testing
