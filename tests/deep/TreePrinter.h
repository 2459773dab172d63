// A syntax tree written as one line of S-expressions, for tests that compare a parser's
// tree with the one expected (JASS and Lua alike).
//
// Leaves (name, string, integer, real, literal, vararg) are their token's text as written.
// Lists are `[a b c]`. Every other node is `(tag ...)` with its parts in the order of the
// table in deep/syntax/SyntaxTree.h; flags follow the tag as `:constant`, `:array`,
// `:local`, `:method`. Shorter forms where the tag adds nothing:
//   binary        (OP left right)                 `(== s "-x")`, `(and a b)`
//   unary         (OP operand)                    `(not b)`, `(- 1)`
//   call          (call CALLEE args...)           `(call f 1 "a")`
//   methodCall    (methodCall OBJECT NAME args...)
//   ifClause      (if COND [body]), (elseif COND [body]), (else [body])
//   tableField    (= NAME value), ([] KEY value), or the value alone when positional
//   function      (function NAME [params] [body]); NAME is `-` when anonymous
//   param         (param NAME) or (param NAME TYPE)
//   varDecl       (varDecl NAME TYPE) or (varDecl NAME TYPE INITIAL)
//   invalid       (invalid TOKEN): the first token given up
// A node or list index out of range is written `?`, so a broken tree still prints.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <string>

namespace quorvell::deep::testing {

// The chunk (node 0) and everything under it.
std::string printTree(const syntax::SyntaxTree& tree);
// One node and everything under it.
std::string printNode(const syntax::SyntaxTree& tree, syntax::NodeIndex node);

} // namespace quorvell::deep::testing
