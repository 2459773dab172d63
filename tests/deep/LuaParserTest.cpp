// The Lua parser: one row per form of the grammar, written as the S-expressions of
// TreePrinter.h with the count of statements given up; then recovery, the depth
// bounds, and whole scripts.
#include "deep/lua/LuaParser.h"
#include "map/MapArchiveReader.h"
#include "map/StormApi.h"
#include "tests/deep/LuaSampleScript.h"
#include "tests/deep/LuaTreeShape.h"
#include "tests/deep/TreePrinter.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvell::deep::lua {
namespace {

// One parser row: the script, its tree in the S-expression form of printTree, and how many
// statements the parser gave up as syntax errors; errors defaults to 0 for rows that must parse
// cleanly.
struct TreeCase {
    const char* script;
    const char* tree;
    std::uint32_t errors = 0;
};

// Each row is checked three ways: the printed tree, the error count, and luaTreeShape, whose empty
// problem string means the tree keeps the contract the depth checks below also rely on.
void runCases(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.script);
        const syntax::SyntaxTree tree = parseLua(c.script);
        EXPECT_EQ(testing::printTree(tree), c.tree);
        EXPECT_EQ(tree.syntaxErrors(), c.errors);
        EXPECT_EQ(testing::luaTreeShape(tree).problem, "");
    }
}

// Lists print in brackets and nodes in parentheses. A numeric for without a step keeps just its
// two bounds, a local without values gets an empty list, and stray semicolons leave no node.
const std::vector<TreeCase> kStatementCases = {
    {"local a, b = 1, 'x'", "(chunk (localAssign [a b] [1 'x']))"},
    {"local a", "(chunk (localAssign [a] []))"},
    {"local function f(x, ...) return x end",
     "(chunk (function:local f [(param x) ...] [(returnStatement x)]))"},
    {"function a.b:c(y) end", "(chunk (function:method (field (field a b) c) [(param y)] []))"},
    {"function f() end", "(chunk (function f [] []))"},
    {"a, b.c, d[1] = f(), 2", "(chunk (assign [a (field b c) (index d 1)] [(call f) 2]))"},
    {"f(a)", "(chunk (callStatement (call f a)))"},
    {"do local x = 1 end", "(chunk (doBlock [(localAssign [x] [1])]))"},
    {"while x do break end", "(chunk (whileLoop x [(breakStatement)]))"},
    {"repeat x = x - 1 until x < 0", "(chunk (repeatLoop [(assign [x] [(- x 1)])] (< x 0)))"},
    {"if a then f() elseif b then g() else h() end",
     "(chunk (ifStatement (if a [(callStatement (call f))]) (elseif b [(callStatement (call g))]) "
     "(else [(callStatement (call h))])))"},
    {"for i = 1, 10, 2 do end", "(chunk (numericFor i [1 10 2] []))"},
    {"for i = n, 1 do f(i) end", "(chunk (numericFor i [n 1] [(callStatement (call f i))]))"},
    {"for k, v in pairs(t) do end", "(chunk (genericFor [k v] [(call pairs t)] []))"},
    {"return", "(chunk (returnStatement))"},
    {"return 1, 2;", "(chunk (returnStatement 1 2))"},
    {"goto continue ::continue::", "(chunk (gotoStatement continue) (label continue))"},
    {";;f();", "(chunk (callStatement (call f)))"},
    {"local t = {} t.x = 1", "(chunk (localAssign [t] [(table)]) (assign [(field t x)] [1]))"},
};

TEST(LuaParserTest, Statements) {
    runCases(kStatementCases);
}

