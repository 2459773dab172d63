/*
 * Turns one input's scan report into its output text. formatReport picks the row writer: the deep
 * rows in any format, or the default scan's tsv, csv or jsonl rows; jsonl then adds a status
 * object, and the standard-error line is built apart from the rows. Default-mode cells arrive in
 * the ANSI code page and are converted to UTF-8 for every format but plain tsv.
 */
#include "tools/scan/RowFormat.h"

#include "map/ScriptTranscoder.h"
#include "tools/scan/Paths.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace quorvell::tools {

namespace {

using Json = nlohmann::ordered_json;

// The three default-mode cells converted from the ANSI code page to UTF-8, for csv, jsonl and tsv
// with --utf8.
std::array<std::string, 3> utf8Cells(const ResultRow& row) {
    return {ansiToUtf8(row.playerLabel.view()), ansiToUtf8(row.command.view()),
            ansiToUtf8(row.matchFlag.view())};
}

// Indent -1 gives one line with no spaces between members; ensure_ascii false keeps UTF-8 as it
// is, and replace writes U+FFFD for malformed bytes where the library would otherwise throw.
std::string dumpLine(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string tsvRows(const ScanInput& input, const MapReport& report,
                    const OutputSettings& settings) {
    // The prefix follows the cells' encoding: the UTF-8 display name with --utf8, otherwise the
    // ANSI form, so each line keeps to one encoding.
    const std::string prefix =
        settings.prefixed ? (settings.utf8 ? input.display : ansiDisplayOf(input.path)) + '\t'
                          : std::string();
    std::string out;
    for (const ResultRow& row : report.rows) {
        out += prefix;
        if (settings.utf8) {
            const auto cells = utf8Cells(row);
            out += escapeCell(cells[0]) + '\t' + escapeCell(cells[1]) + '\t' + escapeCell(cells[2]);
        } else {
            out += escapeCell(row.playerLabel.view()) + '\t' + escapeCell(row.command.view()) +
                   '\t' + escapeCell(row.matchFlag.view());
        }
        out += '\n';
    }
    return out;
}

std::string csvRows(const ScanInput& input, const MapReport& report) {
    // The map field is quoted once per input and reused for each of its rows.
    const std::string map = csvField(input.display);
    std::string out;
    for (const ResultRow& row : report.rows) {
        const auto cells = utf8Cells(row);
        out += map + ',' + csvField(cells[0]) + ',' + csvField(cells[1]) + ',' +
               csvField(cells[2]) + "\r\n";
    }
    return out;
}

std::string jsonlRows(const ScanInput& input, const MapReport& report) {
    std::string out;
    for (const ResultRow& row : report.rows) {
        const auto cells = utf8Cells(row);
        Json object;
        object["map"] = input.display;
        object["player"] = cells[0];
        object["command"] = cells[1];
        object["match"] = cells[2];
        out += dumpLine(object);
    }
    return out;
}

// The players cell of tsv and csv: the numbers joined by commas ("1,2,12"; csv quotes
// the field when it holds a comma); empty when unknown.
std::string playersCell(const std::vector<std::uint8_t>& players) {
    std::string out;
    for (const std::uint8_t p : players) {
        if (!out.empty()) {
            out += ',';
        }
        out += std::to_string(p);
    }
    return out;
}

// A deep row's cells after the map: player, command, match, kind, function, line, case,
// players, reachable, handler.
std::array<std::string, 10> deepCells(const deep::CommandRow& row) {
    // The order here must match the deep csv header in formatHeader, since csv and tsv write these
    // cells by position.
    return {row.player,
            row.command,
            row.match,
            std::string(deep::kindName(row.kind)),
            row.function,
            std::to_string(row.line),
            row.anyCase ? "any" : "",
            playersCell(row.players),
            row.reachable ? "true" : "false",
            row.handler};
}

std::string deepObject(const ScanInput& input, const deep::CommandRow& row) {
    Json object;
    object["map"] = input.display;
    object["player"] = row.player;
    object["command"] = row.command;
    object["match"] = row.match;
    object["kind"] = deep::kindName(row.kind);
    object["function"] = row.function;
    object["line"] = row.line;
    if (row.anyCase) {
        object["case"] = "any";
    }
    // The players member is always an array, empty when the players are unknown.
    object["players"] = Json::array();
    for (const std::uint8_t p : row.players) {
        object["players"].push_back(p);
    }
    object["reachable"] = row.reachable;
    object["handler"] = row.handler;
    return dumpLine(object);
}

std::string deepRows(const ScanInput& input, const MapReport& report,
                     const OutputSettings& settings) {
    std::string out;
    for (const deep::CommandRow& row : report.deepRows) {
        // jsonl writes a whole object per row and skips the delimited path below.
        if (settings.format == OutputFormat::jsonl) {
            out += deepObject(input, row);
            continue;
        }
        const auto cells = deepCells(row);
        const bool csv = settings.format == OutputFormat::csv;
        // csv always leads with the map; tsv does so only when lines are prefixed.
        std::string line = csv ? csvField(input.display) + ','
                               : (settings.prefixed ? input.display + '\t' : std::string());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // A separator goes before each cell but the first.
            line += i == 0 ? "" : (csv ? "," : "\t");
            line += csv ? csvField(cells[i]) : escapeCell(cells[i]);
        }
        out += line + (csv ? "\r\n" : "\n");
    }
    return out;
}

std::string statusObject(const ScanInput& input, const MapReport& report) {
    Json status;
    status["map"] = input.display;
    status["status"] = statusName(report.status);
    status["rows"] = report.rowCount();
    // Only an unreadable input carries an error member.
    if (report.status == MapStatus::unreadable) {
        status["error"] = report.error;
    }
    return dumpLine(status);
}

std::string errorLine(const ScanInput& input, const MapReport& report,
                      const OutputSettings& settings) {
    const std::string name = "quorvell-scan: " + input.display + ": ";
    // Running out of memory is named on standard error in every format, jsonl included.
    if (report.outOfMemory) {
        return name + report.error + "\n";
    }
    // jsonl tells every other status in its status object, and an ok input has nothing to say.
    if (settings.format == OutputFormat::jsonl || report.status == MapStatus::ok) {
        return {};
    }
    if (report.status == MapStatus::unreadable) {
        return name + "unreadable (" + report.error + ")\n";
    }
    return name + statusName(report.status) + "\n";
}

} // namespace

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

