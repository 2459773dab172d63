#include "deep/triggers/Rows.h"

#include "base/Utf8.h"
#include "deep/triggers/Cells.h"
#include "deep/triggers/Players.h"
#include "deep/triggers/Reachability.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorvell::deep::triggers {

namespace {

constexpr std::size_t kRowCost = 64; // what a row costs beyond its strings

// What a function compares the message with: a whole command or a start of one (compared,
// prefix), or a piece further in (part).
enum CompareBits : std::uint8_t { kComparesCommand = 1, kComparesPart = 2 };

// A catch-all: a text of no letters or digits (`-`, `!`), which no player types alone.
bool catchAll(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
               b >= 0x80;
    });
}

struct RegistrationFacts {
    NodeIndex playerArg = kNoNode;
    std::vector<TriggerId> triggers;
    PlayerSet players;
    FunctionId handler = kTopLevel;
    // The handlers its own call gives a wrapper's trigger (actions, then conditions),
    // when the trigger takes its handler from the wrapper's caller; else empty.
    std::vector<FunctionId> ownHandlers;
    // What its handlers go on to compare the message with (CompareBits).
    std::uint8_t compares = 0;
};

class RowMaker {
  public:
    RowMaker(const ProgramGraph& graph, const flow::ChatUses& uses)
        : graph_(graph), tree_(graph.tree()), uses_(uses), scopes_(graph), links_(graph, scopes_),
          reach_(graph, links_), bytesLeft_(kRowBytesBeyondScript + graph.tree().script().size()) {}

    std::vector<CommandRow> run();

  private:
    NodeIndex nativeArgument(const flow::Registration& r, NodeIndex given, std::size_t index) const;
    NodeIndex throughChain(const flow::Registration& r, NodeIndex arg, bool indexKeys) const;
    int namedParameter(FunctionId f, NodeIndex arg, bool indexKeys) const;
    void readRegistrations();
    void readOwnHandlers(const flow::Registration& r, RegistrationFacts& f);
    std::vector<FunctionId> handlersThroughChain(const flow::Registration& r,
                                                 const ParameterHandler& p);
    bool covered(NodeIndex call, std::string_view text) const;
    void walkHandlers();
    void addRegistrationRows(std::size_t i);
    void addComparisonRows(const flow::Comparison& c);
    // A row of `base` with `text`; `last`: base is used no more (it is moved, not copied).
    bool add(syntax::TokenIndex anchor, CommandRow& base, std::string_view text, CommandKind kind,
             bool last);
    FunctionId handlerOf(const std::vector<TriggerId>& triggers) const;
    // What the registrations that lead into `f` give its comparisons, worked out once.
    struct Leading {
        PlayerSet players;
        std::string handler;
    };
    const Leading& leadingInto(FunctionId f);

    const ProgramGraph& graph_;
    const SyntaxTree& tree_;
    const flow::ChatUses& uses_;
    VariableScopes scopes_;
    TriggerLinks links_;
    Reachability reach_;
    AssignmentCounts assignments_{graph_};
    PlayerTables playerTables_{graph_};
    std::vector<RegistrationFacts> facts_;
    // The registrations whose handlers go on to run a function that compares.
    std::unordered_map<FunctionId, std::vector<std::uint32_t>> leadsTo_;
    std::unordered_map<FunctionId, Leading> leadingCache_;
    // (call, text) pairs a registration through wrappers already counts from further out.
    std::unordered_set<std::string> coveredTexts_;
    std::vector<CommandRow> rows_;
    std::vector<syntax::TokenIndex> anchors_; // rows_[i] stands at token anchors_[i]
    std::size_t bytesLeft_;
};

NodeIndex RowMaker::nativeArgument(const flow::Registration& r, NodeIndex given,
                                   std::size_t index) const {
    if (given != kNoNode) {
        return given;
    }
    const auto args = arguments(tree_, r.nativeCall);
    return index < args.size() ? args[index] : kNoNode;
}

