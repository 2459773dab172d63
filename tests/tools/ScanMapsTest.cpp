// Whole scans through the build's own archive binding: real archives written by an
// independent writer (native builds), and every real map of the shared collection, whose
// rows must be the same in every build: each map's rows are reduced to a count and a
// digest and compared with the committed table map-rows.tsv.
#include "map/MapArchiveReader.h"
#include "map/ScriptTranscoder.h"
#include "map/StormApi.h"
#include "scan/ChatCommandExtractor.h"
#include "scan/ScanDriver.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TestPaths.h"
#include "tools/scan/ScanCommand.h"

#ifdef QUORVELL_HAVE_FIXTURE_WRITER
#include "tools/fixture/FixtureWriter.h"

#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingSink;

// Scans one map the way a map dropped on the window is scanned, with the system archive binding,
// and returns the recorded rows; the path goes through testing::ansiPath first, and each scan must
// clear the sink exactly once.
std::vector<ResultRow> scan(const fs::path& map) {
    MapArchiveReader reader(systemStormApi());
    RecordingSink sink;
    ScanDriver(reader, sink).scanMapFile(Text(testing::ansiPath(map)));
    EXPECT_EQ(sink.clears, 1);
    return sink.rows;
}

#ifdef QUORVELL_HAVE_FIXTURE_WRITER
// Joins each row's player, command and match cells with '|' and ends the row with LF, so a whole
// case compares as one string and an empty result is "".
std::string commandsOf(const std::vector<ResultRow>& rows) {
    std::string out;
    for (const ResultRow& row : rows) {
        out += row.playerLabel.bytes() + "|" + row.command.bytes() + "|" + row.matchFlag.bytes() +
               "\n";
    }
    return out;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// One JASS chat-event registration line for Player(player), ended by CRLF. The expected row's
// player number is one more than `player`.
std::string registration(int player, const std::string& command) {
    return "call TriggerRegisterPlayerChatEvent( t, Player(" + std::to_string(player) + "), \"" +
           command + "\", true )\r\n";
}

// One archive to write: a trace name, the files it holds, and the rows it must give in
// commandsOf's form.
struct ArchiveCase {
    const char* name;
    std::vector<fixture::FixtureFile> files;
    std::string rows;
};

// Builds real archives with the fixture writer and checks which script the scan reads: the primary
// war3map.j when it has bytes, else scripts\war3map.j, else nothing.
TEST(ScanRealArchivesTest, ThePrimaryScriptTheFallbackAndNeither) {
    // Every expected player cell is these bytes followed by the 1-based player number: Player(2)
    // gives "3", Player(0) "1" and Player(11) "12".
    const std::string label = "\xCD\xE6\xBC\xD2";
    // The match cell is expected as "true " with its trailing space.
    const std::string fallbackRows = label + "3|-fallback|true \n";
    // Makes one archive file; zlib unless the case asks for another compression.
    const auto file = [](const char* name, const std::string& content,
                         fixture::Compression c = fixture::Compression::zlib) {
        fixture::FixtureFile f;
        f.name = name;
        f.content = bytesOf(content);
        f.compression = c;
        return f;
    };
    // The first case keeps rows empty: a primary script with bytes but no registrations still wins
    // over the fallback. The last pads 5000 spaces between two registrations, so both must come
    // back out of the PKWARE-compressed file.
    const ArchiveCase cases[] = {
        {"a primary script without registrations is still the one used",
         {file("war3map.j", "function main takes nothing returns nothing\r\nendfunction\r\n"),
          file("scripts\\war3map.j", registration(2, "-fallback"))},
         ""},
        {"a missing primary script falls back",
         {file("war3map.w3i", "info"), file("scripts\\war3map.j", registration(2, "-fallback"))},
         fallbackRows},
        {"an empty primary script falls back",
         {file("war3map.j", "", fixture::Compression::none),
          file("scripts\\war3map.j", registration(2, "-fallback"))},
         fallbackRows},
        {"neither script", {file("war3map.w3i", "info")}, ""},
        {"a compressed primary script",
         {file("war3map.j", registration(0, "-a") + std::string(5000, ' ') + registration(11, "-b"),
               fixture::Compression::pkware)},
         label + "1|-a|true \n" + label + "12|-b|true \n"},
    };
    // The process id keeps the folder apart from other test processes running at the same time.
    const fs::path dir =
        fs::temp_directory_path() / ("quorvell-archives-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int n = 0;
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::FixtureArchive archive;
        archive.mapHeader = true;
        archive.files = c.files;
        const fs::path path = dir / ("case" + std::to_string(++n) + ".w3x");
        // The writer reports success with an empty string.
        ASSERT_EQ(fixture::writeFixtureArchive(archive, path), "");
        EXPECT_EQ(commandsOf(scan(path)), c.rows);
    }
    // A file that is no archive at all, and a folder.
    std::ofstream(dir / "notes.txt") << registration(0, "-not-a-map");
    // A text file that holds a registration is not read as a script, and a folder gives no rows
    // either.
    EXPECT_EQ(commandsOf(scan(dir / "notes.txt")), "");
    EXPECT_EQ(commandsOf(scan(dir)), "");
    fs::remove_all(dir);
}
#endif

// The rows taken from demo.w3x must equal the rows the extractor takes from the loose demo.j, and
// there must be 30 of them.
TEST(ScanDemoMapTest, TheBundledMapGivesTheRowsOfItsScript) {
    const fs::path demo = testing::sourceDir() / "demo";
    std::ifstream in(demo / "demo.j", std::ios::binary);
    ASSERT_TRUE(in) << (demo / "demo.j").string();
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    RecordingSink fromScript;
    ChatCommandExtractor::extractChatCommands(
        ScriptTranscoder::transcodeScript(ByteBuffer::fromBytes(script)), fromScript);
    EXPECT_EQ(fromScript.rows.size(), 30u);
    EXPECT_EQ(scan(demo / "demo.w3x"), fromScript.rows);
}

// FNV-1a over the rows, cells ended by TAB and rows by LF.
std::string rowDigest(const std::vector<ResultRow>& rows) {
    // The 64-bit FNV-1a offset basis. Each byte is XORed in, then the sum is multiplied by the FNV
    // prime. Hashing the TAB and LF ends means cells "ab","c" and "a","bc" give different digests.
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h](std::string_view bytes, char end) {
        for (const char c : bytes) {
            h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
        }
        h = (h ^ static_cast<std::uint8_t>(end)) * 0x100000001b3ull;
    };
    for (const ResultRow& row : rows) {
        add(row.playerLabel.view(), '\t');
        add(row.command.view(), '\t');
        add(row.matchFlag.view(), '\n');
    }
    // Sixteen zero-padded hex digits, so every digest in the table has the same width; 24 bytes
    // leaves room for the NUL.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Each map in the shared folder must give the row count and digest recorded for it in
// map-rows.tsv.
TEST(ScanSharedMapsTest, EveryMapGivesTheRowsOfTheTable) {
    const auto maps = testing::sharedMapsDir();
    if (!maps) {
        GTEST_SKIP()
            << "skipped: the shared maps folder (../shared/maps beside the checkout) is absent";
    }
    const fs::path tablePath = testing::sourceDir() / "tests" / "tools" / "map-rows.tsv";
    // For a line "x.w3x<TAB>12<TAB>digest", the key is "x.w3x" and the value is "12<TAB>digest".
    std::map<std::string, std::string> table; // file -> "rows\tdigest"
    {
        std::ifstream in(tablePath);
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t tab = line.find('\t');
            // Blank lines, '#' lines such as the header written below, and lines without a TAB are
            // skipped. Only the first TAB splits the line.
            if (!line.empty() && line[0] != '#' && tab != std::string::npos) {
                table[line.substr(0, tab)] = line.substr(tab + 1);
            }
        }
    }
    std::vector<fs::path> files;
    // Only the folder's top level is read, and only regular files whose extension is exactly
    // ".w3x" or ".w3m".
    for (const auto& entry : fs::directory_iterator(*maps)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".w3x" || ext == ".w3m")) {
            files.push_back(entry.path());
        }
    }
    // The sort fixes the order in which a written table lists the maps.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    // QUORVELL_WRITE_MAP_ROWS=1 writes the table from this build's rows instead.
    const bool write = std::getenv("QUORVELL_WRITE_MAP_ROWS") != nullptr;
    std::ostringstream written;
    written << "# map file\trows\tFNV-1a 64 of the rows (cells ended by TAB, rows by LF)\n";
    for (const fs::path& file : files) {
        // The name is taken as UTF-8 bytes, so it matches the table's keys whatever the platform's
        // native path encoding is.
        const std::u8string utf8Name = file.filename().u8string();
        const std::string name(utf8Name.begin(), utf8Name.end());
        const std::vector<ResultRow> rows = scan(file);
        const std::string got = std::to_string(rows.size()) + "\t" + rowDigest(rows);
        written << name << "\t" << got << "\n";
        if (!write) {
            const auto it = table.find(name);
            // A map missing from the table stops the test at once instead of being compared.
            ASSERT_NE(it, table.end()) << name << " is missing from " << tablePath.string();
            EXPECT_EQ(got, it->second) << name;
        }
    }
    if (write) {
        // Binary mode keeps the LF line ends on Windows, so the table is the same file in every
        // build.
        std::ofstream(tablePath, std::ios::binary) << written.str();
    }
}

