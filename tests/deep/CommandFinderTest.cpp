// The command finder on small scripts: one row of the table per form it reads (or
// must not read), each with the rows it gives.
#include "deep/CommandFinder.h"
#include "tests/deep/DeepTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

struct FinderCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> rows; // testing::describe of each expected row
    std::string wts = {};
};

constexpr ScriptLanguage kJass = ScriptLanguage::jass;
constexpr ScriptLanguage kLua = ScriptLanguage::lua;

void runCases(const std::vector<FinderCase>& cases) {
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TriggerStrings strings(c.wts);
        EXPECT_EQ(testing::describe(findCommands(c.script, c.language, strings)), c.rows);
    }
}

TEST(CommandFinderTest, JassRegistrations) {
    runCases({
        {"World Editor output",
         "function InitTrig_A takes nothing returns nothing\n"
         "    set gg_trg_A = CreateTrigger(  )\n"
         "    call TriggerRegisterPlayerChatEvent( gg_trg_A, Player(0), \"-a\", true )\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-a|true |InitTrig_A|3"}},
        {"no blanks, blanks inside Player( )",
         "call TriggerRegisterPlayerChatEvent(t,Player( 3 ),\"-b\",false)",
         kJass,
         {"registered|" P "4|-b|false||1"}},
        {"the window's number rule: large, and hexadecimal read as 0",
         "call TriggerRegisterPlayerChatEvent(t, Player(2147483647), \"-c\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0x1F), \"-d\", true)\n",
         kJass,
         {"registered|" P "2147483648|-c|true||1", "registered|" P "1|-d|true||2"}},
        {"other players as written, trimmed",
         "call TriggerRegisterPlayerChatEvent(t, Player(i), \"-e\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t,   GetEnumPlayer() , \"-f\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, ConvertedPlayer(2), \"-g\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(-1), \"-h\", true)\n",
         kJass,
         {"registered|Player(i)|-e|true||1", "registered|GetEnumPlayer()|-f|true||2",
          "registered|ConvertedPlayer(2)|-g|true||3", "registered|Player(-1)|-h|true||4"}},
        {"flag text up to the first bracket, as the window cuts it",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-i\", IsOn(x) )\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-j\")\n",
         kJass,
         {"registered|" P "1|-i|IsOn(x||1", "registered|" P "1|-j|||2"}},
        {"a registration in a loop, and one whose result is kept",
         "function F takes nothing returns nothing\n"
         "    local integer i = 0\n"
         "    loop\n"
         "        exitwhen i > 11\n"
         "        call TriggerRegisterPlayerChatEvent(t, Player(i), \"-loop\", true)\n"
         "        set i = i + 1\n"
         "    endloop\n"
         "    set e = TriggerRegisterPlayerChatEvent(t, Player(1), \"-kept\", true)\n"
         "endfunction\n",
         kJass,
         {"registered|Player(i)|-loop|true|F|5", "registered|" P "2|-kept|true|F|8"}},
        {"escapes in the text",
         R"(call TriggerRegisterPlayerChatEvent(t, Player(0), "-say \"hi\"\\\t", true))"
         "\n"
         R"(call TriggerRegisterPlayerChatEvent(t, Player(0), "\q\\", true))",
         kJass,
         {"registered|" P "1|-say \"hi\"\\\t|true||1", "registered|" P "1|\\q\\|true||2"}},
        {"a comparison inside a registration's arguments comes after it",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-r\",\n"
         "    GetEventPlayerChatString() == \"-c\")\n",
         kJass,
         {"registered|" P "1|-r|\n    GetEventPlayerChatString(||1", "compared||-c|||2"}},
        {"the empty text is kept: a registration for every message",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"\", false)\n",
         kJass,
         {"registered|" P "1||false||1"}},
        {"texts that do not resolve give no row",
         "function F takes nothing returns nothing\n"
         "    local string s = \"-local\"\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), GetName(), true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), I2S(5), true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), names[1], true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), (\"-x\"), true)\n"
         "endfunction\n",
         kJass,
         {}},
    });
}