FunctionId RowMaker::handlerOf(const std::vector<TriggerId>& triggers) const {
    for (const TriggerId t : triggers) {
        if (!links_.actions(t).empty()) {
            return links_.actions(t).front();
        }
    }
    for (const TriggerId t : triggers) {
        if (!links_.conditions(t).empty()) {
            return links_.conditions(t).front();
        }
    }
    return kTopLevel;
}

int RowMaker::namedParameter(FunctionId f, NodeIndex arg, bool indexKeys) const {
    arg = unparen(tree_, arg);
    if (f == kTopLevel || arg == kNoNode) {
        return -1;
    }
    const syntax::Node& n = tree_.node(arg);
    NodeIndex name = arg;
    if (n.tag == NodeTag::field) {
        name = unparen(tree_, n.a);
    } else if (n.tag == NodeTag::index && indexKeys) {
        const NodeIndex key = unparen(tree_, n.b);
        name = key != kNoNode && tree_.node(key).tag == NodeTag::name ? key : unparen(tree_, n.a);
    }
    if (name == kNoNode || tree_.node(name).tag != NodeTag::name) {
        return -1;
    }
    return graph_.parameterIndex(f, tree_.text(name));
}

NodeIndex RowMaker::throughChain(const flow::Registration& r, NodeIndex arg, bool indexKeys) const {
    // chain[k] stands in the function that chain[k - 1] calls.
    for (std::size_t k = r.chain.size(); k-- > 1 && arg != kNoNode;) {
        const int param = namedParameter(graph_.enclosing(r.chain[k]), arg, indexKeys);
        if (param < 0) {
            break;
        }
        arg = argumentFor(tree_, r.chain[k - 1], param);
    }
    return arg;
}

// A key of (call, text): the call's index, a separator, the text.
std::string coverKey(NodeIndex call, std::string_view text) {
    std::string key = std::to_string(call);
    key += '|';
    key += text;
    return key;
}

bool RowMaker::covered(NodeIndex call, std::string_view text) const {
    return !coveredTexts_.empty() && coveredTexts_.contains(coverKey(call, text));
}

void RowMaker::readRegistrations() {
    facts_.resize(uses_.registrations.size());
    for (std::size_t i = 0; i < uses_.registrations.size(); ++i) {
        const flow::Registration& r = uses_.registrations[i];
        RegistrationFacts& f = facts_[i];
        NodeIndex triggerArg = nativeArgument(r, r.triggerArg, 0);
        f.playerArg = nativeArgument(r, r.playerArg, 1);
        if (!r.chain.empty()) {
            // A wrapper's trigger `self.handle` is the trigger of the object its caller
            // names; an array element `ts[this]` stays the array.
            if (r.triggerArg == kNoNode) {
                triggerArg = throughChain(r, triggerArg, false);
            }
            if (r.playerArg == kNoNode) {
                f.playerArg = throughChain(r, f.playerArg, true);
            }
        }
        f.triggers = links_.triggersOf(triggerArg, r.chain.empty());
        f.players = playersOf(graph_, f.playerArg, assignments_, playerTables_);
        if (!r.chain.empty()) {
            readOwnHandlers(r, f);
        }
        f.handler = f.ownHandlers.empty() ? handlerOf(f.triggers) : f.ownHandlers.front();
        // The calls inside the chain register these texts on this one's behalf.
        for (std::size_t k = 1; k < r.chain.size(); ++k) {
            for (const std::string& text : r.texts) {
                coveredTexts_.insert(coverKey(r.chain[k], text));
            }
        }
    }
}

// A wrapper that makes its own trigger and gives it its caller's handler: this
// registration's handlers are the ones its own chain of calls passes.
void RowMaker::readOwnHandlers(const flow::Registration& r, RegistrationFacts& f) {
    std::vector<FunctionId> actions;
    std::vector<FunctionId> conditions;
    for (const TriggerId t : f.triggers) {
        for (const ParameterHandler& p : links_.parameterHandlers(t)) {
            for (const FunctionId h : handlersThroughChain(r, p)) {
                auto& into = p.condition ? conditions : actions;
                if (std::find(into.begin(), into.end(), h) == into.end()) {
                    into.push_back(h);
                }
            }
        }
    }
    f.ownHandlers = std::move(actions);
    f.ownHandlers.insert(f.ownHandlers.end(), conditions.begin(), conditions.end());
}

