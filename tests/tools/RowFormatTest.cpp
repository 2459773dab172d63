// The scanner's output formats cell by cell, and its progress line.
#include "tools/scan/RowFormat.h"
#include "tools/scan/Progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quorvell::tools {
namespace {

using namespace std::string_literals;

TEST(RowFormatTest, TsvEscapesBackslashTabAndLineEndsOnly) {
    EXPECT_EQ(escapeCell("a\\b\tc\nd\re\"\xCD\xE6"), "a\\\\b\\tc\\nd\\re\"\xCD\xE6");
}

TEST(RowFormatTest, CsvQuotesAFieldOnlyWhenItMust) {
    const struct {
        std::string field;
        std::string written;
    } cases[] = {
        {"", ""},
        {"-ap", "-ap"},
        {"玩家1", "玩家1"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"true ", "\"true \""}, // a space at either end is kept visible to every reader
        {" x", "\" x\""},
        {"a b", "a b"},
        {"tab\there", "tab\there"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvField(c.field), c.written) << c.field;
    }
}

TEST(RowFormatTest, JsonStringsEscapeWhatJsonNeedsAndKeepUtf8) {
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "-ap", "\"-ap\""},
        {"quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"backslash", "a\\b", "\"a\\\\b\""},
        {"line ends and tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"other control characters", "\x01\x1f\x7f"s, "\"\\u0001\\u001f\x7f\""},
        {"NUL", "a\0b"s, "\"a\\u0000b\""},
        {"non-ASCII stays UTF-8", "玩家1", "\"玩家1\""},
        {"malformed bytes become U+FFFD",
         "a\xFF"
         "b\xE7\x8E",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},
        {"slash is not escaped", "a/b", "\"a/b\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonString(c.text), c.written) << c.name;
    }
}

ResultRow row(const char* player, const char* command, const char* match) {
    return ResultRow{Text(player), Text(command), Text(match)};
}

TEST(RowFormatTest, EachFormatWritesTheRowsAndTheStatusOfOneMap) {
    const ScanInput input{"maps/a,b.w3x", "maps/a,b.w3x", std::nullopt};
    MapReport report;
    report.rows = {row("\xCD\xE6\xBC\xD2"
                       "1",
                       "-a\"b", "true "),
                   row("\xCD\xE6\xBC\xD2"
                       "2",
                       "x\ty", "false")};
    const FormattedReport tsv = formatReport(input, report, {OutputFormat::tsv, false, true});
    EXPECT_EQ(tsv.out, "maps/a,b.w3x\t\xCD\xE6\xBC\xD2"
                       "1\t-a\"b\ttrue \n"
                       "maps/a,b.w3x\t\xCD\xE6\xBC\xD2"
                       "2\tx\\ty\tfalse\n");
    EXPECT_EQ(tsv.err, "");
    const FormattedReport utf8 = formatReport(input, report, {OutputFormat::tsv, true, false});
    EXPECT_EQ(utf8.out, "玩家1\t-a\"b\ttrue \n玩家2\tx\\ty\tfalse\n");
    const FormattedReport csv = formatReport(input, report, {OutputFormat::csv, false, false});
    EXPECT_EQ(csv.out, "\"maps/a,b.w3x\",玩家1,\"-a\"\"b\",\"true \"\r\n"
                       "\"maps/a,b.w3x\",玩家2,x\ty,false\r\n");
    const FormattedReport jsonl = formatReport(input, report, {OutputFormat::jsonl, false, false});
    EXPECT_EQ(jsonl.out,
              "{\"map\":\"maps/"
              "a,b.w3x\",\"player\":\"玩家1\",\"command\":\"-a\\\"b\",\"match\":\"true \"}\n"
              "{\"map\":\"maps/"
              "a,b.w3x\",\"player\":\"玩家2\",\"command\":\"x\\ty\",\"match\":\"false\"}\n"
              "{\"map\":\"maps/a,b.w3x\",\"status\":\"ok\",\"rows\":2}\n");
    EXPECT_EQ(formatHeader({OutputFormat::csv, false, false}), "map,player,command,match\r\n");
    EXPECT_EQ(formatHeader({OutputFormat::jsonl, false, false}), "");
}

TEST(RowFormatTest, AMapThatIsNotOkIsNamedOnStandardErrorOrInItsStatus) {
    const ScanInput input{"x.w3x", "x.w3x", std::nullopt};
    const struct {
        MapStatus status;
        const char* error;
        bool outOfMemory;
        const char* line;   // tsv and csv
        const char* object; // jsonl
        const char* jsonlLine;
    } cases[] = {
        {MapStatus::notAMap, "", false, "quorvell-scan: x.w3x: not a map\n",
         "{\"map\":\"x.w3x\",\"status\":\"not a map\",\"rows\":0}\n", ""},
        {MapStatus::noScript, "", false, "quorvell-scan: x.w3x: no script\n",
         "{\"map\":\"x.w3x\",\"status\":\"no script\",\"rows\":0}\n", ""},
        {MapStatus::unreadable, "Permission denied", false,
         "quorvell-scan: x.w3x: unreadable (Permission denied)\n",
         "{\"map\":\"x.w3x\",\"status\":\"unreadable\",\"rows\":0,\"error\":\"Permission "
         "denied\"}\n",
         ""},
        {MapStatus::unreadable, "out of memory (4096 bytes)", true,
         "quorvell-scan: x.w3x: out of memory (4096 bytes)\n",
         "{\"map\":\"x.w3x\",\"status\":\"unreadable\",\"rows\":0,\"error\":\"out of memory (4096 "
         "bytes)\"}\n",
         "quorvell-scan: x.w3x: out of memory (4096 bytes)\n"},
    };
    for (const auto& c : cases) {
        MapReport report;
        report.status = c.status;
        report.error = c.error;
        report.outOfMemory = c.outOfMemory;
        for (const OutputFormat format : {OutputFormat::tsv, OutputFormat::csv}) {
            const FormattedReport f = formatReport(input, report, {format, false, false});
            EXPECT_EQ(f.out, "") << c.line;
            EXPECT_EQ(f.err, c.line);
        }
        const FormattedReport j = formatReport(input, report, {OutputFormat::jsonl, false, false});
        EXPECT_EQ(j.out, c.object);
        EXPECT_EQ(j.err, c.jsonlLine);
    }
}

TEST(ProgressLineTest, TextCountsWithThousandsSeparators) {
    EXPECT_EQ(ProgressLine::text(312, 4096, 2), "312/4,096 maps, 2 not read");
    EXPECT_EQ(ProgressLine::text(0, 1, 0), "0/1 maps, 0 not read");
    EXPECT_EQ(ProgressLine::text(1234567, 1234567, 1000),
              "1,234,567/1,234,567 maps, 1,000 not read");
}

TEST(ProgressLineTest, DrawsAtMostTenTimesASecondAndClearsItsLine) {
    std::ostringstream terminal;
    ProgressLine line(terminal, true, 4096);
    line.count(true);
    line.update();
    EXPECT_EQ(terminal.str(), "\r1/4,096 maps, 0 not read");
    line.count(false);
    line.update(); // too soon: nothing drawn
    EXPECT_EQ(terminal.str(), "\r1/4,096 maps, 0 not read");
    line.clear();
    EXPECT_EQ(terminal.str(), "\r1/4,096 maps, 0 not read\r" + std::string(24, ' ') + "\r");

    std::ostringstream quiet;
    ProgressLine off(quiet, false, 10);
    off.count(true);
    off.update();
    off.clear();
    EXPECT_EQ(quiet.str(), "");
}

} // namespace
} // namespace quorvell::tools
