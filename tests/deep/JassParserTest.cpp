// The JASS parser on small scripts: one row of a table per rule of the grammar, per form
// optimizers glue together and per kind of broken input, each with the tree it gives
// (written by tests/deep/TreePrinter.h) and how many parts were given up.
#include "deep/jass/JassParser.h"
#include "tests/deep/TreePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

using syntax::NodeTag;
using syntax::SyntaxTree;

// One script with its expected printed tree. errors defaults to 0, so a row that gives no count
// expects nothing to be given up.
struct ParseCase {
    const char* name;
    std::string script;
    std::string tree;
    std::uint32_t errors = 0;
};

// Each row is parsed fresh, and both the printed tree and the count of given-up parts must match.
void runCases(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntaxTree tree = parseJass(c.script);
        EXPECT_EQ(testing::printTree(tree), c.tree);
        EXPECT_EQ(tree.syntaxErrors(), c.errors);
    }
}

// Concatenates n copies of s, reserving the full size first; n of 0 gives "". Used to build deep
// nesting.
std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

TEST(JassParserTest, Items) {
    // An empty script still gives an empty chunk node. A globals block flattens into varDecl items
    // of the chunk with constant and array marked as tag suffixes. Type lines produce no node.
    // Top-level statements become items of the chunk directly.
    runCases({
        {"an empty script", "", "(chunk)"},
        {"globals of every form",
         "globals\n"
         "    integer a\n"
         "    constant string B = \"-b\"\n"
         "    unit array u\n"
         "    real r = 1.5 * 2\n"
         "endglobals\n",
         "(chunk (varDecl a integer) (varDecl:constant B string \"-b\") (varDecl:array u unit) "
         "(varDecl r real (* 1.5 2)))"},
        {"natives and type lines",
         "type agent extends handle\n"
         "native GetEventPlayerChatString takes nothing returns string\n"
         "constant native SubString takes string s, integer a, integer b returns string\n",
         "(chunk (native GetEventPlayerChatString []) (native:constant SubString [(param s "
         "string) (param a integer) (param b integer)]))"},
        {"functions: no parameters, parameters, constant",
         "function A takes nothing returns nothing\nendfunction\n"
         "function B takes string s, player p returns boolean\n    return true\nendfunction\n"
         "constant function C takes nothing returns integer\n    return 3\nendfunction\n",
         "(chunk (function A [] []) (function B [(param s string) (param p player)] "
         "[(returnStatement true)]) (function:constant C [] [(returnStatement 3)]))"},
        {"top-level statements are items of the chunk",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-a\", true)\nset x = 1\n",
         "(chunk (callStatement (call TriggerRegisterPlayerChatEvent t (call Player 0) \"-a\" "
         "true)) (assign [x] [1]))"},
    });
}

TEST(JassParserTest, Statements) {
    // Locals print as varDecl with a :local suffix, and set prints target and value lists in
    // brackets. An if chain keeps each branch as its own child, even when that branch is empty.
    // The debug prefix leaves no trace in the tree.
    runCases({
        {"locals, set with and without an index, call",
         "function F takes nothing returns nothing\n"
         "    local string s = GetEventPlayerChatString()\n"
         "    local integer array n\n"
         "    local boolean b\n"
         "    set n[i + 1] = 2\n"
         "    set s = SubString(s, 0, 4)\n"
         "    call DisplayTextToPlayer(GetLocalPlayer(), 0, 0, s)\n"
         "endfunction\n",
         "(chunk (function F [] [(varDecl:local s string (call GetEventPlayerChatString)) "
         "(varDecl:array:local n integer) (varDecl:local b boolean) (assign [(index n (+ i 1))] "
         "[2]) (assign [s] [(call SubString s 0 4)]) (callStatement (call DisplayTextToPlayer "
         "(call GetLocalPlayer) 0 0 s))]))"},
        {"if, elseif, else, nested",
         "if a then\n call f()\nelseif b then\nelseif c then\n if d then\n endif\nelse\n set x = "
         "1\nendif\n",
         "(chunk (ifStatement (if a [(callStatement (call f))]) (elseif b []) (elseif c "
         "[(ifStatement (if d []))]) (else [(assign [x] [1])])))"},
        {"loop, exitwhen, return with and without a value, debug",
         "function F takes nothing returns integer\n"
         "    loop\n        exitwhen i > 11\n        debug call BJDebugMsg(\"x\")\n"
         "        set i = i + 1\n    endloop\n    if i == 0 then\n        return\n    endif\n"
         "    return i\nendfunction\n",
         "(chunk (function F [] [(loop [(exitwhen (> i 11)) (callStatement (call BJDebugMsg "
         "\"x\")) (assign [i] [(+ i 1)])]) (ifStatement (if (== i 0) [(returnStatement)])) "
         "(returnStatement i)]))"},
    });
}

