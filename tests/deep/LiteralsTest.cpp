// The values of literals, and the string table: one row per rule.
#include "deep/Literals.h"
#include "deep/TriggerStrings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

// One row for a string-literal decoder: the raw token as the lexer cut it, whether it reached its
// closing delimiter, and the bytes the decoder must yield; SCOPED_TRACE prints the name so a
// failing row can be told apart.
struct ValueCase {
    const char* name;
    // The token keeps its delimiters, so "\"-air\"" decodes to -air; with terminated false there
    // is no closing delimiter to strip, as the rows with an open quote show.
    std::string token;
    bool terminated;
    std::string value;
};

// The seven listed escapes turn into their bytes, and a backslash before any other byte shown
// here, a UTF-8 lead byte included, is kept together with what follows; raw CR LF inside the
// quotes survives unchanged.
TEST(LiteralsTest, JassStrings) {
    const std::vector<ValueCase> cases = {
        {"plain", "\"-air\"", true, "-air"},
        {"the seven escapes", R"("\"\\\n\r\t\b\f")", true, "\"\\\n\r\t\b\f"},
        {"another pair stands for its two bytes", R"("a\qb\)", false, "a\\qb\\"},
        {"a backslash before a UTF-8 character", "\"\\\xE4\xB8\xAD\"", true, "\\\xE4\xB8\xAD"},
        {"raw line breaks stay", "\"a\r\nb\"", true, "a\r\nb"},
        {"unterminated: up to the end", "\"abc", false, "abc"},
        {"a lone quote", "\"", false, ""},
        {"empty", "\"\"", true, ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jassStringValue(c.token, c.terminated), c.value);
    }
}

// Whatever escape Lua would reject is left as written, backslash included, instead of failing.
// Worked rows: \ddd reads up to three digits, so \0655 is \065 then 5, giving A5, while \256
// exceeds 255 and stays; \x4 lacks its second hex digit and stays.
TEST(LiteralsTest, LuaStrings) {
    const std::vector<ValueCase> cases = {
        {"single quotes", "'-a'", true, "-a"},
        {"simple escapes", R"("\a\b\f\n\r\t\v\\\"\'")", true, "\a\b\f\n\r\t\v\\\"'"},
        {"backslash and a line break: LF, CR, CRLF, LFCR", "\"1\\\n2\\\r3\\\r\n4\\\n\r5\"", true,
         "1\n2\n3\n4\n5"},
        {"\\z skips blanks and line breaks", "\"a\\z \n\t b\"", true, "ab"},
        {"\\xhh: exactly two hex digits", R"("\x41\x4a\x4")", true, "AJ\\x4"},
        {"\\ddd: up to three digits, at most 255", R"("\65\0655\255\256")", true, "AA5\xFF\\256"},
        {"\\u{...}", R"("\u{41}\u{4E2D}\u{1F600}\u{10FFFF}")", true,
         "A\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"\\u{...} that Lua rejects stays as written", R"("\u{110000}\u{}\u41\u{41")", true,
         "\\u{110000}\\u{}\\u41\\u{41"},
        {"a surrogate is written as Lua writes it", R"("\u{D800}")", true, "\xED\xA0\x80"},
        {"an unknown escape stays", R"("\q")", true, "\\q"},
        {"unterminated", "\"ab\\", false, "ab\\"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(luaStringValue(c.token, c.terminated), c.value);
    }
}

// A long bracket closes only on a closer of its own level, so ]] inside [==[...]==] is text. One
// leading line break is dropped, a CRLF counting as one, and later breaks of any kind become LF.
// Backslashes are never escapes, and an unterminated string keeps everything after its opener.
TEST(LiteralsTest, LuaLongStrings) {
    const std::vector<ValueCase> cases = {
        {"level 0", "[[a]]", true, "a"},
        {"level 2 holding a lower closer", "[==[a]]b]==]", true, "a]]b"},
        {"the first line break is dropped", "[[\nab]]", true, "ab"},
        {"a first CRLF is dropped whole", "[[\r\nab]]", true, "ab"},
        {"line breaks inside become LF", "[[a\r\nb\rc\n\rd]]", true, "a\nb\nc\nd"},
        {"no escapes", R"([[\n]])", true, "\\n"},
        {"unterminated", "[==[abc]]", false, "abc]]"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(luaLongStringValue(c.token, c.terminated), c.value);
    }
}

// A leading 0 makes the rest octal, so 012 is 10 and 09 fails; 0x, 0X and $ introduce hex and need
// at least one digit. The largest accepted value is 4294967295, 2^32 - 1, and one more yields
// nullopt.
TEST(LiteralsTest, IntegerValues) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"0", 0},
        {"1", 1},
        {"00", 0},
        {"012", 10},
        {"09", std::nullopt},
        {"0x1F", 31},
        {"$1f", 31},
        {"0X0", 0},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"4294967295", 4294967295ll},
        {"4294967296", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(integerValue(text), value);
    }
}

