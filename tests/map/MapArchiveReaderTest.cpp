/*
 * Checks, through a fake archive API that logs each call as text, the exact call sequence
 * MapArchiveReader makes to read one inner file, and the bytes it returns. Each case sets the
 * inner files of one archive and reads "war3map.j" from it. It then compares the call log, the
 * result and the fake's closed check. Both the returning form and the form that fills a
 * std::string run on fresh fakes. A second test shows that nothing carries over from one read to
 * the next.
 */
#include "map/MapArchiveReader.h"

#include "tests/map/FakeStormApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell {
namespace {

using namespace std::string_literals;
using testing::FakeInnerFile;
using testing::FakeStormApi;

struct ReaderCase {
    const char* name;
    // Files are placed only under "map.w3x", so a path naming anything else fails at openArchive
    // and nothing further is called.
    std::map<std::string, FakeInnerFile> files; // of the archive "map.w3x"
    std::string path;
    // In the log the archive handle appears as 0x11 and the file handle as 0x22.
    std::vector<std::string> calls; // after prepare and the locale
    std::string result;
};

// Both tests expect every read to begin with these two calls before any archive is opened.
const std::vector<std::string> kPrelude = {"prepare", "locale 1033"};

TEST(MapArchiveReaderTest, MakesTheCallSequenceOfEachCase) {
    // The expected bytes when a read stores nothing after a size of 100: the result keeps the
    // reported length, all zeros.
    const std::string hundredZeros(100, '\0');
    const ReaderCase cases[] = {
        {"not an archive: no close follows", {}, "notes.txt", {"openArchive notes.txt 0 0"}, ""},
        {"no inner file: only the archive is closed",
         {{"other.j", {"x"}}},
         "map.w3x",
         {"openArchive map.w3x 0 0", "openFile 0x11 war3map.j 0", "closeArchive 0x11"},
         ""},
        {"size 0: a null destination and a count of 0",
         {{"war3map.j", {""}}},
         "map.w3x",
         {"openArchive map.w3x 0 0", "openFile 0x11 war3map.j 0", "size 0x22 null",
          "read 0x22 null 0 null null", "closeFile 0x22", "closeArchive 0x11"},
         ""},
        {"negative size: a null destination and that size",
         {{"war3map.j", {"abc", 0xFFFFFFF0u}}},
         "map.w3x",
         {"openArchive map.w3x 0 0", "openFile 0x11 war3map.j 0", "size 0x22 null",
          "read 0x22 null 4294967280 null null", "closeFile 0x22", "closeArchive 0x11"},
         ""},
        {"whole file",
         {{"war3map.j", {"ab\0c"s}}},
         "map.w3x",
         {"openArchive map.w3x 0 0", "openFile 0x11 war3map.j 0", "size 0x22 null",
          "read 0x22 dest 4 null null", "closeFile 0x22", "closeArchive 0x11"},
         "ab\0c"s},
        {"a read that stores less: zeros after what it stored",
         {{"war3map.j", {"abcdef", 100u, 3u}}},
         "map.w3x",
         {"openArchive map.w3x 0 0", "openFile 0x11 war3map.j 0", "size 0x22 null",
          "read 0x22 dest 100 null null", "closeFile 0x22", "closeArchive 0x11"},
         "abc" + std::string(97, '\0')},
        {"a read that fails after a size of 100: 100 zero bytes",
         {{"war3map.j", {"", 100u, 0u}}},
         "map.w3x",
         {"openArchive map.w3x 0 0", "openFile 0x11 war3map.j 0", "size 0x22 null",
          "read 0x22 dest 100 null null", "closeFile 0x22", "closeArchive 0x11"},
         hundredZeros},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStormApi api;
        api.archives["map.w3x"] = c.files;
        MapArchiveReader reader(api);
        // A size of 0, or 0xFFFFFFF0 (logged as 4294967280), still gets a read with a null
        // destination and an empty result. A short read keeps the reported size: 3 of 100 stored
        // gives "abc" then 97 zeros.
        const ByteBuffer result = reader.readInnerFile(Text(c.path), "war3map.j");
        std::vector<std::string> expected = kPrelude;
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(api.calls, expected);
        EXPECT_EQ(result.view(), c.result);
        // The 32-bit length must match the byte count even when the bytes hold NULs, as "ab\0c"
        // does.
        EXPECT_EQ(result.length(), static_cast<std::int32_t>(c.result.size()));
        EXPECT_TRUE(api.allClosed());

        // The string form: the same calls and bytes, whatever the string held before.
        FakeStormApi again;
        again.archives["map.w3x"] = c.files;
        // The string is preloaded so the check proves the string is replaced, not appended to.
        std::string bytes = "left over from an earlier read";
        MapArchiveReader(again).readInnerFile(Text(c.path), "war3map.j", bytes);
        EXPECT_EQ(again.calls, expected);
        EXPECT_EQ(bytes, c.result);
        EXPECT_TRUE(again.allClosed());
    }
}

// The archive "m" holds only "scripts\\war3map.j". The first read fails at openFile and closes
// just the archive, while the second succeeds. The second log starts again with prepare and
// locale, so no state is kept between reads.
TEST(MapArchiveReaderTest, EveryCallRunsTheWholeSequenceAgain) {
    FakeStormApi api;
    api.archives["m"]["scripts\\war3map.j"] = {"s"};
    MapArchiveReader reader(api);
    EXPECT_EQ(reader.readInnerFile("m", "war3map.j").length(), 0);
    const auto first = api.calls;
    api.calls.clear();
    EXPECT_EQ(reader.readInnerFile("m", "scripts\\war3map.j").view(), "s");
    EXPECT_EQ(api.calls, (std::vector<std::string>{"prepare", "locale 1033", "openArchive m 0 0",
                                                   "openFile 0x11 scripts\\war3map.j 0",
                                                   "size 0x22 null", "read 0x22 dest 1 null null",
                                                   "closeFile 0x22", "closeArchive 0x11"}));
    EXPECT_EQ(first, (std::vector<std::string>{"prepare", "locale 1033", "openArchive m 0 0",
                                               "openFile 0x11 war3map.j 0", "closeArchive 0x11"}));
}

} // namespace
} // namespace quorvell
