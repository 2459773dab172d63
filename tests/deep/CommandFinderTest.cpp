// The command finder end to end on small scripts: one row of the table per form it reads
// (or must not read), each with the rows it gives (rows written as FinderCases.h says).
// Most scripts here are fragments whose functions nothing calls (there is no `main`):
// their rows are marked unreachable.
#include "deep/CommandFinder.h"
#include "tests/deep/FinderCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

// Player(n) with a literal n shows as this prefix plus n + 1: Player(3) gives P "4" and p:4.
// Player(2147483647) shows as P "2147483648" with no p: list, and a hexadecimal argument is read
// as 0, giving P "1", also without one.
#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

using testing::kJass;
using testing::kLua;
using testing::runCases;

TEST(CommandFinderTest, JassRegistrations) {
    runCases({
        {"World Editor output",
         "function InitTrig_A takes nothing returns nothing\n"
         "    set gg_trg_A = CreateTrigger(  )\n"
         "    call TriggerRegisterPlayerChatEvent( gg_trg_A, Player(0), \"-a\", true )\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-a|true |InitTrig_A|3|p:1|unreachable"}},
        {"no blanks, blanks inside Player( )",
         "call TriggerRegisterPlayerChatEvent(t,Player( 3 ),\"-b\",false)",
         kJass,
         {"registered|" P "4|-b|false||1|p:4"}},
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
          "registered|ConvertedPlayer(2)|-g|true||3|p:2", "registered|Player(-1)|-h|true||4"}},
        {"flag text up to the first bracket, as the window cuts it",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-i\", IsOn(x) )\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-j\")\n",
         kJass,
         {"registered|" P "1|-i|IsOn(x||1|p:1", "registered|" P "1|-j|||2|p:1"}},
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
         {"registered|Player(i)|-loop|true|F|5|p:1,2,3,4,5,6,7,8,9,10,11,12|unreachable",
          "registered|" P "2|-kept|true|F|8|p:2|unreachable"}},
        {"escapes in the text",
         R"(call TriggerRegisterPlayerChatEvent(t, Player(0), "-say \"hi\"\\\t", true))"
         "\n"
         R"(call TriggerRegisterPlayerChatEvent(t, Player(0), "\q\\", true))",
         kJass,
         {"registered|" P "1|-say \"hi\"\\\t|true||1|p:1", "registered|" P "1|\\q\\|true||2|p:1"}},
        {"a comparison inside a registration's arguments comes after it",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-r\",\n"
         "    GetEventPlayerChatString() == \"-c\")\n",
         kJass,
         {"registered|" P "1|-r|\n    GetEventPlayerChatString(||1|p:1", "compared||-c|||2"}},
        {"the empty text is kept, as a dispatch row: a registration for every message",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"\", false)\n",
         kJass,
         {"dispatch|" P "1||false||1|p:1"}},
        {"a local's initial value and a bracketed literal resolve; calls and array elements "
         "nothing sets do not",
         "function F takes nothing returns nothing\n"
         "    local string s = \"-local\"\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), GetName(), true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), I2S(5), true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), names[1], true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), (\"-x\"), true)\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-local|true|F|4|p:1|unreachable",
          "registered|" P "1|-x|true|F|7|p:1|unreachable"}},
    });
}

TEST(CommandFinderTest, JassGlobalsAndJoins) {
    // Each global tests one rule. There is a constant, a plain value, a join of literals ("-go" +
    // "to" gives -goto) and a join through another global (PREFIX + "chain" gives -chain). Then
    // come one reassigned later in H, one with no initial value that only G sets, one that a local
    // of G hides, and an integer.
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
         {"registered|" P "1|-help|true|F|12|p:1|unreachable",
          "registered|" P "1|-x|true|F|13|p:1|unreachable",
          "registered|" P "1|-goto|true|F|14|p:1|unreachable",
          "registered|" P "1|-chain|true|F|15|p:1|unreachable",
          "registered|" P "1|abc|true|F|16|p:1|unreachable"}},
        {"a global takes every text assigned to it anywhere, also one a local hides elsewhere; "
         "integers and unknown names give none",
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
         {"registered|" P "1|-old|true|F|16|p:1|unreachable",
          "registered|" P "1|-new|true|F|16|p:1|unreachable",
          "registered|" P "1|-late|true|F|17|p:1|unreachable",
          "registered|" P "1|-shadow|true|F|18|p:1|unreachable"}},
        {"a parameter hides a global of its name",
         globals + "function F takes string CMD_HELP returns nothing\n"
                   "    call TriggerRegisterPlayerChatEvent(t, Player(0), CMD_HELP + \"!\", true)\n"
                   "endfunction\n",
         kJass,
         {}},
    });
}