// The handler argument for `p` at the chain's call into p's wrapper, followed out through
// the calls further out while it is a parameter of the function that passes it on.
std::vector<FunctionId> RowMaker::handlersThroughChain(const flow::Registration& r,
                                                       const ParameterHandler& p) {
    const auto calls = [&](NodeIndex call, FunctionId f) {
        const auto callees = graph_.callees(call);
        return std::find(callees.begin(), callees.end(), f) != callees.end();
    };
    std::size_t j = r.chain.size();
    while (j > 0 && !calls(r.chain[j - 1], p.wrapper)) {
        --j;
    }
    if (j == 0) {
        return {};
    }
    NodeIndex call = r.chain[j - 1];
    int index = p.index;
    // The parameter of the function holding `call` that the handler argument is, or -1.
    const auto passedOn = [&](NodeIndex at, int i) {
        const NodeIndex arg = unparen(tree_, argumentFor(tree_, at, i));
        return arg == kNoNode || tree_.node(arg).tag != NodeTag::name
                   ? -1
                   : graph_.parameterIndex(graph_.enclosing(at), tree_.text(arg));
    };
    for (--j; j > 0; --j) {
        const int outer = passedOn(call, index);
        if (outer < 0 || !calls(r.chain[j - 1], graph_.enclosing(call))) {
            break;
        }
        call = r.chain[j - 1];
        index = outer;
    }
    const int outer = passedOn(call, index);
    if (outer < 0) {
        return links_.handlersPassed(call, index);
    }
    // The chain ends where the text is made, but the handler comes from further out: the
    // callers of the function that makes the text, each with its own.
    std::vector<FunctionId> out;
    for (const NodeIndex site : graph_.callersOf(graph_.enclosing(call))) {
        for (const FunctionId h : links_.handlersPassed(site, outer)) {
            if (std::find(out.begin(), out.end(), h) == out.end()) {
                out.push_back(h);
            }
        }
    }
    return out;
}

void RowMaker::walkHandlers() {
    std::vector<std::uint8_t> compares(graph_.functionCount(), 0);
    for (const flow::Comparison& c : uses_.comparisons) {
        const FunctionId f = graph_.enclosing(c.at);
        if (f < compares.size()) {
            compares[f] |= c.kind == CommandKind::part ? kComparesPart : kComparesCommand;
        }
    }
    // One walk per trigger, shared by its registrations, in trigger order (the walks
    // share one budget, so the order is fixed).
    std::vector<std::pair<TriggerId, std::uint32_t>> byTrigger;
    for (std::uint32_t i = 0; i < facts_.size(); ++i) {
        if (!facts_[i].ownHandlers.empty()) {
            // Its own handlers, not every caller's that the wrapper's trigger gathers.
            reach_.forEachRun(facts_[i].ownHandlers, [&](FunctionId f) {
                if (compares[f] != 0) {
                    facts_[i].compares |= compares[f];
                    leadsTo_[f].push_back(i);
                }
            });
            continue;
        }
        for (const TriggerId t : facts_[i].triggers) {
            byTrigger.emplace_back(t, i);
        }
    }
    std::sort(byTrigger.begin(), byTrigger.end());
    std::vector<FunctionId> handlers;
    for (std::size_t from = 0; from < byTrigger.size();) {
        const TriggerId t = byTrigger[from].first;
        std::size_t to = from;
        while (to < byTrigger.size() && byTrigger[to].first == t) {
            ++to;
        }
        handlers.assign(links_.actions(t).begin(), links_.actions(t).end());
        handlers.insert(handlers.end(), links_.conditions(t).begin(), links_.conditions(t).end());
        reach_.forEachRun(handlers, [&](FunctionId f) {
            if (compares[f] == 0) {
                return;
            }
            auto& leading = leadsTo_[f];
            for (std::size_t k = from; k < to; ++k) {
                facts_[byTrigger[k].second].compares |= compares[f];
                leading.push_back(byTrigger[k].second);
            }
        });
        from = to;
    }
    for (auto& [f, leading] : leadsTo_) {
        std::sort(leading.begin(), leading.end());
        leading.erase(std::unique(leading.begin(), leading.end()), leading.end());
    }
}

