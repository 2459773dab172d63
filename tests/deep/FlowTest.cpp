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

// uses holds one describe() string per use, registrations before comparisons. wts is empty unless
// a case sets it, so TRIGSTR texts find no entry by default.
struct FlowCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> uses; // describe() of each use, registrations first
    std::string wts = {};
};

constexpr ScriptLanguage kJass = ScriptLanguage::jass;
constexpr ScriptLanguage kLua = ScriptLanguage::lua;

// Any language other than Lua is parsed as JASS.
syntax::SyntaxTree parse(std::string_view script, ScriptLanguage language) {
    return language == kLua ? lua::parseLua(script) : parseJass(script);
}

// Texts are joined with commas and no trailing separator. A list that is empty or holds only ""
// prints nothing, which is why the JASS empty-text registration expects "reg L10 " with a trailing
// space.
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
    // Each registration prints the line of r.call, then one " via" per chain entry after index 0.
    // In the Lua wrapper case that reads L3 (init's call), via L2 (Reg), via L1 (reg's native
    // call).
    const syntax::SyntaxTree& tree = graph.tree();
    std::vector<std::string> out;
    for (const Registration& r : uses.registrations) {
        std::string line = "reg L" + std::to_string(tree.line(r.call)) + " " + joined(r.texts);
        for (std::size_t k = 1; k < r.chain.size(); ++k) {
            line += " via L" + std::to_string(tree.line(r.chain[k]));
        }
        // These two parts appear only when set. A call node's text is its callee name, so
        // Player(2) prints "player=Player". A direct native registration prints neither, as in
        // "reg L3 -time".
        if (r.playerArg != syntax::kNoNode) {
            line += " player=" + std::string(tree.text(r.playerArg));
        }
        if (r.matchArg != syntax::kNoNode) {
            line += " match=" + std::string(tree.text(r.matchArg));
        }
        out.push_back(line);
    }
    // Comparisons follow all registrations, printed with their kind name (compared, prefix or
    // part), the line of c.at and their texts.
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

// The tree must outlive the graph built on it, so both are locals of the same loop iteration.
void runCases(const std::vector<FlowCase>& cases) {
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const syntax::SyntaxTree tree = parse(c.script, c.language);
        const ProgramGraph graph(tree);
        const TriggerStrings strings(c.wts);
        EXPECT_EQ(describe(graph, findChatUses(graph, strings)), c.uses);
    }
}

