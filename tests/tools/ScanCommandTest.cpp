/*
 * Runs runScanCommand end to end on files written into a temporary folder for each test, with
 * archives served by a FakeStormApi whose `archives` map each path to named files and their
 * contents. Every run clears the two captured streams and puts "-j1" first, so only one worker
 * uses the fake. Each test pairs an argument list with the exact bytes expected on standard output
 * and standard error and with the exit status: 0 for success, 1 when some input is unreadable or
 * runs out of memory, and 2 for a usage error.
 */
#include "tools/scan/ScanCommand.h"
#include "tools/scan/RowFormat.h"

#include "base/Memory.h"
#include "map/ScriptTranscoder.h"
#include "tests/map/FakeStormApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvell::tools {
namespace {

namespace fs = std::filesystem;

class ScanCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Joining the random seed and the test name keeps test runs from sharing a folder.
        dir_ = fs::temp_directory_path() /
               ("quorvell-scan-test-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, std::string_view bytes) {
        const fs::path path = dir_ / name;
        // Written in binary so the bytes land unchanged, with no newline translation.
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // One job: the fake library serves one thread.
    int run(std::vector<std::string> args) {
        // Emptying both streams lets each run's output be checked on its own.
        out_.str("");
        err_.str("");
        args.insert(args.begin(), "-j1");
        return runScanCommand(args, out_, err_, api_);
    }

    testing::FakeStormApi api_;

    fs::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// In --text mode the JASS escapes in a literal are not decoded: the source's backslash-t stays two
// characters, and TSV escaping then doubles the backslash. The match cell is the source text after
// the last comma as written: "true " keeps its space and "true<tab>" becomes "true\t". Player(n)
// gives the label number n+1.
TEST_F(ScanCommandTest, PrintsOneLinePerRowWithTheLabelBytesAsTheyAre) {
    const auto file =
        write("a.j", "call TriggerRegisterPlayerChatEvent( t, Player(0), \"-a\\tb\", true )\n"
                     "call TriggerRegisterPlayerChatEvent( t, Player(1), \"x\\\\y\", false )\n"
                     "call TriggerRegisterPlayerChatEvent( t, Player(2), \"z\", true\t)");
    EXPECT_EQ(run({"--text", file}), 0);
    EXPECT_EQ(out_.str(), "\xCD\xE6\xBC\xD2"
                          "1\t-a\\\\tb\ttrue \n"
                          "\xCD\xE6\xBC\xD2"
                          "2\tx\\\\\\\\y\tfalse \n"
                          "\xCD\xE6\xBC\xD2"
                          "3\tz\ttrue\\t\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(ScanCommandTest, TheTextEndsAtTheFirstNul) {
    const std::string row = "call TriggerRegisterPlayerChatEvent(t,Player(0),\"a\",true)";
    // After the NUL only the first call is seen, so a single row is printed.
    const auto file = write("cut.j", row + '\0' + row);
    EXPECT_EQ(run({"--text", file}), 0);
    EXPECT_EQ(out_.str(), "\xCD\xE6\xBC\xD2"
                          "1\ta\ttrue\n");
}

TEST_F(ScanCommandTest, SeveralFilesPrefixTheirNamesAndAnUnreadableOneIsReported) {
    const auto a = write("a.j", "call TriggerRegisterPlayerChatEvent(t,Player(0),\"a\",true)");
    const auto empty = write("empty.j", "");
    const auto missing = (dir_ / "missing.j").string();
    // With several inputs each row starts with its file path and a tab. The empty file gives no
    // rows and no message, and the missing one gives the only standard error line and exit status
    // 1.
    EXPECT_EQ(run({"--text", a, missing, empty}), 1);
    EXPECT_EQ(out_.str(), a + "\t\xCD\xE6\xBC\xD2"
                              "1\ta\ttrue\n");
    const std::string err = err_.str();
    EXPECT_NE(err.find("missing.j"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(ScanCommandTest, NoRowsIsStillSuccess) {
    // A script with no registration prints nothing and still exits 0.
    EXPECT_EQ(run({"--text", write("none.j", "function main takes nothing returns nothing")}), 0);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(ScanCommandTest, UsageErrorsGiveStatusTwo) {
    // No arguments, an input option without a file, and an unknown option each exit 2, with the
    // usage text on standard error and nothing on standard output.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"--text"}, {"--script"}, {"--bogus", "x"}};
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(err_.str().find("Usage:"), std::string::npos);
        EXPECT_EQ(out_.str(), "");
    }
}

const std::string kPlayer = "\xCD\xE6\xBC\xD2";

// Builds one registration line whose match argument is false followed by a space, which prints as
// "false ".
std::string registration(int player, const std::string& command) {
    return "call TriggerRegisterPlayerChatEvent( t, Player(" + std::to_string(player) + "), \"" +
           command + "\", false )\n";
}

TEST_F(ScanCommandTest, AScriptFileIsTranscodedFromUtf8First) {
    // "-玩家" in UTF-8; in the rows as the ANSI code page writes it (CD E6 BC D2 under 936).
    const auto file =
        write("s.j", registration(0, "-\xE7\x8E\xA9\xE5\xAE\xB6") + registration(1, "-b"));
    // The expected command cell comes from the same transcoder, so the test holds whatever the
    // code page makes of the bytes.
    const std::string command =
        ScriptTranscoder::transcodeScript(ByteBuffer::fromBytes("-\xE7\x8E\xA9\xE5\xAE\xB6"))
            .bytes();
    EXPECT_EQ(run({"--script", file}), 0);
    EXPECT_EQ(out_.str(), kPlayer + "1\t" + command + "\tfalse \n" + kPlayer + "2\t-b\tfalse \n");
}

TEST_F(ScanCommandTest, Utf8OutputConvertsEveryCell) {
    const auto file = write("s.j", registration(4, "-\xE7\x8E\xA9\xE5\xAE\xB6"));
    // --utf8 converts both the label and the command cell; on non-Windows systems the result is
    // also spelled out literally.
    EXPECT_EQ(run({"--utf8", "--script", file}), 0);
    EXPECT_EQ(out_.str(), ansiToUtf8(kPlayer + "5\t") +
                              ansiToUtf8(ScriptTranscoder::transcodeScript(
                                             ByteBuffer::fromBytes("-\xE7\x8E\xA9\xE5\xAE\xB6"))
                                             .bytes()) +
                              "\tfalse \n");
#ifndef _WIN32
    EXPECT_EQ(out_.str(), "玩家5\t-玩家\tfalse \n");
#endif
    const auto ansi = write("a.j", registration(0, "-\xCD\xE6"));
    // --utf8 still applies when it follows the file name.
    EXPECT_EQ(run({"--text", ansi, "--utf8"}), 0);
    EXPECT_EQ(out_.str(), ansiToUtf8(kPlayer + "1\t-\xCD\xE6\tfalse \n"));
}

// A map reads war3map.j and, when that is empty, scripts\war3map.j, as b shows. A .txt file is
// "not a map", an archive with only an empty script is "no script", and a missing file is
// unreadable with the system's reason. Player(11) prints as 12. Only the unreadable input makes
// the status 1.
TEST_F(ScanCommandTest, MapsAreScannedWithTheFallbackAndTheOthersNamedOnStandardError) {
    const auto a = write("a.w3x", "archive a");
    const auto b = write("b.w3x", "archive b");
    const auto notMap = write("notes.txt", "just text");
    const auto noScript = write("empty.w3m", "archive without a script");
    api_.archives[a]["war3map.j"] = {registration(0, "-a")};
    api_.archives[b]["war3map.j"] = {""};
    api_.archives[b]["scripts\\war3map.j"] = {registration(11, "-b")};
    api_.archives[noScript]["war3map.j"] = {""};
    const auto missing = (dir_ / "missing.w3x").string();

    EXPECT_EQ(run({a}), 0);
    EXPECT_EQ(out_.str(), kPlayer + "1\t-a\tfalse \n");
    EXPECT_EQ(err_.str(), "");

    EXPECT_EQ(run({a, missing, b, notMap, noScript}), 1);
    EXPECT_EQ(out_.str(),
              a + "\t" + kPlayer + "1\t-a\tfalse \n" + b + "\t" + kPlayer + "12\t-b\tfalse \n");
    EXPECT_EQ(err_.str(), "quorvell-scan: " + missing +
                              ": unreadable (No such file or directory)\n" +
                              "quorvell-scan: " + notMap + ": not a map\n" +
                              "quorvell-scan: " + noScript + ": no script\n");

    // Without an unreadable input the status stays 0.
    EXPECT_EQ(run({a, notMap}), 0);
}

// The default scan finds only the literal registration. --deep also finds the comparison with
// GetEventPlayerChatString and resolves the constant CMD to "-gold", each with its script line
// number. Its player cells are UTF-8 even in TSV, and a comparison row has an empty player.
TEST_F(ScanCommandTest, DeepFindsWhatTheWindowMissesAndLeavesTheDefaultAsItWas) {
    const std::string script =
        "globals\n"
        "    constant string CMD = \"-gold\"\n"
        "endglobals\n"
        "function Chat takes nothing returns nothing\n"
        "    if GetEventPlayerChatString() == \"-air\" then\n"
        "    endif\n"
        "endfunction\n"
        "function Init takes nothing returns nothing\n" +
        std::string("    ") + registration(0, "-") +
        "    call TriggerRegisterPlayerChatEvent( t, Player(1), CMD, true )\n"
        "endfunction\n";
    const auto jass = write("m.j", script);
    EXPECT_EQ(run({"--script", jass}), 0);
    EXPECT_EQ(out_.str(), kPlayer + "1\t-\tfalse \n");
    EXPECT_EQ(run({"--deep", "--script", jass}), 0);
    // Nothing here runs from main: every row is unreachable.
    EXPECT_EQ(out_.str(), "\t-air\t\tcompared\tChat\t5\t\t\tfalse\t\n"
                          "玩家1\t-\tfalse \tregistered\tInit\t9\t\t1\tfalse\t\n"
                          "玩家2\t-gold\ttrue \tregistered\tInit\t10\t\t2\tfalse\t\n");

    const auto lua =
        write("m.lua", "function InitTrig_X()\n"
                       "  TriggerRegisterPlayerChatEvent(t, Player(0), \"-x\" .. \"y\", true)\n"
                       "end\n");
    // In deep mode the Lua concatenation "-x" .. "y" comes out as one command, "-xy"; the default
    // scan finds nothing in Lua.
    EXPECT_EQ(run({"--deep", "--script", lua}), 0);
    EXPECT_EQ(out_.str(), "玩家1\t-xy\ttrue\tregistered\tInitTrig_X\t2\t\t1\tfalse\t\n");
    EXPECT_EQ(run({"--script", lua}), 0);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(ScanCommandTest, DeepMapsTakeTheLuaScriptAndTellAMapWithoutScript) {
    const auto lua = write("lua.w3x", "archive");
    const auto none = write("none.w3x", "archive");
    api_.archives[lua]["war3map.lua"] = {
        "function Init()\n  TriggerRegisterPlayerChatEvent(t, Player(3), \"-ok\", false)\nend\n"};
    api_.archives[none]["war3map.w3i"] = {"info"};
    // A map holding war3map.lua is scanned in deep mode, while one holding only war3map.w3i gets
    // "no script" without raising the exit status. Player(3) prints as 4.
    EXPECT_EQ(run({"--deep", "--format", "jsonl", lua, none}), 0);
    EXPECT_EQ(out_.str(),
              "{\"map\":" + jsonString(lua) +
                  ",\"player\":\"玩家4\",\"command\":\"-ok\",\"match\":\"false\","
                  "\"kind\":\"registered\",\"function\":\"Init\",\"line\":2,\"players\":[4],"
                  "\"reachable\":false,\"handler\":\"\"}\n"
                  "{\"map\":" +
                  jsonString(lua) + ",\"status\":\"ok\",\"rows\":1}\n" +
                  "{\"map\":" + jsonString(none) + ",\"status\":\"no script\",\"rows\":0}\n");
}

TEST_F(ScanCommandTest, OptionsThatExcludeEachOtherAreAUsageError) {
    // --text with --script and --deep with --text exit 2, as does --utf8 with no input. --help
    // exits 0 and prints to standard output.
    EXPECT_EQ(run({"--text", "--script", "x"}), 2);
    EXPECT_EQ(run({"--deep", "--text", "x"}), 2);
    EXPECT_NE(err_.str().find("Usage:"), std::string::npos);
    EXPECT_EQ(run({"--utf8"}), 2);
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out_.str().find("--script"), std::string::npos);
}

// Refuses every request of 4000 bytes or more, so that the buffer of a 4000-byte script
// cannot be had.
void* refuseLargeRequests(std::size_t bytes, bool zeroed) {
    // A zero-filled request goes to calloc so it stays zero-filled.
    return bytes >= 4000 ? nullptr : (zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
}

TEST_F(ScanCommandTest, MemoryThatRunsOutIsReportedForItsInputAndTheNextOneIsScanned) {
    const auto large = write("large.j", std::string(4000, ' '));
    const auto small =
        write("small.j", "call TriggerRegisterPlayerChatEvent( t, Player(0), \"-a\", true )");
    // setRawAllocator returns the hook it replaces, which is put back right after the run so
    // nothing later meets the refusal.
    const auto previous = detail::setRawAllocator(&refuseLargeRequests);
    const int status = run({"--script", large, small});
    detail::setRawAllocator(previous);
    EXPECT_EQ(status, 1);
    // The 4000-byte request fails, so the large script is reported with that size and the status
    // is 1, while the small script is still scanned.
    EXPECT_EQ(err_.str(), "quorvell-scan: " + large + ": out of memory (4000 bytes)\n");
    EXPECT_EQ(out_.str(), small + "\t\xCD\xE6\xBC\xD2" + "1\t-a\ttrue \n");
}

} // namespace
} // namespace quorvell::tools