// The rows walk Lua's ladder from or down to ^: comparison binds looser than |, then ~, then &,
// then shifts, then .., then + and -, then * / // %, then the unary operators, then ^. The
// operators .. and ^ associate to the right and the rest to the left; ^ binds tighter than a unary
// operator on its left but takes one as its right operand, so 2^-3^2 nests as 2^(-(3^2)).
const std::vector<TreeCase> kOperatorCases = {
    {"x = a or b and c", "(chunk (assign [x] [(or a (and b c))]))"},
    {"x = a == b or c ~= d", "(chunk (assign [x] [(or (== a b) (~= c d))]))"},
    {"x = a < b | c", "(chunk (assign [x] [(< a (| b c))]))"},
    {"x = a | b ~ c & d", "(chunk (assign [x] [(| a (~ b (& c d)))]))"},
    {"x = a & b << c >> d", "(chunk (assign [x] [(& a (>> (<< b c) d))]))"},
    {"x = a << b .. c", "(chunk (assign [x] [(<< a (.. b c))]))"},
    {"x = a .. b .. c", "(chunk (assign [x] [(.. a (.. b c))]))"},
    {"x = a .. b + c", "(chunk (assign [x] [(.. a (+ b c))]))"},
    {"x = a - b - c", "(chunk (assign [x] [(- (- a b) c)]))"},
    {"x = a + b * c // d % e / f", "(chunk (assign [x] [(+ a (/ (% (// (* b c) d) e) f))]))"},
    {"x = -a ^ b", "(chunk (assign [x] [(- (^ a b))]))"},
    {"x = a ^ b ^ c", "(chunk (assign [x] [(^ a (^ b c))]))"},
    {"x = a ^ -b", "(chunk (assign [x] [(^ a (- b))]))"},
    {"x = not a == b", "(chunk (assign [x] [(== (not a) b)]))"},
    {"x = #t + 1", "(chunk (assign [x] [(+ (# t) 1)]))"},
    {"x = ~a ~ b", "(chunk (assign [x] [(~ (~ a) b)]))"},
    {"x = - - a", "(chunk (assign [x] [(- (- a))]))"},
    {"x = (a + b) * c", "(chunk (assign [x] [(* (paren (+ a b)) c)]))"},
    {"x = 2^-3^2", "(chunk (assign [x] [(^ 2 (- (^ 3 2)))]))"},
};

TEST(LuaParserTest, OperatorPriorityAndAssociativity) {
    runCases(kOperatorCases);
}

// A string, long string or table constructor right after a prefix is a call with that single
// argument. Suffixes chain from left to right, so the outermost node is the last suffix written.
const std::vector<TreeCase> kCallCases = {
    {"f\"s\"", "(chunk (callStatement (call f \"s\")))"},
    {"f[[long]]", "(chunk (callStatement (call f [[long]])))"},
    {"f{1, 2}", "(chunk (callStatement (call f (table 1 2))))"},
    {"o:m(1)", "(chunk (callStatement (methodCall o m 1)))"},
    {"o:m\"s\"", "(chunk (callStatement (methodCall o m \"s\")))"},
    {"o:m{}", "(chunk (callStatement (methodCall o m (table))))"},
    {"a.b.c:d(e)(f)", "(chunk (callStatement (call (methodCall (field (field a b) c) d e) f)))"},
    {"f()()", "(chunk (callStatement (call (call f))))"},
    {"t[i].x(1)", "(chunk (callStatement (call (field (index t i) x) 1)))"},
    {"(f)(1)", "(chunk (callStatement (call (paren f) 1)))"},
    {"x = s:sub(1, 5) == \"-zoom\"",
     "(chunk (assign [x] [(== (methodCall s sub 1 5) \"-zoom\")]))"},
    {"self.trg:registerPlayerChatEvent(p, msg, false)",
     "(chunk (callStatement (methodCall (field self trg) registerPlayerChatEvent p msg false)))"},
};

TEST(LuaParserTest, CallsMethodsAndSuffixes) {
    runCases(kCallCases);
}

// Table fields print as bare values, (= name value) for name = value and ([] key value) for [key]
// = value; commas and semicolons both separate, and a trailing one is allowed. Anonymous functions
// print - in the name slot, and numbers keep their source spelling.
const std::vector<TreeCase> kTableCases = {
    {"t = {1, x = 2; [\"-gg\"] = f, g(),}",
     "(chunk (assign [t] [(table 1 (= x 2) ([] \"-gg\" f) (call g))]))"},
    {"t = {{}, {a = {b = 1}}}",
     "(chunk (assign [t] [(table (table) (table (= a (table (= b 1)))))]))"},
    {"t = {x == 1}", "(chunk (assign [t] [(table (== x 1))]))"},
    {"f = function(a) return a end",
     "(chunk (assign [f] [(function - [(param a)] [(returnStatement a)])]))"},
    {"f(function() end, ...)", "(chunk (callStatement (call f (function - [] []) ...)))"},
    {"local function g(...) local a, b = ... end",
     "(chunk (function:local g [...] [(localAssign [a b] [...])]))"},
    {"x = nil or true and false", "(chunk (assign [x] [(or nil (and true false))]))"},
    {"x = 0x1F + 1.5e3 + .5 + 0x.8p1", "(chunk (assign [x] [(+ (+ (+ 0x1F 1.5e3) .5) 0x.8p1)]))"},
};

