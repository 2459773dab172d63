#include "deep/TextResolver.h"

#include <algorithm>

namespace quorvell::deep::detail {

namespace {

constexpr int kMaxHeight = 8;
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;

} // namespace

std::optional<std::string> TextResolver::resolve(Span text) {
    std::vector<Atom> atoms;
    if (!readJoin(s_.script, s_.language, text, atoms)) {
        return std::nullopt;
    }
    std::string out;
    for (const Atom& atom : atoms) {
        if (atom.token.kind != TokenKind::name) {
            if (!append(out, literalValue(s_.script, s_.language, atom.token))) {
                return std::nullopt;
            }
            continue;
        }
        const Resolved& value = global(atom.token.text(s_.script));
        if (!value.ok || !append(out, value.value)) {
            return std::nullopt;
        }
    }
    if (const auto number = TriggerStrings::referenceNumber(out)) {
        const auto entry = strings_.find(*number);
        if (!entry) {
            return std::nullopt;
        }
        out.clear();
        if (!append(out, *entry)) {
            return std::nullopt;
        }
    }
    return out;
}

// The global's value, worked out now when it is not known yet.
const TextResolver::Resolved& TextResolver::global(std::string_view name) {
    if (const auto it = cache_.find(name); it != cache_.end()) {
        return it->second;
    }
    stack_.clear();
    if (!open(name)) {
        return cache_[name];
    }
    while (!stack_.empty()) {
        Level& top = stack_.back();
        if (top.next == top.atoms.size()) {
            closeTop();
            continue;
        }
        const Token token = top.atoms[top.next++].token;
        if (token.kind != TokenKind::name) {
            if (!append(top.value, literalValue(s_.script, s_.language, token))) {
                failAll();
            }
            continue;
        }
        const std::string_view inner = token.text(s_.script);
        if (const auto it = cache_.find(inner); it != cache_.end()) {
            top.height = std::max(top.height, it->second.height + 1);
            if (!it->second.ok || !append(top.value, it->second.value)) {
                failAll();
            }
        } else if (std::any_of(stack_.begin(), stack_.end(),
                               [&](const Level& l) { return l.name == inner; })) {
            failAll(); // a cycle
        } else if (stack_.size() == static_cast<std::size_t>(kMaxHeight)) {
            // Only the bottom name is certainly higher than allowed; the others may still
            // resolve when asked for themselves.
            cache_[stack_.front().name] = Resolved{};
            stack_.clear();
        } else if (!open(inner)) {
            failAll();
        }
    }
    return cache_[name];
}

// Starts working out a name; false (and the name known not to resolve) when it is no
// global defined once with a join for its value.
bool TextResolver::open(std::string_view name) {
    const auto it = s_.globals.find(name);
    Level level;
    level.name = name;
    if (it == s_.globals.end() || it->second.assignments != 1 || !it->second.defined ||
        !readJoin(s_.script, s_.language, it->second.value, level.atoms)) {
        cache_[name] = Resolved{};
        return false;
    }
    stack_.push_back(std::move(level));
    return true;
}

// The top name's value is complete: keep it, and add it to the name below.
void TextResolver::closeTop() {
    Level done = std::move(stack_.back());
    stack_.pop_back();
    if (done.height > kMaxHeight) {
        cache_[done.name] = Resolved{};
        failAll();
        return;
    }
    bool fits = true;
    if (!stack_.empty()) {
        Level& below = stack_.back();
        below.height = std::max(below.height, done.height + 1);
        fits = append(below.value, done.value);
    }
    cache_[done.name] = Resolved{true, done.height, std::move(done.value)};
    if (!fits) {
        failAll();
    }
}

// Appends within the size limit and the budget; false (nothing appended) otherwise.
bool TextResolver::append(std::string& out, std::string_view more) {
    if (out.size() + more.size() > kMaxTextBytes || more.size() > s_.bytesLeft) {
        return false;
    }
    s_.bytesLeft -= more.size();
    out.append(more);
    return true;
}

// Names that need a name that does not resolve do not resolve either: every name on the
// stack.
void TextResolver::failAll() {
    for (const Level& level : stack_) {
        cache_[level.name] = Resolved{};
    }
    stack_.clear();
}

} // namespace quorvell::deep::detail
