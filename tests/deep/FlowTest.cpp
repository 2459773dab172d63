// The value flow's chat uses on small scripts: one row per form a script uses to register
// or compare a command (JASS and Lua), and the forms that must give nothing.
#include "deep/flow/ChatUses.h"
#include "deep/jass/JassParser.h"
#include "deep/lua/LuaParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep::flow {
namespace {

struct FlowCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> uses; // describe() of each use, registrations first
    std::string wts = {};
};

constexpr ScriptLanguage kJass = ScriptLanguage::jass;
constexpr ScriptLanguage kLua = ScriptLanguage::lua;

syntax::SyntaxTree parse(std::string_view script, ScriptLanguage language) {
    return language == kLua ? lua::parseLua(script) : parseJass(script);
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        out += out.empty() ? "" : ",";
        out += t;
    }
    return out;
}

// "reg L<line> <texts>" (then " via L<line>..." for each call of the chain after the
// first, and the trigger/player/match arguments a chain supplies), or
// "<kind> L<line> <texts>" (then " anyCase").
std::vector<std::string> describe(const ProgramGraph& graph, const ChatUses& uses) {
    const syntax::SyntaxTree& tree = graph.tree();
    std::vector<std::string> out;
    for (const Registration& r : uses.registrations) {
        std::string line = "reg L" + std::to_string(tree.line(r.call)) + " " + joined(r.texts);
        for (std::size_t k = 1; k < r.chain.size(); ++k) {
            line += " via L" + std::to_string(tree.line(r.chain[k]));
        }
        if (r.playerArg != syntax::kNoNode) {
            line += " player=" + std::string(tree.text(r.playerArg));
        }
        if (r.matchArg != syntax::kNoNode) {
            line += " match=" + std::string(tree.text(r.matchArg));
        }
        out.push_back(line);
    }
    for (const Comparison& c : uses.comparisons) {
        std::string line = std::string(kindName(c.kind)) + " L" + std::to_string(tree.line(c.at)) +
                           " " + joined(c.texts);
        if (c.anyCase) {
            line += " anyCase";
        }
        out.push_back(line);
    }
    return out;
}

void runCases(const std::vector<FlowCase>& cases) {
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const syntax::SyntaxTree tree = parse(c.script, c.language);
        const ProgramGraph graph(tree);
        const TriggerStrings strings(c.wts);
        EXPECT_EQ(describe(graph, findChatUses(graph, strings)), c.uses);
    }
}