TEST(LuaParserTest, TablesFunctionsAndVarargs) {
    runCases(kTableCases);
}

// Recovery gives up only the failing statement, as an invalid node named after its first token,
// and goes on with a later statement, still inside the enclosing block when that block's end is
// found. An opener never closed, as in f( g() or the unclosed while, swallows the rest of the
// script into one invalid node. Each stray keyword is its own error, hence 2 for the until else
// row.
const std::vector<TreeCase> kBrokenCases = {
    {"x = = 1 f()", "(chunk (invalid x) (callStatement (call f)))", 1},
    {"if x y then f() end g()", "(chunk (invalid if) (callStatement (call g)))", 1},
    {"for i 1, 2 do f() end g()", "(chunk (invalid for) (callStatement (call g)))", 1},
    {"while x do f( end g()", "(chunk (whileLoop x [(invalid f)]) (callStatement (call g)))", 1},
    {"local function f() x = end g()",
     "(chunk (function:local f [] [(invalid x)]) (callStatement (call g)))", 1},
    {"if x then y = ; f() end",
     "(chunk (ifStatement (if x [(invalid y) (callStatement (call f))])))", 1},
    {"f() end g()", "(chunk (callStatement (call f)) (invalid end) (callStatement (call g)))", 1},
    {"f() until else g()",
     "(chunk (callStatement (call f)) (invalid until) (invalid else) (callStatement (call g)))", 2},
    {"a.b f()", "(chunk (invalid a) (callStatement (call f)))", 1},
    {"f() = 1", "(chunk (invalid f))", 1},
    {"(a) = 1", "(chunk (invalid ())", 1},
    {"local 1 = 2 f()", "(chunk (invalid local) (callStatement (call f)))", 1},
    {"return 1 x = 2", "(chunk (invalid return) (assign [x] [2]))", 1},
    {"f( g()", "(chunk (invalid f))", 1},
    {"while true do if x then end", "(chunk (invalid while))", 1},
    {"x = {1, 2", "(chunk (invalid x))", 1},
    {"x = function(a b) end f()", "(chunk (invalid x) (callStatement (call f)))", 1},
    {"a = 1 @ b = 2", "(chunk (assign [a] [1]) (invalid @) (assign [b] [2]))", 1},
};

TEST(LuaParserTest, BrokenStatementsAreGivenUpOneAtATime) {
    runCases(kBrokenCases);
}

// Errors beyond the grammar count too: malformed numerals and escapes, a short string left open at
// its line (the f() on the next line survives), an unclosed long string, break outside a loop,
// where a function body does not inherit the loop around it, and ... in a function without a
// vararg parameter. The last two rows are valid and must give no error.
const std::vector<TreeCase> kRejectedCases = {
    {"x = 3a", "(chunk (invalid x))", 1},
    {"x = 1e", "(chunk (invalid x))", 1},
    {"x = 0x", "(chunk (invalid x))", 1},
    {"x = 1.2.3", "(chunk (invalid x))", 1},
    {"x = \"\\q\"", "(chunk (invalid x))", 1},
    {"x = \"\\300\"", "(chunk (invalid x))", 1},
    {"x = \"\\x4\"", "(chunk (invalid x))", 1},
    {"x = \"\\u{110000}\"", "(chunk (invalid x))", 1},
    {"x = \"open\nf()", "(chunk (invalid x) (callStatement (call f)))", 1},
    {"x = [[open", "(chunk (invalid x))", 1},
    {"break", "(chunk (invalid break))", 1},
    {"while x do local f = function() break end end",
     "(chunk (whileLoop x [(localAssign [f] [(function - [] [(invalid break)])])]))", 1},
    {"function f() return ... end", "(chunk (function f [] [(invalid return)]))", 1},
    {"x = \"\\255\\x41\\u{10FFFF}\\z  \\\n\"",
     "(chunk (assign [x] [\"\\255\\x41\\u{10FFFF}\\z  \\\n\"]))"},
    {"x = ...", "(chunk (assign [x] [...]))"},
};