TEST(JassParserTest, Expressions) {
    // The first row nests each tighter operator inside the looser one, down to the unary minus on
    // f. The second row shows left association: a - b - c groups as (a - b) - c. Brackets stay in
    // the tree as paren nodes, and every literal keeps its source spelling.
    runCases({
        {"priorities: or < and < comparisons < + - < * / < unary",
         "set x = a or b and c == d + e * -f\n",
         "(chunk (assign [x] [(or a (and b (== c (+ d (* e (- f))))))]))"},
        {"left association within one priority", "set x = a - b - c / d / e\n",
         "(chunk (assign [x] [(- (- a b) (/ (/ c d) e))]))"},
        {"not binds tighter than a comparison; brackets regroup", "set x = not a == (b != c)\n",
         "(chunk (assign [x] [(== (not a) (paren (!= b c)))]))"},
        {"literals of every kind",
         "set x = f(1, $1F, 0x2a, 1.5, .5, \"s\", 'hfoo', true, false, null)\n",
         "(chunk (assign [x] [(call f 1 $1F 0x2a 1.5 .5 \"s\" 'hfoo' true false null)]))"},
        {"code values, indexes, calls in calls",
         "call TriggerAddAction(t, function Actions)\nset s = a[b[i]] + g(h(1), k[2])\n",
         "(chunk (callStatement (call TriggerAddAction t (functionRef Actions))) (assign [s] [(+ "
         "(index a (index b i)) (call g (call h 1) (index k 2)))]))"},
    });
}

TEST(JassParserTest, GluedScripts) {
    // Words glued from keywords, such as returnendif, endfunctionfunction or xendfunction, are cut
    // and read as separate tokens, and no error is counted. Bare CRs count as line breaks. When a
    // line leaves a bracket open, the next statement word closes it, so the open call still ends
    // as a complete node.
    runCases({
        {"endfunctionfunction, returnendif, a call glued to endfunction",
         "function A takes nothing returns nothing\n"
         "if(s!=\"-x\")then\nreturnendif\n"
         "endfunctionfunction B takes nothing returns nothing\n"
         "call f(1)endfunction"
         "function C takes nothing returns nothing\nendfunction",
         "(chunk (function A [] [(ifStatement (if (paren (!= s \"-x\")) [(returnStatement)]))]) "
         "(function B [] [(callStatement (call f 1))]) (function C [] []))"},
        {"returnendfunction, a value glued to endfunction, endifendfunction",
         "function A takes nothing returns nothing\nreturnendfunction\n"
         "function B takes nothing returns integer\nreturn xendfunction\n"
         "function C takes nothing returns nothing\nif a then\nendifendfunction\n",
         "(chunk (function A [] [(returnStatement)]) (function B [] [(returnStatement x)]) "
         "(function C [] [(ifStatement (if a []))]))"},
        {"words made of keywords, each read in turn",
         "function A takes nothing returns nothingcall f()\n"
         "if(a)thenreturnendif\ncall g()\n"
         "if b thencall h()elsecall k()endif\n"
         "loop\nexitwhen c\nendloopendfunction\nconstantfunction B takes nothing returns integer\n"
         "return 1\nendfunction\n",
         "(chunk (function A [] [(callStatement (call f)) (ifStatement (if (paren a) "
         "[(returnStatement)])) (callStatement (call g)) (ifStatement (if b [(callStatement "
         "(call h))]) (elsecall [(callStatement (call k))])) (loop [(exitwhen c)])]) "
         "(function:constant B [] [(returnStatement 1)]))"},
        {"bare CRs between statements",
         "function A takes nothing returns nothing\rif(a==\"-cr\")then\rendif\r"
         "call f()\rendfunction\r",
         "(chunk (function A [] [(ifStatement (if (paren (== a \"-cr\")) [])) (callStatement (call "
         "f))]))"},
        {"constantfunction, and a return type glued to local",
         "constantfunction K takes nothing returns integer\nreturn 1\nendfunction\n"
         "function L takes nothing returns nothinglocal integer i = 2\nendfunction\n",
         "(chunk (function:constant K [] [(returnStatement 1)]) (function L [] [(varDecl:local i "
         "integer 2)]))"},
        {"a statement word closes the brackets a line left open",
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-x\", true\n"
         "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-y\", (true\n"
         "if (x then\nendif\n",
         "(chunk (callStatement (call TriggerRegisterPlayerChatEvent t (call Player 0) \"-x\" "
         "true)) (callStatement (call TriggerRegisterPlayerChatEvent t (call Player 0) \"-y\" "
         "(paren true))) (ifStatement (if (paren x) [])))"},
    });
}

