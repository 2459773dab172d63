// LuaParser: a Lua 5.3 script read into the syntax tree of deep/syntax/SyntaxTree.h.
//
// The grammar is Lua 5.3's (reference manual, sections 3 and 9), read by recursive
// descent with one function per rule and one token of lookahead (two inside a table
// constructor, to tell `name = value` from a value), never backing up. Binary operators
// go by one priority table, from loosest to tightest:
//   or;  and;  < > <= >= ~= ==;  |;  ~;  &;  << >>;  .. (right);  + -;  * / // %;
//   unary not # - ~;  ^ (right, and tighter than a unary operator on its left)
//
// What the tree holds beyond SyntaxTree.h's table:
//   - A statement `function f()`, `function a.b:c()` or `local function f()` is the
//     function node itself; its name is a name node, or field nodes over one (`a.b:c` is
//     field c of field b of name a, with kMethod on the function).
//   - A parameter list ending in `...` holds a vararg node last.
//   - A `name = value` table field has no key node (a is kNoNode): its token is the name.
//   - A call's token is its callee's last name (`f`, `c` of `a.b.c`), else the token that
//     opens its arguments (`(`, the string of `f()"s"`, the `{`).
//   - `;` and empty statements give no node.
// Every function, named or not, is in SyntaxTree::functions() in the order its
// `function` keyword stands.
//
// Errors. A statement with a syntax error (Lua's own rules, and what luac rejects at
// parse time besides: a malformed numeral, a bad string escape, an unfinished string,
// `break` outside a loop, `...` outside a vararg function, a statement after `return`)
// stands as one `invalid` node and counts once. Parsing goes on at the first token after
// the error that can start a statement at the same block depth, counting
// `function if do while for repeat` against `end until` on the way. A stray `end`,
// `else`, `elseif` or `until` at the top level is one invalid node of its own. Not
// checked: goto targets and duplicate labels, and luac's limits on locals, upvalues and
// constants. Names may hold bytes of 0x80 and above (the tokenizer reads UTF-8 text in a
// name as part of it), which luac rejects.
//
// Depth. Blocks and expressions nest at most kMaxDepth deep, counted together as Lua
// counts its own levels; a statement that nests deeper is given up as a syntax error.
// A chain that Lua reads by iteration (`a + b + c ...`, `a.b.c ...`, `f()()()`) is no
// error at any length, but once the tree would nest deeper than twice kMaxDepth, what
// the chain holds so far becomes one `invalid` node that is not counted. So no tree nests
// deeper than about three times kMaxDepth, and no later stage needs more stack for it.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <string_view>

namespace quorvell::deep::lua {

// The tree of `script` (the caller keeps the bytes alive as long as the tree). Time and
// memory are linear in the script's size.
syntax::SyntaxTree parseLua(std::string_view script);

} // namespace quorvell::deep::lua
