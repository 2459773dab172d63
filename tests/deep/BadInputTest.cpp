// Hostile and broken scripts: every one gives defined rows, in bounded time and memory.
#include "base/Utf8.h"
#include "deep/CommandFinder.h"
#include "tests/deep/DeepTestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

constexpr ScriptLanguage kJass = ScriptLanguage::jass;
constexpr ScriptLanguage kLua = ScriptLanguage::lua;

std::vector<std::string> rowsOf(const std::string& script, ScriptLanguage language) {
    const TriggerStrings none;
    return testing::describe(findCommands(script, language, none));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

struct BadCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> rows;
};

TEST(BadInputTest, BrokenScripts) {
    const std::string reg = "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-ok\", true)\n";
    const std::vector<BadCase> cases = {
        {"a string left open swallows what follows",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-x, true)\n" + reg,
         kJass,
         {}},
        {"a lone quote", "\"", kJass, {}},
        {"a lone rawcode quote runs to the end", "set x = '\n" + reg, kJass, {}},
        {"an unterminated comment at the end",
         reg + "// the end",
         kJass,
         {"registered|" P "1|-ok|true||1"}},
        {"a call left open is closed by the next statement",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-x\", true\n" + reg,
         kJass,
         {"registered|" P "1|-ok|true||2"}},
        {"closers without openers", ")))]]]}}}\n" + reg, kJass, {"registered|" P "1|-ok|true||2"}},
        {"registration calls nested a hundred deep",
         repeat("TriggerRegisterPlayerChatEvent(", 100) + "\n",
         kJass,
         {}},
        {"the native's name is the last token", "call TriggerRegisterPlayerChatEvent", kJass, {}},
        {"globals defined by each other, and one from itself",
         "globals\nstring A = B\nstring B = A\nstring C = C + \"x\"\nendglobals\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), A, true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), C, true)\n",
         kJass,
         {}},
        {"a chain of globals nine deep does not resolve, three deep does",
         "globals\nstring A1 = A2\nstring A2 = A3\nstring A3 = A4\nstring A4 = A5\n"
         "string A5 = A6\nstring A6 = A7\nstring A7 = A8\nstring A8 = A9\nstring A9 = \"-9\"\n"
         "string B1 = B2\nstring B2 = B3\nstring B3 = \"-3\"\nendglobals\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), A1, true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), B1, true)\n",
         kJass,
         {"registered|" P "1|-3|true||16"}},
        {"Lua: an unterminated long string",
         "TriggerRegisterPlayerChatEvent(t, Player(0), [[-x",
         kLua,
         {}},
        {"Lua: an unterminated long comment",
         "--[==[ TriggerRegisterPlayerChatEvent(t, Player(0), \"-x\", true) ]]",
         kLua,
         {}},
        {"Lua: ends and untils without blocks",
         "end end until x end\nTriggerRegisterPlayerChatEvent(t, Player(0), \"-ok\", true)\n",
         kLua,
         {"registered|" P "1|-ok|true||2"}},
        {"Lua: a function header that is not one",
         "function 5 TriggerRegisterPlayerChatEvent(t, Player(0), \"-ok\", true) end",
         kLua,
         {"registered|" P "1|-ok|true||1"}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(c.script, c.language), c.rows);
    }
}

TEST(BadInputTest, DeepNesting) {
    const std::string compare = "GetEventPlayerChatString() == \"-deep\"";
    const auto nested = [&](int depth) {
        return "function F takes nothing returns nothing\nif " + repeat("(", depth) + compare +
               repeat(")", depth) + " then\nendif\nendfunction\n";
    };
    // Within the depth the finder follows, the comparison is read; beyond it, not.
    EXPECT_EQ(rowsOf(nested(1000), kJass), std::vector<std::string>{"compared||-deep||F|2"});
    EXPECT_EQ(rowsOf(nested(10000), kJass), std::vector<std::string>{});
    // Brackets left open in JASS end with the line's statement.
    EXPECT_EQ(rowsOf("set x = " + repeat("(", 10000) + "\n" +
                         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-ok\", true)\n",
                     kJass),
              std::vector<std::string>{"registered|" P "1|-ok|true||2"});
    // Lua: ten thousand nested tables, blocks and named functions.
    EXPECT_EQ(rowsOf("x = " + repeat("{", 10000) + repeat("}", 10000), kLua),
              std::vector<std::string>{});
    EXPECT_EQ(rowsOf(repeat("do ", 10000) + compare + repeat(" end", 10000), kLua),
              std::vector<std::string>{"compared||-deep|||1"});
    std::string functions;
    for (int i = 0; i < 10000; ++i) {
        functions += "function f" + std::to_string(i) + "() ";
    }
    functions +=
        "TriggerRegisterPlayerChatEvent(t, Player(0), \"-in\", true)" + repeat(" end", 10000);
    functions += "\nTriggerRegisterPlayerChatEvent(t, Player(0), \"-out\", true)";
    // Named functions are followed 256 deep; the innermost followed one names the row.
    EXPECT_EQ(rowsOf(functions, kLua),
              (std::vector<std::string>{"registered|" P "1|-in|true|f255|1",
                                        "registered|" P "1|-out|true||2"}));
}

