// The Lua parser: one row per form of the grammar, written as the compact tree of
// LuaTreePrinter.h with the count of statements given up; then recovery, the depth
// bounds, and whole scripts.
#include "deep/lua/LuaParser.h"
#include "tests/deep/LuaTreePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvell::deep::lua {
namespace {

struct TreeCase {
    const char* script;
    const char* tree;
    std::uint32_t errors = 0;
};

void runCases(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.script);
        const syntax::SyntaxTree tree = parseLua(c.script);
        EXPECT_EQ(testing::printLuaTree(tree), c.tree);
        EXPECT_EQ(tree.syntaxErrors(), c.errors);
    }
}

TEST(LuaParserTest, Statements) {
    runCases({
        {"local a, b = 1, 'x'", "(local (a b) (1 'x'))"},
        {"local a", "(local (a) ())"},
        {"local function f(x, ...) return x end", "(function local f (x ...) (return x))"},
        {"function a.b:c(y) end", "(function method (. (. a b) c) (y))"},
        {"function f() end", "(function f ())"},
        {"a, b.c, d[1] = f(), 2", "(= (a (. b c) ([] d 1)) ((call f) 2))"},
        {"f(a)", "(call f a)"},
        {"do local x = 1 end", "(do (local (x) (1)))"},
        {"while x do break end", "(while x break)"},
        {"repeat x = x - 1 until x < 0", "(repeat ((= (x) ((- x 1)))) (< x 0))"},
        {"if a then f() elseif b then g() else h() end",
         "(if (if a (call f)) (elseif b (call g)) (else (call h)))"},
        {"for i = 1, 10, 2 do end", "(for i (1 10 2))"},
        {"for i = n, 1 do f(i) end", "(for i (n 1) (call f i))"},
        {"for k, v in pairs(t) do end", "(forin (k v) ((call pairs t)))"},
        {"return", "(return)"},
        {"return 1, 2;", "(return 1 2)"},
        {"goto continue ::continue::", "(goto continue) (label continue)"},
        {";;f();", "(call f)"},
        {"local t = {} t.x = 1", "(local (t) ({})) (= ((. t x)) (1))"},
    });
}

TEST(LuaParserTest, OperatorPriorityAndAssociativity) {
    runCases({
        {"x = a or b and c", "(= (x) ((or a (and b c))))"},
        {"x = a == b or c ~= d", "(= (x) ((or (== a b) (~= c d))))"},
        {"x = a < b | c", "(= (x) ((< a (| b c))))"},
        {"x = a | b ~ c & d", "(= (x) ((| a (~ b (& c d)))))"},
        {"x = a & b << c >> d", "(= (x) ((& a (>> (<< b c) d))))"},
        {"x = a << b .. c", "(= (x) ((<< a (.. b c))))"},
        {"x = a .. b .. c", "(= (x) ((.. a (.. b c))))"},
        {"x = a .. b + c", "(= (x) ((.. a (+ b c))))"},
        {"x = a - b - c", "(= (x) ((- (- a b) c)))"},
        {"x = a + b * c // d % e / f", "(= (x) ((+ a (/ (% (// (* b c) d) e) f))))"},
        {"x = -a ^ b", "(= (x) ((- (^ a b))))"},
        {"x = a ^ b ^ c", "(= (x) ((^ a (^ b c))))"},
        {"x = a ^ -b", "(= (x) ((^ a (- b))))"},
        {"x = not a == b", "(= (x) ((== (not a) b)))"},
        {"x = #t + 1", "(= (x) ((+ (# t) 1)))"},
        {"x = ~a ~ b", "(= (x) ((~ (~ a) b)))"},
        {"x = - - a", "(= (x) ((- (- a))))"},
        {"x = (a + b) * c", "(= (x) ((* (paren (+ a b)) c)))"},
        {"x = 2^-3^2", "(= (x) ((^ 2 (- (^ 3 2)))))"},
    });
}

TEST(LuaParserTest, CallsMethodsAndSuffixes) {
    runCases({
        {"f\"s\"", "(call f \"s\")"},
        {"f[[long]]", "(call f [[long]])"},
        {"f{1, 2}", "(call f {1 2})"},
        {"o:m(1)", "(: o m 1)"},
        {"o:m\"s\"", "(: o m \"s\")"},
        {"o:m{}", "(: o m {})"},
        {"a.b.c:d(e)(f)", "(call (: (. (. a b) c) d e) f)"},
        {"f()()", "(call (call f))"},
        {"t[i].x(1)", "(call (. ([] t i) x) 1)"},
        {"(f)(1)", "(call (paren f) 1)"},
        {"x = s:sub(1, 5) == \"-zoom\"", "(= (x) ((== (: s sub 1 5) \"-zoom\")))"},
        {"self.trg:registerPlayerChatEvent(p, msg, false)",
         "(: (. self trg) registerPlayerChatEvent p msg false)"},
    });
}

TEST(LuaParserTest, TablesFunctionsAndVarargs) {
    runCases({
        {"t = {1, x = 2; [\"-gg\"] = f, g(),}", "(= (t) ({1 x=2 [\"-gg\"]=f (call g)}))"},
        {"t = {{}, {a = {b = 1}}}", "(= (t) ({{} {a={b=1}}}))"},
        {"t = {x == 1}", "(= (t) ({(== x 1)}))"},
        {"f = function(a) return a end", "(= (f) ((function (a) (return a))))"},
        {"f(function() end, ...)", "(call f (function ()) ...)"},
        {"local function g(...) local a, b = ... end",
         "(function local g (...) (local (a b) (...)))"},
        {"x = nil or true and false", "(= (x) ((or nil (and true false))))"},
        {"x = 0x1F + 1.5e3 + .5 + 0x.8p1", "(= (x) ((+ (+ (+ 0x1F 1.5e3) .5) 0x.8p1)))"},
    });
}

} // namespace
} // namespace quorvell::deep::lua