TEST(JassParserTest, BrokenScripts) {
    // Unparsable statements become an invalid node named by their first word, and parsing resumes
    // at the next statement word. The first row counts three: the set, foo(1) and call g(,). A
    // function missing its endfunction ends where the next function starts, and blocks left open
    // end at an enclosing closer, with no error counted. An unterminated string takes in the rest
    // of the script.
    runCases({
        {"a statement that does not parse is given up to the next statement word",
         "function F takes nothing returns nothing\n"
         "    set = 1 2 3\n    call f()\n    foo(1)\n    call g(,)\n    set y = 2\n"
         "endfunction\n",
         "(chunk (function F [] [(invalid set) (callStatement (call f)) (invalid foo) (invalid "
         "call) (assign [y] [2])]))",
         3},
        {"a broken header gives the function up to its endfunction",
         "function takes nothing returns nothing\n    call f()\nendfunction\n"
         "function G takes nothing\n    call g()\nendfunction\n"
         "function H takes nothing returns nothing\nendfunction\n",
         "(chunk (invalid function) (invalid function) (function H [] []))", 2},
        {"a function without endfunction ends where the next one starts",
         "function F takes nothing returns nothing\n    call f(\n"
         "function G takes nothing returns nothing\nendfunction\n",
         "(chunk (function F [] [(callStatement (call f))]) (function G [] []))"},
        {"blocks left open: a closer of an enclosing block, or the function's end",
         "function F takes nothing returns nothing\n    loop\n        if a then\n"
         "            call f()\n    endloop\n    if b then\n        loop\nendfunction\n",
         "(chunk (function F [] [(loop [(ifStatement (if a [(callStatement (call f))]))]) "
         "(ifStatement (if b [(loop [])]))]))"},
        {"closers nothing opened, stray items",
         "endif\nendloop\nelse\nendfunction\nendglobals\n)\nglobals\n integer\n 5 x\n"
         "endglobals\n",
         "(chunk (invalid endif) (invalid endloop) (invalid else) (invalid endfunction) "
         "(invalid endglobals) (invalid integer) (invalid 5))",
         7},
        {"a condition that does not parse keeps its block", "if == then\n call f()\nendif\n",
         "(chunk (ifStatement (if (invalid ==) [(callStatement (call f))])))", 1},
        {"a globals block without endglobals, a constant function after it",
         "globals\n integer a = 1\nconstant function K takes nothing returns integer\n"
         "return a\nendfunction\n",
         "(chunk (varDecl a integer 1) (function:constant K [] [(returnStatement a)]))"},
        {"an unterminated string, rawcode and call at the end",
         "set s = \"abc\nset r = 'ab\ncall f(1, ",
         "(chunk (assign [s] [\"abc\nset r = 'ab\ncall f(1, ]))"},
        {"a code value without a name", "set x = function\n", "(chunk (invalid set))", 1},
    });
}

