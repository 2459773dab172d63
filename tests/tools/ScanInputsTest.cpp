// Whole collections: folders walked, and every strange thing a folder can hold gets a
// status or is passed over, without a crash, a hang or the end of the run.
#include "tools/scan/ScanInputs.h"
#include "map/StormApi.h"
#include "tools/scan/RowFormat.h"
#include "tools/scan/ScanCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvell::tools {
namespace {

namespace fs = std::filesystem;

class ScanInputsTest : public ::testing::Test {
  protected:
    // The folder is named after the test and removed first, in case an earlier run left it behind.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("quorvell-walk-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // The locked folder gets its permissions back first, or remove_all could not enter it. The
        // error_code overloads keep TearDown from throwing when there is no such folder.
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    fs::path write(const fs::path& relative, std::string_view bytes) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The jsonl status objects of a run over `args`, one per line, with the run's status.
    std::string statuses(const std::vector<std::string>& args, int* status = nullptr) {
        std::ostringstream out;
        std::ostringstream err;
        // JSONL with three jobs, followed by the caller's inputs.
        std::vector<std::string> all{"--format", "jsonl", "-j", "3"};
        all.insert(all.end(), args.begin(), args.end());
        const int code = runScanCommand(all, out, err);
        if (status != nullptr) {
            *status = code;
        }
        std::istringstream lines(out.str());
        std::string result;
        for (std::string line; std::getline(lines, line);) {
            // Keeps only the per-map status objects and drops the row lines.
            if (line.find("\"status\"") != std::string::npos) {
                result += line + "\n";
            }
        }
        return result;
    }

    // A path as the scanner takes and prints it: UTF-8 (on Windows) or bytes as they are.
    static std::string utf8(const fs::path& path) {
        // u8string gives the path in UTF-8, copied byte for byte into a std::string.
        const std::u8string bytes = path.u8string();
        return std::string(bytes.begin(), bytes.end());
    }
    std::string display(const fs::path& relative) const { return utf8(root_ / relative); }

