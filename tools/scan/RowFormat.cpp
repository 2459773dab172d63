#include "tools/scan/RowFormat.h"

#include "map/ScriptTranscoder.h"
#include "tools/scan/Paths.h"

#include <nlohmann/json.hpp>

#include <array>

namespace quorvell::tools {

namespace {

using Json = nlohmann::ordered_json;

std::array<std::string, 3> utf8Cells(const ResultRow& row) {
    return {ansiToUtf8(row.playerLabel.view()), ansiToUtf8(row.command.view()),
            ansiToUtf8(row.matchFlag.view())};
}

std::string dumpLine(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string tsvRows(const ScanInput& input, const MapReport& report,
                    const OutputSettings& settings) {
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
    Json status;
    status["map"] = input.display;
    status["status"] = statusName(report.status);
    status["rows"] = report.rows.size();
    if (report.status == MapStatus::unreadable) {
        status["error"] = report.error;
    }
    out += dumpLine(status);
    return out;
}

std::string errorLine(const ScanInput& input, const MapReport& report,
                      const OutputSettings& settings) {
    const std::string name = "quorvell-scan: " + input.display + ": ";
    if (report.outOfMemory) {
        return name + report.error + "\n";
    }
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
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) {
        return std::string(field);
    }
    std::string out = "\"";
    for (const char c : field) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string jsonString(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string formatHeader(const OutputSettings& settings) {
    return settings.format == OutputFormat::csv ? "map,player,command,match\r\n" : std::string();
}

FormattedReport formatReport(const ScanInput& input, const MapReport& report,
                             const OutputSettings& settings) {
    FormattedReport formatted;
    switch (settings.format) {
    case OutputFormat::tsv:
        formatted.out = tsvRows(input, report, settings);
        break;
    case OutputFormat::csv:
        formatted.out = csvRows(input, report);
        break;
    case OutputFormat::jsonl:
        formatted.out = jsonlRows(input, report);
        break;
    }
    formatted.err = errorLine(input, report, settings);
    return formatted;
}

} // namespace quorvell::tools