TEST(CommandFinderTest, JassGlobalsAndJoins) {
    const std::string globals = "globals\n"
                                "    constant string CMD_HELP = \"-help\"\n"
                                "    string PREFIX = \"-\"\n"
                                "    string JOINED = \"-go\" + \"to\"\n"
                                "    string CHAINED = PREFIX + \"chain\"\n"
                                "    string CHANGED = \"-old\"\n"
                                "    string UNSET\n"
                                "    string SHADOWED = \"-shadow\"\n"
                                "    integer COUNT = 5\n"
                                "endglobals\n";
    runCases({
        {"a constant, a global, joins of literals and globals",
         globals + "function F takes nothing returns nothing\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), CMD_HELP, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), PREFIX + \"x\", true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), JOINED, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), CHAINED, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"a\" + \"b\" + \"c\", "
                   "true)\n"
                   "endfunction\n",
         kJass,
         {"registered|" P "1|-help|true|F|12", "registered|" P "1|-x|true|F|13",
          "registered|" P "1|-goto|true|F|14", "registered|" P "1|-chain|true|F|15",
          "registered|" P "1|abc|true|F|16"}},
        {"globals assigned elsewhere, without a value, hidden, or not texts",
         globals + "function G takes nothing returns nothing\n"
                   "    local string SHADOWED\n"
                   "    set UNSET = \"-late\"\n"
                   "endfunction\n"
                   "function F takes nothing returns nothing\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), CHANGED, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), UNSET, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), SHADOWED, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), COUNT, true)\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), NOWHERE, true)\n"
                   "endfunction\n"
                   "function H takes nothing returns nothing\n"
                   "    set CHANGED = \"-new\"\n"
                   "endfunction\n",
         kJass,
         {}},
        {"a parameter hides a global of its name",
         globals + "function F takes string CMD_HELP returns nothing\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), CMD_HELP + \"!\", true)\n"
                   "endfunction\n",
         kJass,
         {}},
    });
}

TEST(CommandFinderTest, TriggerStrings) {
    const std::string wts = "\xEF\xBB\xBFSTRING 12\r\n// a comment\r\n{\r\n-wts\r\n}\r\n\r\n"
                            "STRING 0013\r\n{\r\n-two\r\nlines\r\n}\r\n";
    runCases({
        {"TRIGSTR literals, leading zeros, and a constant holding one",
         "globals\n"
         "    constant string T = \"TRIGSTR_13\"\n"
         "endglobals\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"TRIGSTR_012\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), T, true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"TRIGSTR_7\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"TRIGSTR_12x\", true)\n",
         kJass,
         {"registered|" P "1|-wts|true||4", "registered|" P "1|-two\r\nlines|true||5",
          "registered|" P "1|TRIGSTR_12x|true||7"},
         wts},
        {"a TRIGSTR literal in a comparison is compared as written",
         "function F takes nothing returns nothing\n"
         "    if GetEventPlayerChatString() == \"TRIGSTR_012\" then\n"
         "    endif\n"
         "endfunction\n",
         kJass,
         {"compared||TRIGSTR_012||F|2"},
         wts},
    });
}