// These Lua cases pin how each comparison is classified. Case-folding with string.lower marks the
// callee's comparisons anyCase. sub(1, 4) starts at the first byte and gives a prefix, while
// lastChat:sub(2, 3) gives a part. Table entries reach both loop registrations with both texts.
// Split words give a prefix for args[1] and a part for args[2], and each gmatch word counts as a
// prefix. Comparing modes[k] with a slice gives one row holding every text the table holds.
TEST(FlowTest, LuaForms) {
    // More Lua expectations. Wrappers that reorder arguments still take the player and flag from
    // the outermost call. StartsWith gives a row only where its first argument is the message, so
    // the unit-name and literal calls add nothing. Handler-table keys count as compared texts.
    // find anchored at both ends is compared, and find anchored at the start is a prefix. A plain
    // find equal to 1 is a prefix, while a bare truthy find or one equal to 2 is a part. c:add's
    // row goes through the method body on L2.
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
        {"find: found at the first byte is the start, found anywhere a part",
         "function c()\n"
         "  local msg = GetEventPlayerChatString()\n"
         "  if string.find(msg, \"-gold\", 1, true) == 1 then end\n"
         "  if 1 == msg:find(\"-hp\", 1, true) then end\n"
         "  if msg:find(\"-mp\") == 1 then end\n"
         "  if string.find(msg, \"-zoom\", 1, true) then end\n"
         "  if string.find(msg, \"-cam\", 1, true) == 2 then end\n"
         "end\n",
         kLua,
         {"prefix L3 -gold", "prefix L4 -hp", "prefix L5 -mp", "part L6 -zoom", "part L7 -cam"}},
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

// The registration row sits at the __TS__New call on L12, via the constructor's native call on L3.
// Its player comes from the outer call and its flag does not, because true is fixed inside the
// constructor. Other.prototype.run never receives the message, so "-never" gives no row. This
// shows that self:run resolves to Cmd's run, not to a run of the same name in another class.
TEST(FlowTest, LuaClasses) {
    // TypeScript-to-Lua output: a class whose constructor registers its text, built with
    // __TS__New; a method called on self from a handler inside the constructor.
    runCases({
        {"__TS__New runs the constructor; self:run is the class's own run",
         "local Cmd = __TS__Class()\n"
         "function Cmd.prototype.____constructor(self, player, text)\n"
         "  TriggerRegisterPlayerChatEvent(self.trigger, player, text, true)\n"
         "  TriggerAddAction(self.trigger, function() self:run(GetEventPlayerChatString()) end)\n"
         "end\n"
         "function Cmd.prototype.run(self, msg)\n"
         "  local args = __TS__StringSplit(msg, \" \")\n"
         "  if args[1] == \"-go\" then end\n"
         "end\n"
         "local Other = __TS__Class()\n"
         "function Other.prototype.run(self, msg) if msg == \"-never\" then end end\n"
         "function init() local c = __TS__New(Cmd, Player(0), \"-cmd\") end\n",
         kLua,
         {"reg L12 -cmd via L3 player=Player", "prefix L8 -go"}},
    });
}

TEST(FlowTest, LuaMustNotCount) {
    // Only the "?" comparison with the whole message survives the third case. The empty text, a
    // single blank and a lone "-" or "," compared with one-byte pieces all drop out. Appending to
    // the message yields a different value, so "-ax" is not a command. A registration whose text
    // comes from a call the flow cannot read gives no row at all.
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
        {"the empty text, blanks and separators in pieces: no row",
         "function f() local m = GetEventPlayerChatString()\n"
         "  if m == \"\" or m:sub(i, i) == \" \" or m:sub(1, 1) == \"-\" then end\n"
         "  if m:sub(i, i) == \",\" or m == \"?\" then end end\n",
         kLua,
         {"compared L3 ?"}},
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

// The JASS cases mirror the Lua ones. StringCase(..., false) plays the part of string.lower and
// marks anyCase. SubString from index 0 gives a prefix, while SubStringBJ starting at 2 gives a
// part. Both array texts reach the single registration on L12. In the space-splitting loop, w[0]
// becomes a prefix and w[1] a part. In the two-level wrapper, Reg's reordered arguments still give
// player=Player and match=true from the outermost call on L8.
TEST(FlowTest, JassForms) {
    // In the text case, TRIGSTR_007 resolves through the case's wts to "-fromtable". TRIGSTR_008
    // has no entry, so L9 gets no row, while the empty literal on L10 still does. The constant
    // PREFIX joined with "help" folds to "-help". The message also reaches StartsWith through the
    // getter Msg(). Through the helper wrapped by another helper, the StringCase inside IsCmd
    // still marks the L8 comparison anyCase.
    runCases({
        {"the message passed on as an argument, case-folded",
         "function OnCommand takes string s returns nothing\n"
         "  local boolean b\n"
         "  if s == \"-r\" then\n"
         "  endif\n"
         "  set b = SubString(s, 0, 4) == \"-gf \"\n"
         "endfunction\n"
         "function Chat takes nothing returns nothing\n"
         "  call OnCommand(StringCase(GetEventPlayerChatString(), false))\n"
         "endfunction\n",
         kJass,
         {"compared L3 -r anyCase", "prefix L5 -gf  anyCase"}},
        {"the message kept in a global and read by another trigger's actions",
         "globals\n"
         "  string lastChat = \"\"\n"
         "endglobals\n"
         "function Keep takes nothing returns nothing\n"
         "  set lastChat = GetEventPlayerChatString()\n"
         "  call TriggerExecute(modes)\n"
         "endfunction\n"
         "function Modes takes nothing returns nothing\n"
         "  if SubStringBJ(lastChat, 2, 3) == \"ap\" then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {"part L9 ap"}},
        {"texts in an array, registered in a loop",
         "globals\n"
         "  string array cmds\n"
         "  integer n = 0\n"
         "endglobals\n"
         "function Init takes nothing returns nothing\n"
         "  local integer j = 0\n"
         "  set cmds[n] = \"ssb\"\n"
         "  set n = n + 1\n"
         "  set cmds[n] = \"-ms\"\n"
         "  loop\n"
         "    exitwhen j > n\n"
         "    call TriggerRegisterPlayerChatEvent(t, Player(i), cmds[j], true)\n"
         "    set j = j + 1\n"
         "  endloop\n"
         "endfunction\n",
         kJass,
         {"reg L12 ssb,-ms"}},
        {"codes compared with pieces of the message",
         "globals\n"
         "  string array modes\n"
         "endglobals\n"
         "function Setup takes nothing returns nothing\n"
         "  set modes[1] = \"ap\"\n"
         "  set modes[2] = \"sd\"\n"
         "endfunction\n"
         "function Read takes nothing returns nothing\n"
         "  local string s = GetEventPlayerChatString()\n"
         "  local integer i = 1\n"
         "  local integer k = 1\n"
         "  if modes[k] == SubString(s, i, i + 2) then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {"part L12 ap,sd"}},
        {"a loop that cuts the message at spaces: the first word, a later word",
         "function Words takes nothing returns nothing\n"
         "  local string s = GetEventPlayerChatString()\n"
         "  local string array w\n"
         "  local integer i = 0\n"
         "  local integer a = 0\n"
         "  local integer n = 0\n"
         "  loop\n"
         "    exitwhen i > StringLength(s)\n"
         "    if SubString(s, i, i + 1) == \" \" then\n"
         "      set w[n] = SubString(s, a, i)\n"
         "      set n = n + 1\n"
         "      set a = i + 1\n"
         "    endif\n"
         "    set i = i + 1\n"
         "  endloop\n"
         "  if w[0] == \"-kick\" then\n"
         "  endif\n"
         "  if w[1] == \"red\" then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {"prefix L16 -kick", "part L18 red"}},
        {"wrappers two levels deep",
         "function reg takes player p, string s, boolean b returns nothing\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, s, b)\n"
         "endfunction\n"
         "function Reg takes player p, boolean b, string s returns nothing\n"
         "  call reg(p, s, b)\n"
         "endfunction\n"
         "function Init takes nothing returns nothing\n"
         "  call Reg(Player(3), true, \"-nomana\")\n"
         "endfunction\n",
         kJass,
         {"reg L8 -nomana via L5 via L2 player=Player match=true"}},
        {"a local given its text where it is declared; constants, joins, the string table",
         "globals\n"
         "  constant string PREFIX = \"-\"\n"
         "endglobals\n"
         "function Init takes nothing returns nothing\n"
         "  local string c = \"-time\"\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, c, true)\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, PREFIX + \"help\", true)\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, \"TRIGSTR_007\", true)\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, \"TRIGSTR_008\", true)\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, \"\", false)\n"
         "endfunction\n",
         kJass,
         {"reg L6 -time", "reg L7 -help", "reg L8 -fromtable", "reg L10 "},
         "STRING 7\n{\n-fromtable\n}\n"},
        {"a helper predicate, and a getter of the message",
         "function StartsWith takes string s, string p returns boolean\n"
         "  return SubString(s, 0, StringLength(p)) == p\n"
         "endfunction\n"
         "function Msg takes nothing returns string\n"
         "  return GetEventPlayerChatString()\n"
         "endfunction\n"
         "function Chat takes nothing returns nothing\n"
         "  if StartsWith(Msg(), \"-d\") then\n"
         "  endif\n"
         "  if StartsWith(GetUnitName(u), \"-notme\") then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {"prefix L8 -d"}},
        {"a helper wrapped by another helper",
         "function Eq takes string a, string b returns boolean\n"
         "  return a == b\n"
         "endfunction\n"
         "function IsCmd takes string m, string c returns boolean\n"
         "  return Eq(StringCase(m, false), c)\n"
         "endfunction\n"
         "function Chat takes nothing returns nothing\n"
         "  if IsCmd(GetEventPlayerChatString(), \"-gg\") then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {"compared L8 -gg anyCase"}},
    });
}

// StringHash on both sides hides the text, so no row. TRIGSTR_009 has no string table entry, since
// wts is empty, so no row either.
TEST(FlowTest, JassMustNotCount) {
    // Both rows of the SubString-wrapper case land on L9 as parts, one per call, and Find given a
    // unit name adds nothing. In the mutual-recursion case, A and B pass the message back and
    // forth, and the flow must still end with exactly one compared row on L6.
    runCases({
        {"a comparison with a unit's name",
         "function F takes nothing returns nothing\n"
         "  if GetUnitName(u) == \"Footman\" then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {}},
        {"a function that never sees the message",
         "function F takes string x returns nothing\n"
         "  if x == \"-q\" then\n"
         "  endif\n"
         "endfunction\n"
         "function G takes nothing returns nothing\n"
         "  call F(\"abc\")\n"
         "endfunction\n",
         kJass,
         {}},
        {"StringHash comparisons, a missing string table entry",
         "function F takes nothing returns nothing\n"
         "  if StringHash(GetEventPlayerChatString()) == StringHash(\"-x\") then\n"
         "  endif\n"
         "  call TriggerRegisterPlayerChatEvent(t, p, \"TRIGSTR_009\", true)\n"
         "endfunction\n",
         kJass,
         {}},
        {"a wrapper of SubString keeps each call's own argument",
         "function Sub takes string s, integer a, integer b returns string\n"
         "  return SubString(s, a, b)\n"
         "endfunction\n"
         "function Find takes string s, string v returns boolean\n"
         "  return Sub(s, 0, StringLength(v)) == v\n"
         "endfunction\n"
         "function Chat takes nothing returns nothing\n"
         "  local string m = GetEventPlayerChatString()\n"
         "  if Sub(m, 1, 3) == \"ab\" and Find(m, \"-x\") then\n"
         "  endif\n"
         "  if Find(GetUnitName(u), \"air\") then\n"
         "  endif\n"
         "endfunction\n",
         kJass,
         {"part L9 ab", "part L9 -x"}},
        {"mutual recursion passing the message on",
         "function A takes string s returns nothing\n"
         "  call B(s)\n"
         "endfunction\n"
         "function B takes string s returns nothing\n"
         "  call A(s)\n"
         "  if s == \"-loop\" then\n"
         "  endif\n"
         "endfunction\n"
         "function C takes nothing returns nothing\n"
         "  call A(GetEventPlayerChatString())\n"
         "endfunction\n",
         kJass,
         {"compared L6 -loop"}},
    });
}

} // namespace
} // namespace quorvell::deep::flow
