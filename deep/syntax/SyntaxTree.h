// SyntaxTree: a parsed map script, JASS or Lua, in the one compact form that both parsers
// build and every later stage (value flow, triggers, rows) reads.
//
// Storage. Everything lives in three flat arrays, built in one pass and dropped at once:
//   tokens  every token of the script (deep/Token.h), the end token last;
//   nodes   16 bytes each, addressed by 32-bit index; node 0 is the chunk (the script);
//   extra   lists and small records of node indexes.
// A node is a tag, its main token (an index into `tokens`: its text and its line) and two
// data words `a` and `b`, whose meaning the tag fixes (the table below). A list is an
// index L into `extra`: extra[L] is the count n, extra[L+1 .. L+n] the elements.
// kEmptyList (0) is the empty list (extra[0] is 0). kNoNode (0) in a node's data word
// means "absent" (the chunk is never a child, so 0 is free for that).
//
// Statements take their first token as main token (the keyword where there is one), and
// expressions the token named below, so that a row's line is its main token's line.
//
//  tag          token                     a                        b
//  ----------------------------------------------------------------------------------------
//  chunk        first token               list: items / statements -
//  function     JASS: its name; Lua: the  list: params             record R (below)
//               `function` keyword
//  param        its name                  JASS: type token + 1     -
//  native       its name                  list: params             -        (JASS natives)
//  varDecl      its name                  initial value or kNoNode type token + 1
//               (JASS globals and locals; flags kArray, kConstant, kLocal)
//  localAssign  `local`                   list: name nodes         list: values (Lua)
//  assign       JASS `set`; Lua the first list: targets            list: values
//               token of the first target
//  callStatement JASS `call`; Lua first   the call node            -
//  ifStatement  `if`                      list: ifClause nodes     -
//  ifClause     `if`/`elseif`/`else`      condition or kNoNode     list: body
//  loop         JASS `loop`               -                        list: body
//  exitwhen     `exitwhen`                condition                -
//  whileLoop    `while`                   condition                list: body
//  repeatLoop   `repeat`                  list: body               condition
//  numericFor   its variable's name       list: start, limit[, step] list: body
//  genericFor   `for`                     list: name nodes         record: exprs list, body list
//  doBlock      `do`                      -                        list: body
//  returnStatement `return`               list: values             -
//  breakStatement, gotoStatement (token: the label), label (token: its name)
//  invalid      first token given up      -                        -
//
//  name         the identifier            -                        -
//  string       the string/long string    -                        -        (value: Literals.h)
//  integer, real  the number              -                        -
//  literal      true/false/nil/null, a rawcode                              -
//  vararg       `...`                     -                        -
//  functionRef  JASS `function f`: f      -                        -
//  call         the callee's last name    callee expression        list: arguments
//               token (or `(` when the callee is no name)
//  methodCall   the method's name         object expression        list: arguments
//  index        `[`                       object                   key
//  field        the field's name          object                   -
//  binary       the operator              left                     right
//  unary        the operator              operand                  -
//  paren        `(`                       inner                    -
//  table        `{`                       list: tableField nodes   -
//  tableField   first token of the field  key or kNoNode           value
//               (flags: kNamedKey `name = v`, token the name; kExprKey `[k] = v`;
//               neither: a positional value)
//
// The function record R: extra[R] = body list, extra[R + 1] = the name expression (a
// name, field or method path; kNoNode for an anonymous Lua function; JASS: a name node),
// extra[R + 2] = the index of its last token (`endfunction` / `end`). Flags on function:
// kMethod (Lua `function a:b`, `self` is an implicit first parameter), kLocal (Lua
// `local function`), kConstant (JASS `constant function`). A Lua `function` expression
// is a function node used as an expression.
//
// Bounds: nesting deeper than kMaxDepth (statements in statements, expressions in
// expressions) is not followed: that subtree becomes one `invalid` node. A syntax error
// gives up the statement (or JASS: the function header, the global) it is in, which then
// stands as an `invalid` node; parsing goes on with the next one. The C++ stack never
// grows with the input's nesting beyond kMaxDepth frames.
#pragma once

#include "deep/CommandRow.h"
#include "deep/Token.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorvell::deep::syntax {

using NodeIndex = std::uint32_t;
using ListIndex = std::uint32_t;
using TokenIndex = std::uint32_t;

inline constexpr NodeIndex kNoNode = 0;
inline constexpr ListIndex kEmptyList = 0;
inline constexpr std::uint32_t kMaxDepth = 200;