// Each case here adds a fourth field, the text of the trigger-string file that TRIGSTR references
// are looked up in.
TEST(CommandFinderTest, TriggerStrings) {
    // The file starts with a UTF-8 byte-order mark and uses CRLF. It holds a comment line, STRING
    // 12 with -wts, and STRING 0013 with two lines, whose CRLF stays inside the text as
    // -two\r\nlines.
    const std::string wts = "\xEF\xBB\xBFSTRING 12\r\n// a comment\r\n{\r\n-wts\r\n}\r\n\r\n"
                            "STRING 0013\r\n{\r\n-two\r\nlines\r\n}\r\n";
    // Leading zeros fall away on both sides, so TRIGSTR_012 finds entry 12 and the constant's
    // TRIGSTR_13 finds entry 0013. TRIGSTR_7 has no entry and gives no row, while TRIGSTR_12x is
    // not read as a reference and is kept as written. In a comparison the literal is not looked
    // up.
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
         {"registered|" P "1|-wts|true||4|p:1", "registered|" P "1|-two\r\nlines|true||5|p:1",
          "registered|" P "1|TRIGSTR_12x|true||7|p:1"},
         wts},
        {"a TRIGSTR literal in a comparison is compared as written",
         "function F takes nothing returns nothing\n"
         "    if GetEventPlayerChatString() == \"TRIGSTR_012\" then\n"
         "    endif\n"
         "endfunction\n",
         kJass,
         {"compared||TRIGSTR_012||F|2|unreachable"},
         wts},
    });
}

// A wrapper's row is reported at the caller's call, in the caller's function, with each wrapper
// parameter replaced by the caller's argument.
TEST(CommandFinderTest, JassWrappers) {
    // Reg passes all three parameters straight to the registration, so its player, text and flag
    // come from each call. Its own line gives no row, since s has no text there.
    const std::string wrapper = "function Reg takes player p, string s, boolean b returns nothing\n"
                                "    call TriggerRegisterPlayerChatEvent(gg_trg, p, s, b)\n"
                                "endfunction\n";
    runCases({
        {"a wrapper passing player, text and flag on takes the caller's, the flag as written",
         wrapper + "function Init takes nothing returns nothing\n"
                   "    call Reg(Player(2), \"-x\", true)\n"
                   "    call Reg(GetEnumPlayer(), \"-y\" + \"z\", false )\n"
                   "endfunction\n",
         kJass,
         {"registered|" P "3|-x|true|Init|5|p:3|unreachable",
          "registered|GetEnumPlayer()|-yz|false|Init|6|unreachable"}},
        {"a wrapper with its own player and flag, registering twice, the flag as written",
         "function Reg2 takes string s returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\n"
         "    call TriggerRegisterPlayerChatEvent(t, users[s__id], s, false )\n"
         "endfunction\n"
         "function Init takes nothing returns nothing\n"
         "    call Reg2(\"-q\")\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-q|true|Init|6|p:1|unreachable",
          "registered|users[s__id]|-q|false|Init|6|unreachable"}},
        {"a player passed on through an array keeps the caller's argument; the empty text is "
         "dispatch",
         "function Reg3 takes integer this, integer who, string input, boolean exact returns "
         "nothing\n"
         "    call TriggerRegisterPlayerChatEvent(self[this], users[who], input, exact)\n"
         "endfunction\n"
         "function Init takes nothing returns nothing\n"
         "    call Reg3(s__Trigger_create(function Act), USER_ANY, \"\", false)\n"
         "endfunction\n",
         kJass,
         {"dispatch|USER_ANY||false|Init|5|unreachable"}},
        {"wrappers at any depth, also called above their definition; no text that does not resolve",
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
         {"registered|" P "1|-early|true|Early|2|p:1|unreachable",
          "registered|" P "1|-deep|true|Init|11|p:1|unreachable"}},
    });
}