TEST(LuaParserTest, WhatLuaRejectsBesidesTheGrammar) {
    runCases(kRejectedCases);
}

TEST(LuaParserTest, FunctionsStandInTheOrderOfTheirHeaders) {
    const syntax::SyntaxTree tree =
        parseLua("function a()\n  local b = function() end\nend\nlocal function c() end\n"
                 "if x then d = function() end\n" // never closed: given up with its function
                 "t = {f = function() end}");
    std::vector<std::uint32_t> lines;
    for (const syntax::NodeIndex f : tree.functions()) {
        EXPECT_EQ(tree.node(f).tag, syntax::NodeTag::function);
        lines.push_back(tree.line(f));
    }
    EXPECT_EQ(lines, (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(tree.syntaxErrors(), 1u);
    const syntax::FunctionRecord a = tree.functionRecord(tree.functions()[0]);
    EXPECT_EQ(tree.token(a.lastToken).line, 3u);
    EXPECT_EQ(tree.text(a.name), "a");
}

TEST(LuaParserTest, CallsAndStatementsTakeTheLinesOfTheirTokens) {
    const syntax::SyntaxTree tree = parseLua("local t =\n  a.b.c(\n1)\nt\n:m();\n(f)\n{}");
    const auto statements = tree.list(tree.node(0).a);
    ASSERT_EQ(statements.size(), 3u);
    const syntax::Node& local = tree.node(statements[0]);
    const syntax::NodeIndex call = tree.list(local.b)[0];
    EXPECT_EQ(tree.text(call), "c");
    EXPECT_EQ(tree.line(call), 2u);
    const syntax::NodeIndex method = tree.node(statements[1]).a;
    EXPECT_EQ(tree.text(method), "m");
    EXPECT_EQ(tree.line(statements[1]), 4u);
    const syntax::NodeIndex parenCall = tree.node(statements[2]).a;
    EXPECT_EQ(tree.text(parenCall), "{");
    EXPECT_EQ(tree.line(parenCall), 7u);
}

// How deep the tree nests, after checking it keeps the tree's contract.
std::uint32_t checkedDepth(const syntax::SyntaxTree& tree) {
    const testing::LuaTreeShape shape = testing::luaTreeShape(tree);
    EXPECT_EQ(shape.problem, "");
    return shape.depth;
}

std::string repeat(std::string_view part, std::size_t n) {
    std::string out;
    out.reserve(part.size() * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += part;
    }
    return out;
}

// Each form is built at 50 levels, which must parse cleanly, at 100000 levels, whose error count
// must match luac5.3's judgement, and at 1000 levels; both deep trees must stay within 4 *
// kMaxDepth. Forms nested inside each other give one error when too deep, while left-associative,
// field, call and method chains only grow longer and never fail.
TEST(LuaParserTest, NestingIsBoundedAndChainsStayShallow) {
    struct DepthCase {
        const char* name;
        std::string (*script)(std::size_t n);
        std::uint32_t errors; // as luac5.3 -p judges the deep form
    };
    const std::vector<DepthCase> cases = {
        {"blocks", [](std::size_t n) { return repeat("do ", n) + repeat("end ", n) + "f()"; }, 1},
        {"ifs", [](std::size_t n) { return repeat("if x then ", n) + repeat("end ", n) + "f()"; },
         1},
        {"functions",
         [](std::size_t n) {
             return "f = " + repeat("function() return ", n) + "1" + repeat(" end", n);
         },
         1},
        {"parentheses",
         [](std::size_t n) { return "x = " + repeat("(", n) + "1" + repeat(")", n); }, 1},
        {"tables", [](std::size_t n) { return "x = " + repeat("{", n) + repeat("}", n); }, 1},
        {"unary", [](std::size_t n) { return "x = " + repeat("- ", n) + "1"; }, 1},
        {"right-associative", [](std::size_t n) { return "x = 1" + repeat(" .. 1", n); }, 1},
        {"left-associative", [](std::size_t n) { return "x = 1" + repeat(" + 1", n); }, 0},
        {"fields", [](std::size_t n) { return "x = a" + repeat(".b", n); }, 0},
        {"calls", [](std::size_t n) { return "f" + repeat("()", n); }, 0},
        {"methods", [](std::size_t n) { return "o" + repeat(":m()", n); }, 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLua(c.script(50)).syntaxErrors(), 0u);
        // The trees read their scripts' bytes: those stay alive beside them.
        const std::string deepScript = c.script(100000);
        const syntax::SyntaxTree deep = parseLua(deepScript);
        EXPECT_EQ(deep.syntaxErrors(), c.errors);
        const std::string deeperScript = c.script(1000);
        const syntax::SyntaxTree deeper = parseLua(deeperScript);
        EXPECT_LE(checkedDepth(deep), 4 * syntax::kMaxDepth);
        EXPECT_LE(checkedDepth(deeper), 4 * syntax::kMaxDepth);
    }
}

// Long chains inside each other's operands: no error (Lua reads chains without levels of
// their own), and the tree still bounded.
std::string chainsInChains(std::size_t nesting) {
    // Each chain is 1 followed by 300 " + 1" terms, 301 operands. With nesting 40 the script opens
    // 40 parentheses, each after a full chain, and closes them all after the innermost chain: 41
    // chains, 12341 operands in all.
    const std::string chain = "1" + repeat(" + 1", 300);
    return "x = " + repeat(chain + " + (", nesting) + chain + repeat(")", nesting);
}

TEST(LuaParserTest, ChainsInsideChainsStayShallowWithoutErrors) {
    const std::string script = chainsInChains(40);
    const syntax::SyntaxTree tree = parseLua(script);
    EXPECT_EQ(tree.syntaxErrors(), 0u);
    EXPECT_LE(checkedDepth(tree), 4 * syntax::kMaxDepth);
}

TEST(LuaParserTest, NestingRightUnderTheBoundParses) {
    // kMaxDepth must exceed 10, or this unsigned subtraction wraps. Ten levels short of the bound
    // the do-blocks must parse, and parentheses are tried at half that count.
    const std::size_t n = syntax::kMaxDepth - 10;
    EXPECT_EQ(parseLua(repeat("do ", n) + repeat("end ", n)).syntaxErrors(), 0u);
    EXPECT_EQ(parseLua("x = " + repeat("(", n / 2) + "1" + repeat(")", n / 2)).syntaxErrors(), 0u);
}

TEST(LuaParserTest, ARealisticBundleParsesWithoutErrors) {
    // A 256 KiB bundle: besides parsing cleanly it must yield more than 100 functions, and its
    // token list must close with an end token.
    const std::string script = testing::luaSampleScript(256 * 1024);
    const syntax::SyntaxTree tree = parseLua(script);
    EXPECT_EQ(tree.syntaxErrors(), 0u);
    EXPECT_GT(tree.functions().size(), 100u);
    EXPECT_EQ(tree.token(static_cast<syntax::TokenIndex>(tree.tokenCount() - 1)).kind,
              TokenKind::end);
}

TEST(LuaParserTest, HostileBytesEndWithoutACrash) {
    std::string junk;
    for (int i = 0; i < 200000; ++i) {
        // Since 7919 leaves 1 modulo 37, the index is just i % 37, so the junk repeats the
        // literal's 36 characters and its terminating NUL in order; i * 7919 stays below INT_MAX
        // for every i under 200000.
        junk += static_cast<char>("end(until{[=)]'\"x.:;,+-*#do function"[i * 7919 % 37]);
    }
    const syntax::SyntaxTree tree = parseLua(junk);
    EXPECT_GT(tree.syntaxErrors(), 0u);
    EXPECT_LE(checkedDepth(tree), 4 * syntax::kMaxDepth);
    // An empty script is no error, and a leading UTF-8 byte order mark with a lone comment gives a
    // chunk without statements.
    EXPECT_EQ(parseLua("").syntaxErrors(), 0u);
    EXPECT_EQ(testing::printTree(parseLua("\xEF\xBB\xBF-- only a comment")), "(chunk)");
}

// Every Lua script of the shared maps parses without an error.
TEST(LuaParserTest, SharedMapScriptsParseWithoutErrors) {
    // sharedMapsDir yields nothing when the maps are absent, and the test is then skipped rather
    // than failed.
    const auto dir = quorvell::testing::sharedMapsDir();
    if (!dir) {
        GTEST_SKIP() << "the shared maps are absent";
    }
    MapArchiveReader reader(systemStormApi());
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*dir)) {
        const std::string map = quorvell::testing::ansiPath(entry.path());
        // A map may keep its script at either inner path; both are read, and an empty read counts
        // as no script.
        for (const char* inner : {"war3map.lua", "scripts\\war3map.lua"}) {
            const ByteBuffer script = reader.readInnerFile(Text(map), Text(inner));
            if (script.length() == 0) {
                continue;
            }
            SCOPED_TRACE(map + ": " + inner);
            ++scripts;
            EXPECT_EQ(parseLua(script.view()).syntaxErrors(), 0u);
        }
    }
    // Skipped, not passed, when no map held a Lua script, so a run that checked nothing does not
    // look like success.
    if (scripts == 0) {
        GTEST_SKIP() << "no shared map has a Lua script";
    }
}

