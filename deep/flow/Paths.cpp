/*
 * Builds a dotted path by walking from an expression through each field node's `a` child down to a
 * base name, keeping at most kMaxPathParts nodes. It then joins their token texts with dots, from
 * the base outward.
 */
#include "deep/flow/Paths.h"

#include <array>

namespace quorvell::deep::flow {

using syntax::NodeIndex;
using syntax::NodeTag;

bool pathOf(const syntax::SyntaxTree& tree, NodeIndex expression, std::string& out) {
    std::array<NodeIndex, kMaxPathParts> parts{};
    std::uint32_t n = 0;
    NodeIndex at = expression;
    while (true) {
        if (at == syntax::kNoNode || at >= tree.nodeCount() || n == kMaxPathParts) {
            return false;
        }
        const syntax::Node& node = tree.node(at);
        if (node.tag == NodeTag::name) {
            parts[n++] = at;
            break;
        }
        if (node.tag != NodeTag::field) {
            return false;
        }
        parts[n++] = at;
        at = node.a;
    }
    out.clear();
    // The parts were gathered outermost first: for `a.b.c` they are the fields c and b and then
    // the name a, so they are read backwards.
    for (std::uint32_t i = n; i-- > 0;) {
        out += tree.text(parts[i]);
        if (i != 0) {
            out += '.';
        }
    }
    return true;
}

} // namespace quorvell::deep::flow
