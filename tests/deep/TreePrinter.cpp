/*
 * Writes a syntax tree as one line of S-expressions so tests can compare parsed trees as text.
 * Printer adds to its public out string as it walks down from node(). A leaf becomes its token
 * text. Other tags go through compound(), whose default case writes the tag and flags with open()
 * and passes the parts to statement(). Lists go through list() and items(), and list() rejects a
 * list whose length word runs past the extra array. A bad index, a bad tag or too deep a walk
 * prints '?', so a broken or cyclic tree still gives a finite string.
 */
#include "tests/deep/TreePrinter.h"

#include <array>
#include <string_view>

namespace quorvell::deep::testing {

namespace {

using syntax::ListIndex;
using syntax::Node;
using syntax::NodeIndex;
using syntax::NodeTag;
using syntax::SyntaxTree;

// Indexed by the numeric value of NodeTag, so the names must follow the enum's order; node()
// prints '?' for a tag value of 38 or more instead of reading past the array.
constexpr std::array<std::string_view, 38> kTagNames = {
    "chunk",          "function",      "param",
    "native",         "varDecl",       "localAssign",
    "assign",         "callStatement", "ifStatement",
    "ifClause",       "loop",          "exitwhen",
    "whileLoop",      "repeatLoop",    "numericFor",
    "genericFor",     "doBlock",       "returnStatement",
    "breakStatement", "gotoStatement", "label",
    "invalid",        "name",          "string",
    "integer",        "real",          "literal",
    "vararg",         "functionRef",   "call",
    "methodCall",     "index",         "field",
    "binary",         "unary",         "paren",
    "table",          "tableField",
};

// Deeper than any tree a parser may build (kMaxDepth levels of a few nodes each): a
// cycle in a broken tree ends here instead of on the stack's end.
constexpr int kMaxPrintDepth = 8 * static_cast<int>(syntax::kMaxDepth) + 64;

class Printer {
  public:
    explicit Printer(const SyntaxTree& tree) : tree_(tree) {}

    void node(NodeIndex i, int depth);
    // Grows with each call and is never cleared; printNode moves it out after a single walk from
    // one root.
    std::string out;

  private:
    void list(ListIndex at, int depth);
    void items(ListIndex at, int depth); // a list's elements, each after a space
    void open(const Node& n);
    void token(std::uint32_t tokenIndex);
    void typeToken(std::uint32_t word); // a data word holding a token index + 1
    // The leading space separates a part from the head or the part before it, so callers never add
    // their own.
    void child(NodeIndex i, int depth) {
        out += ' ';
        node(i, depth);
    }
    // kNoNode marks an absent part, which writes nothing, not even the separating space.
    void optional(NodeIndex i, int depth) {
        if (i != syntax::kNoNode) {
            child(i, depth);
        }
    }
    void body(ListIndex at, int depth) {
        out += ' ';
        list(at, depth);
    }
    void compound(const Node& n, NodeIndex i, int depth);
    void statement(const Node& n, int depth);