std::string csvField(std::string_view field) {
    // A field is quoted for a comma, quote, CR or LF anywhere, or a space at either end: "a,b" and
    // " x" are quoted, "a b" is not.
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) {
        return std::string(field);
    }
    std::string out = "\"";
    for (const char c : field) {
        out += c;
        // A quote inside is doubled, so a"b is written "a""b".
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string jsonString(std::string_view text) {
    // The same dump settings as dumpLine, without the line end.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string formatHeader(const OutputSettings& settings) {
    if (settings.format != OutputFormat::csv) {
        return {};
    }
    // The deep header's columns follow deepCells after the map.
    return settings.deep ? "map,player,command,match,kind,function,line,case,players,reachable,"
                           "handler\r\n"
                         : "map,player,command,match\r\n";
}

FormattedReport formatReport(const ScanInput& input, const MapReport& report,
                             const OutputSettings& settings) {
    FormattedReport formatted;
    if (settings.deep) {
        formatted.out = deepRows(input, report, settings);
    } else if (settings.format == OutputFormat::tsv) {
        formatted.out = tsvRows(input, report, settings);
    } else if (settings.format == OutputFormat::csv) {
        formatted.out = csvRows(input, report);
    } else {
        formatted.out = jsonlRows(input, report);
    }
    // The status object follows the input's rows in deep mode too, so each input ends with one.
    if (settings.format == OutputFormat::jsonl) {
        formatted.out += statusObject(input, report);
    }
    formatted.err = errorLine(input, report, settings);
    return formatted;
}

} // namespace quorvell::tools