// Rows give the kind (compared, prefix or part), the literal and the line. Both == and != count,
// and the literal may stand on either side.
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
         {"compared||-air||Act|2|unreachable", "compared||-boss||Act|3|unreachable",
          "compared||-p||Act|5|unreachable"}},
        {"optimized: no blanks, not(...)",
         inFunction("if(not(GetEventPlayerChatString()==\"-pierce\"))then\nreturn false\nendif\n"),
         kJass,
         {"compared||-pierce||Act|2|unreachable"}},
        {"prefixes through SubString from 0 and SubStringBJ from 1; other offsets are parts",
         inFunction("    if SubString(GetEventPlayerChatString(), 0, 5) == \"-gold\" then\n"
                    "    elseif SubStringBJ(GetEventPlayerChatString(), 1, 3) == \"-sa\" then\n"
                    "    elseif SubString(GetEventPlayerChatString(), 1, 5) == \"gold\" then\n"
                    "    elseif SubStringBJ(GetEventPlayerChatString(), 0, 5) == \"-gol\" then\n"
                    "    elseif SubStringBJ(GetEventPlayerChatString(), 8, 8) == \"1\" then\n"
                    "    endif\n"),
         kJass,
         {"prefix||-gold||Act|2|unreachable", "prefix||-sa||Act|3|unreachable",
          "part||gold||Act|4|unreachable", "part||-gol||Act|5|unreachable",
          "part||1||Act|6|unreachable"}},
        {"StringCase, alone and nested either way; upper-casing ignores case too",
         inFunction("    if StringCase(GetEventPlayerChatString(), false) == \"-hi\" then\n"
                    "    elseif StringCase(SubString(GetEventPlayerChatString(), 0, 3), false) == "
                    "\"-ab\" then\n"
                    "    elseif SubStringBJ(StringCase(GetEventPlayerChatString(), false), 1, 3) "
                    "== \"-cd\" then\n"
                    "    elseif StringCase(GetEventPlayerChatString(), true) == \"-UP\" then\n"
                    "    endif\n"),
         kJass,
         {"compared||-hi||Act|2|anyCase|unreachable", "prefix||-ab||Act|3|anyCase|unreachable",
          "prefix||-cd||Act|4|anyCase|unreachable", "compared||-UP||Act|5|anyCase|unreachable"}},
        {"through variables: a local reads the assignment that ran last, a global carries the "
         "message to another function",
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
         {"compared||-v||Act|4|unreachable", "prefix||-pre||Act|7|unreachable",
          "prefix||-s||Act|7|unreachable", "compared||-low||Act|10|anyCase|unreachable",
          "compared||-global||Other|17|anyCase|unreachable"}},
        {"not a whole operand, hashes, the matched text, the empty text give none; a join of "
         "literals is a text",
         inFunction("    if GetEventPlayerChatString() + \"x\" == \"-a\" then\n"
                    "    elseif \"-b\" == GetEventPlayerChatString() + \"x\" then\n"
                    "    elseif I2S(1) + GetEventPlayerChatString() == \"-c\" then\n"
                    "    elseif StringHash(GetEventPlayerChatString()) == StringHash(\"-h\") then\n"
                    "    elseif GetEventPlayerChatStringMatched() == \"-m\" then\n"
                    "    elseif GetEventPlayerChatString() == \"\" then\n"
                    "    elseif GetEventPlayerChatString() == \"-d\" + \"e\" then\n"
                    "    endif\n"),
         kJass,
         {"compared||-de||Act|8|unreachable"}},
        {"a getter stands for the chat message wherever it is called",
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
         {"compared||-before||Act|2|unreachable", "compared||-g||Act2|10|unreachable",
          "prefix||-h||Act2|10|unreachable"}},
    });
}

// Text that only looks like a registration or comparison gives no row when it sits in a comment or
// a string.
TEST(CommandFinderTest, LookAlikesInCommentsAndStrings) {
    runCases({
        {"JASS comments and strings",
         "// call TriggerRegisterPlayerChatEvent(t, Player(0), \"-c\", true)\n"
         "call BJDebugMsg(\"call TriggerRegisterPlayerChatEvent(t, Player(0), \\\"-s\\\", "
         "true)\")\n"
         "call BJDebugMsg(\"GetEventPlayerChatString() == \\\"-x\\\"\") // \"\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-real\", true) // \"-not\"\n",
         kJass,
         {"registered|" P "1|-real|true||4|p:1"}},
        {"a bare CR does not end a JASS comment, but counts as a line end",
         "// note\rcall TriggerRegisterPlayerChatEvent(t, Player(0), \"-hidden\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-seen\", true)\n",
         kJass,
         {"registered|" P "1|-seen|true||3|p:1"}},
        {"Lua comments, long comments of every level, and strings",
         "-- TriggerRegisterPlayerChatEvent(t, Player(0), \"-c\", true)\n"
         "--[[ TriggerRegisterPlayerChatEvent(t, Player(0), \"-d\", true) ]]\n"
         "--[==[ ]] TriggerRegisterPlayerChatEvent(t, Player(0), \"-e\", true) ]==]\n"
         "--[=x TriggerRegisterPlayerChatEvent(t, Player(0), \"-f\", true)\n"
         "print(\"TriggerRegisterPlayerChatEvent(t, Player(0), '-g', true)\")\n"
         "print([[GetEventPlayerChatString() == \"-h\"]])\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), \"-real\", true)\n",
         kLua,
         {"registered|" P "1|-real|true||7|p:1"}},
    });
}

