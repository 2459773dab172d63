// The deep scan of every shared real map, against the committed golden table
// deep-rows.tsv, and against the window's rows: every row the window shows is a
// registered or dispatch row of the deep scan, but for the differences listed here with
// their reason.
//
// QUORVELL_WRITE_DEEP_ROWS=1 writes the golden table from this build's rows instead of
// comparing (then check the changes by reading the scripts).
#include "deep/DeepScan.h"
#include "map/MapArchiveReader.h"
#include "map/ScriptTranscoder.h"
#include "map/StormApi.h"
#include "scan/ScanDriver.h"
#include "tests/deep/DeepTestSupport.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quorvell::deep {
namespace {

namespace fs = std::filesystem;

std::string utf8Name(const fs::path& path) {
    // The name is taken through u8string, so non-ASCII file names stay as UTF-8 bytes and match
    // the golden table's first cell.
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

std::vector<fs::path> sharedMaps(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".w3x" || ext == ".w3m")) {
            files.push_back(entry.path());
        }
    }
    // Sorting fixes the order in which maps are scanned, so a written golden table comes out the
    // same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// The golden table's line of a row: the shared cells, then players (numbers joined by
// ","), reachable (1 or 0) and handler.
std::string rowLine(std::string_view mapName, const CommandRow& row) {
    // For players {1, 3} on a reachable row, this appends "\t1,3\t1\t" and then the escaped
    // handler to the shared cells.
    std::string line = testing::goldenLine(mapName, row) + '\t';
    for (std::size_t i = 0; i < row.players.size(); ++i) {
        line += (i == 0 ? "" : ",") + std::to_string(row.players[i]);
    }
    line += row.reachable ? "\t1\t" : "\t0\t";
    return line + testing::escapeCell(row.handler);
}

DeepScanResult deepScan(const fs::path& map) {
    MapArchiveReader reader(systemStormApi());
    return deepScanMap(reader, Text(quorvell::testing::ansiPath(map)));
}

// The golden table's lines by map file name (comment lines start with '#').
std::map<std::string, std::vector<std::string>> readGolden(const fs::path& path) {
    std::map<std::string, std::vector<std::string>> table;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing CR is dropped, so a table checked out with CRLF line endings still compares
        // equal.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The key is the first cell, the map name as escaped in the table; for that reason the
        // lookup below escapes the name too.
        table[line.substr(0, line.find('\t'))].push_back(line);
    }
    return table;
}

TEST(DeepRealMapsTest, EveryMapGivesTheRowsOfTheGoldenTable) {
    const auto dir = quorvell::testing::sharedMapsDir();
    if (!dir) {
        GTEST_SKIP() << "skipped: the shared maps folder (../shared/maps beside the checkout) "
                        "is absent";
    }
    const fs::path goldenPath = quorvell::testing::sourceDir() / "tests" / "deep" / "deep-rows.tsv";
    // Write mode needs only the variable to be set; its value is never read.
    const bool write = std::getenv("QUORVELL_WRITE_DEEP_ROWS") != nullptr;
    const auto golden = readGolden(goldenPath);
    std::ostringstream written;
    written << "# map file\tkind\tplayer\tcommand\tmatch\tfunction\tline\tanyCase\tplayers"
               "\treachable\thandler (TAB, LF, CR and backslash in cells written \\t \\n \\r "
               "\\\\)\n";
    std::size_t maps = 0;
    for (const fs::path& map : sharedMaps(*dir)) {
        const std::string name = utf8Name(map);
        SCOPED_TRACE(name);
        std::vector<std::string> lines;
        for (const CommandRow& row : deepScan(map).rows) {
            lines.push_back(rowLine(name, row));
            written << lines.back() << "\n";
        }
        if (!write) {
            const auto it = golden.find(testing::escapeCell(name));
            // A map missing from the golden table is expected to give no rows at all.
            EXPECT_EQ(lines, it == golden.end() ? std::vector<std::string>{} : it->second);
        }
        ++maps;
    }
    // At least one map must be scanned, so a folder without any .w3x or .w3m file fails rather
    // than passing empty.
    EXPECT_GT(maps, 0u);
    if (write) {
        // The file is replaced in one write only after every map has been scanned.
        std::ofstream(goldenPath, std::ios::binary) << written.str();
    }
}

struct WindowRow {
    std::string player;
    std::string command;
    std::string match;
    friend bool operator<(const WindowRow& a, const WindowRow& b) {
        // Orders rows by all three cells, so multiset lookups find only exact matches.
        return std::tie(a.player, a.command, a.match) < std::tie(b.player, b.command, b.match);
    }
};

struct KnownDifference {
    const char* map;
    WindowRow row;
    const char* reason;
};

// Window rows the deep scan reports otherwise, each once.
const std::vector<KnownDifference>& knownDifferences() {
    // Each player label is split into two literals so the hex escape stops before the "1"; a C++
    // hex escape would otherwise take the following hex digit into itself.
    static const std::vector<KnownDifference> list = {
        {"12_ForestDefense_0.20c.w3x",
         {"\xE7\x8E\xA9\xE5\xAE\xB6"
          "1",
          "-debug", "true"},
         "the player argument is uc[QJ]: without brackets the window reads the number 0; the "
         "deep row keeps the argument as written"},
        {"30_WarcraftMaul_base.w3x",
         {"\xE7\x8E\xA9\xE5\xAE\xB6"
          "1",
          "-t ", "false"},
         "the registration is commented out (//call ...): the window does not skip comments"},
    };
    return list;
}

TEST(DeepRealMapsTest, EveryWindowRowIsARegisteredOrDispatchRow) {
    const auto dir = quorvell::testing::sharedMapsDir();
    if (!dir) {
        GTEST_SKIP() << "skipped: the shared maps folder (../shared/maps beside the checkout) "
                        "is absent";
    }
    for (const fs::path& map : sharedMaps(*dir)) {
        const std::string name = utf8Name(map);
        SCOPED_TRACE(name);
        MapArchiveReader reader(systemStormApi());
        quorvell::testing::RecordingSink window;
        ScanDriver(reader, window).scanMapFile(Text(quorvell::testing::ansiPath(map)));

        // A multiset, as the same row can occur more than once; each window row consumes a single
        // match.
        std::multiset<WindowRow> registered;
        for (const CommandRow& row : deepScan(map).rows) {
            if (row.kind == CommandKind::registered || row.kind == CommandKind::dispatch) {
                registered.insert(WindowRow{row.player, row.command, row.match});
            }
        }
        std::multiset<WindowRow> known;
        for (const KnownDifference& d : knownDifferences()) {
            if (name == d.map) {
                known.insert(d.row);
            }
        }
        for (const ResultRow& r : window.rows) {
            // Window cells are in the ANSI code page and are converted to UTF-8 to compare with
            // the deep rows.
            const WindowRow row{ansiToUtf8(r.playerLabel.view()), ansiToUtf8(r.command.view()),
                                ansiToUtf8(r.matchFlag.view())};
            if (const auto it = registered.find(row); it != registered.end()) {
                registered.erase(it);
            } else if (const auto k = known.find(row); k != known.end()) {
                known.erase(k);
            } else {
                ADD_FAILURE() << "window row not among the deep rows: " << row.player << " | "
                              << row.command << " | " << row.match;
            }
        }
        // Every listed difference must be consumed by a window row, so an entry that no longer
        // occurs fails the test.
        EXPECT_TRUE(known.empty()) << "a listed difference no longer occurs";
    }
}

} // namespace
} // namespace quorvell::deep
