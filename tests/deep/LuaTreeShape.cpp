/*
 * Checks a Lua SyntaxTree's structure without recursion. run pops (node, depth) pairs from an
 * explicit stack that starts at node 0. For each pair, childrenOf reads the node's data words by
 * tag, checks them, and gathers the children into children_. Each child is then marked in parent_
 * and pushed one level deeper. check keeps only the first problem, and the walk stops as soon as
 * one is noted. checkFunctions then compares functions() with the function nodes that were
 * reached.
 */
#include "tests/deep/LuaTreeShape.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvell::deep::testing {

namespace {

using namespace syntax;

class ShapeCheck {
  public:
    // parent_ holds one flag per node, set when the node is first taken as a child; a second claim
    // on the same node is a breach.
    explicit ShapeCheck(const SyntaxTree& tree) : tree_(tree), parent_(tree.nodeCount(), false) {}

    LuaTreeShape run() {
        check(tree_.node(0).tag == NodeTag::chunk, "node 0 is no chunk");
        check(tree_.tokenCount() > 0, "no end token");
        // An explicit stack keeps very deep trees off the call stack. The chunk is depth 0, so a
        // chunk holding one statement with one leaf reaches depth 2.
        std::vector<std::pair<NodeIndex, std::uint32_t>> stack{{0, 0}};
        while (!stack.empty() && shape_.problem.empty()) {
            const auto [i, depth] = stack.back();
            stack.pop_back();
            shape_.depth = std::max(shape_.depth, depth);
            check(tree_.node(i).token < tree_.tokenCount(), "a token out of range");
            // children_ is reused for every node, so it must be emptied before childrenOf fills it
            // again.
            children_.clear();
            childrenOf(i);
            for (const NodeIndex c : children_) {
                // Rejecting node 0 and any node already marked as a child rules out shared nodes
                // and cycles, which is what lets the walk end.
                if (!check(c != 0 && c < tree_.nodeCount() && !parent_[c],
                           "a child out of range or with two parents")) {
                    break;
                }
                parent_[c] = true;
                stack.emplace_back(c, depth + 1);
                if (tree_.node(c).tag == NodeTag::function) {
                    reachedFunctions_.push_back(c);
                }
            }
        }
        // Functions are only compared after a complete walk, since reachedFunctions_ is partial
        // once the walk has stopped early.
        if (shape_.problem.empty()) {
            checkFunctions();
        }
        return shape_;
    }

  private:
    void node(std::uint32_t word, bool optional = false) {
        if (word == kNoNode) {
            check(optional, "an absent child that must be there");
            return;
        }
        children_.push_back(word);
    }
    void list(std::uint32_t at) {
        if (at == kEmptyList) {
            return;
        }
        // A list is a count word followed by that many node words, and all of it must lie in the
        // extra array. With extraSize 10 and a list at 7, a count of 2 fits (7+1+2=10) and a count
        // of 3 does not.
        if (!check(at < tree_.extraSize() && at + 1 + tree_.extraWord(at) <= tree_.extraSize(),
                   "a list out of range")) {
            return;
        }
        for (const std::uint32_t e : tree_.list(at)) {
            node(e);
        }
    }
    std::uint32_t recordWord(std::uint32_t at) {
        check(at < tree_.extraSize(), "a record out of range");
        return tree_.extraWord(at);
    }
    // A leaf must leave both data words at 0.
    void none(const Node& n) { check(n.a == 0 && n.b == 0, "data words on a leaf"); }

    void childrenOf(NodeIndex i) {
        const Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::chunk:
        case NodeTag::ifStatement:
        case NodeTag::returnStatement:
        case NodeTag::table:
            list(n.a);
            check(n.b == 0, "a data word that must be 0");
            break;
        case NodeTag::function:
            list(n.a);
            // A function's n.b points at three record words: the body list, an optional name node,
            // and its last token.
            list(recordWord(n.b));
            node(recordWord(n.b + 1), true);
            check(recordWord(n.b + 2) < tree_.tokenCount(), "a last token out of range");
            break;
        case NodeTag::localAssign:
        case NodeTag::assign:
        case NodeTag::numericFor:
            list(n.a);
            list(n.b);
            break;
        case NodeTag::genericFor:
            list(n.a);
            list(recordWord(n.b));
            list(recordWord(n.b + 1));
            break;
        case NodeTag::ifClause:
        case NodeTag::whileLoop:
        case NodeTag::call:
        case NodeTag::methodCall:
            // Only an if clause may lack its first node, as an else clause has no condition.
            node(n.a, n.tag == NodeTag::ifClause);
            list(n.b);
            break;
        case NodeTag::repeatLoop:
            list(n.a);
            node(n.b);
            break;
        case NodeTag::doBlock:
            check(n.a == 0, "a data word that must be 0");
            list(n.b);
            break;
        case NodeTag::index:
        case NodeTag::binary:
        case NodeTag::tableField:
            // Only a table field may lack a key, as a positional value has none.
            node(n.a, n.tag == NodeTag::tableField);
            node(n.b);
            break;
        case NodeTag::callStatement:
        case NodeTag::field:
        case NodeTag::unary:
        case NodeTag::paren:
            node(n.a);
            check(n.b == 0, "a data word that must be 0");
            break;
        case NodeTag::param:
        case NodeTag::breakStatement:
        case NodeTag::gotoStatement:
        case NodeTag::label:
        case NodeTag::invalid:
        case NodeTag::name:
        case NodeTag::string:
        case NodeTag::integer:
        case NodeTag::real:
        case NodeTag::literal:
        case NodeTag::vararg:
            none(n);
            break;
        default:
            // Any tag not listed here is a JASS-only tag, which a Lua tree must not hold.
            check(false, "a JASS-only tag");
        }
    }

    void checkFunctions() {
        const auto listed = tree_.functions();
        // Equal counts, every entry being a reached function node, and strictly rising tokens (so
        // no entry repeats) together make functions() exactly the reached functions, in order.
        check(listed.size() == reachedFunctions_.size(),
              "functions() is not the function nodes under the chunk");
        for (std::size_t k = 0; k < listed.size() && shape_.problem.empty(); ++k) {
            check(listed[k] < tree_.nodeCount() && parent_[listed[k]] &&
                      tree_.node(listed[k]).tag == NodeTag::function,
                  "functions() lists a node that is no function under the chunk");
            check(k == 0 || tree_.node(listed[k - 1]).token < tree_.node(listed[k]).token,
                  "functions() out of order");
        }
    }

    // Notes the first problem; returns `ok`.
    bool check(bool ok, const char* problem) {
        // Later failures leave the first problem in place, so the message always points at the
        // earliest breach found.
        if (!ok && shape_.problem.empty()) {
            shape_.problem = problem;
        }
        return ok;
    }

    const SyntaxTree& tree_;
    LuaTreeShape shape_;
    std::vector<bool> parent_;
    std::vector<NodeIndex> children_;
    std::vector<NodeIndex> reachedFunctions_;
};

} // namespace

LuaTreeShape luaTreeShape(const SyntaxTree& tree) {
    return ShapeCheck(tree).run();
}

} // namespace quorvell::deep::testing
