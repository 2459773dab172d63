// The Lua parser on arbitrary bytes: no crash, and a tree that keeps SyntaxTree.h's
// contract. Every data word is in range for its tag (a node, a whole list of nodes, a
// record, a token), every node hangs under at most one parent, the tree nests no deeper
// than a fixed bound whatever the input, and functions() lists exactly the function nodes
// under the chunk, in the order of their tokens.
#include "deep/lua/LuaParser.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace quorvell::deep::syntax;

// Each tree level costs the parser at most a few nodes (a statement, a clause, a field).
constexpr std::uint32_t kDepthBound = 8 * kMaxDepth;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

class TreeCheck {
  public:
    explicit TreeCheck(const SyntaxTree& tree) : tree_(tree), parent_(tree.nodeCount(), false) {}

    void run() {
        check(tree_.node(0).tag == NodeTag::chunk);
        check(tree_.tokenCount() > 0);
        std::vector<std::pair<NodeIndex, std::uint32_t>> stack{{0, 0}};
        while (!stack.empty()) {
            const auto [i, depth] = stack.back();
            stack.pop_back();
            check(depth <= kDepthBound);
            check(tree_.node(i).token < tree_.tokenCount());
            children_.clear();
            childrenOf(i);
            for (const NodeIndex c : children_) {
                check(c != 0 && c < tree_.nodeCount() && !parent_[c]);
                parent_[c] = true;
                stack.emplace_back(c, depth + 1);
                if (tree_.node(c).tag == NodeTag::function) {
                    reachedFunctions_.push_back(c);
                }
            }
        }
        checkFunctions();
    }

  private:
    void node(std::uint32_t word, bool optional = false) {
        if (word == kNoNode) {
            check(optional);
            return;
        }
        children_.push_back(word);
    }
    void list(std::uint32_t at) {
        if (at == kEmptyList) {
            return;
        }
        check(at < tree_.extraSize() && at + 1 + tree_.extraWord(at) <= tree_.extraSize());
        for (const std::uint32_t e : tree_.list(at)) {
            node(e);
        }
    }
    std::uint32_t recordWord(std::uint32_t at) {
        check(at < tree_.extraSize());
        return tree_.extraWord(at);
    }
    void none(const Node& n) { check(n.a == 0 && n.b == 0); }

    void childrenOf(NodeIndex i) {
        const Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::chunk:
        case NodeTag::ifStatement:
        case NodeTag::returnStatement:
        case NodeTag::table:
            list(n.a);
            check(n.b == 0);
            break;
        case NodeTag::function:
            list(n.a);
            list(recordWord(n.b));
            node(recordWord(n.b + 1), true);
            check(recordWord(n.b + 2) < tree_.tokenCount());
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
            node(n.a, n.tag == NodeTag::ifClause);
            list(n.b);
            break;
        case NodeTag::repeatLoop:
            list(n.a);
            node(n.b);
            break;
        case NodeTag::doBlock:
            check(n.a == 0);
            list(n.b);
            break;
        case NodeTag::index:
        case NodeTag::binary:
        case NodeTag::tableField:
            node(n.a, n.tag == NodeTag::tableField);
            node(n.b);
            break;
        case NodeTag::callStatement:
        case NodeTag::field:
        case NodeTag::unary:
        case NodeTag::paren:
            node(n.a);
            check(n.b == 0);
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
            check(false); // a JASS-only tag
        }
    }

    void checkFunctions() {
        const auto listed = tree_.functions();
        check(listed.size() == reachedFunctions_.size());
        for (std::size_t k = 0; k < listed.size(); ++k) {
            check(listed[k] < tree_.nodeCount() && parent_[listed[k]]);
            check(tree_.node(listed[k]).tag == NodeTag::function);
            check(k == 0 || tree_.node(listed[k - 1]).token < tree_.node(listed[k]).token);
        }
    }

    const SyntaxTree& tree_;
    std::vector<bool> parent_;
    std::vector<NodeIndex> children_;
    std::vector<NodeIndex> reachedFunctions_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const SyntaxTree tree = quorvell::deep::lua::parseLua(input);
    TreeCheck(tree).run();
    return 0;
}