// Each lookup pairs a number as a reference would write it with the text expected, or nullopt when
// no entry should be found.
struct WtsCase {
    const char* name;
    std::string wts;
    std::vector<std::pair<std::string, std::optional<std::string>>> lookups;
};

// Lookups ignore leading zeros on both sides, so 001 finds STRING 1 and 0007 finds STRING 007. The
// text is the lines between the brace lines, joined with the file's own line breaks and without
// the last one; only a line holding a lone brace and blanks counts as a brace line, so {a} and "
// }x" stay text. A later duplicate number never replaces the first.
TEST(TriggerStringsTest, Entries) {
    const std::vector<WtsCase> cases = {
        {"as World Editor writes it (BOM, CRLF)",
         "\xEF\xBB\xBFSTRING 1\r\n{\r\n-one\r\n}\r\n\r\nSTRING 2\r\n// Trigger: x\r\n{\r\n"
         "two\r\nlines\r\n}\r\n",
         {{"1", "-one"}, {"001", "-one"}, {"2", "two\r\nlines"}, {"3", std::nullopt}}},
        {"LF, leading zeros on the entry, blanks around",
         "  STRING   007  \n\n{\n-seven\n}  \n",
         {{"7", "-seven"}, {"0007", "-seven"}}},
        {"braces inside the text are text; an empty text",
         "STRING 1\n{\n{a}\n }x\n}\nSTRING 2\n{\n}\n",
         {{"1", "{a}\n }x"}, {"2", ""}}},
        {"duplicate numbers: the first counts",
         "STRING 5\n{\nfirst\n}\nSTRING 05\n{\nsecond\n}\n",
         {{"5", "first"}}},
        {"no opening brace: the entry is dropped, reading goes on at that line",
         "STRING 1\nnot a brace\nSTRING 2\n{\ntwo\n}\n",
         {{"1", std::nullopt}, {"2", "two"}}},
        {"no closing brace: a later entry's closing line ends it",
         "STRING 1\n{\nopen\nSTRING 2\n{\ntwo\n}\n",
         {{"1", "open\nSTRING 2\n{\ntwo"}, {"2", std::nullopt}}},
        {"no closing line at all: dropped", "STRING 1\n{\nopen", {{"1", std::nullopt}}},
        {"not entry lines", "STRING\nSTRINGS 1\nSTRING x\n{\nx\n}\n", {{"1", std::nullopt}}},
        {"empty", "", {{"0", std::nullopt}}},
    };
    for (const WtsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TriggerStrings strings(c.wts);
        for (const auto& [number, text] : c.lookups) {
            SCOPED_TRACE(number);
            const auto found = strings.find(number);
            // find yields a view, copied into an owned string so the optional can be compared with
            // the expected row.
            EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, text);
        }
    }
}

// referenceNumber accepts only the exact uppercase prefix TRIGSTR_ at the very start, followed by
// one or more decimal digits up to the end, and returns those digits as written, leading zeros
// included.
TEST(TriggerStringsTest, References) {
    EXPECT_EQ(TriggerStrings::referenceNumber("TRIGSTR_001"),
              std::optional<std::string_view>("001"));
    EXPECT_EQ(TriggerStrings::referenceNumber("TRIGSTR_9"), std::optional<std::string_view>("9"));
    for (const char* text : {"TRIGSTR_", "TRIGSTR_1a", "trigstr_1", "TRIGSTR_-1", " TRIGSTR_1"}) {
        EXPECT_EQ(TriggerStrings::referenceNumber(text), std::nullopt) << text;
    }
    // The lambda returns its local object, whether elided or moved; find on the result must still
    // yield kept after the lambda's scope has ended.
    const TriggerStrings moved = [] {
        TriggerStrings strings("STRING 1\n{\nkept\n}\n");
        return strings;
    }();
    EXPECT_EQ(moved.find("1"), std::optional<std::string_view>("kept"));
}

} // namespace
} // namespace quorvell::deep