const RowMaker::Leading& RowMaker::leadingInto(FunctionId f) {
    const auto cached = leadingCache_.find(f);
    if (cached != leadingCache_.end()) {
        return cached->second;
    }
    Leading out;
    const auto leading = leadsTo_.find(f);
    if (leading != leadsTo_.end() && !leading->second.empty()) {
        const RegistrationFacts& first = facts_[leading->second.front()];
        if (first.handler != kTopLevel) {
            out.handler = utf8::sanitized(graph_.displayName(first.handler));
        }
        // Slots as bits: a union of many registrations costs one pass.
        std::uint32_t slots = 0;
        bool known = true;
        for (const std::uint32_t i : leading->second) {
            known = known && !facts_[i].players.empty();
            for (const std::uint8_t p : facts_[i].players) {
                slots |= std::uint32_t{1} << (p - 1u);
            }
        }
        for (std::uint32_t p = 1; known && p <= kMaxPlayerSlots; ++p) {
            if ((slots & (std::uint32_t{1} << (p - 1u))) != 0) {
                out.players.push_back(static_cast<std::uint8_t>(p));
            }
        }
    }
    return leadingCache_.emplace(f, std::move(out)).first->second;
}

bool RowMaker::add(syntax::TokenIndex anchor, CommandRow& base, std::string_view text,
                   CommandKind kind, bool last) {
    const std::size_t cost = kRowCost + base.player.size() + text.size() + base.match.size() +
                             base.function.size() + base.handler.size();
    if (cost > bytesLeft_) {
        bytesLeft_ = 0;
        return false;
    }
    bytesLeft_ -= cost;
    CommandRow& row = last ? rows_.emplace_back(std::move(base)) : rows_.emplace_back(base);
    row.command = utf8::sanitized(text);
    row.kind = kind;
    anchors_.push_back(anchor);
    return true;
}

void RowMaker::addRegistrationRows(std::size_t i) {
    const flow::Registration& r = uses_.registrations[i];
    const RegistrationFacts& facts = facts_[i];
    const NodeIndex playerArg = facts.playerArg;
    const NodeIndex matchArg = nativeArgument(r, r.matchArg, 3);
    CommandRow base;
    if (const auto label = windowPlayerLabel(tree_, playerArg)) {
        base.player = *label;
        // The window reads the flag off the native's own call.
        base.match = r.matchArg == kNoNode || r.call == r.nativeCall
                         ? windowMatchText(tree_, r.nativeCall)
                         : writtenText(tree_, matchArg);
    } else {
        base.player = writtenText(tree_, playerArg);
        base.match = writtenText(tree_, matchArg);
    }
    base.player = utf8::sanitized(base.player);
    base.match = utf8::sanitized(base.match);
    const FunctionId where = graph_.enclosing(r.call);
    base.function = utf8::sanitized(graph_.displayName(where));
    base.line = static_cast<std::int32_t>(std::min<std::uint32_t>(tree_.line(r.call), 0x7FFFFFFF));
    base.players = facts.players;
    base.reachable = reach_.reachable(where);
    if (facts.handler != kTopLevel) {
        base.handler = utf8::sanitized(graph_.displayName(facts.handler));
    }
    for (std::size_t k = 0; k < r.texts.size(); ++k) {
        const std::string& text = r.texts[k];
        if (covered(r.call, text)) {
            continue;
        }
        // Where commands enter: every message, a registration its handlers go on to tell
        // commands apart in, or a catch-all whose handlers read pieces of the message. A
        // command whose handlers only read pieces further in (`-cam 2000 lock`) is one.
        const bool dispatch = text.empty() || (facts.compares & kComparesCommand) != 0 ||
                              ((facts.compares & kComparesPart) != 0 && catchAll(text));
        const CommandKind kind = dispatch ? CommandKind::dispatch : CommandKind::registered;
        if (!add(tree_.node(r.call).token, base, text, kind, k + 1 == r.texts.size())) {
            return;
        }
    }
}

