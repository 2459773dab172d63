// A Lua syntax tree written as one compact line, for tests to compare with what they
// expect. Each node is written by its tag:
//   names, numbers, strings, nil/true/false, `...`, params   their text
//   binary, unary            (op left right), (op operand)
//   paren                    (paren inner)
//   field, index             (. object name), ([] object key)
//   call, methodCall         (call callee args...), (: object method args...)
//   table                    {field field}, a field as `value`, `name=value`, `[key]=value`
//   function                 (function[ local][ method] name? (params) body...), where an
//                            anonymous function has no name
//   local, assign            (local (names) (values)), (= (targets) (values))
//   call statement           the call itself
//   if                       (if (cond body...) (elseif cond body...) (else body...))
//   while, repeat, do        (while cond body...), (repeat (body...) cond), (do body...)
//   numeric and generic for  (for name (bounds) body...), (forin (names) (exprs) body...)
//   return, break, goto      (return values...), break, (goto name), (label name)
//   invalid                  !
// The chunk is its statements, separated by a space.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <string>

namespace quorvell::deep::testing {

std::string printLuaTree(const syntax::SyntaxTree& tree);
std::string printLuaNode(const syntax::SyntaxTree& tree, syntax::NodeIndex node);

} // namespace quorvell::deep::testing