    const SyntaxTree& tree_;
};

// An index at or past tokenCount prints '?'; otherwise the token's text is cut from the script
// exactly as written.
void Printer::token(std::uint32_t tokenIndex) {
    if (tokenIndex >= tree_.tokenCount()) {
        out += '?';
        return;
    }
    out += tree_.token(tokenIndex).text(tree_.script());
}

// Zero means no type, so a param prints as (param x) with nothing after it; a word of 5 prints
// token 4.
void Printer::typeToken(std::uint32_t word) {
    if (word != 0) {
        out += ' ';
        token(word - 1);
    }
}

// Flags follow the tag with no space, in this fixed order, so a node with kConstant and kLocal set
// opens as "(tag:constant:local"; the caller writes the parts and the closing paren.
void Printer::open(const Node& n) {
    out += '(';
    out += kTagNames[static_cast<std::size_t>(n.tag)];
    for (const auto& [flag, name] :
         {std::pair{syntax::kConstant, ":constant"}, std::pair{syntax::kArray, ":array"},
          std::pair{syntax::kLocal, ":local"}, std::pair{syntax::kMethod, ":method"}}) {
        if ((n.flags & flag) != 0 && n.tag != NodeTag::tableField) {
            out += name;
        }
    }
}

// The list's length word sits at `at` and its elements follow it, so at = 10 with a length word of
// 3 needs extraSize of at least 14. kEmptyList skips the check and prints "[]".
void Printer::list(ListIndex at, int depth) {
    if (at != syntax::kEmptyList &&
        (at >= tree_.extraSize() || at + 1ull + tree_.extraWord(at) > tree_.extraSize())) {
        out += '?';
        return;
    }
    out += '[';
    // items writes a space before every element, so the one after '[' is erased; when no element
    // was written, nothing is erased and the result is "[]".
    const std::size_t mark = out.size();
    items(at, depth);
    if (out.size() > mark) {
        out.erase(mark, 1); // the first element's space
    }
    out += ']';
}

void Printer::items(ListIndex at, int depth) {
    for (const NodeIndex element : tree_.list(at)) {
        child(element, depth);
    }
}

void Printer::node(NodeIndex i, int depth) {
    // Node 0 is the chunk, so meeting it below the root counts as a broken link, which also stops
    // a loop back to the root. The depth limit ends any other cycle.
    if (i >= tree_.nodeCount() || (i == 0 && depth > 0) || depth > kMaxPrintDepth) {
        out += '?';
        return;
    }
    const Node& n = tree_.node(i);
    if (static_cast<std::size_t>(n.tag) >= kTagNames.size()) {
        out += '?';
        return;
    }
    // Leaves print as bare token text, with no parentheses and no step in depth.
    switch (n.tag) {
    case NodeTag::name:
    case NodeTag::string:
    case NodeTag::integer:
    case NodeTag::real:
    case NodeTag::literal:
    case NodeTag::vararg:
        token(n.token);
        return;
    default:
        break;
    }
    // Depth grows only here, once for each compound level, which is what kMaxPrintDepth bounds.
    compound(n, i, depth + 1);
}

void Printer::compound(const Node& n, NodeIndex i, int depth) {
    switch (n.tag) {
    // The operator token takes the head slot in place of a tag, as in (== s "-x"); a unary prints
    // only n.a.
    case NodeTag::binary:
    case NodeTag::unary:
        out += '(';
        token(n.token);
        child(n.a, depth);
        if (n.tag == NodeTag::binary) {
            child(n.b, depth);
        }
        out += ')';
        return;
    // The token is the clause keyword, and the condition is optional, so an else clause prints as
    // (else [body]).
    case NodeTag::ifClause:
        out += '(';
        token(n.token);
        optional(n.a, depth);
        body(n.b, depth);
        out += ')';
        return;
    case NodeTag::tableField:
        if ((n.flags & (syntax::kNamedKey | syntax::kExprKey)) == 0) {
            // A positional field prints its value alone; this calls node() rather than child()
            // because the caller's child() has already written the space.
            node(n.b, depth);
            return;
        }
        // kNamedKey is tested first, so a field carrying both key flags prints in the named form.
        out += (n.flags & syntax::kNamedKey) != 0 ? "(=" : "([]";
        if ((n.flags & syntax::kNamedKey) != 0) {
            out += ' ';
            token(n.token);
        } else {
            child(n.a, depth);
        }
        child(n.b, depth);
        out += ')';
        return;
    case NodeTag::function: {
        open(n);
        // The name and body come from a record keyed by the node index, and the parameters from
        // n.a; an anonymous function prints as (function - [params] [body]).
        const syntax::FunctionRecord r = tree_.functionRecord(i);
        if (r.name == syntax::kNoNode) {
            out += " -";
        } else {
            child(r.name, depth);
        }
        body(n.a, depth);
        body(r.body, depth);
        out += ')';
        return;
    }
    default:
        open(n);
        statement(n, depth);
        out += ')';
        return;
    }
}

// The other tags: their parts in the order of the tree's table.
void Printer::statement(const Node& n, int depth) {
    // compound() has written the opening paren and tag and closes the paren after this returns;
    // each case writes its own separating spaces.
    switch (n.tag) {
    case NodeTag::chunk:
        items(n.a, depth);
        return;
    case NodeTag::param:
        out += ' ';
        token(n.token);
        typeToken(n.a);
        return;
    case NodeTag::native:
        out += ' ';
        token(n.token);
        body(n.a, depth);
        return;
    case NodeTag::varDecl:
        out += ' ';
        token(n.token);
        typeToken(n.b);
        optional(n.a, depth);
        return;
    case NodeTag::localAssign:
    case NodeTag::assign:
    case NodeTag::numericFor:
        // Only numericFor prints a token before its two lists, namely its loop variable.
        if (n.tag == NodeTag::numericFor) {
            out += ' ';
            token(n.token);
        }
        body(n.a, depth);
        body(n.b, depth);
        return;
    case NodeTag::callStatement:
    case NodeTag::exitwhen:
    case NodeTag::paren:
        child(n.a, depth);
        return;
    case NodeTag::ifStatement:
    case NodeTag::returnStatement:
    case NodeTag::table:
        items(n.a, depth);
        return;
    case NodeTag::loop:
    case NodeTag::doBlock:
        body(n.b, depth);
        return;
    case NodeTag::whileLoop:
        child(n.a, depth);
        body(n.b, depth);
        return;
    case NodeTag::repeatLoop:
        body(n.a, depth);
        child(n.b, depth);
        return;
    case NodeTag::genericFor:
        body(n.a, depth);
        // n.b points into the extra array at two words, each a list index, printed after the list
        // at n.a.
        body(tree_.extraWord(n.b), depth);
        body(tree_.extraWord(n.b + 1), depth);
        return;
    case NodeTag::gotoStatement:
    case NodeTag::label:
    case NodeTag::invalid:
    case NodeTag::functionRef:
        out += ' ';
        token(n.token);
        return;
    case NodeTag::call:
    case NodeTag::methodCall:
        child(n.a, depth);
        if (n.tag == NodeTag::methodCall) {
            out += ' ';
            token(n.token);
        }
        // The arguments follow the callee with no brackets, as in (call f 1 "a").
        items(n.b, depth);
        return;
    case NodeTag::index:
    case NodeTag::field:
        child(n.a, depth);
        if (n.tag == NodeTag::index) {
            child(n.b, depth);
        } else {
            out += ' ';
            token(n.token);
        }
        return;
    // Nothing follows the tag, so a break prints as (breakStatement).
    default: // breakStatement
        return;
    }
}

} // namespace

std::string printNode(const SyntaxTree& tree, NodeIndex node) {
    Printer p(tree);
    // Starting at depth 0 only for node 0 lets the chunk pass node()'s check; any other root
    // starts at 1, so node 0 met below it still prints '?'.
    p.node(node, node == 0 ? 0 : 1);
    return std::move(p.out);
}

std::string printTree(const SyntaxTree& tree) {
    return printNode(tree, 0);
}

} // namespace quorvell::deep::testing
