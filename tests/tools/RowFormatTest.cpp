// The scanner's output formats cell by cell, and its progress line.
#include "tools/scan/RowFormat.h"
#include "tools/scan/Progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace quorvell::tools {
namespace {

using namespace std::string_literals;

// escapeCell writes only backslash, tab, LF and CR as two-character backslash escapes. A double
// quote and high bytes that are not valid UTF-8 pass through untouched, so TSV cells keep raw
// label bytes.
TEST(RowFormatTest, TsvEscapesBackslashTabAndLineEndsOnly) {
    EXPECT_EQ(escapeCell("a\\b\tc\nd\re\"\xCD\xE6"), "a\\\\b\\tc\\nd\\re\"\xCD\xE6");
}

// csvField adds quotes only for a comma, a double quote, CR, LF, or a space at the start or end. A
// tab, an inner space or a backslash leaves the field bare. Inner quotes are doubled, so a lone
// quote becomes four characters: the opening quote, the doubled pair and the closing quote.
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
        // Streaming the field into the failure message names the case that failed.
        EXPECT_EQ(csvField(c.field), c.written) << c.field;
    }
}

TEST(RowFormatTest, JsonStringsEscapeWhatJsonNeedsAndKeepUtf8) {
    const struct {
        const char* name;
        // A std::string, with the s suffix on the NUL case, so the zero byte inside the literal
        // survives construction instead of ending the string.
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

// Wraps each C string in Text, in player, command, match order, which is the column order after
// the map.
ResultRow row(const char* player, const char* command, const char* match) {
    return ResultRow{Text(player), Text(command), Text(match)};
}

// The default mode's bytes, exactly as they were before the deep scan had columns.
TEST(RowFormatTest, EachFormatWritesTheRowsAndTheStatusOfOneMap) {
    // The map path holds a comma, so the CSV map cell must come out quoted; there is no unreadable
    // reason.
    const ScanInput input{"maps/a,b.w3x", "maps/a,b.w3x", std::nullopt};
    MapReport report;
    report.rows = {row("\xCD\xE6\xBC\xD2"
                       "1",
                       "-a\"b", "true "),
                   row("\xCD\xE6\xBC\xD2"
                       "2",
                       "x\ty", "false")};
    // With the third setting true, the TSV rows start with the map path. The UTF-8 call below sets
    // it false, and the rows lose that column.
    const FormattedReport tsv = formatReport(input, report, {OutputFormat::tsv, false, true});
    EXPECT_EQ(tsv.out, "maps/a,b.w3x\t\xCD\xE6\xBC\xD2"
                       "1\t-a\"b\ttrue \n"
                       "maps/a,b.w3x\t\xCD\xE6\xBC\xD2"
                       "2\tx\\ty\tfalse\n");
    // An ok map writes nothing to standard error in TSV.
    EXPECT_EQ(tsv.err, "");
    const FormattedReport utf8 = formatReport(input, report, {OutputFormat::tsv, true, false});
    EXPECT_EQ(utf8.out, "玩家1\t-a\"b\ttrue \n玩家2\tx\\ty\tfalse\n");
    // CSV and JSONL write the label in UTF-8 even with the UTF-8 setting off; only TSV keeps the
    // raw bytes by default.
    const FormattedReport csv = formatReport(input, report, {OutputFormat::csv, false, false});
    // CSV lines end in CRLF. "true " is quoted for its trailing space, while the tab in "x\ty"
    // stays bare and unescaped.
    EXPECT_EQ(csv.out, "\"maps/a,b.w3x\",玩家1,\"-a\"\"b\",\"true \"\r\n"
                       "\"maps/a,b.w3x\",玩家2,x\ty,false\r\n");
    // JSONL closes each map with a status object counting its rows, here 2; TSV and CSV have no
    // such line.
    const FormattedReport jsonl = formatReport(input, report, {OutputFormat::jsonl, false, false});
    EXPECT_EQ(jsonl.out,
              "{\"map\":\"maps/"
              "a,b.w3x\",\"player\":\"玩家1\",\"command\":\"-a\\\"b\",\"match\":\"true \"}\n"
              "{\"map\":\"maps/"
              "a,b.w3x\",\"player\":\"玩家2\",\"command\":\"x\\ty\",\"match\":\"false\"}\n"
              "{\"map\":\"maps/a,b.w3x\",\"status\":\"ok\",\"rows\":2}\n");
    // Only CSV gets a header line; JSONL gets an empty header.
    EXPECT_EQ(formatHeader({OutputFormat::csv, false, false}), "map,player,command,match\r\n");
    EXPECT_EQ(formatHeader({OutputFormat::jsonl, false, false}), "");
}

// For a map that is not ok, TSV and CSV print nothing on standard output and one "quorvell-scan:
// path: status" line on standard error, with a non-empty error in parentheses. JSONL writes the
// status object instead, with rows 0 and an "error" member when the error is set. It adds a
// standard error line only when outOfMemory is set, and that line is the bare error text without
// the word "unreadable".
TEST(RowFormatTest, AMapThatIsNotOkIsNamedOnStandardErrorOrInItsStatus) {
    const ScanInput input{"x.w3x", "x.w3x", std::nullopt};
    const struct {
        MapStatus status;
        const char* error;
        bool outOfMemory;
        const char* line;   // tsv and csv
        const char* object; // jsonl
        // What JSONL writes to standard error: empty unless the map ran out of memory.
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

// Fills a deep::CommandRow one field at a time; players is taken by value and moved in.
deep::CommandRow deepRow(const char* player, const char* command, const char* match,
                         deep::CommandKind kind, const char* function, std::int32_t line,
                         bool anyCase, std::vector<std::uint8_t> players, bool reachable,
                         const char* handler) {
    deep::CommandRow row;
    row.player = player;
    row.command = command;
    row.match = match;
    row.kind = kind;
    row.function = function;
    row.line = line;
    row.anyCase = anyCase;
    row.players = std::move(players);
    row.reachable = reachable;
    row.handler = handler;
    return row;
}

// Every field in every format: the players as "1,2,12" in tsv and csv (csv quotes the
// field once it holds a comma) and as an array in jsonl, reachable as true/false.
TEST(RowFormatTest, DeepRowsCarryEveryFieldInEveryFormat) {
    const ScanInput input{"m.w3x", "m.w3x", std::nullopt};
    MapReport report;
    // Five rows, one for each kind shown. Between them they cover an empty player, match, function
    // and handler, anyCase set, no player, one player and several players, and an unreachable row.
    report.deepRows = {
        deepRow("玩家1", "-ap", "true ", deep::CommandKind::registered, "InitTrig_A", 12, false,
                {1}, true, "Trig_A_Actions"),
        deepRow("", "-air", "", deep::CommandKind::compared, "Actions", 7109, true, {1, 2, 12},
                true, "Actions"),
        deepRow("Player(i)", "a\tb", "false", deep::CommandKind::prefix, "", 3, false, {}, false,
                ""),
        deepRow("GetEnumPlayer()", "", "false", deep::CommandKind::dispatch, "Init", 4, false, {},
                true, "OnChat"),
        deepRow("", "gf", "", deep::CommandKind::part, "OnChat", 9, false, {3, 4}, true, "OnChat"),
    };
    // The fourth setting adds the deep columns after the four basic ones. The case column is "any"
    // when anyCase is set and empty otherwise, and players are joined by commas, empty when there
    // are none.
    const OutputSettings tsv{OutputFormat::tsv, false, true, true};
    EXPECT_EQ(formatReport(input, report, tsv).out,
              "m.w3x\t玩家1\t-ap\ttrue \tregistered\tInitTrig_A\t12\t\t1\ttrue\tTrig_A_Actions\n"
              "m.w3x\t\t-air\t\tcompared\tActions\t7109\tany\t1,2,12\ttrue\tActions\n"
              "m.w3x\tPlayer(i)\ta\\tb\tfalse\tprefix\t\t3\t\t\tfalse\t\n"
              "m.w3x\tGetEnumPlayer()\t\tfalse\tdispatch\tInit\t4\t\t\ttrue\tOnChat\n"
              "m.w3x\t\tgf\t\tpart\tOnChat\t9\t\t3,4\ttrue\tOnChat\n");
    const OutputSettings csv{OutputFormat::csv, false, false, true};
    EXPECT_EQ(formatHeader(csv),
              "map,player,command,match,kind,function,line,case,players,reachable,handler\r\n");
    // "1,2,12" and "3,4" are quoted for their commas; a lone "1" stays bare.
    EXPECT_EQ(formatReport(input, report, csv).out,
              "m.w3x,玩家1,-ap,\"true \",registered,InitTrig_A,12,,1,true,Trig_A_Actions\r\n"
              "m.w3x,,-air,,compared,Actions,7109,any,\"1,2,12\",true,Actions\r\n"
              "m.w3x,Player(i),a\tb,false,prefix,,3,,,false,\r\n"
              "m.w3x,GetEnumPlayer(),,false,dispatch,Init,4,,,true,OnChat\r\n"
              "m.w3x,,gf,,part,OnChat,9,,\"3,4\",true,OnChat\r\n");
    // JSONL leaves out "case" unless anyCase is set, writes line as a number and players as an
    // array ([] when empty). The closing status counts the 5 deep rows.
    const OutputSettings jsonl{OutputFormat::jsonl, false, false, true};
    EXPECT_EQ(formatReport(input, report, jsonl).out,
              "{\"map\":\"m.w3x\",\"player\":\"玩家1\",\"command\":\"-ap\",\"match\":\"true \","
              "\"kind\":\"registered\",\"function\":\"InitTrig_A\",\"line\":12,\"players\":[1],"
              "\"reachable\":true,\"handler\":\"Trig_A_Actions\"}\n"
              "{\"map\":\"m.w3x\",\"player\":\"\",\"command\":\"-air\",\"match\":\"\","
              "\"kind\":\"compared\",\"function\":\"Actions\",\"line\":7109,\"case\":\"any\","
              "\"players\":[1,2,12],\"reachable\":true,\"handler\":\"Actions\"}\n"
              "{\"map\":\"m.w3x\",\"player\":\"Player(i)\",\"command\":\"a\\tb\",\"match\":"
              "\"false\",\"kind\":\"prefix\",\"function\":\"\",\"line\":3,\"players\":[],"
              "\"reachable\":false,\"handler\":\"\"}\n"
              "{\"map\":\"m.w3x\",\"player\":\"GetEnumPlayer()\",\"command\":\"\",\"match\":"
              "\"false\",\"kind\":\"dispatch\",\"function\":\"Init\",\"line\":4,\"players\":[],"
              "\"reachable\":true,\"handler\":\"OnChat\"}\n"
              "{\"map\":\"m.w3x\",\"player\":\"\",\"command\":\"gf\",\"match\":\"\","
              "\"kind\":\"part\",\"function\":\"OnChat\",\"line\":9,\"players\":[3,4],"
              "\"reachable\":true,\"handler\":\"OnChat\"}\n"
              "{\"map\":\"m.w3x\",\"status\":\"ok\",\"rows\":5}\n");
}

// text takes the done count, the total and the not-read count and groups digits in threes: 1234567
// gives "1,234,567".
TEST(ProgressLineTest, TextCountsWithThousandsSeparators) {
    EXPECT_EQ(ProgressLine::text(312, 4096, 2), "312/4,096 maps, 2 not read");
    EXPECT_EQ(ProgressLine::text(0, 1, 0), "0/1 maps, 0 not read");
    EXPECT_EQ(ProgressLine::text(1234567, 1234567, 1000),
              "1,234,567/1,234,567 maps, 1,000 not read");
}

// The constructor takes the stream, whether drawing is on, and the total map count.
TEST(ProgressLineTest, DrawsAtMostTenTimesASecondAndClearsItsLine) {
    std::ostringstream terminal;
    ProgressLine line(terminal, true, 4096);
    line.count(true);
    // The first update draws at once, starting with CR so that the next draw overwrites the same
    // line.
    line.update();
    EXPECT_EQ(terminal.str(), "\r1/4,096 maps, 0 not read");
    line.count(false);
    line.update(); // too soon: nothing drawn
    EXPECT_EQ(terminal.str(), "\r1/4,096 maps, 0 not read");
    line.clear();
    // clear writes CR, as many spaces as the last text drawn, then CR. "1/4,096 maps, 0 not read"
    // is 24 characters, hence 24 spaces.
    EXPECT_EQ(terminal.str(), "\r1/4,096 maps, 0 not read\r" + std::string(24, ' ') + "\r");

    std::ostringstream quiet;
    // With drawing off, count, update and clear write nothing.
    ProgressLine off(quiet, false, 10);
    off.count(true);
    off.update();
    off.clear();
    EXPECT_EQ(quiet.str(), "");
}

} // namespace
} // namespace quorvell::tools
