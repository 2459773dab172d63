// ChatFinder: comparisons with the message, and findChatUses itself.
#include "deep/flow/ChatFinder.h"

#include "deep/flow/LuaPatterns.h"

#include <algorithm>
#include <cctype>

namespace quorvell::deep::flow {

using syntax::NodeTag;

namespace {

bool blankOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// A shape's low four bits hold exact-case forms and the same bits shifted by 4 hold case-folded
// ones. This mask matches the whole message in either case.
constexpr Shape kWholeEitherCase = kWhole | (kWhole << 4);

} // namespace

ChatFinder::ChatFinder(ValueFlow& flow, const TriggerStrings& strings)
    : flow_(flow), tree_(flow.tree()), graph_(flow.graph()), strings_(strings),
      helpersPerFunction_(flow.graph().functionCount(), 0),
      wrappersPerFunction_(flow.graph().functionCount(), 0) {}

ChatUses ChatFinder::run() {
    findRegistrations();
    applyWrappers();
    // findComparisons must run before the pattern and table passes: it fills comparedWithOne_ and
    // indexes_ for them.
    findComparisons();
    // Sorted so that findPatternCalls can binary_search it for each find call.
    std::sort(comparedWithOne_.begin(), comparedWithOne_.end());
    findPatternCalls("find");
    findPatternCalls("match");
    findTextCalls("__TS__StringStartsWith", kStart);
    findTextCalls("__TS__StringIncludes", kPiece);
    if (flow_.isLua()) {
        findTableLookups();
    }
    // Helpers are added by compareSides and findTextCalls, so they are applied only after every
    // pass that can add one.
    applyHelpers();
    const auto byToken = [&](const auto& a, const auto& b) {
        return tree_.node(a.at).token < tree_.node(b.at).token;
    };
    // Rows are appended pass by pass, so they are out of token order. The stable sort keeps the
    // order of rows at one token, and the is_sorted check skips the sort when nothing is out of
    // place.
    if (!std::is_sorted(uses_.comparisons.begin(), uses_.comparisons.end(), byToken)) {
        std::stable_sort(uses_.comparisons.begin(), uses_.comparisons.end(), byToken);
    }
    return std::move(uses_);
}

// Rows are keyed by node, kind and case: all texts reaching one node in one form collect in a
// single Comparison. A folded start with an exact whole, e.g. shape kWhole | (kStart << 4), gives
// kind compared with anyCase false.
void ChatFinder::emitText(NodeIndex at, Shape shape, std::string_view text) {
    if (text.empty() || blankOnly(text)) {
        return;
    }
    // One punctuation byte compared with the start or a piece of the message is where a
    // script looks for its command marker or cuts the message (`-`, `,`), not a command.
    const bool separator =
        text.size() == 1 && std::ispunct(static_cast<unsigned char>(text[0])) != 0;
    // A lone `-` compared with the whole message in either case still gives a row.
    if (separator && (shape & kWholeEitherCase) == 0) {
        return;
    }
    // The strongest form the compared value can take names the row: the whole message,
    // else its start, else a piece; anyCase when that form is only ever case-folded.
    CommandKind kind;
    Shape bit;
    if ((shape & kWholeEitherCase) != 0) {
        kind = CommandKind::compared;
        bit = kWhole;
    } else if ((shape & (kStart | (kStart << 4))) != 0) {
        kind = CommandKind::prefix;
        bit = kStart;
    } else if ((shape & (kPiece | (kPiece << 4))) != 0) {
        kind = CommandKind::part;
        bit = kPiece;
    } else {
        return; // a list of words is compared with nothing
    }
    const bool anyCase = (shape & bit) == 0;
    // Bit 0 holds anyCase, the kind sits from bit 1, and the node from bit 16, so equal keys mean
    // the same node, kind and case.
    const std::uint64_t key = (static_cast<std::uint64_t>(at) << 16) |
                              (static_cast<std::uint64_t>(kind) << 1) | (anyCase ? 1u : 0u);
    bool added = false;
    // The index offered is the next free slot, so the push_back must follow exactly when the key
    // was new, keeping index and vector in step.
    const std::uint32_t index =
        comparisonAt_.findOrAdd(key, static_cast<std::uint32_t>(uses_.comparisons.size()), added);
    if (added) {
        uses_.comparisons.push_back(Comparison{at, kind, anyCase, {}});
    }
    auto& texts = uses_.comparisons[index].texts;
    // Each text is kept once per row, however many times it is emitted.
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
        texts.emplace_back(text);
    }
}

