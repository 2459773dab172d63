// Hostile and broken scripts: every one gives defined rows, in bounded time and memory.
#include "base/Utf8.h"
#include "deep/CommandFinder.h"
#include "deep/flow/Bounds.h"
#include "deep/triggers/Rows.h"
#include "tests/deep/DeepTestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"a call left open is closed by the next statement, and counts",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-x\", true\n" + reg,
         kJass,
         {"registered|" P "1|-x|true||1", "registered|" P "1|-ok|true||2"}},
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
        {"chains of globals nine and three deep resolve",
         "globals\nstring A1 = A2\nstring A2 = A3\nstring A3 = A4\nstring A4 = A5\n"
         "string A5 = A6\nstring A6 = A7\nstring A7 = A8\nstring A8 = A9\nstring A9 = \"-9\"\n"
         "string B1 = B2\nstring B2 = B3\nstring B3 = \"-3\"\nendglobals\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), A1, true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), B1, true)\n",
         kJass,
         {"registered|" P "1|-9|true||15", "registered|" P "1|-3|true||16"}},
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
    // Within the parsers' depth cap (syntax::kMaxDepth) the comparison is read; beyond it,
    // not. F runs from no entry point, which changes nothing here.
    EXPECT_EQ(rowsOf(nested(150), kJass), std::vector<std::string>{"compared||-deep||F|2"});
    EXPECT_EQ(rowsOf(nested(10000), kJass), std::vector<std::string>{});
    // Brackets left open in JASS end with the line's statement.
    EXPECT_EQ(rowsOf("set x = " + repeat("(", 10000) + "\n" +
                         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-ok\", true)\n",
                     kJass),
              std::vector<std::string>{"registered|" P "1|-ok|true||2"});
    // Lua: ten thousand nested tables, blocks and named functions; the same nesting within
    // the cap is read.
    EXPECT_EQ(rowsOf("x = " + repeat("{", 10000) + repeat("}", 10000), kLua),
              std::vector<std::string>{});
    const std::string luaCompare = "if " + compare + " then end";
    EXPECT_EQ(rowsOf(repeat("do ", 150) + luaCompare + repeat(" end", 150), kLua),
              std::vector<std::string>{"compared||-deep|||1"});
    EXPECT_EQ(rowsOf(repeat("do ", 10000) + luaCompare + repeat(" end", 10000), kLua),
              std::vector<std::string>{});
    const auto functions = [](int depth) {
        std::string out;
        for (int i = 0; i < depth; ++i) {
            out += "function f" + std::to_string(i) + "() ";
        }
        out +=
            "TriggerRegisterPlayerChatEvent(t, Player(0), \"-in\", true)" + repeat(" end", depth);
        return out + "\nTriggerRegisterPlayerChatEvent(t, Player(0), \"-out\", true)";
    };
    EXPECT_EQ(rowsOf(functions(150), kLua),
              (std::vector<std::string>{"registered|" P "1|-in|true|f149|1",
                                        "registered|" P "1|-out|true||2"}));
    EXPECT_EQ(rowsOf(functions(10000), kLua),
              std::vector<std::string>{"registered|" P "1|-out|true||2"});
}

// Joins of joins cannot grow texts without bound: a text longer than flow::kMaxTextBytes
// is unknown and gives no row, and all rows together take at most
// triggers::kRowBytesBeyondScript beyond the script's size.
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
    EXPECT_TRUE(findCommands(doubling("ab", 10), kJass, none).empty()); // 2,048 bytes
    EXPECT_TRUE(findCommands(doubling(std::string(64 << 10, 'x'), 5), kJass, none).empty());

    const auto literal = [](std::size_t bytes) {
        return "call TriggerRegisterPlayerChatEvent(t, Player(0), \"" + std::string(bytes, 'z') +
               "\", true)\n";
    };
    EXPECT_EQ(findCommands(literal(flow::kMaxTextBytes), kJass, none).size(), 1u);
    EXPECT_TRUE(findCommands(literal(flow::kMaxTextBytes + 1), kJass, none).empty());

    // More rows of the longest texts than the budget holds.
    const std::string longest(flow::kMaxTextBytes, 'y');
    const std::size_t calls = (triggers::kRowBytesBeyondScript / longest.size()) * 5 / 4;
    const std::string manyCalls =
        "globals\nstring BIG = \"" + longest + "\"\nendglobals\n" +
        repeat("call TriggerRegisterPlayerChatEvent(t, Player(0), BIG, true)\n",
               static_cast<int>(calls));
    const auto rows = findCommands(manyCalls, kJass, none);
    std::size_t bytes = 0;
    for (const CommandRow& row : rows) {
        ASSERT_EQ(row.command, longest);
        bytes += row.command.size() + row.player.size() + row.match.size() + row.function.size();
    }
    EXPECT_GT(rows.size(), 0u);
    EXPECT_LT(rows.size(), calls);
    EXPECT_LE(bytes, triggers::kRowBytesBeyondScript + manyCalls.size());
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

