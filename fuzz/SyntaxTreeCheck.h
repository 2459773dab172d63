// What every syntax tree must satisfy, for the parsers' fuzz targets: node 0 is the
// chunk; every node's tag is known and its data words mean what the tag's row of
// deep/syntax/SyntaxTree.h says, in range (a node index below the node count, and not
// the chunk; a list that lies whole inside `extra` and holds such node indexes; a token
// index + 1 at most the token count; a record inside `extra`); words a tag leaves unused
// are 0; every function listed is a function node; tokens are in order, inside the
// script, the end token last. With `childrenFirst`, every child's index is below its
// parent's (so no walk can cycle). Any violation aborts.
#pragma once

#include "deep/syntax/SyntaxTree.h"

#include <cstdint>
#include <cstdlib>

namespace quorvell::deep::fuzzing {

enum class Word : std::uint8_t { unused, node, optionalNode, list, tokenPlusOne, record };

struct TagLayout {
    Word a;
    Word b;
};

inline TagLayout layoutOf(syntax::NodeTag tag) {
    using syntax::NodeTag;
    switch (tag) {
    case NodeTag::chunk:
    case NodeTag::ifStatement:
    case NodeTag::returnStatement:
    case NodeTag::table:
    case NodeTag::native:
        return {Word::list, Word::unused};
    case NodeTag::function:
    case NodeTag::genericFor:
        return {Word::list, Word::record};
    case NodeTag::param:
        return {Word::tokenPlusOne, Word::unused};
    case NodeTag::varDecl:
        return {Word::optionalNode, Word::tokenPlusOne};
    case NodeTag::localAssign:
    case NodeTag::assign:
    case NodeTag::numericFor:
        return {Word::list, Word::list};
    case NodeTag::callStatement:
    case NodeTag::exitwhen:
    case NodeTag::field:
    case NodeTag::unary:
    case NodeTag::paren:
        return {Word::node, Word::unused};
    case NodeTag::ifClause:
        return {Word::optionalNode, Word::list};
    case NodeTag::loop:
    case NodeTag::doBlock:
        return {Word::unused, Word::list};
    case NodeTag::whileLoop:
    case NodeTag::call:
    case NodeTag::methodCall:
        return {Word::node, Word::list};
    case NodeTag::repeatLoop:
        return {Word::list, Word::node};
    case NodeTag::index:
    case NodeTag::binary:
        return {Word::node, Word::node};
    case NodeTag::tableField:
        return {Word::optionalNode, Word::node};
    default: // statements and leaves without parts
        return {Word::unused, Word::unused};
    }
}

class TreeChecker {
  public:
    TreeChecker(const syntax::SyntaxTree& tree, bool childrenFirst)
        : tree_(tree), childrenFirst_(childrenFirst) {}

    void check() const {
        require(tree_.nodeCount() >= 1 && tree_.node(0).tag == syntax::NodeTag::chunk);
        checkTokens();
        for (std::uint32_t i = 0; i < tree_.nodeCount(); ++i) {
            const syntax::Node& n = tree_.node(i);
            require(n.tag <= syntax::NodeTag::tableField && n.token < tree_.tokenCount());
            const TagLayout layout = layoutOf(n.tag);
            checkWord(i, layout.a, n.a);
            checkWord(i, layout.b, n.b);
            if (n.tag == syntax::NodeTag::function) {
                const syntax::FunctionRecord r = tree_.functionRecord(i);
                checkList(i, r.body);
                checkNode(i, r.name, true);
                require(r.lastToken < tree_.tokenCount());
            } else if (n.tag == syntax::NodeTag::genericFor) {
                checkList(i, tree_.extraWord(n.b));
                checkList(i, tree_.extraWord(n.b + 1));
            }
        }
        for (const syntax::NodeIndex f : tree_.functions()) {
            require(f < tree_.nodeCount() && tree_.node(f).tag == syntax::NodeTag::function);
        }
    }

  private:
    static void require(bool ok) {
        if (!ok) {
            std::abort();
        }
    }

    void checkTokens() const {
        const std::size_t n = tree_.tokenCount();
        require(n >= 1 &&
                tree_.token(static_cast<syntax::TokenIndex>(n - 1)).kind == TokenKind::end);
        std::uint32_t last = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Token& t = tree_.token(static_cast<syntax::TokenIndex>(i));
            require(t.begin >= last && t.begin <= t.end && t.end <= tree_.script().size());
            require((t.kind == TokenKind::end) == (i + 1 == n));
            last = t.end;
        }
    }

    void checkNode(std::uint32_t parent, std::uint32_t child, bool optional) const {
        if (child == syntax::kNoNode) {
            require(optional);
            return;
        }
        require(child < tree_.nodeCount());
        require(!childrenFirst_ || child < parent || parent == 0);
    }

    void checkList(std::uint32_t parent, syntax::ListIndex list) const {
        if (list == syntax::kEmptyList) {
            return;
        }
        require(list < tree_.extraSize());
        require(list + 1ull + tree_.extraWord(list) <= tree_.extraSize());
        for (const std::uint32_t element : tree_.list(list)) {
            checkNode(parent, element, false);
        }
    }

    void checkWord(std::uint32_t node, Word kind, std::uint32_t word) const {
        switch (kind) {
        case Word::unused:
            require(word == 0);
            return;
        case Word::node:
        case Word::optionalNode:
            checkNode(node, word, kind == Word::optionalNode);
            return;
        case Word::list:
            checkList(node, word);
            return;
        case Word::tokenPlusOne:
            require(word <= tree_.tokenCount());
            return;
        case Word::record:
            require(word + 2ull < tree_.extraSize());
            return;
        }
    }

    const syntax::SyntaxTree& tree_;
    bool childrenFirst_;
};

} // namespace quorvell::deep::fuzzing
