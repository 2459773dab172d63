/*
 * Writes a Lua syntax tree as one compact parenthesized line by walking it recursively from a
 * chosen node. Printer appends everything to one string. node handles chunks, expressions, tables
 * and functions; it hands other tags to statement, which hands the tags it does not know to
 * loopOrLeaf, whose default writes the node's token text. The helpers open, close, word, child,
 * list and group write heads, spaces and brackets, and each case pairs its open with one close.
 * printLuaNode uses a fresh Printer for each call and takes its text.
 */
#include "tests/deep/LuaTreePrinter.h"

namespace quorvell::deep::testing {

namespace {

using syntax::NodeIndex;
using syntax::NodeTag;

class Printer {
  public:
    explicit Printer(const syntax::SyntaxTree& tree) : tree_(tree) {}

    void node(NodeIndex i) {
        const syntax::Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::chunk:
            list(n.a, "");
            return;
        case NodeTag::function:
            function(i);
            return;
        case NodeTag::binary:
        case NodeTag::index:
            // A binary node's head is its operator text, while an index has no operator to show
            // and writes "[]", so `a + b` prints as "(+ a b)" and `t[k]` as "([] t k)".
            open(n.tag == NodeTag::index ? "[]" : tree_.text(i));
            child(n.a);
            child(n.b);
            close();
            return;
        case NodeTag::unary:
        case NodeTag::paren:
            open(n.tag == NodeTag::paren ? "paren" : tree_.text(i));
            child(n.a);
            close();
            return;
        case NodeTag::field:
            open(".");
            child(n.a);
            // A field's name is the node's own text rather than a child node, so it is written as
            // a bare word: `t.x` prints as "(. t x)".
            word(tree_.text(i));
            close();
            return;
        case NodeTag::call:
        case NodeTag::methodCall:
            open(n.tag == NodeTag::call ? "call" : ":");
            child(n.a);
            if (n.tag == NodeTag::methodCall) {
                word(tree_.text(i));
            }
            // Arguments follow the callee, each after a space, so `f(1, 2)` prints as "(call f 1
            // 2)" and `o:m()` as "(: o m)".
            list(n.b, " ");
            close();
            return;
        case NodeTag::table:
            // Tables use braces instead of open and close, and the empty lead lets the first field
            // sit right after '{'.
            out_ += '{';
            list(n.a, "");
            out_ += '}';
            return;
        case NodeTag::tableField:
            tableField(i);
            return;
        default:
            statement(i);
            return;
        }
    }

    // Moves the text out, so take is meant to be called once, after printing.
    std::string take() { return std::move(out_); }

  private:
    void statement(NodeIndex i) {
        const syntax::Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::localAssign:
        case NodeTag::assign:
            open(n.tag == NodeTag::assign ? "=" : "local");
            group(n.a);
            group(n.b);
            close();
            return;
        case NodeTag::callStatement:
            node(n.a);
            return;
        case NodeTag::ifStatement:
            open("if");
            list(n.a, " ");
            close();
            return;
        case NodeTag::ifClause:
            out_ += '(';
            // The clause opens with its own token text. A clause without a condition has n.a set
            // to kNoNode, so child writes nothing and only the body follows.
            out_ += n.a == syntax::kNoNode && tree_.text(i) == "else" ? "else" : tree_.text(i);
            child(n.a);
            list(n.b, " ");
            close();
            return;
        case NodeTag::whileLoop:
            open("while");
            child(n.a);
            list(n.b, " ");
            close();
            return;
        case NodeTag::repeatLoop:
            open("repeat");
            // The body comes before the condition, as `until` does in Lua: "(repeat (body...)
            // cond)".
            group(n.a);
            child(n.b);
            close();
            return;
        case NodeTag::doBlock:
            open("do");
            // A do block keeps its body in n.b only; LuaTreeShape requires n.a to be 0.
            list(n.b, " ");
            close();
            return;
        default:
            loopOrLeaf(i);
            return;
        }
    }

