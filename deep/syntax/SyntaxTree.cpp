/*
 * Builds the tree's flat storage. The constructor seeds node 0 as a placeholder chunk and extra[0]
 * as the zero count that kEmptyList points at. addList and addRecord append to extra and return
 * the index where they begin.
 */
#include "deep/syntax/SyntaxTree.h"

#include "base/Memory.h"

namespace quorvell::deep::syntax {

SyntaxTree::SyntaxTree(std::string_view script, ScriptLanguage language)
    : script_(script), language_(language) {
    Node chunk;
    chunk.tag = NodeTag::chunk;
    nodes_.push_back(chunk);
    extra_.push_back(0); // kEmptyList: a list of no elements
}

namespace {

// Grows only when the request exceeds the capacity. The advice covers just the fresh tail beyond
// size(), which nothing has touched yet.
template <typename T> void reserveLarge(std::vector<T>& v, std::size_t count) {
    if (count <= v.capacity()) {
        return;
    }
    v.reserve(count);
    adviseLargePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

} // namespace

void SyntaxTree::reserve(std::size_t nodes, std::size_t extraWords) {
    reserveLarge(nodes_, nodes);
    reserveLarge(extra_, extraWords);
}

ListIndex SyntaxTree::addList(std::span<const std::uint32_t> elements) {
    if (elements.empty()) {
        return kEmptyList;
    }
    // The count goes first, so list(at) reads extra[at] elements right after it.
    const auto at = static_cast<ListIndex>(extra_.size());
    extra_.push_back(static_cast<std::uint32_t>(elements.size()));
    extra_.insert(extra_.end(), elements.begin(), elements.end());
    return at;
}

// A record carries no count; its readers know its length, e.g. three words for a function record.
std::uint32_t SyntaxTree::addRecord(std::span<const std::uint32_t> words) {
    const auto at = static_cast<std::uint32_t>(extra_.size());
    extra_.insert(extra_.end(), words.begin(), words.end());
    return at;
}

} // namespace quorvell::deep::syntax
