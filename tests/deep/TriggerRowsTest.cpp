// The trigger stage on its own: parsed scripts with chat uses read off the tree by a
// small stand-in for the value flow (literal texts, one level of wrappers, literals
// compared with GetEventPlayerChatString()), so each case shows what this stage adds:
// handlers, players, reachability, the dispatch kind and the cells.
#include "deep/flow/ChatUses.h"
#include "deep/jass/JassParser.h"
#include "deep/lua/LuaParser.h"
#include "deep/triggers/Rows.h"
#include "deep/triggers/SyntaxQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep::triggers {
namespace {

// Expected player cells for a literal Player(n) are P followed by n + 1, so Player(0) is written P
// "1" and Player(40) is written P "41".
#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

// The stand-in for the value flow.
flow::ChatUses literalUses(const ProgramGraph& graph) {
    // Works from the tree alone. It finds a literal text in the third argument, a literal passed
    // through one wrapper parameter, and string literals compared with a
    // GetEventPlayerChatString() call.
    const SyntaxTree& tree = graph.tree();
    flow::ChatUses uses;
    for (const NodeIndex call : graph.callsNamed("TriggerRegisterPlayerChatEvent")) {
        const auto args = arguments(tree, call);
        // Without a third argument there is no text to read, so the call yields nothing.
        if (args.size() < 3) {
            continue;
        }
        // In the direct case, call and nativeCall are the same node, and the chain and argument
        // fields keep their defaults.
        if (const auto text = stringLiteral(tree, args[2])) {
            flow::Registration r;
            r.call = r.nativeCall = call;
            r.texts = {*text};
            uses.registrations.push_back(r);
            continue;
        }
        // One level of wrapper: the text is a parameter of the function around the call.
        const FunctionId f = graph.enclosing(call);
        // Top-level code has no parameters. A negative index means the text argument is not a
        // parameter name, such as a computed text, and the call is dropped. In Reg(p, s), args[2]
        // is `s`, which gives index 1.
        const int textParam = f == kTopLevel ? -1 : graph.parameterIndex(f, tree.text(args[2]));
        if (textParam < 0) {
            continue;
        }
        // Each caller that passes a literal gives its own registration. A caller that passes
        // anything else, including a parameter of its own, is dropped, so wrappers are followed
        // only one level.
        for (const NodeIndex site : graph.callersOf(f)) {
            const auto text = stringLiteral(tree, argumentFor(tree, site, textParam));
            if (!text) {
                continue;
            }
            flow::Registration r;
            r.call = site;
            r.nativeCall = call;
            r.chain = {site, call};
            r.texts = {*text};
            // Maps native argument i to the caller's argument when it names a wrapper parameter.
            // For AddCmd(t, c, s) called as AddCmd(gg_trg_One, function One, "-one"), argument 0
            // `t` is parameter 0 and maps to gg_trg_One. Player(0) and `true` are not parameters,
            // so they give kNoNode.
            const auto passed = [&](std::size_t i) {
                const int k = i < args.size() ? graph.parameterIndex(f, tree.text(args[i])) : -1;
                return k < 0 ? kNoNode : argumentFor(tree, site, k);
            };
            r.triggerArg = passed(0);
            r.playerArg = passed(1);
            r.matchArg = passed(3);
            uses.registrations.push_back(r);
        }
    }
    // Starts at 1 to skip the chunk and checks every other node for an equal or not-equal binary.
    for (NodeIndex i = 1; i < tree.nodeCount(); ++i) {
        const syntax::Node& n = tree.node(i);
        const Token& op = tree.token(n.token);
        if (n.tag != NodeTag::binary || !(op.is(Punct::equal) || op.is(Punct::notEqual))) {
            continue;
        }
        // Both orders are tried, so "-x" == GetEventPlayerChatString() counts as well, and unparen
        // lets a parenthesized call match.
        for (const auto& [message, text] : {std::pair{n.a, n.b}, std::pair{n.b, n.a}}) {
            const auto literal = stringLiteral(tree, text);
            if (literal && calleeName(tree, unparen(tree, message)) == "GetEventPlayerChatString") {
                uses.comparisons.push_back({i, CommandKind::compared, false, {*literal}});
            }
        }
    }
    return uses;
}

// "kind|player|command|match|function|line|handler|players|reachable"
std::string describe(const CommandRow& row) {
    // Player numbers are joined with commas, so {1, 3} becomes "1,3"; an empty set leaves an empty
    // cell.
    std::string players;
    for (const std::uint8_t p : row.players) {
        players += (players.empty() ? "" : ",") + std::to_string(p);
    }
    // For example, the first HandlersAndDispatch case gives "registered|" P
    // "1|-a|true|InitTrig_A|5|Trig_A_Actions|1|yes".
    return std::string(kindName(row.kind)) + "|" + row.player + "|" + row.command + "|" +
           row.match + "|" + row.function + "|" + std::to_string(row.line) + "|" + row.handler +
           "|" + players + "|" + (row.reachable ? "yes" : "no");
}

// name labels failures through SCOPED_TRACE, and rows holds describe() strings in the order
// makeRows returns them.
struct RowsCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> rows;
};