void ChatFinder::emit(NodeIndex at, Shape shape, TextSetId texts) {
    // A shape of 0 means the value is no form of the message, so its texts are compared with
    // nothing.
    if (shape == 0) {
        return;
    }
    for (const std::uint32_t id : flow_.texts().ids(texts)) {
        emitText(at, shape, flow_.texts().text(id));
    }
}

void ChatFinder::compareSides(NodeIndex at, const Value& left, const Value& right) {
    const FunctionId in = graph_.enclosing(at);
    // With both sides parameters, no text is known here. The comparison becomes a summary of the
    // enclosing function, to be applied at its calls; at top level no call exists, so it is
    // dropped.
    if (left.paramIndex() >= 0 && right.paramIndex() >= 0) {
        if (in != kTopLevel) {
            addHelper(in, static_cast<std::uint32_t>(left.paramIndex()), left.paramShape,
                      static_cast<std::uint32_t>(right.paramIndex()), right.paramShape);
        }
        return; // only a call can tell which side is the message
    }
    // Both directions are tried, since the message may stand on either side of the operator.
    if (left.shape != 0 && right.hasTexts()) {
        emit(at, left.shape, right.texts);
    }
    if (right.shape != 0 && left.hasTexts()) {
        emit(at, right.shape, left.texts);
    }
}

void ChatFinder::findComparisons() {
    // The operators' tokens lie scattered through the token list: the binary nodes are
    // gathered first, so that each one's token is asked for some nodes before it is read.
    std::vector<NodeIndex> binaries;
    for (NodeIndex i = 1; i < tree_.nodeCount(); ++i) {
        const NodeTag tag = tree_.node(i).tag;
        if (tag == NodeTag::binary) {
            binaries.push_back(i);
        } else if ((tag == NodeTag::index || tag == NodeTag::methodCall) && flow_.isLua()) {
            indexes_.push_back(i); // for findTableLookups, which runs later
        }
    }
    // Prefetching the token of the binary node eight places ahead hides the scattered reads. The
    // bound check keeps the prefetch inside the token list.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < binaries.size(); ++k) {
        if (k + kAhead < binaries.size()) {
            const syntax::TokenIndex ahead = tree_.node(binaries[k + kAhead]).token;
            if (ahead < tree_.tokenCount()) {
                __builtin_prefetch(&tree_.token(ahead));
            }
        }
        const NodeIndex i = binaries[k];
        const syntax::Node& n = tree_.node(i);
        const Token& op = tree_.token(n.token);
        if (!op.is(Punct::equal) && !op.is(Punct::notEqual)) {
            continue;
        }
        // A Lua comparison with the integer 1 is never a text comparison. Its other side is
        // recorded so findPatternCalls can tell a find that matched at the first byte.
        if (flow_.isLua() && (flow_.isInteger(n.a, 1) || flow_.isInteger(n.b, 1))) {
            comparedWithOne_.push_back(flow_.isInteger(n.a, 1) ? n.b : n.a);
            continue;
        }
        // maybeText screens both sides before the costlier evaluate.
        if (flow_.maybeText(n.a) && flow_.maybeText(n.b)) {
            compareSides(i, flow_.evaluate(n.a), flow_.evaluate(n.b));
        }
    }
}