#ifndef _WIN32
// luac5.3 -p as the judge of what is Lua: the parser finds an error exactly in the
// scripts it rejects (all the tables above, the deep forms, a whole bundle).
class LuacJudge {
  public:
    // The file name carries the process id, so test processes running at once do not write the
    // same file.
    LuacJudge()
        : file_(std::filesystem::temp_directory_path() /
                ("lua-parser-test-" + std::to_string(::getpid()) + ".lua")) {}
    // The error_code overload keeps the destructor from throwing when the file was never written
    // or is already gone.
    ~LuacJudge() {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    // Copying is deleted so that only one object removes the file.
    LuacJudge(const LuacJudge&) = delete;
    LuacJudge& operator=(const LuacJudge&) = delete;

    // luac5.3 counts as installed when its version query exits with status 0.
    static bool available() { return std::system("luac5.3 -v > /dev/null 2>&1") == 0; }

    // Each call overwrites the one file; the temporary stream is destroyed, flushing and closing
    // the file, before luac5.3 runs. With -p luac5.3 only parses, and exit status 0 means it
    // accepted the script.
    bool accepts(const std::string& script) const {
        std::ofstream(file_, std::ios::binary) << script;
        const std::string command = "luac5.3 -p '" + file_.string() + "' 2> /dev/null";
        return std::system(command.c_str()) == 0;
    }

  private:
    std::filesystem::path file_;
};

TEST(LuaParserTest, FindsAnErrorExactlyWhereLuacDoes) {
    if (!LuacJudge::available()) {
        GTEST_SKIP() << "luac5.3 is not installed";
    }
    std::vector<std::string> scripts;
    for (const auto* table : {&kStatementCases, &kOperatorCases, &kCallCases, &kTableCases,
                              &kBrokenCases, &kRejectedCases}) {
        for (const TreeCase& c : *table) {
            scripts.emplace_back(c.script);
        }
    }
    // Nested blocks, parentheses and both kinds of chain at 60, 150 and 300 levels, so the depth
    // bound is judged against luac5.3 as well.
    for (const std::size_t n : {std::size_t{60}, std::size_t{150}, std::size_t{300}}) {
        scripts.push_back(repeat("do ", n) + repeat("end ", n));
        scripts.push_back("x = " + repeat("(", n) + "1" + repeat(")", n));
        scripts.push_back("x = 1" + repeat(" .. 1", n));
        scripts.push_back("x = 1" + repeat(" + 1", n));
    }
    scripts.push_back(chainsInChains(40));
    scripts.push_back(testing::luaSampleScript(64 * 1024));
    const LuacJudge luac;
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script.substr(0, 200));
        // The parser must report at least one error exactly when luac5.3 rejects the script; only
        // the first 200 bytes are traced so failures stay readable.
        EXPECT_EQ(parseLua(script).syntaxErrors() == 0, luac.accepts(script));
    }
}
#endif

} // namespace
} // namespace quorvell::deep::lua