// A script twice the size of the largest shared map's, of ordinary code, with a
// registration at its very end: read whole, in bounded time (the test's timeout) and in
// memory linear in its size (the tree holds every token and node: a few times the
// script).
TEST(BadInputTest, ALargeScript) {
    constexpr std::size_t kSize = std::size_t{32} << 20;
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
        const long scriptKiB = static_cast<long>(script.size() >> 10);
        EXPECT_LT(after - before, 16 * scriptKiB) << "KiB beyond the script's own memory";
    }
}

// The hostile scripts of the deep scan's bounds, in JASS and in Lua: each ends (no time
// is asserted; the test's timeout is the bound), every row is well formed, and what the
// bounds leave of each is what they promise.
struct HostileCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> present; // "kind|command" of rows that must be there
    std::vector<std::string> absent;  // commands no row may have
    std::size_t rowCount = 0;         // when not 0, exactly this many rows
};

std::string numbered(const std::string& before, int i, const std::string& after) {
    return before + std::to_string(i) + after;
}

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    {
        constexpr int kWrappers = 20000;
        std::string jass = "function W0 takes string s returns nothing\n"
                           "call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\n"
                           "endfunction\n";
        std::string lua =
            "function W0(s) TriggerRegisterPlayerChatEvent(t, Player(0), s, true) end\n";
        for (int i = 1; i < kWrappers; ++i) {
            jass += numbered("function W", i, " takes string s returns nothing\n") +
                    numbered("call W", i - 1, "(s)\nendfunction\n");
            lua += numbered("function W", i, "(s) ") + numbered("W", i - 1, "(s) end\n");
        }
        const std::string calls = numbered("W", kWrappers - 1, "(\"-deep\")\nW3(\"-shallow\")\n");
        cases.push_back({"20,000 wrappers, each calling the one before",
                         jass + "function main takes nothing returns nothing\ncall " +
                             numbered("W", kWrappers - 1, "(\"-deep\")\ncall W3(\"-shallow\")\n") +
                             "endfunction\n",
                         kJass,
                         {"registered|-shallow"},
                         {}});
        cases.push_back({"Lua: 20,000 wrappers", lua + calls, kLua, {"registered|-shallow"}, {}});
    }
    {
        std::string jass = "\"a\"";
        std::string lua = "\"a\"";
        for (int i = 1; i < 200000; ++i) {
            jass += " + \"a\"";
            lua += " .. \"a\"";
        }
        cases.push_back({"a join of 200,000 literals",
                         "function main takes nothing returns nothing\n"
                         "call TriggerRegisterPlayerChatEvent(t, Player(0), " +
                             jass + ", true)\nif GetEventPlayerChatString() == " + jass +
                             " then\nendif\nendfunction\n",
                         kJass,
                         {},
                         {}});
        cases.push_back({"Lua: a join of 200,000 literals",
                         "TriggerRegisterPlayerChatEvent(t, Player(0), " + lua +
                             ", true)\nif GetEventPlayerChatString() == " + lua + " then end\n",
                         kLua,
                         {},
                         {}});
    }
    {
        constexpr int kGlobals = 100000;
        std::string jass = "globals\nstring G0 = \"ab\"\n";
        std::string lua = "G0 = \"ab\"\n";
        for (int i = 1; i < kGlobals; ++i) {
            const std::string before = "G" + std::to_string(i - 1);
            jass += numbered("string G", i, " = ") + before + " + " + before + "\n";
            lua += numbered("G", i, " = ") + before + " .. " + before + "\n";
        }
        const std::string last = "G" + std::to_string(kGlobals - 1);
        cases.push_back({"100,000 globals, each made of the one before twice",
                         jass +
                             "endglobals\nfunction main takes nothing returns nothing\n"
                             "call TriggerRegisterPlayerChatEvent(t, Player(0), " +
                             last +
                             ", true)\ncall TriggerRegisterPlayerChatEvent(t, Player(0), G3, "
                             "true)\nendfunction\n",
                         kJass,
                         {"registered|" + repeat("ab", 8)},
                         {}});
        cases.push_back({"Lua: 100,000 globals",
                         lua + "TriggerRegisterPlayerChatEvent(t, Player(0), " + last +
                             ", true)\nTriggerRegisterPlayerChatEvent(t, Player(0), G3, true)\n",
                         kLua,
                         {"registered|" + repeat("ab", 8)},
                         {}});
    }
    {
        constexpr int kIfs = 100000;
        const std::string inner = "if GetEventPlayerChatString() == \"-in\" then\n";
        cases.push_back({"100,000 nested if blocks",
                         "function main takes nothing returns nothing\n" +
                             repeat("if a then\n", kIfs) + inner + "endif\n" +
                             repeat("endif\n", kIfs) +
                             "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-after\", true)\n"
                             "endfunction\n",
                         kJass,
                         {"registered|-after"},
                         {"-in"}});
        cases.push_back({"Lua: 100,000 nested if blocks",
                         repeat("if a then\n", kIfs) + inner + "end\n" + repeat("end\n", kIfs) +
                             "TriggerRegisterPlayerChatEvent(t, Player(0), \"-after\", true)\n",
                         kLua,
                         {"registered|-after"},
                         {"-in"}});
    }
    {
        constexpr int kComparisons = 300000;
        std::string jass = "function main takes nothing returns nothing\n"
                           "local string s = GetEventPlayerChatString()\n";
        std::string lua = "local s = GetEventPlayerChatString()\n";
        for (int i = 0; i < kComparisons; ++i) {
            jass += numbered("if s == \"-c", i, "\" then\nendif\n");
            lua += numbered("if s == \"-c", i, "\" then end\n");
        }
        const std::string last = numbered("compared|-c", kComparisons - 1, "");
        cases.push_back({"300,000 comparisons in one function",
                         jass + "endfunction\n",
                         kJass,
                         {"compared|-c0", last},
                         {},
                         kComparisons});
        cases.push_back(
            {"Lua: 300,000 comparisons", lua, kLua, {"compared|-c0", last}, {}, kComparisons});
    }
    {
        // Each registration reads the players of the variable: the function is looked
        // through once, not once per registration.
        constexpr int kRegistrations = 100000;
        std::string jass = "function main takes nothing returns nothing\n"
                           "local player p = Player(2)\n";
        for (int i = 0; i < kRegistrations; ++i) {
            jass += numbered("call TriggerRegisterPlayerChatEvent(t, p, \"-r", i, "\", true)\n");
        }
        cases.push_back({"100,000 registrations for one player variable",
                         jass + "endfunction\n",
                         kJass,
                         {"registered|-r0", numbered("registered|-r", kRegistrations - 1, "")},
                         {},
                         kRegistrations});
    }
    {
        // Each read of the local sees the assignment before it; a chain of them is followed
        // back a few steps, then the read takes every value the local has: all pieces.
        constexpr int kAssignments = 100000;
        std::string jass = "function main takes nothing returns nothing\n"
                           "local string s = GetEventPlayerChatString()\n";
        for (int i = 0; i < kAssignments; ++i) {
            jass += numbered("set s = SubString(s, 1, 9)\nif s == \"-c", i, "\" then\nendif\n");
        }
        cases.push_back({"a local given 100,000 values, each read after it is given",
                         jass + "endfunction\n",
                         kJass,
                         {"part|-c0", numbered("part|-c", kAssignments - 1, "")},
                         {},
                         kAssignments});
    }
    {
        // An if of 100,000 statements between the assignments and 10,000 reads: looking
        // for the assignment each read sees stops at its bounds.
        std::string jass = "function main takes nothing returns nothing\n"
                           "local string s = GetEventPlayerChatString()\n"
                           "set s = StringCase(s, false)\n"
                           "if GetRandomInt(0, 1) == 0 then\n" +
                           repeat("call DoNothing()\n", 100000) + "endif\n";
        for (int i = 0; i < 10000; ++i) {
            jass += numbered("if s == \"-r", i, "\" then\nendif\n");
        }
        cases.push_back({"an if of 100,000 statements before 10,000 reads of a local",
                         jass + "endfunction\n",
                         kJass,
                         {"compared|-r0", "compared|-r9999"},
                         {},
                         10000});
    }
    {
        // 20,000 functions, each running a name made at run time from a long prefix of its
        // own: matching every function against every prefix would compare 400 million
        // pairs of 200-byte starts.
        constexpr int kFunctions = 20000;
        const std::string start(200, 'X');
        std::string jass;
        for (int i = 0; i < kFunctions; ++i) {
            jass += numbered("function " + start + "F", i, " takes nothing returns nothing\n");
            jass += numbered("call ExecuteFunc(\"" + start, i, "_\" + udg_s)\n");
            jass += numbered("call TriggerRegisterPlayerChatEvent(t, Player(0), \"-f", i,
                             "\", true)\nendfunction\n");
        }
        cases.push_back({"20,000 ExecuteFunc calls with names made at run time",
                         jass,
                         kJass,
                         {"registered|-f0", numbered("registered|-f", kFunctions - 1, "")},
                         {},
                         kFunctions});
    }
    cases.push_back({"mutual recursion: wrappers, getters and helpers",
                     "function A takes string s returns nothing\ncall B(s)\n"
                     "call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\nendfunction\n"
                     "function B takes string s returns nothing\ncall A(s + \"x\")\nendfunction\n"
                     "function G takes nothing returns string\nreturn G() + H()\nendfunction\n"
                     "function H takes nothing returns string\nreturn G()\nendfunction\n"
                     "function P takes string m, string c returns boolean\n"
                     "return Q(m, c) or m == c\nendfunction\n"
                     "function Q takes string m, string c returns boolean\nreturn P(m, c)\n"
                     "endfunction\n"
                     "function main takes nothing returns nothing\ncall A(\"-loop\")\n"
                     "call TriggerRegisterPlayerChatEvent(t, Player(0), G(), true)\n"
                     "if P(GetEventPlayerChatString(), \"-help\") then\nendif\nendfunction\n",
                     kJass,
                     {"registered|-loop", "compared|-help"},
                     {}});
    cases.push_back(
        {"Lua: mutual recursion",
         "function A(s) B(s) TriggerRegisterPlayerChatEvent(t, Player(0), s, true) end\n"
         "function B(s) A(s .. \"x\") end\n"
         "function G() return G() .. H() end\nfunction H() return G() end\n"
         "function P(m, c) return Q(m, c) or m == c end\n"
         "function Q(m, c) return P(m, c) end\n"
         "A(\"-loop\")\nTriggerRegisterPlayerChatEvent(t, Player(0), G(), true)\n"
         "if P(GetEventPlayerChatString(), \"-help\") then end\n",
         kLua,
         {"registered|-loop", "compared|-help"},
         {}});
    return cases;
}

TEST(BadInputTest, HostileScriptsEndWithinTheirBounds) {
    const TriggerStrings none;
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<CommandRow> rows = findCommands(c.script, c.language, none);
        std::vector<std::string> found;
        std::int32_t line = 1;
        for (const CommandRow& row : rows) {
            EXPECT_LE(row.command.size(), flow::kMaxTextBytes);
            EXPECT_GE(row.line, line);
            line = row.line;
            found.push_back(std::string(kindName(row.kind)) + "|" + row.command);
            for (const std::string& absent : c.absent) {
                EXPECT_NE(row.command, absent);
            }
        }
        for (const std::string& present : c.present) {
            EXPECT_NE(std::find(found.begin(), found.end(), present), found.end()) << present;
        }
        if (c.rowCount != 0) {
            EXPECT_EQ(rows.size(), c.rowCount);
        }
    }
}

} // namespace
} // namespace quorvell::deep
