#include "deep/syntax/SyntaxTree.h"

namespace quorvell::deep::syntax {

SyntaxTree::SyntaxTree(std::string_view script, ScriptLanguage language)
    : script_(script), language_(language) {
    Node chunk;
    chunk.tag = NodeTag::chunk;
    nodes_.push_back(chunk);
    extra_.push_back(0); // kEmptyList: a list of no elements
}

std::span<const std::uint32_t> SyntaxTree::list(ListIndex at) const {
    if (at >= extra_.size()) {
        return {};
    }
    const std::uint32_t n = extra_[at];
    return {extra_.data() + at + 1, n};
}

std::string_view SyntaxTree::text(NodeIndex i) const {
    const TokenIndex t = nodes_[i].token;
    return t < tokens_.size() ? tokens_[t].text(script_) : std::string_view{};
}

std::uint32_t SyntaxTree::line(NodeIndex i) const {
    const TokenIndex t = nodes_[i].token;
    return t < tokens_.size() ? tokens_[t].line : 0;
}

FunctionRecord SyntaxTree::functionRecord(NodeIndex function) const {
    const std::uint32_t r = nodes_[function].b;
    if (r + 2 >= extra_.size()) {
        return {};
    }
    return {extra_[r], extra_[r + 1], extra_[r + 2]};
}

NodeIndex SyntaxTree::addNode(const Node& node) {
    nodes_.push_back(node);
    return static_cast<NodeIndex>(nodes_.size() - 1);
}

ListIndex SyntaxTree::addList(std::span<const std::uint32_t> elements) {
    if (elements.empty()) {
        return kEmptyList;
    }
    const auto at = static_cast<ListIndex>(extra_.size());
    extra_.push_back(static_cast<std::uint32_t>(elements.size()));
    extra_.insert(extra_.end(), elements.begin(), elements.end());
    return at;
}

std::uint32_t SyntaxTree::addRecord(std::span<const std::uint32_t> words) {
    const auto at = static_cast<std::uint32_t>(extra_.size());
    extra_.insert(extra_.end(), words.begin(), words.end());
    return at;
}

} // namespace quorvell::deep::syntax