    void loopOrLeaf(NodeIndex i) {
        const syntax::Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::numericFor:
            open("for");
            // The loop variable is the node's own text, the bounds are one group and the body is a
            // list, so `for i = 1, 3 do end` prints as "(for i (1 3))".
            word(tree_.text(i));
            group(n.a);
            list(n.b, " ");
            close();
            return;
        case NodeTag::genericFor:
            open("forin");
            group(n.a);
            // n.b points at two extra words: the expression list, then the body list. `for k, v in
            // pairs(t) do end` prints as "(forin (k v) ((call pairs t)))".
            group(tree_.extraWord(n.b));
            list(tree_.extraWord(n.b + 1), " ");
            close();
            return;
        case NodeTag::returnStatement:
            open("return");
            list(n.a, " ");
            close();
            return;
        case NodeTag::gotoStatement:
        case NodeTag::label:
            open(n.tag == NodeTag::label ? "label" : "goto");
            word(tree_.text(i));
            close();
            return;
        case NodeTag::invalid:
            // An invalid node prints as a single "!", so a test sees where in the tree it stands.
            out_ += '!';
            return;
        default:
            out_ += tree_.text(i); // leaves: names, literals, `...`, params, break
            return;
        }
    }

    void function(NodeIndex i) {
        const syntax::Node& n = tree_.node(i);
        // The function record holds the name and the body list; n.a is the parameter list. An
        // anonymous function's name is kNoNode, which child skips.
        const syntax::FunctionRecord r = tree_.functionRecord(i);
        out_ += "(function";
        if ((n.flags & syntax::kLocal) != 0) {
            out_ += " local";
        }
        if ((n.flags & syntax::kMethod) != 0) {
            out_ += " method";
        }
        child(r.name);
        group(n.a);
        list(r.body, " ");
        close();
    }

    void tableField(NodeIndex i) {
        const syntax::Node& n = tree_.node(i);
        // The flags select the key form: a named key, a bracketed expression key, or no key for a
        // positional value. `{x=1, [k]=2, 3}` prints as "{x=1 [k]=2 3}".
        if ((n.flags & syntax::kNamedKey) != 0) {
            out_ += tree_.text(i);
            out_ += '=';
        } else if ((n.flags & syntax::kExprKey) != 0) {
            out_ += '[';
            node(n.a);
            out_ += "]=";
        }
        node(n.b);
    }

    void open(std::string_view head) {
        out_ += '(';
        out_ += head;
    }
    void close() { out_ += ')'; }
    void word(std::string_view w) {
        out_ += ' ';
        out_ += w;
    }
    void child(NodeIndex i) {
        if (i != syntax::kNoNode) {
            out_ += ' ';
            node(i);
        }
    }
    // The elements of a list, each after `lead` (a space inside a form), the first of a
    // chunk's or a table's with nothing before it.
    void list(syntax::ListIndex at, std::string_view lead) {
        bool first = true;
        for (const std::uint32_t e : tree_.list(at)) {
            // Only the first element takes `lead`, and only when lead is not empty; later ones
            // take one space. With elements a and b, lead "" gives "a b" and lead " " gives " a
            // b".
            if (!first || !lead.empty()) {
                out_ += first ? lead : std::string_view(" ");
            }
            first = false;
            node(e);
        }
    }
    void group(syntax::ListIndex at) {
        // A group is always bracketed, so an empty list still shows as " ()" and keeps the form's
        // positions fixed.
        out_ += " (";
        list(at, "");
        out_ += ')';
    }

    const syntax::SyntaxTree& tree_;
    std::string out_;
};

} // namespace

std::string printLuaNode(const syntax::SyntaxTree& tree, syntax::NodeIndex node) {
    Printer p(tree);
    p.node(node);
    return p.take();
}

std::string printLuaTree(const syntax::SyntaxTree& tree) {
    // The whole tree starts at node 0, which LuaTreeShape requires to be the chunk.
    return printLuaNode(tree, 0);
}

} // namespace quorvell::deep::testing
