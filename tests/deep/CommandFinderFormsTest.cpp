// The command finder on the forms scripts use to pass the chat message and the texts
// around (in JASS and in Lua), and on what a player cannot type: each end to end with the
// rows' handlers, players and reachability (rows written as FinderCases.h says).
#include "tests/deep/FinderCases.h"

#include <gtest/gtest.h>

namespace quorvell::deep {
namespace {

// Spliced into expected rows by adjacent string-literal concatenation, so `"registered|" P
// "1|..."` yields the label followed by the player number. That number is one more than the index
// passed to Player(): Player(0) is expected as P "1", and Player(2) as P "3".
#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

using testing::kJass;
using testing::kLua;
using testing::runCases;

// The forms a script uses to pass the message and the texts around, each end to end:
// the rows, their handlers and their players.
TEST(CommandFinderTest, TheFormsOfTheMessageAndTheTextsInJass) {
    const std::string chatOnEveryone =
        "function main takes nothing returns nothing\n"
        "    local trigger t = CreateTrigger()\n"
        "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"\", false)\n"
        "    call TriggerAddAction(t, function Act)\n"
        "endfunction\n";
    // Each case holds a description, a script, the language and every expected row. In the rows
    // here, the first field is the kind and the second is the player label, left empty except on
    // registrations. The third is the text, the fourth is the flag given to the registration call,
    // the fifth is the enclosing function and the sixth is the 1-based line in the script.
    // Optional marks follow: anyCase, h: for handlers and p: for 1-based players. Across these
    // cases, a registration whose text is empty or "-" shows up as a dispatch row. Other texts
    // show up as registered rows, as "-cam" does even though its handler compares characters 5 to
    // 9.
    runCases({
        {"the message passed on as an argument, case-folded",
         "function OnCommand takes string s returns nothing\n"
         "    local boolean b\n"
         "    if s == \"-r\" then\n"
         "    endif\n"
         "    set b = SubString(s, 0, 4) == \"-gf \"\n"
         "endfunction\n"
         "function Act takes nothing returns nothing\n"
         "    call OnCommand(StringCase(GetEventPlayerChatString(), false))\n"
         "endfunction\n" +
             chatOnEveryone,
         kJass,
         {"compared||-r||OnCommand|3|anyCase|h:Act|p:1",
          "prefix||-gf ||OnCommand|5|anyCase|h:Act|p:1",
          "dispatch|" P "1||false|main|12|h:Act|p:1"}},
        {"the message kept in a global, compared by a trigger run from the handler",
         "globals\n"
         "    string lastChat = \"\"\n"
         "    trigger modes = null\n"
         "endglobals\n"
         "function Modes takes nothing returns nothing\n"
         "    if SubStringBJ(lastChat, 2, 3) == \"ap\" then\n"
         "    endif\n"
         "endfunction\n"
         "function Chat takes nothing returns nothing\n"
         "    set lastChat = GetEventPlayerChatString()\n"
         "    call TriggerExecute(modes)\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    local trigger t = CreateTrigger()\n"
         "    local integer i = 0\n"
         "    set modes = CreateTrigger()\n"
         "    call TriggerAddAction(modes, function Modes)\n"
         "    loop\n"
         "        exitwhen i > 11\n"
         "        call TriggerRegisterPlayerChatEvent(t, Player(i), \"-\", false)\n"
         "        set i = i + 1\n"
         "    endloop\n"
         "    call TriggerAddAction(t, function Chat)\n"
         "endfunction\n",
         kJass,
         {"part||ap||Modes|6|h:Chat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "dispatch|Player(i)|-|false|main|20|h:Chat|p:1,2,3,4,5,6,7,8,9,10,11,12"}},
        {"texts in an array, registered in a loop",
         "globals\n"
         "    string array cmds\n"
         "    integer n = 0\n"
         "endglobals\n"
         "function Act takes nothing returns nothing\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    local trigger t = CreateTrigger()\n"
         "    local integer j = 0\n"
         "    set cmds[n] = \"ssb\"\n"
         "    set n = n + 1\n"
         "    set cmds[n] = \"-ff\"\n"
         "    set n = n + 1\n"
         "    loop\n"
         "        exitwhen j >= n\n"
         "        call TriggerRegisterPlayerChatEvent(t, Player(1), cmds[j], true)\n"
         "        set j = j + 1\n"
         "    endloop\n"
         "    call TriggerAddAction(t, function Act)\n"
         "endfunction\n",
         kJass,
         {"registered|" P "2|ssb|true|main|16|h:Act|p:2",
          "registered|" P "2|-ff|true|main|16|h:Act|p:2"}},
        {"codes compared with pieces of the message after a catch-all",
         "globals\n"
         "    string array modes\n"
         "endglobals\n"
         "function Act takes nothing returns nothing\n"
         "    local string s = GetEventPlayerChatString()\n"
         "    local integer i = 1\n"
         "    local integer k\n"
         "    loop\n"
         "        exitwhen i >= StringLength(s)\n"
         "        set k = 1\n"
         "        loop\n"
         "            exitwhen k > 2\n"
         "            if modes[k] == SubString(s, i, i + 2) then\n"
         "            endif\n"
         "            set k = k + 1\n"
         "        endloop\n"
         "        set i = i + 2\n"
         "    endloop\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    local trigger t = CreateTrigger()\n"
         "    set modes[1] = \"ap\"\n"
         "    set modes[2] = \"sd\"\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-\", false)\n"
         "    call TriggerAddAction(t, function Act)\n"
         "endfunction\n",
         kJass,
         {"part||ap||Act|13|h:Act|p:1", "part||sd||Act|13|h:Act|p:1",
          "dispatch|" P "1|-|false|main|24|h:Act|p:1"}},
        {"a command whose handler reads only its arguments stays a command",
         "function Act takes nothing returns nothing\n"
         "    if SubString(GetEventPlayerChatString(), 5, 9) == \"lock\" then\n"
         "    endif\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    local trigger t = CreateTrigger()\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-cam\", false)\n"
         "    call TriggerAddAction(t, function Act)\n"
         "endfunction\n",
         kJass,
         {"part||lock||Act|2|h:Act|p:1", "registered|" P "1|-cam|false|main|7|h:Act|p:1"}},
        {"wrappers two levels deep, a local given its text where it is declared",
         "function reg takes player p, string s, boolean b returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(gg_trg_Cmd, p, s, b)\n"
         "endfunction\n"
         "function Reg takes player p, boolean b, string s returns nothing\n"
         "    call reg(p, s, b)\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    local string c = \"-time\"\n"
         "    call Reg(Player(2), true, \"-nomana\")\n"
         "    call TriggerRegisterPlayerChatEvent(gg_trg_Cmd, Player(0), c, true)\n"
         "endfunction\n",
         kJass,
         {"registered|" P "3|-nomana|true|main|9|p:3", "registered|" P "1|-time|true|main|10|p:1"}},
        {"a helper predicate gives rows only where it is called with the message",
         "function StartsWith takes string s, string p returns boolean\n"
         "    return SubString(s, 0, StringLength(p)) == p\n"
         "endfunction\n"
         "function Act takes nothing returns nothing\n"
         "    local string msg = GetEventPlayerChatString()\n"
         "    if StartsWith(msg, \"-d\") then\n"
         "    endif\n"
         "    if StartsWith(GetUnitName(GetTriggerUnit()), \"-no\") then\n"
         "    endif\n"
         "endfunction\n" +
             chatOnEveryone,
         kJass,
         {"prefix||-d||Act|6|h:Act|p:1", "dispatch|" P "1||false|main|13|h:Act|p:1"}},
    });
}

// Lua counterpart of the JASS test, with the same row layout. Line numbers count from the first
// line of each script.
TEST(CommandFinderTest, TheFormsOfTheMessageAndTheTextsInLua) {
    runCases({
        {"string functions, patterns, words, handler tables",
         "local handlers = { [\"-gg\"] = function() end, [\"-kick\"] = function() end }\n"
         "local function onChat()\n"
         "    local msg = GetEventPlayerChatString()\n"
         "    local low = string.lower(msg)\n"
         "    if msg:sub(1, 5) == \"-zoom\" then end\n"
         "    if string.find(low, \"^-cam\") then end\n"
         "    if __TS__StringStartsWith(msg, \"-x\") then end\n"
         "    local args = __TS__StringSplit(msg, \" \")\n"
         "    if args[1] == \"-sel\" then end\n"
         "    for w in msg:gmatch(\"[^%s]+\") do\n"
         "        if w == \"-w\" then end\n"
         "    end\n"
         "    local h = handlers[msg]\n"
         "end\n"
         "function main()\n"
         "    local t = CreateTrigger()\n"
         "    for i = 0, 11 do\n"
         "        TriggerRegisterPlayerChatEvent(t, Player(i), \"\", false)\n"
         "    end\n"
         "    TriggerAddAction(t, onChat)\n"
         "end\n",
         kLua,
         {"prefix||-zoom||onChat|5|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "prefix||-cam||onChat|6|anyCase|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "prefix||-x||onChat|7|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "prefix||-sel||onChat|9|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "prefix||-w||onChat|11|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "compared||-gg||onChat|13|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "compared||-kick||onChat|13|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12",
          "dispatch|Player(i)||false|main|18|h:onChat|p:1,2,3,4,5,6,7,8,9,10,11,12"}},
        {"texts in a table filled in a loop; the message through a parameter and an upvalue",
         "local cmds = {}\n"
         "local idx = 1\n"
         "cmds[idx] = \"ssb\"\n"
         "idx = idx + 1\n"
         "cmds[idx] = \"-ff\"\n"
         "local function handle(s)\n"
         "    if s == \"-r\" then end\n"
         "end\n"
         "function main()\n"
         "    local t = CreateTrigger()\n"
         "    for k = 1, #cmds do\n"
         "        TriggerRegisterPlayerChatEvent(t, Player(3), cmds[k], true)\n"
         "    end\n"
         "    local u = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(u, Player(4), \"-\", false)\n"
         "    TriggerAddAction(u, function()\n"
         "        local m = GetEventPlayerChatString()\n"
         "        local function inner() handle(m) end\n"
         "        inner()\n"
         "    end)\n"
         "end\n",
         kLua,
         {"compared||-r||handle|7|h:main|p:5", "registered|" P "4|ssb|true|main|12|p:4",
          "registered|" P "4|-ff|true|main|12|p:4", "dispatch|" P "5|-|false|main|15|h:main|p:5"}},
        {"first words from match, table.insert and a split helper; later words are parts",
         "function string.split(s, sep)\n"
         "    local t = {}\n"
         "    for w in string.gmatch(s, \"([^\" .. sep .. \"]+)\") do table.insert(t, w) end\n"
         "    return t\n"
         "end\n"
         "local function onChat()\n"
         "    local msg = GetEventPlayerChatString()\n"
         "    local cmd, rest = msg:match(\"^(%S+)%s*(.*)$\")\n"
         "    if cmd == \"-cam\" then end\n"
         "    if rest == \"-no\" then end\n"
         "    if string.match(msg, \"^%S+\") == \"-hp\" then end\n"
         "    local words = {}\n"
         "    for w in msg:gmatch(\"%S+\") do table.insert(words, w) end\n"
         "    if words[1] == \"-kick\" then end\n"
         "    local args = msg:split(\" \")\n"
         "    if args[1]:lower() == \"-give\" and args[2] == \"gold\" then end\n"
         "    if string.split(\"-not typed\", \" \")[1] == \"-not\" then end\n"
         "    if msg:match(\"^(%-%w+)\") == \"-fog\" then end\n"
         "    if string.match(msg, \"^-(%w+)\") == \"wood\" then end\n"
         "end\n"
         "function main()\n"
         "    local t = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), \"\", false)\n"
         "    TriggerAddAction(t, onChat)\n"
         "end\n",
         kLua,
         {"prefix||-cam||onChat|9|h:onChat|p:1", "prefix||-hp||onChat|11|h:onChat|p:1",
          "prefix||-kick||onChat|14|h:onChat|p:1", "prefix||-give||onChat|16|anyCase|h:onChat|p:1",
          "part||gold||onChat|16|h:onChat|p:1", "prefix||-fog||onChat|18|h:onChat|p:1",
          "part||wood||onChat|19|h:onChat|p:1", "dispatch|" P "1||false|main|23|h:onChat|p:1"}},
        {"class fields through self, maps with set/get/has, an element of a call's result",
         "local handlers = __TS__New(Map)\n"
         "handlers:set(\"-gold\", function(____, p) end)\n"
         "Cls = __TS__Class()\n"
         "function Cls.prototype.____constructor(self)\n"
         "    self.cmd = \"-abc\"\n"
         "    self.cmds = {}\n"
         "    self.cmds[\"-keys\"] = true\n"
         "    self.map = __TS__New(Map)\n"
         "    self.map:set(\"-mapkey\", 1)\n"
         "end\n"
         "function Cls.prototype.run(self)\n"
         "    local msg = GetEventPlayerChatString()\n"
         "    if msg == self.cmd then end\n"
         "    if self.cmds[msg] then end\n"
         "    if self.map:has(msg) then end\n"
         "    local h = handlers:get(__TS__StringSplit(msg, \" \")[1])\n"
         "    if GetUnitName(GetTriggerUnit()) == self.cmd then end\n"
         "    if __TS__StringSplit(msg, \" \")[2] == \"all\" then end\n"
         "end\n"
         "function main()\n"
         "    local o = __TS__New(Cls)\n"
         "    local t = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(1), \"-\", false)\n"
         "    TriggerAddAction(t, function() o:run() end)\n"
         "end\n",
         kLua,
         {"compared||-abc||Cls.prototype.run|13|h:main|p:2",
          "compared||-keys||Cls.prototype.run|14|h:main|p:2",
          "compared||-mapkey||Cls.prototype.run|15|h:main|p:2",
          "prefix||-gold||Cls.prototype.run|16|h:main|p:2",
          "part||all||Cls.prototype.run|18|h:main|p:2",
          "dispatch|" P "2|-|false|main|23|h:main|p:2"}},
    });
}

// What a player cannot type gives no row, or a row marked unreachable.
// A local given values by several assignments reads the one that surely ran last before
// it; where another may have run (inside an if, in a loop around the read) it keeps them
// all.
TEST(CommandFinderTest, ALocalReadsTheAssignmentThatRanLast) {
    const std::string chatOnEveryone =
        "function main takes nothing returns nothing\n"
        "    local trigger t = CreateTrigger()\n"
        "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-\", false)\n"
        "    call TriggerAddAction(t, function Act)\n"
        "endfunction\n";
    const std::string luaChatOnEveryone =
        "function main()\n"
        "    local t = CreateTrigger()\n"
        "    TriggerRegisterPlayerChatEvent(t, Player(0), \"-\", false)\n"
        "    TriggerAddAction(t, Act)\n"
        "end\n";
    runCases({
        {"the marker cut off, then the rest compared: parts; a reassigned parameter",
         "function Handle takes string s returns nothing\n"
         "    set s = StringCase(s, false)\n"
         "    if s == \"-go\" then\n"
         "    endif\n"
         "endfunction\n"
         "function Act takes nothing returns nothing\n"
         "    local string s = GetEventPlayerChatString()\n"
         "    call Handle(s)\n"
         "    if SubString(s, 0, 1) != \"-\" then\n"
         "        return\n"
         "    endif\n"
         "    set s = SubString(s, 1, StringLength(s))\n"
         "    if s == \"kick\" then\n"
         "    elseif s == \"ban\" then\n"
         "    endif\n"
         "endfunction\n" +
             chatOnEveryone,
         kJass,
         {"compared||-go||Handle|3|anyCase|h:Act|p:1", "part||kick||Act|13|h:Act|p:1",
          "part||ban||Act|14|h:Act|p:1", "dispatch|" P "1|-|false|main|19|h:Act|p:1"}},
        {"an assignment inside an if, or later in a loop around the read: every value",
         "function Act takes nothing returns nothing\n"
         "    local string s = GetEventPlayerChatString()\n"
         "    local string w = s\n"
         "    if GetRandomInt(0, 1) == 0 then\n"
         "        set s = SubString(s, 1, 5)\n"
         "    endif\n"
         "    if s == \"-either\" then\n"
         "    endif\n"
         "    loop\n"
         "        exitwhen w == \"-stop\"\n"
         "        set w = SubString(w, 1, StringLength(w))\n"
         "    endloop\n"
         "endfunction\n" +
             chatOnEveryone,
         kJass,
         {"compared||-either||Act|7|h:Act|p:1", "compared||-stop||Act|10|h:Act|p:1",
          "dispatch|" P "1|-|false|main|16|h:Act|p:1"}},
        {"an elseif's condition is read after the if's condition, not after its body",
         "function Act takes nothing returns nothing\n"
         "    local string s = GetEventPlayerChatString()\n"
         "    if s == \"-a\" then\n"
         "        set s = \"x\"\n"
         "        call DoNothing()\n"
         "    elseif s == \"-b\" then\n"
         "    endif\n"
         "endfunction\n" +
             chatOnEveryone,
         kJass,
         {"compared||-a||Act|3|h:Act|p:1", "compared||-b||Act|6|h:Act|p:1",
          "dispatch|" P "1|-|false|main|11|h:Act|p:1"}},
        {"Lua: the message cut and lowered step by step",
         "function Act()\n"
         "    local msg = GetEventPlayerChatString()\n"
         "    msg = msg:sub(2)\n"
         "    msg = string.lower(msg)\n"
         "    if msg == \"gold\" then end\n"
         "end\n" +
             luaChatOnEveryone,
         kLua,
         {"part||gold||Act|5|anyCase|h:Act|p:1", "dispatch|" P "1|-|false|main|9|h:Act|p:1"}},
        {"Lua: a read in `until`, after the loop's body: every value",
         "function Act()\n"
         "    local s = GetEventPlayerChatString()\n"
         "    repeat\n"
         "        s = s:lower()\n"
         "        s = s:sub(2)\n"
         "    until s == \"x\"\n"
         "end\n" +
             luaChatOnEveryone,
         kLua,
         {"compared||x||Act|6|h:Act|p:1", "dispatch|" P "1|-|false|main|10|h:Act|p:1"}},
    });
}

// Covers texts that no player can type through chat, and code that no registration or call
// reaches. Such cases give either no row or a row ending in unreachable.
TEST(CommandFinderTest, WhatMustNotCount) {
    // In the first case, only `Is(GetEventPlayerChatString(), "-yes")` gives a row. It carries no
    // h:, no p: and no unreachable mark, because main attaches Act to gg_trg_T but registers no
    // chat event. `Is("abc", "-no")` and the unit-name comparison give nothing. In the second
    // case, Check is only ever called with "abc", so the expected list is empty. In the third
    // case, Lost is never attached and Unused is never called. Their rows still carry the
    // function, the line and, for the registration, p:1, each followed by unreachable. In the Lua
    // case, the local `never` and the function stored in `lost` are never referenced, and their
    // rows are named after those locals.
    runCases({
        {"a helper called with a text that is not the message; a unit's name",
         "function Is takes string a, string b returns boolean\n"
         "    return a == b\n"
         "endfunction\n"
         "function Act takes nothing returns nothing\n"
         "    if Is(\"abc\", \"-no\") or GetUnitName(GetTriggerUnit()) == \"Footman\" then\n"
         "    endif\n"
         "    if Is(GetEventPlayerChatString(), \"-yes\") then\n"
         "    endif\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    call TriggerAddAction(gg_trg_T, function Act)\n"
         "endfunction\n",
         kJass,
         {"compared||-yes||Act|7"}},
        {"a function that never sees the message",
         "function Check takes string s returns nothing\n"
         "    if s == \"-never\" then\n"
         "    endif\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    call Check(\"abc\")\n"
         "endfunction\n",
         kJass,
         {}},
        {"a handler never attached and a function nothing calls: unreachable",
         "function Lost takes nothing returns nothing\n"
         "    if GetEventPlayerChatString() == \"-lost\" then\n"
         "    endif\n"
         "endfunction\n"
         "function Unused takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(gg_trg_U, Player(0), \"-unused\", true)\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "endfunction\n",
         kJass,
         {"compared||-lost||Lost|2|unreachable",
          "registered|" P "1|-unused|true|Unused|6|p:1|unreachable"}},
        {"Lua: a function never referenced, an anonymous handler never attached",
         "local function never()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), \"-never\", true)\n"
         "end\n"
         "local lost = function()\n"
         "    if GetEventPlayerChatString() == \"-lost\" then end\n"
         "end\n",
         kLua,
         {"registered|" P "1|-never|true|never|2|p:1|unreachable",
          "compared||-lost||lost|5|unreachable"}},
    });
}

} // namespace
} // namespace quorvell::deep