TEST(CommandFinderTest, JassWrappers) {
    const std::string wrapper = "function Reg takes player p, string s, boolean b returns nothing\n"
                                "    call TriggerRegisterPlayerChatEvent(gg_trg, p, s, b)\n"
                                "endfunction\n";
    runCases({
        {"a wrapper passing player, text and flag on takes the caller's",
         wrapper + "function Init takes nothing returns nothing\n"
                   "    call Reg(Player(2), \"-x\", true)\n"
                   "    call Reg(GetEnumPlayer(), \"-y\" + \"z\", false )\n"
                   "endfunction\n",
         kJass,
         {"registered|" P "3|-x|true|Init|5", "registered|GetEnumPlayer()|-yz|false |Init|6"}},
        {"a wrapper with its own player and flag, registering twice",
         "function Reg2 takes string s returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, users[s__id], s, false )\n"
         "endfunction\n"
         "function Init takes nothing returns nothing\n"
         "    call Reg2(\"-q\")\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-q|true|Init|6", "registered|users[s__id]|-q|false |Init|6"}},
        {"a player passed on through an array keeps the caller's argument",
         "function Reg3 takes integer this, integer who, string input, boolean exact returns "
         "nothing\n"
         "    call TriggerRegisterPlayerChatEvent(self[this], users[who], input, exact)\n"
         "endfunction\n"
         "function Init takes nothing returns nothing\n"
         "    call Reg3(s__Trigger_create(function Act), USER_ANY, \"\", false)\n"
         "endfunction\n",
         kJass,
         {"registered|USER_ANY||false|Init|5"}},
        {"no second level, no call above the wrapper, no text that does not resolve",
         "function Early takes nothing returns nothing\n"
         "    call Reg(Player(0), \"-early\", true)\n"
         "endfunction\n" +
             wrapper +
             "function Outer takes string s returns nothing\n"
             "    call Reg(Player(0), s, true)\n"
             "endfunction\n"
             "function Init takes nothing returns nothing\n"
             "    call Outer(\"-deep\")\n"
             "    call Reg(Player(0), GetName(), true)\n"
             "    call Reg(Player(0))\n"
             "endfunction\n",
         kJass,
         {}},
    });
}

TEST(CommandFinderTest, JassComparisons) {
    const auto inFunction = [](const std::string& body) {
        return "function Act takes nothing returns nothing\n" + body + "endfunction\n";
    };
    runCases({
        {"direct, either side, == and !=",
         inFunction("    if GetEventPlayerChatString() == \"-air\" then\n"
                    "    elseif \"-boss\" != GetEventPlayerChatString() then\n"
                    "    endif\n"
                    "    return ( ( GetEventPlayerChatString() ) == ( \"-p\" ) )\n"),
         kJass,
         {"compared||-air||Act|2", "compared||-boss||Act|3", "compared||-p||Act|5"}},
        {"optimized: no blanks, not(...)",
         inFunction("if(not(GetEventPlayerChatString()==\"-pierce\"))then\nreturn false\nendif\n"),
         kJass,
         {"compared||-pierce||Act|2"}},
        {"prefixes through SubString from 0 and SubStringBJ from 1",
         inFunction("    if SubString(GetEventPlayerChatString(), 0, 5) == \"-gold\" then\n"
                    "    elseif SubStringBJ(GetEventPlayerChatString(), 1, 3) == \"-sa\" then\n"
                    "    elseif SubString(GetEventPlayerChatString(), 1, 5) == \"gold\" then\n"
                    "    elseif SubStringBJ(GetEventPlayerChatString(), 0, 5) == \"-gol\" then\n"
                    "    elseif SubStringBJ(GetEventPlayerChatString(), 8, 8) == \"1\" then\n"
                    "    endif\n"),
         kJass,
         {"prefix||-gold||Act|2", "prefix||-sa||Act|3"}},
        {"StringCase(s, false), alone and nested either way",
         inFunction("    if StringCase(GetEventPlayerChatString(), false) == \"-hi\" then\n"
                    "    elseif StringCase(SubString(GetEventPlayerChatString(), 0, 3), false) == "
                    "\"-ab\" then\n"
                    "    elseif SubStringBJ(StringCase(GetEventPlayerChatString(), false), 1, 3) "
                    "== \"-cd\" then\n"
                    "    elseif StringCase(GetEventPlayerChatString(), true) == \"-UP\" then\n"
                    "    endif\n"),
         kJass,
         {"compared||-hi||Act|2|anyCase", "prefix||-ab||Act|3|anyCase",
          "prefix||-cd||Act|4|anyCase"}},
        {"through variables the function set",
         inFunction("    local string s = GetEventPlayerChatString()\n"
                    "    local string t\n"
                    "    if s == \"-v\" then\n"
                    "    endif\n"
                    "    set t = SubString(GetEventPlayerChatString(), 0, 4)\n"
                    "    if t == \"-pre\" or SubStringBJ(s, 1, 2) == \"-s\" then\n"
                    "    endif\n"
                    "    set udg_s = StringCase(s, false)\n"
                    "    if udg_s == \"-low\" then\n"
                    "    endif\n"
                    "    set s = \"x\"\n"
                    "    if s == \"-no\" then\n"
                    "    endif\n") +
             "function Other takes nothing returns nothing\n"
             "    if t == \"-elsewhere\" or udg_s == \"-global\" then\n"
             "    endif\n"
             "endfunction\n",
         kJass,
         {"compared||-v||Act|4", "prefix||-pre||Act|7", "prefix||-s||Act|7",
          "compared||-low||Act|10|anyCase"}},
        {"not a whole operand, hashes, the matched text, the empty text",
         inFunction("    if GetEventPlayerChatString() + \"x\" == \"-a\" then\n"
                    "    elseif \"-b\" == GetEventPlayerChatString() + \"x\" then\n"
                    "    elseif I2S(1) + GetEventPlayerChatString() == \"-c\" then\n"
                    "    elseif StringHash(GetEventPlayerChatString()) == StringHash(\"-h\") then\n"
                    "    elseif GetEventPlayerChatStringMatched() == \"-m\" then\n"
                    "    elseif GetEventPlayerChatString() == \"\" then\n"
                    "    elseif GetEventPlayerChatString() == \"-d\" + \"e\" then\n"
                    "    endif\n"),
         kJass,
         {}},
        {"a getter stands for the chat message below its definition",
         "function Act takes nothing returns nothing\n"
         "    if GetChat() == \"-before\" then\n"
         "    endif\n"
         "endfunction\n"
         "function GetChat takes nothing returns string\n"
         "    return GetEventPlayerChatString()\n"
         "endfunction\n"
         "function Act2 takes nothing returns nothing\n"
         "    local string input = GetChat()\n"
         "    if GetChat() == \"-g\" or SubString(input, 0, 2) == \"-h\" then\n"
         "    endif\n"
         "endfunction\n",
         kJass,
         {"compared||-g||Act2|10", "prefix||-h||Act2|10"}},
    });
}