void RowMaker::addComparisonRows(const flow::Comparison& c) {
    CommandRow base;
    const FunctionId where = graph_.enclosing(c.at);
    base.kind = c.kind;
    base.anyCase = c.anyCase;
    base.function = utf8::sanitized(graph_.displayName(where));
    base.line = static_cast<std::int32_t>(std::min<std::uint32_t>(tree_.line(c.at), 0x7FFFFFFF));
    base.reachable = reach_.reachable(where);
    const Leading& leading = leadingInto(where);
    base.players = leading.players;
    base.handler = leading.handler;
    for (std::size_t k = 0; k < c.texts.size(); ++k) {
        const std::string& text = c.texts[k];
        if (text.empty()) {
            continue; // no message is empty
        }
        if (!add(tree_.node(c.at).token, base, text, c.kind, k + 1 == c.texts.size())) {
            return;
        }
    }
}

std::vector<CommandRow> RowMaker::run() {
    readRegistrations();
    walkHandlers();
    std::size_t texts = 0;
    for (const flow::Registration& r : uses_.registrations) {
        texts += r.texts.size();
    }
    for (const flow::Comparison& c : uses_.comparisons) {
        texts += c.texts.size();
    }
    rows_.reserve(std::min(texts, bytesLeft_ / kRowCost));
    anchors_.reserve(rows_.capacity());
    for (std::size_t i = 0; i < uses_.registrations.size() && bytesLeft_ > 0; ++i) {
        addRegistrationRows(i);
    }
    // Comparisons stand far apart in the tree: each one's node and main token are
    // fetched some comparisons ahead of their use.
    const auto& comparisons = uses_.comparisons;
    constexpr std::size_t kNodeAhead = 16;
    constexpr std::size_t kTokenAhead = 8;
    for (std::size_t k = 0; k < comparisons.size() && bytesLeft_ > 0; ++k) {
        if (k + kNodeAhead < comparisons.size() &&
            comparisons[k + kNodeAhead].at < tree_.nodeCount()) {
            __builtin_prefetch(&tree_.node(comparisons[k + kNodeAhead].at));
        }
        if (k + kTokenAhead < comparisons.size() &&
            comparisons[k + kTokenAhead].at < tree_.nodeCount()) {
            const syntax::TokenIndex t = tree_.node(comparisons[k + kTokenAhead].at).token;
            if (t < tree_.tokenCount()) {
                __builtin_prefetch(&tree_.token(t));
            }
        }
        addComparisonRows(comparisons[k]);
    }
    if (std::is_sorted(anchors_.begin(), anchors_.end())) {
        return std::move(rows_);
    }
    // Sorted as small (anchor, index) pairs: the rows themselves move once.
    std::vector<std::pair<syntax::TokenIndex, std::uint32_t>> order(rows_.size());
    for (std::uint32_t i = 0; i < rows_.size(); ++i) {
        order[i] = {anchors_[i], i};
    }
    std::sort(order.begin(), order.end());
    std::vector<CommandRow> out;
    out.reserve(rows_.size());
    for (const auto& [anchor, i] : order) {
        out.push_back(std::move(rows_[i]));
    }
    return out;
}

} // namespace

std::vector<CommandRow> makeRows(const flow::ProgramGraph& graph, const flow::ChatUses& uses) {
    return RowMaker(graph, uses).run();
}

} // namespace quorvell::deep::triggers