void ChatFinder::findPatternCalls(std::string_view name) {
    if (!flow_.isLua()) {
        return;
    }
    std::string pattern;
    for (const NodeIndex call : graph_.callsNamed(name)) {
        // Only library calls are read; a call that resolves to a script function is skipped.
        if (!graph_.callees(call).empty()) {
            continue; // a script's own function of that name
        }
        const Value subject = flow_.evaluate(flow_.argumentAt(call, 0));
        if (subject.shape == 0) {
            continue;
        }
        const Value patterns = flow_.evaluate(flow_.argumentAt(call, 1));
        const NodeIndex plainArg = flow_.argumentAt(call, 3);
        // Plain holds only for find whose fourth argument (index 3) is the literal `true`; then
        // the pattern text is taken as it stands.
        const bool plain = name == "find" && plainArg != syntax::kNoNode &&
                           tree_.node(plainArg).tag == NodeTag::literal &&
                           nodeText(tree_, plainArg) == "true";
        // A find whose result is 1 matched at the message's first byte.
        const bool atStart = name == "find" && std::binary_search(comparedWithOne_.begin(),
                                                                  comparedWithOne_.end(), call);
        for (const std::uint32_t id : flow_.texts().ids(patterns.texts)) {
            const PatternText p = patternText(flow_.texts().text(id), plain, atStart);
            if (p.found) {
                // composed joins where the subject lies in the message with where the pattern
                // matches in the subject.
                emitText(call, composed(subject.shape, p.shape), p.text);
            }
        }
    }
}

void ChatFinder::findTextCalls(std::string_view name, Shape shape) {
    for (const NodeIndex call : graph_.callsNamed(name)) {
        if (!graph_.callees(call).empty()) {
            continue;
        }
        const Value subject = flow_.evaluate(flow_.argumentAt(call, 0));
        const Value text = flow_.evaluate(flow_.argumentAt(call, 1));
        const FunctionId in = graph_.enclosing(call);
        // The helper's subject shape is composed with the call's form, so a call site applying it
        // still sees a start or piece comparison.
        if (subject.paramIndex() >= 0 && text.paramIndex() >= 0) {
            if (in != kTopLevel) {
                addHelper(in, static_cast<std::uint32_t>(subject.paramIndex()),
                          composed(subject.paramShape, shape),
                          static_cast<std::uint32_t>(text.paramIndex()), text.paramShape);
            }
            continue;
        }
        if (subject.shape != 0 && text.hasTexts()) {
            // StartsWith on the whole message composes to a prefix row, and Includes to a part
            // row.
            emit(call, composed(subject.shape, shape), text.texts);
        }
    }
}

void ChatFinder::findTableLookups() {
    for (const NodeIndex i : indexes_) {
        const syntax::Node& n = tree_.node(i);
        // `t[key]`, and a map's `m:get(key)` / `m:has(key)`.
        NodeIndex keyNode = syntax::kNoNode;
        if (n.tag == NodeTag::index) {
            keyNode = n.b;
        } else if (n.tag == NodeTag::methodCall && flow_.isLua() && tree_.list(n.b).size() == 1) {
            const std::string_view method = tree_.text(i);
            if (method == "get" || method == "has") {
                keyNode = tree_.list(n.b)[0];
            }
        }
        if (keyNode == syntax::kNoNode) {
            continue;
        }
        const NodeTag keyTag = tree_.node(keyNode).tag;
        // A literal key is a fixed lookup, not a lookup by the message, so it is skipped.
        if (keyTag == NodeTag::string || keyTag == NodeTag::integer) {
            continue;
        }
        const Value key = flow_.evaluate(keyNode);
        // Only the whole message or its start, in either case, count as keys; a piece from
        // elsewhere gives no row.
        const Shape looked =
            key.shape & static_cast<Shape>(kWholeEitherCase | kStart | (kStart << 4));
        if (looked != 0) {
            // Each text key the indexed table n.a can hold becomes one text of the row.
            emit(i, looked, flow_.tableKeys(n.a));
        }
    }
}

ChatUses findChatUses(const ProgramGraph& graph, const TriggerStrings& strings) {
    ValueFlow flow(graph);
    // The flow must be solved before ChatFinder reads values from it.
    flow.solve();
    ChatFinder finder(flow, strings);
    return finder.run();
}

} // namespace quorvell::deep::flow