// These scripts take the shapes optimizers leave: keywords run together, statements split by bare
// CRs, mixed line ends and an embedded NUL.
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
         {"compared||-x||A|3|unreachable", "registered|" P "2|-y|true|B|8|p:2|unreachable",
          "registered|" P "3|-z|true|D|10|p:3|unreachable"}},
        {"bare CRs between statements, as optimizers leave them",
         "function A takes nothing returns nothing\rif(GetEventPlayerChatString()==\"-cr\")then\r"
         "endif\rcall TriggerRegisterPlayerChatEvent(t,Player(0),\"-r\",true)\rendfunction\r",
         kJass,
         {"compared||-cr||A|2|unreachable", "registered|" P "1|-r|true|A|4|p:1|unreachable"}},
        {"LF, CRLF and CR in one script; a line break inside a string",
         "\xEF\xBB\xBF"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-1\", true)\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-2\", true)\r\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-3\", true)\r"
         "call BJDebugMsg(\"a\r\nb\nc\")\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-7\", true)\n",
         kJass,
         {"registered|" P "1|-1|true||1|p:1", "registered|" P "1|-2|true||2|p:1",
          "registered|" P "1|-3|true||3|p:1", "registered|" P "1|-7|true||7|p:1"}},
        {"a NUL ends the script",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\", true)\n" +
             std::string(1, '\0') +
             "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-b\", true)\n",
         kJass,
         {"registered|" P "1|-a|true||1|p:1"}},
    });
}

// A registration's h: tag names the action or condition added to its trigger. That handler's
// comparisons carry the same h: and the registration's p: list.
TEST(CommandFinderTest, WrappersThatMakeATriggerPerCommand) {
    runCases({
        {"JASS: the handler from the call, also passed on from one level further out",
         "function KickAction takes nothing returns nothing\n"
         "    if SubString(GetEventPlayerChatString(), 6, 7) == \"1\" then\n"
         "    endif\n"
         "endfunction\n"
         "function BanAction takes nothing returns boolean\n"
         "    return GetEventPlayerChatString() == \"-ban now\"\n"
         "endfunction\n"
         "function RegisterCommand takes string cmd, code c, boolexpr b returns nothing\n"
         "    local trigger t = CreateTrigger()\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), cmd, false)\n"
         "    call TriggerAddAction(t, c)\n"
         "    call TriggerAddCondition(t, b)\n"
         "endfunction\n"
         "function Cmd takes string s, code c returns nothing\n"
         "    call RegisterCommand(\"-\" + s, c, null)\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    call Cmd(\"kick\", function KickAction)\n"
         "    call RegisterCommand(\"-ban\", null, Condition(function BanAction))\n"
         "endfunction\n",
         kJass,
         {"part||1||KickAction|2|h:KickAction|p:1",
          "compared||-ban now||BanAction|6|h:BanAction|p:1",
          "registered|" P "1|-kick|false|Cmd|15|h:KickAction|p:1",
          "dispatch|" P "1|-ban|false|main|19|h:BanAction|p:1"}},
        {"Lua: a function per command",
         "function BanAction()\n"
         "    if GetEventPlayerChatString() == \"-ban all\" then end\n"
         "end\n"
         "function RegisterCommand(cmd, fn)\n"
         "    local t = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(2), cmd, true)\n"
         "    TriggerAddAction(t, fn)\n"
         "end\n"
         "function KickAction() end\n"
         "RegisterCommand(\"-kick\", KickAction)\n"
         "RegisterCommand(\"-ban\", BanAction)\n",
         kLua,
         {"compared||-ban all||BanAction|2|h:BanAction|p:3",
          "registered|" P "3|-kick|true||10|h:KickAction|p:3",
          "dispatch|" P "3|-ban|true||11|h:BanAction|p:3"}},
    });
}

// Invalid UTF-8 in the script reaches the rows as the Unicode replacement character.
TEST(CommandFinderTest, MalformedUtf8IsReplaced) {
    // A default-constructed trigger-string table. The script holds no TRIGSTR reference, so its
    // contents do not shape the result.
    const TriggerStrings none;
    // This calls findCommands directly rather than through runCases. The stray byte after F
    // becomes one replacement, \xFF another, and the lead byte \xE4 with its single continuation
    // \xB8 a third. \xC0 after true adds one more. That gives two replacements in the text and one
    // each in the flag and function.
    const auto rows = findCommands(
        "function F\xC3 takes nothing returns nothing\n"
        "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-\xFF\xE4\xB8\", true\xC0)\n"
        "endfunction\n",
        ScriptLanguage::jass, none);
    // describeRows turns the rows into the same pipe-separated strings the other tests expect. The
    // function is F plus a replacement character, and the player is still P "1" with p:1.
    EXPECT_EQ(testing::describeRows(rows),
              std::vector<std::string>{"registered|" P
                                       "1|-\xEF\xBF\xBD\xEF\xBF\xBD|true\xEF\xBF\xBD|"
                                       "F\xEF\xBF\xBD|2|p:1|unreachable"});
}

} // namespace
} // namespace quorvell::deep