// Joins of joins cannot grow texts without bound: a value may not pass 1 MiB, and all
// rows together take at most 64 MiB beyond the script's size.
TEST(BadInputTest, TextsThatMultiplyAreBounded) {
    const auto doubling = [](const std::string& seed, int levels) {
        std::string script = "globals\nstring D0 = \"" + seed + "\"\n";
        for (int i = 1; i <= levels; ++i) {
            script += "string D" + std::to_string(i) + " = D" + std::to_string(i - 1) + " + D" +
                      std::to_string(i - 1) + "\n";
        }
        return script + "endglobals\ncall TriggerRegisterPlayerChatEvent(t, Player(0), D" +
               std::to_string(levels) + ", true)\n";
    };
    const TriggerStrings none;
    const auto within = findCommands(doubling("ab", 7), kJass, none);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].command, repeat("ab", 128));
    EXPECT_TRUE(findCommands(doubling(std::string(64 << 10, 'x'), 5), kJass, none).empty());

    const std::string big(std::size_t{1} << 20, 'y');
    const std::string manyCalls =
        "globals\nstring BIG = \"" + big + "\"\nendglobals\n" +
        repeat("call TriggerRegisterPlayerChatEvent(t, Player(0), BIG, true)\n", 200);
    const auto rows = findCommands(manyCalls, kJass, none);
    std::size_t bytes = 0;
    for (const CommandRow& row : rows) {
        EXPECT_EQ(row.command, big);
        bytes += row.command.size();
    }
    EXPECT_GT(rows.size(), 0u);
    EXPECT_LT(rows.size(), 200u);
    EXPECT_LE(bytes, (std::size_t{64} << 20) + manyCalls.size());
}

// Random bytes, and a real-looking script with random bytes changed: every row's
// strings are valid UTF-8, lines count from 1 and never go back.
TEST(BadInputTest, JunkGivesWellFormedRows) {
    const std::string seed =
        "globals\nconstant string C = \"-c\" + \"d\"\nendglobals\n"
        "function W takes player p, string s returns nothing\n"
        "call TriggerRegisterPlayerChatEvent(t, p, s, true)\nendfunction\n"
        "function F takes nothing returns nothing\nlocal string s = GetEventPlayerChatString()\n"
        "if SubString(s, 0, 2) == \"-a\" or StringCase(s, false) != \"\\x\xE4\xB8\" then\n"
        "call W(Player(1), C)\ncall TriggerRegisterPlayerChatEvent(t, Player(0), \"TRIGSTR_1\", "
        "true)\nendif\nendfunction\n"
        "function a.b:c(x) TriggerRegisterPlayerChatEvent(t, x, [[\r\n-l]] .. 'm', false) end\n"
        "obj:c(\"-o\") --[[ c ]] -- d\n";
    const TriggerStrings strings("STRING 1\n{\n-wts\xFF\n}\n");
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string script = seed;
        if (round % 3 == 0) {
            script.assign(static_cast<std::size_t>(random() % 512), '\0');
            for (char& c : script) {
                c = static_cast<char>(random() % 256);
            }
            script += seed.substr(random() % seed.size());
        } else {
            for (int flips = 0; flips < 1 + round % 8; ++flips) {
                script[random() % script.size()] = static_cast<char>(random() % 256);
            }
        }
        for (const ScriptLanguage language : {kJass, kLua}) {
            std::int32_t line = 1;
            for (const CommandRow& row : findCommands(script, language, strings)) {
                for (const std::string* cell :
                     {&row.player, &row.command, &row.match, &row.function}) {
                    ASSERT_EQ(utf8::sanitized(*cell), *cell) << script;
                }
                ASSERT_GE(row.line, line) << script;
                line = row.line;
            }
        }
    }
}

// A 256 MiB script of ordinary code, a registration at its very end: read whole, in
// bounded time (the test's timeout) and with little memory besides the script itself.
TEST(BadInputTest, AQuarterGibibyteScript) {
    constexpr std::size_t kSize = std::size_t{256} << 20;
    const std::string chunk =
        "function Trig_Spawn_Actions takes nothing returns nothing\r\n"
        "    local integer i = 0\r\n"
        "    // spawn the next wave\r\n"
        "    loop\r\n"
        "        exitwhen i > 11\r\n"
        "        call CreateNUnitsAtLoc( 1, 'hfoo', Player(i), GetRectCenter(gg_rct_A), 0.00 )\r\n"
        "        set udg_Name = udg_Prefix + \"wave \" + I2S(i)\r\n"
        "        set i = i + 1\r\n"
        "    endloop\r\n"
        "    if ( not ( GetUnitTypeId(GetTriggerUnit()) == 'h000' ) ) then\r\n"
        "        return\r\n"
        "    endif\r\n"
        "endfunction\r\n\r\n";
    std::string script = "globals\r\n    string udg_Prefix = \"-\"\r\n    string udg_Name\r\n"
                         "endglobals\r\n";
    script.reserve(kSize + 4096);
    std::size_t lines = 4;
    while (script.size() + chunk.size() < kSize) {
        script += chunk;
        lines += 14;
    }
    script +=
        "function InitTrig_Last takes nothing returns nothing\r\n"
        "    call TriggerRegisterPlayerChatEvent( t, Player(0), udg_Prefix + \"last\", true )\r\n"
        "endfunction\r\n";
    const long before = quorvell::testing::peakRssKiB();
    const TriggerStrings none;
    const std::vector<CommandRow> rows = findCommands(script, kJass, none);
    const long after = quorvell::testing::peakRssKiB();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(testing::describe(rows[0]),
              "registered|" P "1|-last|true |InitTrig_Last|" + std::to_string(lines + 2));
    if (before >= 0 && after >= 0) {
        EXPECT_LT(after - before, 64 * 1024) << "KiB beyond the script's own memory";
    }
}

} // namespace
} // namespace quorvell::deep
