// How the scanner writes what it found, in one of three formats:
//   tsv    one row per line: player, TAB, command, TAB, match flag; backslash, TAB, LF and
//          CR escaped inside a cell, every other byte as it is (the ANSI code page's bytes,
//          or UTF-8 with --utf8); with several inputs each line starts with the input's
//          name and a TAB.
//   csv    RFC 4180: a header row "map,player,command,match", then one record per row,
//          UTF-8, lines ended by CR LF, a field quoted when it holds a comma, a quote, CR
//          or LF, or begins or ends with a space.
//   jsonl  one JSON object per row, {"map", "player", "command", "match"}, then one
//          status object per input, {"map", "status", "rows"} (and "error" for an input
//          that cannot be read). UTF-8; malformed bytes in a path become U+FFFD.
// The cells of csv and jsonl are the window's texts in UTF-8, as tsv writes them with
// --utf8.
//
// The deep scan's rows (UTF-8 in every format) add, after the match flag: kind
// ("registered", "compared", "prefix", "part", "dispatch"), function, line, case ("any"
// where the chat message is lower-cased before the comparison, empty otherwise), players
// (the numbers of the players who can type the command, 1-based and ascending, joined by
// commas: "1,2,12", a csv field quoted as it then must be; empty when unknown), reachable
// ("true", or "false" for code no entry point reaches) and handler (the function the
// chat event's trigger runs, empty when unknown). jsonl writes the line as a number, the
// case only where it is "any", players as an array of numbers and reachable as a
// boolean. The default mode's formats do not change with the deep scan.
#pragma once

#include "tools/scan/MapScan.h"
#include "tools/scan/ScanInputs.h"

#include <string>
#include <string_view>

namespace quorvell::tools {

enum class OutputFormat { tsv, csv, jsonl };

struct OutputSettings {
    OutputFormat format = OutputFormat::tsv;
    bool utf8 = false;     // tsv: cells in UTF-8
    bool prefixed = false; // tsv: lines start with the input's name
    bool deep = false;     // the deep scan's rows and columns
};

// A tsv cell: backslash, TAB, LF and CR written `\\`, `\t`, `\n`, `\r`.
std::string escapeCell(std::string_view cell);
// A csv field, quoted when it must be.
std::string csvField(std::string_view field);
// A JSON string (with its quotes); malformed UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

// What goes before the first input: the csv header row, nothing otherwise.
std::string formatHeader(const OutputSettings& settings);

// What one input gives: the text for standard output, and the line for standard error
// (empty when there is none). tsv and csv name every input that is not ok on standard
// error; jsonl tells it in the status object, and names on standard error only an
// input whose scan ran out of memory.
struct FormattedReport {
    std::string out;
    std::string err;
};
FormattedReport formatReport(const ScanInput& input, const MapReport& report,
                             const OutputSettings& settings);

} // namespace quorvell::tools
