/*
 * Locates a node among the statements of its function and looks backwards from it for the last
 * assignment to a variable. statementPath starts at functionBody's list and descends level by
 * level, using a binary search on token positions and recording one PathStep per level.
 * assignmentBefore walks such a path from a chosen depth outward and calls assignedValue on the
 * statements that come before each step. Both rely on every statement list being in token order.
 */
#include "deep/flow/Statements.h"

#include <algorithm>

namespace quorvell::deep::flow {

syntax::ListIndex functionBody(const ProgramGraph& graph, FunctionId f) {
    const SyntaxTree& tree = graph.tree();
    if (f == kTopLevel) {
        // Top-level statements are the a list of the chunk, which is node 0.
        return tree.node(0).a;
    }
    return tree.functionRecord(graph.functionNode(f)).body;
}

std::vector<PathStep> statementPath(const ProgramGraph& graph, NodeIndex node) {
    const SyntaxTree& tree = graph.tree();
    std::vector<PathStep> path;
    const syntax::TokenIndex at = tree.node(node).token;
    syntax::ListIndex list = functionBody(graph, graph.enclosing(node));
    // Nesting deeper than kMaxStatementPath is not followed, so the path then ends at that depth.
    while (path.size() < kMaxStatementPath) {
        const auto items = tree.list(list);
        // The last statement that starts at or before the node's token holds it.
        const auto it = std::upper_bound(items.begin(), items.end(), at,
                                         [&](syntax::TokenIndex token, std::uint32_t stmt) {
                                             return token < tree.node(stmt).token;
                                         });
        // No statement in this list starts at or before the token, so none of them holds the node
        // and the path ends here.
        if (it == items.begin()) {
            break;
        }
        // Example: if the statements start at tokens 10, 20 and 30 and the node's token is 25,
        // upper_bound points at the one at 30 (index 2), so position is 1, the statement at 20.
        const auto position = static_cast<std::uint32_t>(it - items.begin() - 1);
        const NodeIndex stmt = items[position];
        path.push_back(PathStep{list, position});
        // Into the body that holds the token: the last one starting at or before it. In an
        // `if`, only the body of the clause the token is in: a token in an `elseif`'s
        // condition lies after the bodies before it, and is in none of them.
        syntax::ListIndex inner = syntax::kEmptyList;
        const auto enter = [&](syntax::ListIndex body) {
            const auto b = tree.list(body);
            // Empty bodies and bodies that start after the token are skipped. Because a later
            // match overwrites an earlier one, the last body starting at or before the token wins,
            // in forEachBody's order.
            if (!b.empty() && tree.node(b.front()).token <= at) {
                inner = body;
            }
        };
        if (tree.node(stmt).tag == NodeTag::ifStatement) {
            NodeIndex clause = kNoNode;
            for (const std::uint32_t c : tree.list(tree.node(stmt).a)) {
                // Clauses stand in token order, so this keeps the last clause that starts at or
                // before the token.
                if (tree.node(c).token <= at) {
                    clause = c;
                }
            }
            if (clause != kNoNode) {
                enter(tree.node(clause).b);
            }
        } else {
            forEachBody(tree, stmt, enter);
        }
        // The node is the statement itself, or it lies in a part of the statement outside any
        // body, such as a condition, so the descent stops here.
        if (inner == syntax::kEmptyList || stmt == node) {
            break;
        }
        list = inner;
    }
    return path;
}

NodeIndex assignedValue(const SyntaxTree& tree, NodeIndex stmt, std::string_view variable,
                        bool& assigns) {
    const syntax::Node& n = tree.node(stmt);
    // Cleared first so that every return without an assignment reports false.
    assigns = false;
    if (n.tag == NodeTag::varDecl) {
        // A varDecl's text is the declared name, and its a is the initializer, which may be
        // kNoNode.
        assigns = tree.text(stmt) == variable;
        return assigns ? n.a : kNoNode;
    }
    if (n.tag != NodeTag::assign && n.tag != NodeTag::localAssign) {
        return kNoNode;
    }
    const auto targets = tree.list(n.a);
    const auto values = tree.list(n.b);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        if (tree.node(targets[k]).tag == NodeTag::name && tree.text(targets[k]) == variable) {
            assigns = true;
            // Only a one-target, one-value assignment yields a value. For example, `a, b = 1, 2`
            // sets assigns for a but returns kNoNode.
            return targets.size() == 1 && values.size() == 1 ? values[0] : kNoNode;
        }
    }
    return kNoNode;
}

NodeIndex assignmentBefore(const SyntaxTree& tree, const std::vector<PathStep>& path,
                           std::size_t depth, std::string_view variable, NodeIndex& value) {
    value = kNoNode;
    std::size_t looked = 0;
    // d counts down from path[depth]'s level to the outermost; `d-- > 0` visits depth, depth - 1,
    // ..., 0 and is clamped to the path's length.
    for (std::size_t d = std::min(depth + 1, path.size()); d-- > 0;) {
        const auto items = tree.list(path[d].list);
        // k counts down from the step's position minus one, so position 3 checks items 2, 1 and 0.
        // At outer levels the position is the enclosing statement's, so that statement itself is
        // not checked. looked is shared across levels, which caps the whole search at kMaxLookBack
        // statements.
        for (std::uint32_t k = path[d].position; k-- > 0 && looked < kMaxLookBack; ++looked) {
            bool assigns = false;
            const NodeIndex v = assignedValue(tree, items[k], variable, assigns);
            if (assigns) {
                value = v;
                return items[k];
            }
        }
    }
    return kNoNode;
}

} // namespace quorvell::deep::flow