    fs::path root_;
};

// The suffix must be last and match .w3x or .w3m in any case. ".w3x" alone counts, but a bare
// "w3x" does not.
TEST(MapExtensionTest, EndsInW3xOrW3mInAnyCase) {
    const struct {
        const char* name;
        bool map;
    } cases[] = {{"a.w3x", true},
                 {"A.W3X", true},
                 {"b.W3m", true},
                 {".w3x", true},
                 {"a.w3", false},
                 {"a.w3xx", false},
                 {"w3x", false},
                 {"a.w3x.bak", false},
                 {"a.j", false},
                 {"", false},
                 {"\xE5\x9C\xB0.w3x", true},
                 {"a.w3n", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(hasMapExtension(fs::path(c.name)), c.map) << c.name;
    }
}

// Only map extensions are taken, in byte order of the full path. "A.W3M" comes before "b.w3x", and
// "sub.w3x" comes before "sub/a.w3x" because '.' is 0x2E and '/' is 0x2F.
TEST_F(ScanInputsTest, AFolderGivesItsMapsInTheByteOrderOfTheirPaths) {
    write("b.w3x", "x");
    write("A.W3M", "x");
    write(fs::path("sub") / "a.w3x", "x");
    write("sub.w3x", "x");
    write("notes.txt", "x");
    write("a.w3x.bak", "x");
    const ScanInputs found = collectInputs({utf8(root_)}, true);
    std::vector<std::string> names;
    for (const ScanInput& input : found.inputs) {
        names.push_back(input.display);
        EXPECT_FALSE(input.unreadable.has_value()) << input.display;
    }
    const std::vector<std::string> expected = {
        display("A.W3M"), display("b.w3x"), display("sub.w3x"), display(fs::path("sub") / "a.w3x")};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(found.anyFolder);
}

// Named files are kept whatever their extension and in the given order. A missing path is kept
// too, carrying an unreadable reason.
TEST_F(ScanInputsTest, FilesNamedOnTheCommandLineAreTakenAsTheyStandAndInTheirOrder) {
    const fs::path b = write("b.txt", "x");
    const fs::path a = write("a.w3x", "x");
    const ScanInputs found = collectInputs({utf8(b), utf8(a), utf8(root_ / "gone")}, true);
    ASSERT_EQ(found.inputs.size(), 3u);
    EXPECT_EQ(found.inputs[0].display, utf8(b));
    EXPECT_EQ(found.inputs[1].display, utf8(a));
    EXPECT_TRUE(found.inputs[2].unreadable.has_value());
    EXPECT_FALSE(found.anyFolder);
}

// The jsonl status object of one input.
std::string statusObject(const std::string& map, const char* status, const char* error = nullptr) {
    // A status object for an input with no rows, with an error member only when one is given.
    std::string line = "{\"map\":" + jsonString(map) + ",\"status\":\"" + status + "\",\"rows\":0";
    if (error != nullptr) {
        line += ",\"error\":" + jsonString(error);
    }
    return line + "}\n";
}

// Bad input, one case each: the status it gets in the run's jsonl, or nothing when it is
// passed over. Links and FIFOs are made only where the system has them for everyone.
TEST_F(ScanInputsTest, EveryStrangeEntryGetsAStatusOrIsPassedOver) {
    write("empty.w3x", "");
    std::string junk(5000, '\0');
    // A fixed seed of 7 makes the 5000 junk bytes the same on every run.
    std::mt19937 random(7);
    for (char& c : junk) {
        c = static_cast<char>(random() & 0xFF);
    }
    write("random.w3m", junk);
    // A folder named like a map gets no status when walked.
    fs::create_directories(root_ / "folder.w3x");
    const fs::path chineseName = fs::path(u8"地图") / fs::path(u8"中文地图.w3x");
    write(chineseName, "not an archive either");
    const std::string chinese = display(chineseName);
    std::string walked;
    std::vector<std::string> named = {display("folder.w3x"), chinese};
    std::string namedStatuses;
#ifndef _WIN32
    // When walked, the FIFO gets no status, and the broken link is unreadable as a "broken link".
    // No status appears for either directory link, so nothing behind them is listed a second time.
    ASSERT_EQ(mkfifo((root_ / "pipe.w3x").c_str(), 0600), 0);
    fs::create_symlink(root_ / "nowhere.w3x", root_ / "broken.w3x");
    fs::create_directories(root_ / "loop");
    fs::create_directory_symlink(root_, root_ / "loop" / "back.w3x");
    fs::create_directory_symlink(root_ / "loop", root_ / "loop" / "again");
    walked += statusObject(display("broken.w3x"), "unreadable", "broken link");
    // When named on the command line, the FIFO comes first and is unreadable as "not a regular
    // file".
    named.insert(named.begin(), display("pipe.w3x"));
    namedStatuses.insert(0, statusObject(display("pipe.w3x"), "unreadable", "not a regular file"));
#endif
    walked += statusObject(display("empty.w3x"), "not a map");
    walked += statusObject(display("random.w3m"), "not a map");
    walked += statusObject(chinese, "not a map");
    int status = 0;
    EXPECT_EQ(statuses({utf8(root_)}, &status), walked);
    // The exit status is 1 exactly when some status is unreadable; on Windows none is.
    EXPECT_EQ(status, walked.find("unreadable") != std::string::npos ? 1 : 0);

    // Named on the command line: a FIFO is not passed over but unreadable; a folder is
    // walked (this one holds nothing).
    EXPECT_EQ(statuses(named), namedStatuses + statusObject(chinese, "not a map"));
}

#ifndef _WIN32
TEST_F(ScanInputsTest, AFolderThatCannotBeListedAndAFileThatCannotBeReadAreUnreadable) {
    // Root passes permission checks, so the locked entries would be readable.
    if (geteuid() == 0) {
        GTEST_SKIP() << "skipped: permissions do not hold for root";
    }
    write("locked/a.w3x", "x");
    // A folder with no permissions cannot be listed and is reported under its own path; the closed
    // file's error starts with "Permission".
    fs::permissions(root_ / "locked", fs::perms::none);
    const fs::path closed = write("closed.w3x", "x");
    fs::permissions(closed, fs::perms::none);
    int status = 0;
    const std::string found = statuses({utf8(root_)}, &status);
    EXPECT_NE(
        found.find("closed.w3x\",\"status\":\"unreadable\",\"rows\":0,\"error\":\"Permission"),
        std::string::npos)
        << found;
    EXPECT_NE(found.find("locked\",\"status\":\"unreadable\""), std::string::npos) << found;
    EXPECT_EQ(status, 1);
}
#endif

TEST_F(ScanInputsTest, TenThousandFilesInOneFolder) {
#ifdef _WIN32
    constexpr int kFiles = 1000; // Wine makes files slowly; the native build runs 10,000
#else
    constexpr int kFiles = 10000;
#endif
    for (int i = 0; i < kFiles; ++i) {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'm');
        name += ".w3x";
        // Each file holds its number as text, which is not an archive.
        std::ofstream(root_ / name) << i;
    }
    std::ostringstream out;
    std::ostringstream err;
    // CSV prints only the header on standard output and one "not a map" line per file on standard
    // error, and the status stays 0.
    EXPECT_EQ(runScanCommand({"--format", "csv", "--quiet", utf8(root_)}, out, err), 0);
    EXPECT_EQ(out.str(), "map,player,command,match\r\n");
    const std::string messages = err.str();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), kFiles);
    // The last file, m9999.w3x in the native build, must appear too.
    EXPECT_NE(messages.find("m" + std::to_string(kFiles - 1) + ".w3x: not a map\n"),
              std::string::npos);
}

#ifdef _WIN32
TEST_F(ScanInputsTest, APathTheAnsiCodePageCannotHoldIsUnreadableWithItsReason) {
    // Thai is in neither code page 936 nor 1252; the archive library takes ANSI paths.
    const fs::path thai = write(fs::path(u8"\u0E01\u0E02.w3x"), "x");
    int status = 0;
    EXPECT_EQ(statuses({utf8(thai)}, &status),
              statusObject(utf8(thai), "unreadable",
                           "the path cannot be written in the ANSI code page, which the archive "
                           "library takes"));
    EXPECT_EQ(status, 1);
}
#endif

TEST_F(ScanInputsTest, AFileThatVanishesAfterTheWalkIsUnreadable) {
    const fs::path map = write("soon-gone.w3x", "x");
    const ScanInputs found = collectInputs({utf8(root_)}, true);
    fs::remove(map);
    ASSERT_EQ(found.inputs.size(), 1u);
    // The walk recorded the file before it was removed, so scanInput itself must report it
    // unreadable with a non-empty reason.
    const MapReport report = scanInput(found.inputs[0], InputKind::map, systemStormApi());
    EXPECT_EQ(report.status, MapStatus::unreadable);
    EXPECT_FALSE(report.error.empty());
}

} // namespace
} // namespace quorvell::tools
