// The program graph on small JASS and Lua scripts: names, enclosing functions, calls
// resolved by name and by scope, callers, calls by name in script order, referred
// functions and parameter positions.
#include "deep/flow/ProgramGraph.h"
#include "deep/jass/JassParser.h"
#include "deep/lua/LuaParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep::flow {
namespace {

using syntax::NodeTag;

// The display names of the callees of every call, "line:callee>names" in node order.
std::vector<std::string> callTable(const ProgramGraph& graph) {
    // Only call and method-call nodes get a row. A call with no resolved callee, such as a native,
    // leaves nothing between '>' and " in". A call outside any function shows an empty enclosing
    // name, as in "2:Get>[Get] in ".
    const syntax::SyntaxTree& tree = graph.tree();
    std::vector<std::string> out;
    for (NodeIndex i = 1; i < tree.nodeCount(); ++i) {
        const NodeTag tag = tree.node(i).tag;
        if (tag != NodeTag::call && tag != NodeTag::methodCall) {
            continue;
        }
        // The text of a call node is the last part of the callee's name: x.y.go() in the Lua test
        // prints "go".
        std::string row = std::to_string(tree.line(i)) + ":" + std::string(tree.text(i)) + ">";
        for (const FunctionId f : graph.callees(i)) {
            row += "[" + std::string(graph.displayName(f)) + "]";
        }
        row += " in " + std::string(graph.displayName(graph.enclosing(i)));
        out.push_back(row);
    }
    return out;
}

// Function ids are dense from 0, so this list is indexed by FunctionId.
std::vector<std::string> names(const ProgramGraph& graph) {
    std::vector<std::string> out;
    for (FunctionId f = 0; f < graph.functionCount(); ++f) {
        out.emplace_back(graph.displayName(f));
    }
    return out;
}

// The ids follow the order of the declarations: Get 0, Reg 1, main 2. The call Get() in the
// globals block resolves to Get even though Get is declared later.
TEST(FlowGraphTest, Jass) {
    const std::string script = "globals\n"
                               "  string s = Get()\n"
                               "endglobals\n"
                               "function Get takes nothing returns string\n"
                               "  return \"a\"\n"
                               "endfunction\n"
                               "function Reg takes trigger t, string text returns nothing\n"
                               "  call TriggerRegisterPlayerChatEvent(t, Player(0), text, true)\n"
                               "endfunction\n"
                               "function main takes nothing returns nothing\n"
                               "  call Reg(CreateTrigger(), Get())\n"
                               "  call TimerStart(t, 1, false, function Get)\n"
                               "endfunction\n";
    const syntax::SyntaxTree tree = parseJass(std::string_view(script));
    const ProgramGraph graph(tree);
    EXPECT_EQ(names(graph), (std::vector<std::string>{"Get", "Reg", "main"}));
    EXPECT_EQ(callTable(graph),
              (std::vector<std::string>{"2:Get>[Get] in ", "8:Player> in Reg",
                                        "8:TriggerRegisterPlayerChatEvent> in Reg",
                                        "11:CreateTrigger> in main", "11:Get>[Get] in main",
                                        "11:Reg>[Reg] in main", "12:TimerStart> in main"}));
    EXPECT_EQ(graph.callersOf(0).size(), 2u);
    EXPECT_EQ(graph.callersOf(2).size(), 0u);
    ASSERT_EQ(graph.callsNamed("TriggerRegisterPlayerChatEvent").size(), 1u);
    EXPECT_EQ(tree.line(graph.callsNamed("TriggerRegisterPlayerChatEvent")[0]), 8u);
    EXPECT_TRUE(graph.callsNamed("Nothing").empty());
    // Parameter positions count from 0: text is Reg's second parameter. An unknown name gives -1.
    EXPECT_EQ(graph.parameterIndex(1, "text"), 1);
    EXPECT_EQ(graph.parameterIndex(1, "x"), -1);
    // The loop keeps the last functionRef node; the script has only one, `function Get`.
    NodeIndex ref = syntax::kNoNode;
    for (NodeIndex i = 1; i < tree.nodeCount(); ++i) {
        if (tree.node(i).tag == NodeTag::functionRef) {
            ref = i;
        }
    }
    ASSERT_NE(ref, syntax::kNoNode);
    EXPECT_EQ(graph.referredFunction(ref), 0u);
    EXPECT_EQ(std::vector<NodeIndex>(graph.functionRefs().begin(), graph.functionRefs().end()),
              std::vector<NodeIndex>{ref});
}

// The script declares A twice, so ids run A 0, B 1, A 2. Only B's id is fixed in the expected
// list.
TEST(FlowGraphTest, JassFunctionRefs) {
    // `function f` names the function called f: of two, the one the graph resolves calls
    // of f to first; of none, nothing.
    const std::string script = "function A takes nothing returns nothing\n"
                               "endfunction\n"
                               "function B takes nothing returns nothing\n"
                               "  call TimerStart(t, 1, false, function C)\n"
                               "  call TimerStart(t, 1, false, function A)\n"
                               "endfunction\n"
                               "function A takes nothing returns nothing\n"
                               "  call TimerStart(t, 1, false, function B)\n"
                               "  call A()\n"
                               "endfunction\n";
    const syntax::SyntaxTree tree = parseJass(std::string_view(script));
    const ProgramGraph graph(tree);
    std::vector<std::string> got;
    for (const NodeIndex ref : graph.functionRefs()) {
        const FunctionId f = graph.referredFunction(ref);
        got.push_back(std::string(tree.text(ref)) + ">" +
                      (f == kTopLevel ? std::string("none") : std::to_string(f)));
    }
    // Which A is expected comes from the graph itself: whichever A the call A() resolves to first.
    // This keeps the test from fixing which duplicate wins.
    const NodeIndex callOfA = graph.callsNamed("A")[0];
    ASSERT_FALSE(graph.callees(callOfA).empty());
    const std::string firstA = std::to_string(graph.callees(callOfA)[0]);
    // The refs come in script order. C names no function, so it gets kTopLevel, printed as "none".
    EXPECT_EQ(got, (std::vector<std::string>{"C>none", "A>" + firstA, "B>1"}));
}

TEST(FlowGraphTest, CallsNamedInScriptOrder) {
    // The inner call is built before the outer one but stands after it.
    const syntax::SyntaxTree tree =
        parseJass(std::string_view("function f takes nothing returns nothing\n"
                                   "call X(1, X(2))\n"
                                   "call X(3)\n"
                                   "endfunction\n"));
    const ProgramGraph graph(tree);
    std::vector<std::string> args;
    for (const NodeIndex call : graph.callsNamed("X")) {
        // Field b of a call node is its argument list. X(2), the first argument of nothing but
        // nested inside X(1, ...), must be listed between the two statements' calls.
        args.emplace_back(tree.text(tree.list(tree.node(call).b)[0]));
    }
    EXPECT_EQ(args, (std::vector<std::string>{"1", "2", "3"}));
}

// The ids here are: 0 Cmd:add, 1 Cmd.util.go, 2 the top-level helper, 3 M.run (named after the
// path it is assigned to), 4 outer, 5 outer's local helper, and 6 the function expression passed
// to TimerStart. The expected names show that expression as "outer". obj:add resolves through
// `local obj = Cmd`, x.y.go to the one function ending in go, and Cmd.add with a dot to the
// colon-declared Cmd:add.
TEST(FlowGraphTest, Lua) {
    const std::string script = "Cmd = {}\n"
                               "function Cmd:add(x) end\n"
                               "function Cmd.util.go() end\n"
                               "local function helper() end\n"
                               "M = {}\n"
                               "M.run = function() helper() end\n"
                               "function outer()\n"
                               "  local function helper() end\n"
                               "  helper()\n"
                               "  local obj = Cmd\n"
                               "  obj:add(1)\n"
                               "  x.y.go()\n"
                               "  M.run()\n"
                               "  TimerStart(t, 1, false, function() Cmd.add(obj, 2) end)\n"
                               "end\n";
    const syntax::SyntaxTree tree = lua::parseLua(script);
    ASSERT_EQ(tree.syntaxErrors(), 0u);
    const ProgramGraph graph(tree);
    EXPECT_EQ(names(graph), (std::vector<std::string>{"Cmd:add", "Cmd.util.go", "helper", "M.run",
                                                      "outer", "helper", "outer"}));
    EXPECT_EQ(callTable(graph),
              (std::vector<std::string>{"6:helper>[helper] in M.run", "9:helper>[helper] in outer",
                                        "11:add>[Cmd:add] in outer", "12:go>[Cmd.util.go] in outer",
                                        "13:run>[M.run] in outer", "14:add>[Cmd:add] in outer",
                                        "14:TimerStart> in outer"}));
    // The two local functions named helper: each call takes the one in its scope.
    EXPECT_EQ(graph.callees(graph.callsNamed("helper")[0])[0], 2u);
    EXPECT_EQ(graph.callees(graph.callsNamed("helper")[1])[0], 5u);
    // A method declared with ':' takes an implicit self at position 0, which moves x to 1.
    EXPECT_EQ(graph.parameterIndex(0, "self"), 0);
    EXPECT_EQ(graph.parameterIndex(0, "x"), 1);
    // The function expression (6) nests in outer (4), and outer nests in nothing.
    EXPECT_EQ(graph.parentOf(6), 4u);
    EXPECT_EQ(graph.parentOf(4), kTopLevel);
    EXPECT_EQ(graph.enclosing(0), kTopLevel);
    // functionNode and functionOf are inverse for id 3.
    EXPECT_EQ(graph.functionOf(graph.functionNode(3)), 3u);
    // A function expression refers to itself; a name to the function it names.
    EXPECT_EQ(graph.referredFunction(graph.functionNode(6)), 6u);
    // Lua has no `function name` syntax, so the list of function-ref nodes stays empty.
    EXPECT_TRUE(graph.functionRefs().empty());
}

TEST(FlowGraphTest, LuaReferredFunctions) {
    // Each `use(x)` refers to what x names, seen from where it stands.
    const std::string script = "local function helper() end\n"
                               "function A.b.run() end\n"
                               "function A.b:m() end\n"
                               "B = {}\n"
                               "B.go = function() end\n"
                               "function X.once() end\n"
                               "function Y.twice() end\n"
                               "function Z.twice() end\n"
                               "function f()\n"
                               "  local function inner() end\n"
                               "  use(inner)\n"
                               "  use(helper)\n"
                               "end\n"
                               "use(helper)\n"
                               "use(A.b.run)\n"
                               "use(q.once)\n"
                               "use(q.twice)\n"
                               "use(B.go)\n"
                               "use(helper2)\n"
                               "use(once)\n"
                               "use(A.b.m)\n"
                               "use(inner)\n"
                               "use(A.b)\n";
    const syntax::SyntaxTree tree = lua::parseLua(script);
    ASSERT_EQ(tree.syntaxErrors(), 0u);
    const ProgramGraph graph(tree);
    struct Case {
        std::uint32_t line;
        const char* name; // the display name of the function referred to, "" for none
        const char* why;
    };
    const Case cases[] = {
        {11, "inner", "a local function of the scope"},
        {12, "helper", "a local function of an outer scope"},
        {14, "helper", "a top-level local function"},
        {15, "A.b.run", "a path as its header spells it"},
        {16, "X.once", "a path no header spells: the one function ending in `once`"},
        {17, "", "two functions end in `twice`: none"},
        {18, "B.go", "the path a function expression was assigned to"},
        {19, "", "a name no function has"},
        {20, "", "a bare name finds no function by its last part"},
        {21, "A.b:m", "a method by its path"},
        {22, "", "a local function outside its scope"},
        {23, "", "a prefix of a path"},
    };
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (const NodeIndex call : graph.callsNamed("use")) {
        // The first argument of each `use` call is the expression whose referred function is
        // checked.
        const FunctionId f = graph.referredFunction(tree.list(tree.node(call).b)[0]);
        got.push_back(std::to_string(tree.line(call)) + ":" +
                      std::string(f == kTopLevel ? "" : graph.displayName(f)));
    }
    for (const Case& c : cases) {
        want.push_back(std::to_string(c.line) + ":" + c.name);
    }
    // ASSERT stops the test before cases[k] could be read past its end when the counts differ.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        // The `why` text is printed on a mismatch, so a failure says which lookup rule broke.
        EXPECT_EQ(got[k], want[k]) << cases[k].why;
    }
}

TEST(FlowGraphTest, BrokenAndEmpty) {
    // Truncated or unbalanced JASS must still yield a graph that answers queries. No call named f
    // should appear.
    for (const char* script : {"", "function", "function f takes", "endfunction endfunction"}) {
        const syntax::SyntaxTree tree = parseJass(std::string_view(script));
        const ProgramGraph graph(tree);
        EXPECT_TRUE(graph.callsNamed("f").empty());
    }
    // The Lua parses are not checked for errors here. Node 0 must still report top level, and
    // lookups must come back empty.
    for (const char* script : {"", "function", "a.b:c(", "local function end"}) {
        const syntax::SyntaxTree tree = lua::parseLua(script);
        const ProgramGraph graph(tree);
        EXPECT_EQ(graph.enclosing(0), kTopLevel);
        EXPECT_TRUE(graph.callsNamed("f").empty());
    }
}

} // namespace
} // namespace quorvell::deep::flow