enum class NodeTag : std::uint8_t {
    chunk,
    function,
    param,
    native,
    varDecl,
    localAssign,
    assign,
    callStatement,
    ifStatement,
    ifClause,
    loop,
    exitwhen,
    whileLoop,
    repeatLoop,
    numericFor,
    genericFor,
    doBlock,
    returnStatement,
    breakStatement,
    gotoStatement,
    label,
    invalid,
    name,
    string,
    integer,
    real,
    literal,
    vararg,
    functionRef,
    call,
    methodCall,
    index,
    field,
    binary,
    unary,
    paren,
    table,
    tableField,
};

// Node::flags bits; each applies to the tags named.
inline constexpr std::uint8_t kArray = 1;     // varDecl
inline constexpr std::uint8_t kConstant = 2;  // varDecl, function (JASS)
inline constexpr std::uint8_t kLocal = 4;     // varDecl (JASS local), function (Lua)
inline constexpr std::uint8_t kMethod = 8;    // function (Lua `a:b`)
inline constexpr std::uint8_t kNamedKey = 16; // tableField `name = value`
inline constexpr std::uint8_t kExprKey = 32;  // tableField `[key] = value`

struct Node {
    NodeTag tag = NodeTag::invalid;
    std::uint8_t flags = 0;
    std::uint16_t reserved = 0;
    TokenIndex token = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};
static_assert(sizeof(Node) == 16);

struct FunctionRecord {
    ListIndex body = kEmptyList;
    NodeIndex name = kNoNode;
    TokenIndex lastToken = 0;
};

class SyntaxTree {
  public:
    SyntaxTree(std::string_view script, ScriptLanguage language);

    std::string_view script() const { return script_; }
    ScriptLanguage language() const { return language_; }

    const Node& node(NodeIndex i) const { return nodes_[i]; }
    std::size_t nodeCount() const { return nodes_.size(); }
    const Token& token(TokenIndex i) const { return tokens_[i]; }
    std::size_t tokenCount() const { return tokens_.size(); }

    // The elements of list `at`.
    std::span<const std::uint32_t> list(ListIndex at) const {
        if (at >= extra_.size()) {
            return {};
        }
        return {extra_.data() + at + 1, extra_[at]};
    }
    // The main token's text and line of node `i`.
    std::string_view text(NodeIndex i) const {
        const TokenIndex t = nodes_[i].token;
        return t < tokens_.size() ? tokens_[t].text(script_) : std::string_view{};
    }
    std::uint32_t line(NodeIndex i) const {
        const TokenIndex t = nodes_[i].token;
        return t < tokens_.size() ? tokens_[t].line : 0;
    }
    // The record of a function node.
    FunctionRecord functionRecord(NodeIndex function) const {
        const std::uint32_t r = nodes_[function].b;
        if (r + 2 >= extra_.size()) {
            return {};
        }
        return {extra_[r], extra_[r + 1], extra_[r + 2]};
    }
    // Word `at` of `extra` as it stands (a record's words, e.g. genericFor's), or 0 when
    // `at` lies outside it.
    std::uint32_t extraWord(std::uint32_t at) const { return at < extra_.size() ? extra_[at] : 0; }
    // Every function node (named, anonymous, local), in the order their headers stand.
    std::span<const NodeIndex> functions() const { return functions_; }
    // How many statements or items were given up as `invalid`.
    std::uint32_t syntaxErrors() const { return syntaxErrors_; }
    // How many words `extra` holds: list L is whole when L + 1 + extra[L] <= extraSize().
    std::size_t extraSize() const { return extra_.size(); }

    // Building (the parsers). Tokens first, then nodes in any order; the chunk's node 0
    // exists from the start and is filled in last by setNode(0, ...).
    std::vector<Token>& tokens() { return tokens_; }
    // Room for this many nodes and extra words, so a parser that knows the script's size
    // builds the tree without the arrays moving as they grow; arrays of many megabytes
    // ask for large pages before they are first touched.
    void reserve(std::size_t nodes, std::size_t extraWords);
    NodeIndex addNode(const Node& node) {
        nodes_.push_back(node);
        return static_cast<NodeIndex>(nodes_.size() - 1);
    }
    void setNode(NodeIndex i, const Node& node) { nodes_[i] = node; }
    ListIndex addList(std::span<const std::uint32_t> elements);
    std::uint32_t addRecord(std::span<const std::uint32_t> words); // extra words as they stand
    void addFunction(NodeIndex function) { functions_.push_back(function); }
    void countSyntaxError() { ++syntaxErrors_; }

  private:
    std::string_view script_;
    ScriptLanguage language_;
    std::vector<Token> tokens_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> extra_;
    std::vector<NodeIndex> functions_;
    std::uint32_t syntaxErrors_ = 0;
};

} // namespace quorvell::deep::syntax
