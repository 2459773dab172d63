// The entry points the page's worker calls. The worker puts each map's bytes into the
// module's in-memory file system and scans it there through the scanner's own code
// (tools/scan/MapScan), so a map gets the rows, the status and the records that
// `quorvell-scan --format csv|jsonl` (with or without --deep) gives the same file.
//
// Texts cross as NUL-ended UTF-8. A returned text is the caller's, to be given back
// with quorvell_release; null means that memory ran out while it was being written.
// The module runs one call at a time (the worker is single-threaded).
#include "map/MapArchiveReader.h"
#include "map/StormApi.h"
#include "tools/scan/MapScan.h"
#include "tools/scan/RowFormat.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

using quorvell::tools::MapReport;
using quorvell::tools::OutputFormat;
using quorvell::tools::OutputSettings;
using quorvell::tools::ScanInput;

char* handOver(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr) {
        std::memcpy(out, text.data(), text.size() + 1);
    }
    return out;
}

// One csv record per row: the report of that row alone, so that each row of the table
// carries its own record and an export of some rows is the scanner's records of them.
nlohmann::json csvRecords(const ScanInput& input, const MapReport& report, bool deep) {
    const OutputSettings csv{OutputFormat::csv, true, false, deep};
    nlohmann::json records = nlohmann::json::array();
    MapReport one;
    for (const auto& row : report.rows) {
        one.rows = {row};
        records.push_back(formatReport(input, one, csv).out);
    }
    one.rows.clear();
    for (const auto& row : report.deepRows) {
        one.deepRows = {row};
        records.push_back(formatReport(input, one, csv).out);
    }
    return records;
}

// {"header": the csv header row, "jsonl": [each row's line ..., the status line],
//  "csv": [each row's record ...]}. A jsonl line holds no line break, so the lines
// are the report's text cut at its line ends.
std::string describe(const ScanInput& input, const MapReport& report, bool deep) {
    const OutputSettings jsonl{OutputFormat::jsonl, true, false, deep};
    const OutputSettings csv{OutputFormat::csv, true, false, deep};
    const std::string lines = formatReport(input, report, jsonl).out;
    nlohmann::json out;
    out["header"] = formatHeader(csv);
    out["jsonl"] = nlohmann::json::array();
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        out["jsonl"].push_back(lines.substr(start, end - start + 1));
        start = end + 1;
    }
    out["csv"] = csvRecords(input, report, deep);
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ScanInput inputOf(const char* path, const char* display) {
    ScanInput input;
    input.path = std::filesystem::path(path);
    input.display = display;
    return input;
}

// The script the last quorvell_read_script found.
struct ScriptHeld {
    std::string name;
    std::string bytes;
};
ScriptHeld& heldScript() {
    static ScriptHeld held;
    return held;
}

} // namespace

extern "C" {

// Scans the map file at `path` (in the module's file system), named `display` in the
// records: the window's rows, or with `deep` every command. The description above.
EMSCRIPTEN_KEEPALIVE char* quorvell_scan(const char* path, const char* display, int deep) {
    try {
        const ScanInput input = inputOf(path, display);
        const MapReport report = quorvell::tools::scanInput(input, quorvell::tools::InputKind::map,
                                                            quorvell::systemStormApi(), deep != 0);
        return handOver(describe(input, report, deep != 0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The same description for a file the page could not read, for `reason`.
EMSCRIPTEN_KEEPALIVE char* quorvell_unreadable(const char* display, const char* reason, int deep) {
    try {
        const ScanInput input = inputOf("", display);
        MapReport report;
        report.status = quorvell::tools::MapStatus::unreadable;
        report.error = reason;
        return handOver(describe(input, report, deep != 0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Reads the script the deep scan takes from the map at `path` (the first of the four
// names deep/DeepScan.h lists that reads as more than 0 bytes) and holds it for
// quorvell_script_name, _data and _size. 0 when there is none.
EMSCRIPTEN_KEEPALIVE int quorvell_read_script(const char* path) {
    ScriptHeld& held = heldScript();
    held = ScriptHeld{};
    try {
        quorvell::MapArchiveReader reader(quorvell::systemStormApi());
        const quorvell::Text map(path);
        for (const char* name :
             {"war3map.j", "scripts\\war3map.j", "war3map.lua", "scripts\\war3map.lua"}) {
            const quorvell::ByteBuffer bytes = reader.readInnerFile(map, quorvell::Text(name));
            if (bytes.length() > 0) {
                held.name = name;
                held.bytes.assign(bytes.view());
                return 1;
            }
        }
    } catch (const std::bad_alloc&) {
        held = ScriptHeld{};
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* quorvell_script_name() {
    return heldScript().name.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* quorvell_script_data() {
    return heldScript().bytes.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t quorvell_script_size() {
    return heldScript().bytes.size();
}
EMSCRIPTEN_KEEPALIVE void quorvell_release(char* text) {
    std::free(text);
}

} // extern "C"