TEST(CommandFinderTest, LookAlikesInCommentsAndStrings) {
    runCases({
        {"JASS comments and strings",
         "// call TriggerRegisterPlayerChatEvent(t, Player(0), \"-c\", true)\n"
         "call BJDebugMsg(\"call TriggerRegisterPlayerChatEvent(t, Player(0), \\\"-s\\\", "
         "true)\")\n"
         "call BJDebugMsg(\"GetEventPlayerChatString() == \\\"-x\\\"\") // \"\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-real\", true) // \"-not\"\n",
         kJass,
         {"registered|" P "1|-real|true||4"}},
        {"a bare CR does not end a JASS comment, but counts as a line end",
         "// note\rcall TriggerRegisterPlayerChatEvent(t, Player(0), \"-hidden\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-seen\", true)\n",
         kJass,
         {"registered|" P "1|-seen|true||3"}},
        {"Lua comments, long comments of every level, and strings",
         "-- TriggerRegisterPlayerChatEvent(t, Player(0), \"-c\", true)\n"
         "--[[ TriggerRegisterPlayerChatEvent(t, Player(0), \"-d\", true) ]]\n"
         "--[==[ ]] TriggerRegisterPlayerChatEvent(t, Player(0), \"-e\", true) ]==]\n"
         "--[=x TriggerRegisterPlayerChatEvent(t, Player(0), \"-f\", true)\n"
         "print(\"TriggerRegisterPlayerChatEvent(t, Player(0), '-g', true)\")\n"
         "print([[GetEventPlayerChatString() == \"-h\"]])\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), \"-real\", true)\n",
         kLua,
         {"registered|" P "1|-real|true||7"}},
    });
}