// Nesting deeper than kMaxDepth gives up that subtree only; what follows still parses.
TEST(JassParserTest, DepthCap) {
    // Fifty levels past the cap, for each kind of nesting.
    const std::size_t deep = syntax::kMaxDepth + 50;
    const std::string after = "call after()\n";
    // Every variant is followed by the same top-level call, to show that reading goes on after the
    // given-up subtree.
    for (const auto& [name, script] : std::vector<std::pair<std::string, std::string>>{
             {"brackets", "set x = " + repeat("(", deep) + "1" + repeat(")", deep) + "\n"},
             {"calls", "call " + repeat("f(", deep) + repeat(")", deep) + "\n"},
             {"unary", "set x = " + repeat("not ", deep) + "b\n"},
             {"ifs", repeat("if a then\n", deep) + "call inner()\n" + repeat("endif\n", deep)},
             {"loops left open", repeat("loop\n", deep) + "endloop\n"},
         }) {
        SCOPED_TRACE(name);
        const std::string whole = script + after;
        const SyntaxTree tree = parseJass(whole);
        const std::string printed = testing::printTree(tree);
        EXPECT_NE(printed.find("(invalid "), std::string::npos);
        // The innermost call lies inside the given-up subtree, so it must not appear anywhere in
        // the tree.
        EXPECT_EQ(printed.find("inner"), std::string::npos);
        // One subtree given up (the ifs': also the condition of the deepest one read).
        EXPECT_GE(tree.syntaxErrors(), 1u);
        EXPECT_LE(tree.syntaxErrors(), 2u);
        // The loops variant closes only one of its loops, so the trailing call is not required to
        // be the last item of the chunk.
        EXPECT_TRUE(printed.ends_with(" (callStatement (call after)))") ||
                    name == "loops left open")
            << printed;
    }
    // Just under the cap everything is read.
    const std::size_t fits = syntax::kMaxDepth - 2;
    const std::string nested =
        repeat("if a then\n", fits) + "call inner()\n" + repeat("endif\n", fits);
    const SyntaxTree ok = parseJass(nested);
    EXPECT_EQ(ok.syntaxErrors(), 0u);
    EXPECT_NE(testing::printTree(ok).find("(call inner)"), std::string::npos);
}

TEST(JassParserTest, TokensLinesAndRecords) {
    const std::string script = "globals\nendglobals\n"
                               "function A takes integer i returns nothing\n"
                               "    call B()\n"
                               "endfunctionfunction C takes nothing returns nothing\r"
                               "    set x = y == \"-z\"\r\n"
                               "endfunction";
    const SyntaxTree tree = parseJass(script);
    ASSERT_EQ(tree.functions().size(), 2u);
    const char* names[] = {"A", "C"};
    const std::uint32_t headerLines[] = {3, 5};
    // For both functions, the node text, the record's name and the last token all agree: the name,
    // the header line and a final "endfunction" token.
    for (std::size_t i = 0; i < 2; ++i) {
        const syntax::NodeIndex fn = tree.functions()[i];
        EXPECT_EQ(tree.node(fn).tag, NodeTag::function);
        EXPECT_EQ(tree.text(fn), names[i]);
        EXPECT_EQ(tree.line(fn), headerLines[i]);
        const syntax::FunctionRecord r = tree.functionRecord(fn);
        EXPECT_EQ(tree.text(r.name), names[i]);
        EXPECT_EQ(tree.token(r.lastToken).text(script), "endfunction");
    }
    // The glued word is cut into two tokens; the end token comes last.
    EXPECT_EQ(tree.token(tree.functionRecord(tree.functions()[0]).lastToken).line, 5u);
    EXPECT_EQ(tree.token(static_cast<syntax::TokenIndex>(tree.tokenCount() - 1)).kind,
              TokenKind::end);
    // A comparison's line is its operator's.
    const syntax::NodeIndex body = tree.list(tree.functionRecord(tree.functions()[1]).body)[0];
    const syntax::NodeIndex value = tree.list(tree.node(body).b)[0];
    EXPECT_EQ(tree.node(value).tag, NodeTag::binary);
    EXPECT_EQ(tree.line(value), 6u);
    EXPECT_EQ(tree.text(value), "==");
}

} // namespace
} // namespace quorvell::deep
