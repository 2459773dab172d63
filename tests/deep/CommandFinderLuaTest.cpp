// The command finder end to end on small Lua scripts: one row of the table per form it
// reads (or must not read), each with the rows it gives (rows written as FinderCases.h
// says). Most scripts here are fragments whose functions nothing calls (there is no
// `main`): their rows are marked unreachable.
#include "deep/CommandFinder.h"
#include "tests/deep/FinderCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

// Rows spell a player made by a literal Player(n) as this prefix followed by n + 1, so Player(0)
// shows as P "1" and Player(1) as P "2", and the same number appears in the p: list. A player
// given any other way, such as PlayerTwo or PlayerOne, keeps its own text and gets no p: list.
#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

using testing::kJass;
using testing::kLua;
using testing::runCases;

TEST(CommandFinderLuaTest, Registrations) {
    runCases({
        {"World Editor kLua output, in a function and at the top level",
         "function InitTrig_A()\n"
         "    gg_trg_A = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(gg_trg_A, Player(0), \"-a\", true)\n"
         "end\n"
         "TriggerRegisterPlayerChatEvent(gg_trg_A, Player(1), \"-top\", false)\n",
         kLua,
         {"registered|" P "1|-a|true|InitTrig_A|3|p:1|unreachable",
          "registered|" P "2|-top|false||5|p:2"}},
        {"every kind of kLua string",
         "TriggerRegisterPlayerChatEvent(t, Player(0), '-b', true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), [[-c]], true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), [==[\n-d]]]==], true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), \"\\x2De\\45f\\u{2D}g\\z\n    h\", true)\n"
         "TriggerRegisterPlayerChatEvent(t, Player(0), \"\\u{4E2D}\\q\", true)\n",
         kLua,
         {"registered|" P "1|-b|true||1|p:1", "registered|" P "1|-c|true||2|p:1",
          "registered|" P "1|-d]]|true||3|p:1", "registered|" P "1|-e-f-gh|true||5|p:1"}},
        {"globals: top-level locals and assignments, joins; a module function's local is not seen "
         "outside it",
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
         {"registered|" P "1|-cmd|true|Init|7|p:1|unreachable"}},
        {"a global takes every text assigned to it: twice, in a function, in a multiple assignment",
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
         {"registered|" P "1|-a|true|Init|10|p:1|unreachable",
          "registered|" P "1|-again|true|Init|10|p:1|unreachable",
          "registered|" P "1|-b|true|Init|11|p:1|unreachable",
          "registered|" P "1|-changed|true|Init|11|p:1|unreachable",
          "registered|" P "1|-c|true|Init|12|p:1|unreachable",
          "registered|" P "1|-d|true|Init|13|p:1|unreachable",
          "registered|" P "1|-e|true|Init|14|p:1|unreachable",
          "registered|" P "1|-f|true|Init|15|p:1|unreachable"}},
        {"// is floor division, and .. and ... are told apart",
         "local x = 7 // 2 TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\" .. \"b\", true)\n"
         "function V(...) TriggerRegisterPlayerChatEvent(t, Player(0), \"-v\", ...) end\n",
         kLua,
         {"registered|" P "1|-ab|true||1|p:1", "registered|" P "1|-v|...|V|2|p:1|unreachable"}},
    });
}

// A command library's wrapper makes a trigger of its own for each command and gives it the
// handler its caller passes: each registration has its caller's handler, and only that
// handler's comparisons lead back to it.
TEST(CommandFinderLuaTest, WrappersAndFunctionNames) {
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
         {"registered|" P "2|-m|false|Setup|6|p:2|unreachable",
          "registered|PlayerTwo|-n|true|Setup|7|unreachable"}},
        {"a dotted wrapper with an explicit self, called before its definition",
         "function Game.prototype.start(self)\n"
         "    self.swap:registerPlayerChatEvent(PlayerOne, \"-swap\", true)\n"
         "end\n"
         "function Trigger.prototype.registerPlayerChatEvent(self, whichPlayer, chat, exact)\n"
         "    return TriggerRegisterPlayerChatEvent(self.handle, whichPlayer.handle, chat, exact)\n"
         "end\n",
         kLua,
         {"registered|PlayerOne|-swap|true|Game.prototype.start|2|unreachable"}},
        {"a wrapper assigned as a function value; a name two functions end in",
         "Cmd.add = function(msg)\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), msg, true)\n"
         "end\n"
         "function Other.add(x) end\n"
         "Cmd.add(\"-dotted\")\n"
         "obj:add(\"-ambiguous\")\n",
         kLua,
         {"registered|" P "1|-dotted|true||5|p:1"}},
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
         {"compared||-1||a.b:c|2|unreachable", "compared||-2||a.b:c|5|unreachable",
          "compared||-3||f|8|unreachable", "compared||-4||g.h|9|unreachable", "compared||-5|||10",
          "compared||-6|||11"}},
        {"Lua comparisons through variables and prefixes; a local reads the assignment that ran "
         "last",
         "function Act()\n"
         "    local s = GetEventPlayerChatString()\n"
         "    if SubString(s, 0, 3) == \"-ab\" then\n"
         "    elseif StringCase(s, false) ~= \"-low\" then\n"
         "    end\n"
         "    s = s:lower()\n"
         "    if s == \"-no\" then end\n"
         "end\n",
         kLua,
         {"prefix||-ab||Act|3|unreachable", "compared||-low||Act|4|anyCase|unreachable",
          "compared||-no||Act|7|anyCase|unreachable"}},
    });
}

} // namespace
} // namespace quorvell::deep