constexpr ScriptLanguage kJass = ScriptLanguage::jass;
constexpr ScriptLanguage kLua = ScriptLanguage::lua;

void runCases(const std::vector<RowsCase>& cases) {
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The language picks the parser; both return a SyntaxTree, so the rest of the run is
        // shared.
        const SyntaxTree tree =
            c.language == ScriptLanguage::lua ? lua::parseLua(c.script) : parseJass(c.script);
        const ProgramGraph graph(tree);
        std::vector<std::string> rows;
        // literalUses reads the same graph that makeRows is given, so node indexes in the uses
        // match the graph's tree.
        for (const CommandRow& row : makeRows(graph, literalUses(graph))) {
            rows.push_back(describe(row));
        }
        // Comparing vectors checks count, order and every character. The expected lists here are
        // written in source-line order.
        EXPECT_EQ(rows, c.rows);
    }
}

// A JASS script whose main calls `init`, with `body` after the functions it names.
std::string jassMain(const std::string& functions, const std::string& init) {
    // The row line numbers count from 1 at the first line of `functions`, and the lines of `init`
    // go inside main just before endfunction.
    return functions + "function main takes nothing returns nothing\n" + init + "endfunction\n";
}

TEST(TriggerRowsTest, HandlersAndDispatch) {
    runCases({
        {"World Editor trigger: the action is the handler",
         jassMain("function Trig_A_Actions takes nothing returns nothing\n"
                  "endfunction\n"
                  "function InitTrig_A takes nothing returns nothing\n"
                  "    set gg_trg_A = CreateTrigger()\n"
                  "    call TriggerRegisterPlayerChatEvent(gg_trg_A, Player(0), \"-a\", true)\n"
                  "    call TriggerAddAction(gg_trg_A, function Trig_A_Actions)\n"
                  "endfunction\n",
                  "    call InitTrig_A()\n"),
         kJass,
         {"registered|" P "1|-a|true|InitTrig_A|5|Trig_A_Actions|1|yes"}},
        {"a catch-all and a text whose handler compares are dispatch; the comparison "
         "takes their players and handler",
         jassMain("function Cond takes nothing returns boolean\n"
                  "    return GetEventPlayerChatString() == \"-apsd\"\n"
                  "endfunction\n"
                  "function Init takes nothing returns nothing\n"
                  "    local trigger t = CreateTrigger()\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-\", false)\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(2), \"\", false)\n"
                  "    call TriggerAddCondition(t, Condition(function Cond))\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"compared||-apsd||Cond|2|Cond|1,3|yes", "dispatch|" P "1|-|false|Init|6|Cond|1|yes",
          "dispatch|" P "3||false|Init|7|Cond|3|yes"}},
        {"a handler that calls a helper and runs another trigger leads to both comparisons",
         jassMain("function Helper takes nothing returns nothing\n"
                  "    if GetEventPlayerChatString() == \"-h\" then\n"
                  "    endif\n"
                  "endfunction\n"
                  "function Modes takes nothing returns nothing\n"
                  "    if GetEventPlayerChatString() == \"-m\" then\n"
                  "    endif\n"
                  "endfunction\n"
                  "function Act takes nothing returns nothing\n"
                  "    call Helper()\n"
                  "    call TriggerExecute(gg_trg_Modes)\n"
                  "endfunction\n"
                  "function Init takes nothing returns nothing\n"
                  "    set gg_trg_Modes = CreateTrigger()\n"
                  "    call TriggerAddAction(gg_trg_Modes, function Modes)\n"
                  "    call TriggerRegisterPlayerChatEvent(gg_trg_Chat, Player(4), \"-\", false)\n"
                  "    call TriggerAddAction(gg_trg_Chat, function Act)\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"compared||-h||Helper|2|Act|5|yes", "compared||-m||Modes|6|Act|5|yes",
          "dispatch|" P "5|-|false|Init|16|Act|5|yes"}},
    });
}