// The path's UTF-8 bytes, the form runScanCommand takes its arguments in.
std::string utf8(const fs::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

// Runs the scan command against in-memory streams and hands back its exit status, standard output
// and standard error.
int scanCommand(const std::vector<std::string>& args, std::string& out, std::string& err,
                tools::Terminal terminal = {}) {
    std::ostringstream o;
    std::ostringstream e;
    const int status = tools::runScanCommand(args, o, e, terminal);
    out = o.str();
    err = e.str();
    return status;
}

// A folder scan's output and error text must not depend on how many maps are scanned at once. Each
// format is run once with one job, and that result is the baseline.
TEST(ScanSharedMapsTest, AFolderScanIsTheSameForAnyNumberOfJobs) {
    const auto maps = testing::sharedMapsDir();
    if (!maps) {
        GTEST_SKIP()
            << "skipped: the shared maps folder (../shared/maps beside the checkout) is absent";
    }
    for (const char* format : {"tsv", "jsonl"}) {
        std::string one;
        std::string oneErr;
        EXPECT_EQ(scanCommand({"--format", format, "-j1", utf8(*maps)}, one, oneErr), 0) << oneErr;
        for (const char* jobs : {"2", "5"}) {
            std::string many;
            std::string manyErr;
            EXPECT_EQ(scanCommand({"--format", format, "-j", jobs, utf8(*maps)}, many, manyErr), 0);
            // The results must come out in the same order whatever order the workers finish in.
            EXPECT_EQ(many, one) << format << " -j" << jobs;
            EXPECT_EQ(manyErr, oneErr) << format << " -j" << jobs;
        }
        // The output must name this map from the collection.
        EXPECT_NE(one.find("48_YDWE"), std::string::npos);
    }
}

// The progress line is drawn only when standard error is a terminal and the run is not quiet. With
// a single map path it is not drawn either.
TEST(ScanSharedMapsTest, TheProgressLineShowsOnATerminalOnlyAndIsClearedAtTheEnd) {
    const auto maps = testing::sharedMapsDir();
    if (!maps) {
        GTEST_SKIP()
            << "skipped: the shared maps folder (../shared/maps beside the checkout) is absent";
    }
    std::string out;
    std::string err;
    scanCommand({"--format", "jsonl", utf8(*maps)}, out, err, tools::Terminal{true});
    // The last character written to standard error must be the '\r' that clears the line.
    EXPECT_EQ(err.rfind('\r'), err.size() - 1) << "ends with the line cleared";
    EXPECT_NE(err.find("maps, "), std::string::npos);
    EXPECT_NE(err.find(" not read"), std::string::npos);
    // Neither --quiet nor a path that names one map writes anything to standard error.
    for (const std::vector<std::string>& quiet :
         {std::vector<std::string>{"--format", "jsonl", "--quiet", utf8(*maps)},
          std::vector<std::string>{"--format", "jsonl", utf8(*maps / "10_ExampleMap203.w3x")}}) {
        scanCommand(quiet, out, err, tools::Terminal{true});
        EXPECT_EQ(err, "");
    }
    // When standard error is not a terminal, nothing is written to it at all.
    scanCommand({"--format", "jsonl", utf8(*maps)}, out, err, tools::Terminal{false});
    EXPECT_EQ(err, "");
}

} // namespace
} // namespace quorvell