TEST(FlowTest, LuaForms) {
    runCases({
        {"the message passed on as an argument, case-folded",
         "function onChat()\n"
         "  OnCommand(string.lower(GetEventPlayerChatString()))\n"
         "end\n"
         "function OnCommand(s)\n"
         "  if s == \"-r\" then end\n"
         "  local b = s:sub(1, 4) == \"-gf \"\n"
         "end\n",
         kLua,
         {"compared L5 -r anyCase", "prefix L6 -gf  anyCase"}},
        {"the message kept in a global, read in another function",
         "function keep() lastChat = GetEventPlayerChatString() end\n"
         "function modes() if lastChat:sub(2, 3) == \"ap\" then end end\n",
         kLua,
         {"part L2 ap"}},
        {"texts in a table, registered in a loop",
         "cmds = {}\n"
         "cmds[1] = \"ssb\"\n"
         "cmds[2] = \"-kick\"\n"
         "function init()\n"
         "  for i = 1, 2 do TriggerRegisterPlayerChatEvent(t, Player(0), cmds[i], true) end\n"
         "  for _, c in ipairs(cmds) do TriggerRegisterPlayerChatEvent(t, Player(1), c, true) end\n"
         "end\n",
         kLua,
         {"reg L5 ssb,-kick", "reg L6 ssb,-kick"}},
        {"codes compared with pieces of the message",
         "local modes = { \"ap\", \"sd\" }\n"
         "function m()\n"
         "  local s = GetEventPlayerChatString()\n"
         "  for k = 1, 2 do if modes[k] == s:sub(i, i + 1) then end end\n"
         "end\n",
         kLua,
         {"part L4 ap,sd"}},
        {"the message split into words",
         "function w()\n"
         "  local msg = GetEventPlayerChatString()\n"
         "  local args = __TS__StringSplit(msg, \" \")\n"
         "  if args[1] == \"-cam\" then end\n"
         "  if args[2] == \"far\" then end\n"
         "  for word in msg:gmatch(\"[^%s]+\") do if word == \"-zoom\" then end end\n"
         "end\n",
         kLua,
         {"prefix L4 -cam", "part L5 far", "prefix L6 -zoom"}},
        {"wrappers two levels deep, the player and flag from the outermost call",
         "function reg(p, s, b) TriggerRegisterPlayerChatEvent(t, p, s, b) end\n"
         "function Reg(p, b, s) reg(p, s, b) end\n"
         "function init() Reg(Player(2), true, \"-nomana\") end\n",
         kLua,
         {"reg L3 -nomana via L2 via L1 player=Player match=true"}},
        {"a local given its text where it is declared",
         "function init()\n"
         "  local c = \"-time\"\n"
         "  TriggerRegisterPlayerChatEvent(t, p, c, true)\n"
         "end\n",
         kLua,
         {"reg L3 -time"}},
        {"a helper predicate: rows at the calls that pass the message, with their texts",
         "function StartsWith(s, p) return string.sub(s, 1, string.len(p)) == p end\n"
         "function chat()\n"
         "  local msg = GetEventPlayerChatString()\n"
         "  if StartsWith(msg, \"-d\") then end\n"
         "  if StartsWith(GetUnitName(u), \"-notme\") then end\n"
         "  if StartsWith(\"abc\", \"-notme\") then end\n"
         "end\n",
         kLua,
         {"prefix L4 -d"}},
        {"Lua string functions and handler tables",
         "local handlers = { [\"-gg\"] = forfeit, [\"-ff\"] = forfeit }\n"
         "function c()\n"
         "  local msg = GetEventPlayerChatString()\n"
         "  if msg:sub(1, 5) == \"-zoom\" then end\n"
         "  if string.find(msg, \"^-cam\") then end\n"
         "  if msg:find(\"^%-fog$\") then end\n"
         "  local h = handlers[msg]\n"
         "  if __TS__StringStartsWith(msg, \"-x\") then end\n"
         "  if msg:lower() == \"-help\" then end\n"
         "end\n",
         kLua,
         {"prefix L4 -zoom", "prefix L5 -cam", "compared L6 -fog", "compared L7 -gg,-ff",
          "prefix L8 -x", "compared L9 -help anyCase"}},
        {"methods: self and obj:m(a)",
         "Cmd = {}\n"
         "function Cmd:add(text) TriggerRegisterPlayerChatEvent(self.t, Player(0), text, true) "
         "end\n"
         "function Cmd:check(m) if m == \"-who\" then end end\n"
         "function init() local c = Cmd c:add(\"-m\")\n"
         "  c:check(GetEventPlayerChatString()) end\n",
         kLua,
         {"reg L4 -m via L2", "compared L3 -who"}},
    });
}

TEST(FlowTest, LuaMustNotCount) {
    runCases({
        {"a comparison with a unit's name",
         "function f() if GetUnitName(u) == \"Footman\" then end end\n",
         kLua,
         {}},
        {"a function that never sees the message",
         "function f(x) if x == \"-q\" then end end\n"
         "function g() f(\"abc\") end\n",
         kLua,
         {}},
        {"the empty text and blanks: no row",
         "function f() local m = GetEventPlayerChatString()\n"
         "  if m == \"\" or m:sub(i, i) == \" \" then end end\n",
         kLua,
         {}},
        {"the message joined with more is no longer the message",
         "function f() if GetEventPlayerChatString() .. \"x\" == \"-ax\" then end end\n",
         kLua,
         {}},
        {"a registration whose text is unknown",
         "function f() TriggerRegisterPlayerChatEvent(t, p, GetUnitName(u), true) end\n",
         kLua,
         {}},
    });
}

} // namespace
} // namespace quorvell::deep::flow