// A row is reachable only when its function can run from main, config or something they start. In
// the first case, Lost is never attached and Never is never called, so both are "no". Init runs
// from main, so "-bare" is "yes" even without a handler. ExecuteFunc("Cmd_" + s) makes only
// Cmd_Kick reachable, leaving Other and Takes "no". In the last Lua case, declaring or assigning
// M.decl, M.assigned and alias gives "no". `local keep = held` and the path M.counted.calls both
// count as uses.
TEST(TriggerRowsTest, Reachability) {
    runCases({
        {"a handler never attached, a function nothing calls, a trigger without handler",
         jassMain("function Lost takes nothing returns nothing\n"
                  "    if GetEventPlayerChatString() == \"-lost\" then\n"
                  "    endif\n"
                  "endfunction\n"
                  "function Never takes nothing returns nothing\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-never\", true)\n"
                  "endfunction\n"
                  "function Init takes nothing returns nothing\n"
                  "    call TriggerRegisterPlayerChatEvent(u, Player(0), \"-bare\", true)\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"compared||-lost||Lost|2|||no", "registered|" P "1|-never|true|Never|6||1|no",
          "registered|" P "1|-bare|true|Init|9||1|yes"}},
        {"config, ExecuteFunc by a literal and by a constant, a function named as code",
         "globals\n"
         "    constant string NAME = \"ByName\"\n"
         "endglobals\n"
         "function ByLiteral takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-l\", true)\n"
         "endfunction\n"
         "function ByName takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-n\", true)\n"
         "endfunction\n"
         "function Enum takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-e\", true)\n"
         "endfunction\n"
         "function config takes nothing returns nothing\n"
         "    call ExecuteFunc(\"ByLiteral\")\n"
         "    call ExecuteFunc(NAME)\n"
         "    call ForForce(bj_FORCE_ALL_PLAYERS, function Enum)\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-l|true|ByLiteral|5||1|yes",
          "registered|" P "1|-n|true|ByName|8||1|yes", "registered|" P "1|-e|true|Enum|11||1|yes"}},
        {"ExecuteFunc with a name made at run time: any function it can start with may run",
         "function Cmd_Kick takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-kick\", true)\n"
         "endfunction\n"
         "function Other takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-other\", true)\n"
         "endfunction\n"
         "function Takes takes integer i returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-takes\", true)\n"
         "endfunction\n"
         "function Run takes string s returns nothing\n"
         "    call ExecuteFunc(\"Cmd_\" + s)\n"
         "endfunction\n"
         "function Never takes string s returns nothing\n"
         "    call ExecuteFunc(s)\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    call Run(\"Kick\")\n"
         "endfunction\n",
         kJass,
         {"registered|" P "1|-kick|true|Cmd_Kick|2||1|yes",
          "registered|" P "1|-other|true|Other|5||1|no",
          "registered|" P "1|-takes|true|Takes|8||1|no"}},
        {"Lua: ExecuteFunc with a variable: any named function",
         "function Hidden() TriggerRegisterPlayerChatEvent(t, Player(0), \"-h\", true) end\n"
         "local name = GetRandomInt(0, 1) == 0 and \"Hidden\" or \"Other\"\n"
         "ExecuteFunc(name)\n",
         kLua,
         {"registered|" P "1|-h|true|Hidden|1||1|yes"}},
        {"Lua: top-level code, a function used as a value, one never used",
         "local function used() TriggerRegisterPlayerChatEvent(t, Player(0), \"-u\", true) end\n"
         "local function unused() TriggerRegisterPlayerChatEvent(t, Player(0), \"-x\", true) end\n"
         "function Run(f) f() end\n"
         "Run(used)\n",
         kLua,
         {"registered|" P "1|-u|true|used|1||1|yes", "registered|" P "1|-x|true|unused|2||1|no"}},
        {"Lua: declaring or assigning a function is no use of it; a path under a target is",
         "M = {}\n"
         "function M.decl() TriggerRegisterPlayerChatEvent(t, Player(0), \"-d\", true) end\n"
         "M.assigned = function() TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\", true) end\n"
         "local function held() TriggerRegisterPlayerChatEvent(t, Player(0), \"-h\", true) end\n"
         "local alias = function() TriggerRegisterPlayerChatEvent(t, Player(0), \"-l\", true) end\n"
         "function M.counted() TriggerRegisterPlayerChatEvent(t, Player(0), \"-c\", true) end\n"
         "M.counted.calls = 0\n"
         "local keep = held\n",
         kLua,
         {"registered|" P "1|-d|true|M.decl|2||1|no",
          "registered|" P "1|-a|true|M.assigned|3||1|no", "registered|" P "1|-h|true|held|4||1|yes",
          "registered|" P "1|-l|true|alias|5||1|no",
          "registered|" P "1|-c|true|M.counted|6||1|yes"}},
    });
}

