// TreeWalk: the children of a syntax tree node, as the tag table of SyntaxTree.h lays
// them out, for the stages that walk every node of a subtree.
#pragma once

#include "deep/syntax/SyntaxTree.h"

namespace quorvell::deep::flow {

// Calls `visit(child)` for every child node of `i` (absent children, kNoNode, are left
// out), in the order they stand in the script.
template <class Visit>
void forEachChild(const syntax::SyntaxTree& tree, syntax::NodeIndex i, Visit&& visit) {
    using syntax::NodeTag;
    const syntax::Node& n = tree.node(i);
    const auto one = [&](std::uint32_t child) {
        if (child != syntax::kNoNode && child < tree.nodeCount()) {
            visit(static_cast<syntax::NodeIndex>(child));
        }
    };
    const auto all = [&](std::uint32_t list) {
        for (const std::uint32_t child : tree.list(list)) {
            one(child);
        }
    };
    switch (n.tag) {
    case NodeTag::chunk:
    case NodeTag::native:
    case NodeTag::ifStatement:
    case NodeTag::returnStatement:
    case NodeTag::table:
        all(n.a);
        break;
    case NodeTag::function: {
        const syntax::FunctionRecord r = tree.functionRecord(i);
        one(r.name);
        all(n.a);
        all(r.body);
        break;
    }
    case NodeTag::varDecl:
    case NodeTag::callStatement:
    case NodeTag::exitwhen:
    case NodeTag::field:
    case NodeTag::unary:
    case NodeTag::paren:
        one(n.a);
        break;
    case NodeTag::localAssign:
    case NodeTag::assign:
    case NodeTag::numericFor:
        all(n.a);
        all(n.b);
        break;
    case NodeTag::ifClause:
    case NodeTag::whileLoop:
    case NodeTag::call:
    case NodeTag::methodCall:
        one(n.a);
        all(n.b);
        break;
    case NodeTag::index:
    case NodeTag::binary:
    case NodeTag::tableField:
        one(n.a);
        one(n.b);
        break;
    case NodeTag::loop:
    case NodeTag::doBlock:
        all(n.b);
        break;
    case NodeTag::repeatLoop:
        all(n.a);
        one(n.b);
        break;
    case NodeTag::genericFor:
        all(n.a);
        all(tree.extraWord(n.b));
        all(tree.extraWord(n.b + 1));
        break;
    default:
        break;
    }
}

} // namespace quorvell::deep::flow
