// The JASS parser: a war3map.j script into the syntax tree of deep/syntax/SyntaxTree.h.
//
// Grammar (one recursive-descent function per rule, one token of lookahead, no backing
// up; `{x}` is any number of x, `[x]` an optional x):
//   chunk      {item}
//   item       globals | native | function | `type` line | statement
//   globals    `globals` {[`constant`] TYPE [`array`] NAME [`=` expr]} `endglobals`
//   native     [`constant`] `native` NAME `takes` params `returns` TYPE
//   function   [`constant`] `function` NAME `takes` params `returns` TYPE block
//              `endfunction`
//   params     `nothing` | TYPE NAME {`,` TYPE NAME}
//   block      {statement}
//   statement  [`debug`] (`local` TYPE [`array`] NAME [`=` expr] | `set` NAME [`[` expr
//              `]`] `=` expr | `call` call | `if` expr `then` block {`elseif` expr
//              `then` block} [`else` block] `endif` | `loop` block `endloop` |
//              `exitwhen` expr | `return` [expr])
//   expr       binary operators by priority, lowest first: `or`; `and`; `==` `!=` `<`
//              `<=` `>` `>=`; `+` `-`; `*` `/`; then the unary `not` and `-` (and `+`)
//   primary    NAME | NAME `(` [expr {`,` expr}] `)` | NAME `[` expr `]` | number |
//              string | rawcode | `true` | `false` | `null` | `function` NAME | `(` expr `)`
// Statements outside any function are read as items of the chunk (top-level code is
// no JASS, but the later stages treat it like the body of an unnamed function).
//
// Scripts optimizers glued together (deep/CommandFinder.h, "Script structure"):
//   - a word that starts with `endfunction` or ends with it is cut there into two tokens
//     (`endfunctionfunction` -> `endfunction` `function`, `returnendfunction` -> `return`
//     `endfunction`); the tree's token array holds the parts;
//   - a word made of keywords where a keyword may stand (a statement's or an item's
//     first word, the word after a condition) is read as each of them in turn:
//     `returnendif`, `thencall`, `constantfunction`;
//   - any other item word that ends in `function` opens a function;
//   - a return type with keywords glued after it, when the header's line goes on
//     (`returns nothinglocal integer i`), is read as the type and those keywords;
//   - a statement word closes the brackets a line left open: `call f(a, b` and the next
//     line `call g()` give two calls; every line end (LF, CRLF or a bare CR) is blank.
// Forgiveness: a statement that does not parse becomes `invalid` and parsing goes on at
// the next statement word; a global that does not parse, at the next line; a function
// header that does not parse gives up the function up to its `endfunction`. A block
// left open is closed by a closer of an enclosing block (`endloop` closes an `if` left
// open inside a loop) or by the end of its function; a closer nothing opened is invalid.
// Missing `then` is passed over. Nesting deeper than syntax::kMaxDepth (statements and
// expressions counted together) gives up that subtree, which is then read past without
// recursion. A chain of one priority (`"a" + "b" + ...`, left-associative) nests no rule
// in another and is not cut: its tree is as deep as the chain is long, so a stage that
// walks expressions bounds its own depth. Time is linear in the script's size; nodes and lists go
// into arrays sized from it up front.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <string>
#include <string_view>

namespace quorvell::deep {

// The tree of `script` (read as it stands; the caller cuts it at a NUL if it wants).
// The script's bytes must outlive the tree.
syntax::SyntaxTree parseJass(std::string_view script);
syntax::SyntaxTree parseJass(std::string&&) = delete; // the tree would outlive its script

} // namespace quorvell::deep
