// ChatFinder: registrations and the two function summaries applied at calls (wrappers of
// the native, helpers comparing two parameters).
#include "deep/flow/ChatFinder.h"

namespace quorvell::deep::flow {

namespace {

constexpr Shape kWholeEitherCase = kWhole | (kWhole << 4);
// The native's text argument is at index 2; this position is read both at the native and when
// building summaries.
constexpr std::uint32_t kTextArgument = 2;
constexpr std::array<std::uint32_t, 3> kSlotArguments = {0, 1, 3}; // trigger, player, match

} // namespace

// Finds every call of the native that resolves to no script function and registers it at once when
// its text argument evaluates to texts. When the text comes from a parameter of the enclosing
// function, it records a Wrapper summary instead. applyWrappers carries these summaries out to the
// callers, so it finds nothing unless this runs first.
void ChatFinder::findRegistrations() {
    for (const NodeIndex native : graph_.callsNamed("TriggerRegisterPlayerChatEvent")) {
        if (!graph_.callees(native).empty()) {
            continue; // a script's own function of that name
        }
        const Value text = flow_.evaluate(flow_.argumentAt(native, kTextArgument));
        // A wrapper's own parameter holds its callers' texts: they count at the callers.
        if (text.hasTexts() && text.paramIndex() < 0) {
            registerAt(native, kNone, text.texts, false);
        }
        const FunctionId in = graph_.enclosing(native);
        // No summary is made when the text is not a parameter, or when the call is at top level
        // where no function has callers. None is made either when the shape holds any bit beyond
        // kWhole in either nibble, as for a prefix or a piece.
        if (text.paramIndex() < 0 || in == kTopLevel ||
            (text.paramShape & ~kWholeEitherCase) != 0) {
            continue;
        }
        Wrapper w{in,
                  static_cast<std::uint32_t>(text.paramIndex()),
                  (text.paramShape & kWhole) == 0,
                  native,
                  kNone,
                  native,
                  0,
                  {}};
        // A slot whose argument names no parameter of `in` gets a negative parameter, and
        // registerAt then falls back to the slot's node.
        for (std::size_t s = 0; s < kSlotArguments.size(); ++s) {
            const NodeIndex arg = flow_.argumentAt(native, kSlotArguments[s]);
            w.slots[s].parameter = flow_.parameterOfName(arg, in);
        }
        addWrapper(w);
    }
}

// Keeps only the first summary for each (function, parameter, native). The seen key leaves out
// folded and the slots, so a later summary differing only there is dropped. The depth and
// per-function caps bound how far wrappers_ can grow while applyWrappers reads it.
void ChatFinder::addWrapper(const Wrapper& w) {
    if (w.depth >= kMaxWrapperDepth ||
        wrappersPerFunction_[w.function] >= kMaxSummariesPerFunction ||
        !wrapperSeen_.emplace(w.function, w.parameter, w.native).second) {
        return;
    }
    ++wrappersPerFunction_[w.function];
    wrappers_.push_back(w);
}

// Texts that are trigger-string reference numbers are replaced by their entry, numbers with no
// entry are dropped, and other texts are kept as they are. If nothing is left, no registration is
// made.
void ChatFinder::registerAt(NodeIndex call, std::uint32_t wrapper, TextSetId texts, bool folded) {
    TextStore& store = flow_.texts();
    if (folded) {
        texts = store.folded(texts, false);
    }
    Registration r;
    r.call = call;
    r.nativeCall = wrapper == kNone ? call : wrappers_[wrapper].native;
    for (const std::uint32_t id : store.ids(texts)) {
        const std::string_view text = store.text(id);
        const auto number = TriggerStrings::referenceNumber(text);
        if (!number) {
            r.texts.emplace_back(text);
        } else if (const auto entry = strings_.find(*number)) {
            r.texts.emplace_back(*entry);
        }
    }
    if (r.texts.empty()) {
        return;
    }
    // Traced with Outer("x") called at C, Outer calling Inner(p) at D, and Inner calling the
    // native at N. Inner's wrapper has via N and no link, and Outer's has via D linking to Inner.
    // The chain becomes C, D, N.
    if (wrapper != kNone) {
        r.chain.push_back(call);
        for (std::uint32_t w = wrapper; w != kNone; w = wrappers_[w].link) {
            r.chain.push_back(wrappers_[w].via);
        }
        std::array<NodeIndex*, 3> outs = {&r.triggerArg, &r.playerArg, &r.matchArg};
        const Wrapper& first = wrappers_[wrapper];
        // A slot still tied to a parameter is read at this call; otherwise it uses the argument
        // that an inner call already supplied.
        for (std::size_t s = 0; s < outs.size(); ++s) {
            const Slot& slot = first.slots[s];
            *outs[s] = slot.parameter >= 0
                           ? flow_.argumentAt(call, static_cast<std::uint32_t>(slot.parameter))
                           : slot.node;
        }
    }
    uses_.registrations.push_back(std::move(r));
}

void ChatFinder::applyWrappers() {
    // wrappers_ grows while it is read: each wrapper is applied once, at each of its calls.
    for (std::uint32_t k = 0; k < wrappers_.size(); ++k) {
        // This is a copy because addWrapper's push_back can reallocate wrappers_ and invalidate a
        // reference.
        const Wrapper w = wrappers_[k];
        for (const NodeIndex call : graph_.callersOf(w.function)) {
            // summaryUses_ counts every call visited here and in applyHelpers. Once it passes the
            // cap, the summaries not yet applied are skipped.
            if (++summaryUses_ > kMaxSummaryUses) {
                return;
            }
            const Value text = flow_.evaluate(flow_.argumentAt(call, w.parameter));
            if (text.hasTexts() && text.paramIndex() < 0) {
                registerAt(call, k, text.texts, w.folded);
            }
            const FunctionId in = graph_.enclosing(call);
            if (text.paramIndex() < 0 || in == kTopLevel ||
                (text.paramShape & ~kWholeEitherCase) != 0) {
                continue;
            }
            // Folding accumulates: once any level is folded, every outer summary stays folded.
            Wrapper outer{in,
                          static_cast<std::uint32_t>(text.paramIndex()),
                          w.folded || (text.paramShape & kWhole) == 0,
                          w.native,
                          k,
                          call,
                          w.depth + 1,
                          {}};
            // A traced slot takes this call's argument as its node, and keeps tracing outward only
            // if that argument is itself a parameter of `in`.
            for (std::size_t s = 0; s < w.slots.size(); ++s) {
                outer.slots[s] = w.slots[s];
                if (w.slots[s].parameter < 0) {
                    continue;
                }
                const NodeIndex arg =
                    flow_.argumentAt(call, static_cast<std::uint32_t>(w.slots[s].parameter));
                outer.slots[s].node = arg;
                outer.slots[s].parameter = flow_.parameterOfName(arg, in);
            }
            addWrapper(outer);
        }
    }
}

void ChatFinder::addHelper(FunctionId f, std::uint32_t left, Shape leftShape, std::uint32_t right,
                           Shape rightShape) {
    // Duplicates are judged on all five fields, so the same pair of parameters with other shapes
    // is a new helper.
    if (helpersPerFunction_[f] >= kMaxSummariesPerFunction ||
        !helperSeen_.emplace(f, left, leftShape, right, rightShape).second) {
        return;
    }
    ++helpersPerFunction_[f];
    helpers_.push_back(Helper{f, left, leftShape, right, rightShape});
}

// At each call of a helper, both compared arguments are evaluated. If both come from the caller's
// parameters, the caller itself becomes a helper, with the shapes composed through this call.
// Otherwise each direction is checked on its own, so one call may emit twice.
void ChatFinder::applyHelpers() {
    for (std::uint32_t k = 0; k < helpers_.size(); ++k) {
        const Helper h = helpers_[k];
        for (const NodeIndex call : graph_.callersOf(h.function)) {
            if (++summaryUses_ > kMaxSummaryUses) {
                return;
            }
            const Value left = flow_.evaluate(flow_.argumentAt(call, h.left));
            const Value right = flow_.evaluate(flow_.argumentAt(call, h.right));
            const FunctionId in = graph_.enclosing(call);
            // When only one side is a parameter, control falls through to the checks below.
            if (left.paramIndex() >= 0 && right.paramIndex() >= 0) {
                // Both sides come from this function's parameters: its own callers tell.
                if (in != kTopLevel) {
                    addHelper(in, static_cast<std::uint32_t>(left.paramIndex()),
                              composed(left.paramShape, h.leftShape),
                              static_cast<std::uint32_t>(right.paramIndex()),
                              composed(right.paramShape, h.rightShape));
                }
                continue;
            }
            // The text side must reach the comparison whole (case may fold): a piece of a
            // text is no text of the script.
            if (left.shape != 0 && right.hasTexts() && (h.rightShape & ~kWholeEitherCase) == 0) {
                emit(call, composed(left.shape, h.leftShape), right.texts);
            }
            if (right.shape != 0 && left.hasTexts() && (h.leftShape & ~kWholeEitherCase) == 0) {
                emit(call, composed(right.shape, h.rightShape), left.texts);
            }
        }
    }
}

} // namespace quorvell::deep::flow