TEST(CommandFinderTest, GluedOptimizerOutputAndLineEnds) {
    runCases({
        {"words glued with no separator: endfunctionfunction, returnendif",
         "function A takes nothing returns nothing\n"
         "local string s=GetEventPlayerChatString()\n"
         "if(s!=\"-x\")then\nreturnendif\n"
         "endfunctionfunction B takes nothing returns nothing\n"
         "if(s==\"-unbound\")then\nendif\n"
         "call TriggerRegisterPlayerChatEvent(t,Player(1),\"-y\",true)endfunction"
         "function C takes string v returns nothing\n"
         "call TriggerRegisterPlayerChatEvent(t,Player(2),v,true)endfunction"
         "function D takes nothing returns nothing\ncall C(\"-z\")endfunction",
         kJass,
         {"compared||-x||A|3", "registered|" P "2|-y|true|B|8", "registered|" P "3|-z|true|D|10"}},
        {"bare CRs between statements, as optimizers leave them",
         "function A takes nothing returns nothing\rif(GetEventPlayerChatString()==\"-cr\")then\r"
         "endif\rcall TriggerRegisterPlayerChatEvent(t,Player(0),\"-r\",true)\rendfunction\r",
         kJass,
         {"compared||-cr||A|2", "registered|" P "1|-r|true|A|4"}},
        {"LF, CRLF and CR in one script; a line break inside a string",
         "\xEF\xBB\xBF"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-1\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-2\", true)\r\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-3\", true)\r"
         "call BJDebugMsg(\"a\r\nb\nc\")\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-7\", true)\n",
         kJass,
         {"registered|" P "1|-1|true||1", "registered|" P "1|-2|true||2",
          "registered|" P "1|-3|true||3", "registered|" P "1|-7|true||7"}},
        {"a NUL ends the script",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\", true)\n" +
             std::string(1, '\0') +
             "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-b\", true)\n",
         kJass,
         {"registered|" P "1|-a|true||1"}},
    });
}

TEST(CommandFinderTest, LuaRegistrations) {
    runCases({
        {"World Editor kLua output, in a function and at the top level",
         "function InitTrig_A()\n"
         "    gg_trg_A = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(gg_trg_A, Player(0), \"-a\", true)\n"
         "end\n"
         "TriggerRegisterPlayerChatEvent(gg_trg_A, Player(1), \"-top\", false)\n",
         kLua,
         {"registered|" P "1|-a|true|InitTrig_A|3", "registered|" P "2|-top|false||5"}},
        {"every kind of kLua string",
         "TriggerRegisterPlayerChatEvent(t, Player(0), '-b', true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), [[-c]], true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), [==[\n-d]]]==], true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), \"\\x2De\\45f\\u{2D}g\\z\n    h\", true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), \"\\u{4E2D}\\q\", true)\n",
         kLua,
         {"registered|" P "1|-b|true||1", "registered|" P "1|-c|true||2",
          "registered|" P "1|-d]]|true||3", "registered|" P "1|-e-f-gh|true||5",
          "registered|" P "1|\xE4\xB8\xAD\\q|true||7"}},
        {"globals: top-level locals and assignments, joins, module functions",
         "local PREFIX = \"-\"\n"
         "CMD = PREFIX .. \"cmd\"\n"
         "local ____modules = {\n"
         "[\"m\"] = function() local CAM = \"-cam\" end,\n"
         "}\n"
         "function Init()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), CMD, true)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), CAM .. \"!\", true)\n"
         "end\n",
         kLua,
         {"registered|" P "1|-cmd|true|Init|7", "registered|" P "1|-cam!|true|Init|8"}},
        {"globals assigned twice, in a function, or through a multiple assignment",
         "local A = \"-a\"\n"
         "local A = \"-again\"\n"
         "B = \"-b\"\n"
         "function Change() B = \"-changed\" end\n"
         "function Set() C = \"-c\" end\n"
         "D, E = \"-d\", \"-e\"\n"
         "for F in pairs(t) do end\n"
         "F = \"-f\"\n"
         "function Init()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), A, true)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), B, true)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), C, true)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), D, true)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), E, true)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), F, true)\n"
         "end\n",
         kLua,
         {}},
        {"// is floor division, and .. and ... are told apart",
         "local x = 7 // 2 TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\" .. \"b\", true)\n"
         "function V(...) TriggerRegisterPlayerChatEvent(t, Player(0), \"-v\", ...) end\n",
         kLua,
         {"registered|" P "1|-ab|true||1", "registered|" P "1|-v|...|V|2"}},
    });
}