// Player sets are one-based. Player(3) gives 4, ConvertedPlayer(3) gives 3, and a 0..11 loop gives
// 1 to 12. GetEnumPlayer() and Player(40) leave the set empty, though Player(40) still fills the
// cell. In the wrapper case, k runs 1 and 2 before k == 3 exits, so the set is 2,3. Twice assigns
// p twice, which empties its set even though the second store comes after the use. In the tables,
// ps[2] gives 3, and the GetTriggerPlayer() store leaves mixed[j] empty.
TEST(TriggerRowsTest, Players) {
    runCases({
        {"Player(3), ConvertedPlayer(3), a 0..11 loop, a GUI loop, unknown players",
         jassMain("function Init takes nothing returns nothing\n"
                  "    local integer i = 0\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(3), \"-a\", true)\n"
                  "    call TriggerRegisterPlayerChatEvent(t, ConvertedPlayer(3), \"-b\", true)\n"
                  "    loop\n"
                  "        exitwhen i > 11\n"
                  "        call TriggerRegisterPlayerChatEvent(t, Player(i), \"-c\", true)\n"
                  "        set i = i + 1\n"
                  "    endloop\n"
                  "    set bj_forLoopAIndex = 2\n"
                  "    set bj_forLoopAIndexEnd = 4\n"
                  "    loop\n"
                  "        exitwhen bj_forLoopAIndex > bj_forLoopAIndexEnd\n"
                  "        call TriggerRegisterPlayerChatEvent(t, "
                  "ConvertedPlayer(GetForLoopIndexA()), \"-d\", true)\n"
                  "        set bj_forLoopAIndex = bj_forLoopAIndex + 1\n"
                  "    endloop\n"
                  "    call TriggerRegisterPlayerChatEvent(t, GetEnumPlayer(), \"-e\", true)\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(40), \"-f\", true)\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"registered|" P "4|-a|true|Init|3||4|yes",
          "registered|ConvertedPlayer(3)|-b|true|Init|4||3|yes",
          "registered|Player(i)|-c|true|Init|7||1,2,3,4,5,6,7,8,9,10,11,12|yes",
          "registered|ConvertedPlayer(GetForLoopIndexA())|-d|true|Init|14||2,3,4|yes",
          "registered|GetEnumPlayer()|-e|true|Init|17|||yes",
          "registered|" P "41|-f|true|Init|18|||yes"}},
        {"a wrapper's caller gives the player, in a loop of its own",
         jassMain("function Reg takes player p, string s returns nothing\n"
                  "    call TriggerRegisterPlayerChatEvent(gg_trg_X, p, s, true)\n"
                  "endfunction\n"
                  "function Init takes nothing returns nothing\n"
                  "    local integer k = 1\n"
                  "    loop\n"
                  "        exitwhen k == 3\n"
                  "        call Reg(Player(k), \"-w\")\n"
                  "        set k = k + 1\n"
                  "    endloop\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"registered|Player(k)|-w|true|Init|8||2,3|yes"}},
        {"Lua: a numeric for, the translated while loop",
         "function main()\n"
         "    for i = 0, 3 do\n"
         "        TriggerRegisterPlayerChatEvent(t, Player(i), \"-a\", true)\n"
         "    end\n"
         "    bj_forLoopAIndex = 1\n"
         "    bj_forLoopAIndexEnd = 2\n"
         "    while (true) do\n"
         "        if ((bj_forLoopAIndex > bj_forLoopAIndexEnd)) then break end\n"
         "        TriggerRegisterPlayerChatEvent(t, ConvertedPlayer(GetForLoopIndexA()), "
         "\"-b\", true)\n"
         "        bj_forLoopAIndex = bj_forLoopAIndex + 1\n"
         "    end\n"
         "end\n",
         kLua,
         {"registered|Player(i)|-a|true|main|3||1,2,3,4|yes",
          "registered|ConvertedPlayer(GetForLoopIndexA())|-b|true|main|9||1,2|yes"}},
        {"a variable given its player once before the use; one given two is unknown",
         jassMain("function Init takes nothing returns nothing\n"
                  "    local player p = Player(3)\n"
                  "    local player q\n"
                  "    local integer i = 0\n"
                  "    call TriggerRegisterPlayerChatEvent(t, p, \"-a\", true)\n"
                  "    loop\n"
                  "        exitwhen i > 5\n"
                  "        set q = Player(i)\n"
                  "        call TriggerRegisterPlayerChatEvent(t, q, \"-b\", true)\n"
                  "        set i = i + 1\n"
                  "    endloop\n"
                  "endfunction\n"
                  "function Twice takes nothing returns nothing\n"
                  "    local player p = Player(3)\n"
                  "    call TriggerRegisterPlayerChatEvent(t, p, \"-c\", true)\n"
                  "    set p = Player(4)\n"
                  "endfunction\n",
                  "    call Init()\n    call Twice()\n"),
         kJass,
         {"registered|p|-a|true|Init|5||4|yes", "registered|q|-b|true|Init|9||1,2,3,4,5,6|yes",
          "registered|p|-c|true|Twice|15|||yes"}},
        {"Lua: a local in a for loop, a local host",
         "function main()\n"
         "    for i = 0, 3 do\n"
         "        local p = Player(i)\n"
         "        TriggerRegisterPlayerChatEvent(t, p, \"-a\", true)\n"
         "    end\n"
         "    local host = Player(0)\n"
         "    TriggerRegisterPlayerChatEvent(t, host, \"-b\", true)\n"
         "end\n",
         kLua,
         {"registered|p|-a|true|main|4||1,2,3,4|yes", "registered|host|-b|true|main|7||1|yes"}},
        {"player tables: every store puts Player(k + d) at k; one other store spoils a table",
         "globals\n"
         "    player array ps\n"
         "    player array cp\n"
         "    player array mixed\n"
         "endglobals\n" +
             jassMain("function Fill takes nothing returns nothing\n"
                      "    local integer i = 0\n"
                      "    loop\n"
                      "        exitwhen i > 27\n"
                      "        set ps[i] = Player(i)\n"
                      "        set cp[i + 1] = ConvertedPlayer(i + 1)\n"
                      "        set mixed[i] = Player(i)\n"
                      "        set i = i + 1\n"
                      "    endloop\n"
                      "    set mixed[0] = GetTriggerPlayer()\n"
                      "endfunction\n"
                      "function Init takes nothing returns nothing\n"
                      "    local integer j = 0\n"
                      "    call TriggerRegisterPlayerChatEvent(t, ps[2], \"-a\", true)\n"
                      "    loop\n"
                      "        exitwhen j > 3\n"
                      "        call TriggerRegisterPlayerChatEvent(t, ps[j], \"-b\", true)\n"
                      "        call TriggerRegisterPlayerChatEvent(t, cp[j + 1], \"-c\", true)\n"
                      "        call TriggerRegisterPlayerChatEvent(t, mixed[j], \"-d\", true)\n"
                      "        set j = j + 1\n"
                      "    endloop\n"
                      "    call TriggerRegisterPlayerChatEvent(t, ps[GetRandomInt(0, 3)], \"-e\", "
                      "true)\n"
                      "endfunction\n",
                      "    call Fill()\n    call Init()\n"),
         kJass,
         {"registered|ps[2]|-a|true|Init|19||3|yes",
          "registered|ps[j]|-b|true|Init|22||1,2,3,4|yes",
          "registered|cp[j + 1]|-c|true|Init|23||1,2,3,4|yes",
          "registered|mixed[j]|-d|true|Init|24|||yes",
          "registered|ps[GetRandomInt(0, 3)]|-e|true|Init|27|||yes"}},
        {"Lua: a player table filled as w3ts fills it, read at i + 1",
         "Players = {}\n"
         "for i = 0, 23 do\n"
         "    Players[i + 1] = MapPlayer:fromHandle(Player(i))\n"
         "end\n"
         "function main()\n"
         "    for i = 0, 3 do\n"
         "        TriggerRegisterPlayerChatEvent(t, Players[i + 1], \"-a\", true)\n"
         "    end\n"
         "    TriggerRegisterPlayerChatEvent(t, Players[1], \"-b\", true)\n"
         "end\n",
         kLua,
         {"registered|Players[i + 1]|-a|true|main|7||1,2,3,4|yes",
          "registered|Players[1]|-b|true|main|9||1|yes"}},
    });
}

TEST(TriggerRowsTest, WrappersAndCells) {
    runCases({
        {"a wrapper passing trigger and handler on links them at each call site",
         jassMain("function AddCmd takes trigger t, code c, string s returns nothing\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), s, true)\n"
                  "    call TriggerAddAction(t, c)\n"
                  "endfunction\n"
                  "function One takes nothing returns nothing\n"
                  "endfunction\n"
                  "function Two takes nothing returns nothing\n"
                  "endfunction\n"
                  "function Init takes nothing returns nothing\n"
                  "    call AddCmd(gg_trg_One, function One, \"-one\")\n"
                  "    call AddCmd(gg_trg_Two, function Two, \"-two\")\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"registered|" P "1|-one|true|Init|10|One|1|yes",
          "registered|" P "1|-two|true|Init|11|Two|1|yes"}},
        {"struct arrays are one trigger; a local trigger is its function's own",
         jassMain("function A takes nothing returns nothing\n"
                  "endfunction\n"
                  "function B takes nothing returns nothing\n"
                  "endfunction\n"
                  "function Init takes integer this returns nothing\n"
                  "    local trigger t = CreateTrigger()\n"
                  "    call TriggerRegisterPlayerChatEvent(s__C_t[this], Player(0), \"-s\", true)\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-t\", true)\n"
                  "    call TriggerAddAction(s__C_t[1], function A)\n"
                  "endfunction\n"
                  "function Other takes nothing returns nothing\n"
                  "    local trigger t = CreateTrigger()\n"
                  "    call TriggerAddAction(t, function B)\n"
                  "endfunction\n",
                  "    call Init(0)\n"),
         kJass,
         {"registered|" P "1|-s|true|Init|7|A|1|yes", "registered|" P "1|-t|true|Init|8||1|yes"}},
        {"arguments as written, whitespace made one space; the window's flag text",
         jassMain("function Init takes nothing returns nothing\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player( 1 ), \"-a\",  true )\n"
                  "    call TriggerRegisterPlayerChatEvent(t, GetPlayer(\n"
                  "        1,   2), \"-b\", IsOn( x ,\n y ))\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"registered|" P "2|-a|true |Init|2||2|yes",
          "registered|GetPlayer( 1, 2)|-b|IsOn( x , y )|Init|3|||yes"}},
        {"Lua: handlers as names, paths and function expressions, through Condition",
         "function Cmds.act() end\n"
         "function main()\n"
         "    local t = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\", true)\n"
         "    TriggerAddAction(t, Cmds.act)\n"
         "    local u = CreateTrigger()\n"
         "    TriggerRegisterPlayerChatEvent(u, Player(1), \"-b\", true)\n"
         "    TriggerAddCondition(u, Condition(function()\n"
         "        return GetEventPlayerChatString() == \"-c\"\n"
         "    end))\n"
         "end\n",
         kLua,
         {"registered|" P "1|-a|true|main|4|Cmds.act|1|yes",
          "dispatch|" P "2|-b|true|main|7|main|2|yes", "compared||-c||main|9|main|2|yes"}},
    });
}

// After `set t = CreateTrigger()` the local names a new trigger, so "-b" has no handler. After
// `set t = gg_trg_G` it is that global, so "-g" gets B. The code variable xd is given H in main,
// which makes H the handler for "-x". The two LoadTriggerHandle calls differ only in whitespace
// and count as one trigger. In the Lua case self.one gets an action, named after
// ____exports.setup, while self.two gets none. setup runs through the local alias setup.
TEST(TriggerRowsTest, TriggerIdentity) {
    runCases({
        {"a reused local keeps its triggers apart; a local set from a global is that global",
         jassMain("function A takes nothing returns nothing\n"
                  "endfunction\n"
                  "function B takes nothing returns nothing\n"
                  "endfunction\n"
                  "function Init takes nothing returns nothing\n"
                  "    local trigger t = CreateTrigger()\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\", true)\n"
                  "    call TriggerAddAction(t, function A)\n"
                  "    set t = CreateTrigger()\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-b\", true)\n"
                  "    set t = gg_trg_G\n"
                  "    call TriggerRegisterPlayerChatEvent(t, Player(0), \"-g\", true)\n"
                  "    call TriggerAddAction(gg_trg_G, function B)\n"
                  "endfunction\n",
                  "    call Init()\n"),
         kJass,
         {"registered|" P "1|-a|true|Init|7|A|1|yes", "registered|" P "1|-b|true|Init|10||1|yes",
          "registered|" P "1|-g|true|Init|12|B|1|yes"}},
        {"a code variable's functions; a trigger kept in a hashtable",
         "globals\n"
         "    code xd = null\n"
         "endglobals\n"
         "function H takes nothing returns nothing\n"
         "endfunction\n"
         "function Cond takes nothing returns boolean\n"
         "    return GetEventPlayerChatString() == \"-h\"\n"
         "endfunction\n"
         "function Init takes nothing returns nothing\n"
         "    call TriggerRegisterPlayerChatEvent(gg_trg_X, Player(0), \"-x\", true)\n"
         "    call TriggerAddAction(gg_trg_X, xd)\n"
         "    call TriggerRegisterPlayerChatEvent(LoadTriggerHandle(ht, 1, 2), Player(1), \"\", "
         "true)\n"
         "    call TriggerAddCondition(LoadTriggerHandle(ht,  1, 2), Filter(function Cond))\n"
         "endfunction\n"
         "function main takes nothing returns nothing\n"
         "    set xd = function H\n"
         "    call Init()\n"
         "endfunction\n",
         kJass,
         {"compared||-h||Cond|7|Cond|2|yes", "registered|" P "1|-x|true|Init|10|H|1|yes",
          "dispatch|" P "2||true|Init|12|Cond|2|yes"}},
        {"Lua: a class wrapper's self.handle is its caller's object; modules reach each "
         "other through local aliases",
         "Trigger = {}\n"
         "function Trigger.prototype.register(self, p, s)\n"
         "    TriggerRegisterPlayerChatEvent(self.handle, p, s, true)\n"
         "end\n"
         "function Trigger.prototype.addAction(self, f)\n"
         "    TriggerAddAction(self.handle, f)\n"
         "end\n"
         "function ____exports.setup(self)\n"
         "    self.one:register(Player(0), \"-one\")\n"
         "    self.one:addAction(function() end)\n"
         "    self.two:register(Player(1), \"-two\")\n"
         "end\n"
         "local setup = ____mod.setup\n"
         "setup(game)\n",
         kLua,
         {"registered|" P "1|-one|true|____exports.setup|9|____exports.setup|1|yes",
          "registered|" P "2|-two|true|____exports.setup|11||2|yes"}},
    });
}

} // namespace
} // namespace quorvell::deep::triggers