TEST(CommandFinderTest, LuaWrappersAndFunctionNames) {
    runCases({
        {"a method wrapper (implicit self), called with obj:m(...)",
         "Trigger = {}\n"
         "function Trigger:reg(p, msg, exact)\n"
         "    TriggerRegisterPlayerChatEvent(self.handle, p.handle, msg, exact)\n"
         "end\n"
         "function Setup()\n"
         "    trg:reg(Player(1), \"-m\", false)\n"
         "    Trigger.reg(trg, PlayerTwo, \"-n\", true)\n"
         "end\n",
         kLua,
         {"registered|" P "2|-m|false|Setup|6", "registered|PlayerTwo|-n|true|Setup|7"}},
        {"a dotted wrapper with an explicit self, called before its definition",
         "function Game.prototype.start(self)\n"
         "    self.swap:registerPlayerChatEvent(PlayerOne, \"-swap\", true)\n"
         "end\n"
         "function Trigger.prototype.registerPlayerChatEvent(self, whichPlayer, chat, exact)\n"
         "    return TriggerRegisterPlayerChatEvent(self.handle, whichPlayer.handle, chat, exact)\n"
         "end\n",
         kLua,
         {"registered|PlayerOne|-swap|true|Game.prototype.start|2"}},
        {"a wrapper assigned as a function value; a name two functions end in",
         "Cmd.add = function(msg)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), msg, true)\n"
         "end\n"
         "function Other.add(x) end\n"
         "Cmd.add(\"-dotted\")\n"
         "obj:add(\"-ambiguous\")\n",
         kLua,
         {"registered|" P "1|-dotted|true||5"}},
        {"function names: paths, methods, locals, assignments, anonymous, top level",
         "function a.b:c()\n"
         "    if GetEventPlayerChatString() == \"-1\" then end\n"
         "    TriggerAddAction(t, function()\n"
         "        local s = GetEventPlayerChatString()\n"
         "        if s ~= \"-2\" then return end\n"
         "    end)\n"
         "end\n"
         "local function f() if GetEventPlayerChatString() == \"-3\" then end end\n"
         "g.h = function() if GetEventPlayerChatString() == \"-4\" then end end\n"
         "do if \"-5\" == GetEventPlayerChatString() then end end\n"
         "x = { k = function() if GetEventPlayerChatString() == \"-6\" then end end }\n",
         kLua,
         {"compared||-1||a.b:c|2", "compared||-2||a.b:c|5", "compared||-3||f|8",
          "compared||-4||g.h|9", "compared||-5|||10", "compared||-6|||11"}},
        {"Lua comparisons through variables and prefixes",
         "function Act()\n"
         "    local s = GetEventPlayerChatString()\n"
         "    if SubString(s, 0, 3) == \"-ab\" then\n"
         "    elseif StringCase(s, false) ~= \"-low\" then\n"
         "    end\n"
         "    s = s:lower()\n"
         "    if s == \"-no\" then end\n"
         "end\n",
         kLua,
         {"prefix||-ab||Act|3", "compared||-low||Act|4|anyCase"}},
    });
}

TEST(CommandFinderTest, MalformedUtf8IsReplaced) {
    const TriggerStrings none;
    const auto rows = findCommands(
        "function F\xC3 takes nothing returns nothing\n"
        "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-\xFF\xE4\xB8\", true\xC0)\n"
        "endfunction\n",
        ScriptLanguage::jass, none);
    EXPECT_EQ(testing::describe(rows),
              std::vector<std::string>{"registered|" P
                                       "1|-\xEF\xBF\xBD\xEF\xBF\xBD|true\xEF\xBF\xBD|"
                                       "F\xEF\xBF\xBD|2"});
}

} // namespace
} // namespace quorvell::deep
