#include "deep/triggers/TriggerLinks.h"

#include <algorithm>
#include <array>

namespace quorvell::deep::triggers {

namespace {

constexpr std::array<std::string_view, 7> kRunNatives = {
    "TriggerExecute",   "TriggerEvaluate",      "ConditionalTriggerExecute", "TriggerExecuteWait",
    "TriggerExecuteBJ", "PostTriggerExecuteBJ", "QueuedTriggerAddBJ",
};

constexpr std::size_t kMaxHandlersPerTrigger = 64;

void addOnce(std::vector<FunctionId>& list, FunctionId f) {
    if (list.size() < kMaxHandlersPerTrigger &&
        std::find(list.begin(), list.end(), f) == list.end()) {
        list.push_back(f);
    }
}

} // namespace

TriggerLinks::TriggerLinks(const ProgramGraph& graph, VariableScopes& scopes)
    : graph_(graph), tree_(graph.tree()), scopes_(scopes) {
    for (const NodeIndex call : graph_.callsNamed("TriggerAddAction")) {
        attach(call, false);
    }
    for (const NodeIndex call : graph_.callsNamed("TriggerAddCondition")) {
        attach(call, true);
    }
    for (const NodeIndex call : graph_.callsNamed("TimerStart")) {
        const auto args = arguments(tree_, call);
        if (args.size() >= 4) {
            attachments_.insert(unparen(tree_, args[3]));
        }
    }
    for (const std::string_view name : kRunNatives) {
        for (const NodeIndex call : graph_.callsNamed(name)) {
            addRuns(call);
        }
    }
}

std::span<const FunctionId> TriggerLinks::actions(TriggerId t) const {
    return t < handlers_.size() ? std::span<const FunctionId>(handlers_[t].actions)
                                : std::span<const FunctionId>{};
}

std::span<const FunctionId> TriggerLinks::conditions(TriggerId t) const {
    return t < handlers_.size() ? std::span<const FunctionId>(handlers_[t].conditions)
                                : std::span<const FunctionId>{};
}

NodeIndex TriggerLinks::unwrapBoolexpr(NodeIndex expression) const {
    expression = unparen(tree_, expression);
    if (expression == kNoNode) {
        return kNoNode;
    }
    const std::string_view name = calleeName(tree_, expression);
    if (name == "Condition" || name == "Filter") {
        const auto args = arguments(tree_, expression);
        return args.empty() ? kNoNode : unparen(tree_, args[0]);
    }
    return expression;
}

std::optional<std::pair<FunctionId, int>> TriggerLinks::parameterOf(NodeIndex expression) {
    expression = unparen(tree_, expression);
    if (expression == kNoNode || tree_.node(expression).tag != NodeTag::name) {
        return std::nullopt;
    }
    const std::string_view name = tree_.text(expression);
    const FunctionId scope = scopes_.scopeOf(graph_.enclosing(expression), name);
    if (scope == kTopLevel) {
        return std::nullopt;
    }
    const int index = graph_.parameterIndex(scope, name);
    if (index < 0) {
        return std::nullopt;
    }
    return std::pair{scope, index};
}

std::string_view TriggerLinks::fieldPath(NodeIndex field) const {
    NodeIndex leftmost = field;
    for (int i = 0; i < 64; ++i) {
        const syntax::Node& n = tree_.node(leftmost);
        if ((n.tag != NodeTag::field && n.tag != NodeTag::index) || n.a == kNoNode) {
            break;
        }
        leftmost = n.a;
    }
    const Token& first = tree_.token(tree_.node(leftmost).token);
    const Token& last = tree_.token(tree_.node(field).token);
    if (last.end <= first.begin) {
        return tree_.text(field);
    }
    return tree_.script().substr(first.begin, last.end - first.begin);
}

std::optional<TriggerId> TriggerLinks::triggerKey(NodeIndex expression) {
    expression = unparen(tree_, expression);
    if (expression == kNoNode) {
        return std::nullopt;
    }
    const syntax::Node* n = &tree_.node(expression);
    if (n->tag == NodeTag::index) {
        // An array of triggers is one location, whatever the index.
        expression = unparen(tree_, n->a);
        if (expression == kNoNode) {
            return std::nullopt;
        }
        n = &tree_.node(expression);
    }
    Key key{kTopLevel, {}};
    if (n->tag == NodeTag::name) {
        key.name = tree_.text(expression);
        key.scope = scopes_.scopeOf(graph_.enclosing(expression), key.name);
    } else if (n->tag == NodeTag::field) {
        key.name = fieldPath(expression);
    } else {
        return std::nullopt;
    }
    const auto [it, added] = ids_.try_emplace(key, static_cast<TriggerId>(handlers_.size()));
    if (added) {
        handlers_.emplace_back();
    }
    return it->second;
}

std::vector<TriggerId> TriggerLinks::triggersOf(NodeIndex expression) {
    std::vector<TriggerId> out;
    struct Item {
        NodeIndex expression;
        int depth;
    };
    std::vector<Item> work{{expression, 0}};
    for (std::size_t steps = 0; !work.empty() && steps < kMaxResolveSteps && stepsLeft_ > 0;
         ++steps, --stepsLeft_) {
        const Item item = work.back();
        work.pop_back();
        const auto param = parameterOf(item.expression);
        if (param && item.depth < kMaxWrapperDepth) {
            for (const NodeIndex call : graph_.callersOf(param->first)) {
                const NodeIndex arg = argumentFor(tree_, call, param->second);
                if (arg != kNoNode) {
                    work.push_back({arg, item.depth + 1});
                }
            }
            continue;
        }
        if (const auto id = triggerKey(item.expression)) {
            if (std::find(out.begin(), out.end(), *id) == out.end()) {
                out.push_back(*id);
            }
        }
    }
    return out;
}

void TriggerLinks::attach(NodeIndex call, bool condition) {
    const auto args = arguments(tree_, call);
    if (args.size() < 2) {
        return;
    }
    struct Item {
        NodeIndex trigger;
        NodeIndex handler;
        int depth;
    };
    std::vector<Item> work{{args[0], unwrapBoolexpr(args[1]), 0}};
    for (std::size_t steps = 0; !work.empty() && steps < kMaxResolveSteps && stepsLeft_ > 0;
         ++steps, --stepsLeft_) {
        const Item item = work.back();
        work.pop_back();
        attachments_.insert(item.handler);
        const auto pt = parameterOf(item.trigger);
        const auto ph = parameterOf(item.handler);
        if ((pt || ph) && item.depth < kMaxWrapperDepth) {
            // Both sides of one wrapper resolve at the same call site.
            const FunctionId wrapper = pt ? pt->first : ph->first;
            for (const NodeIndex site : graph_.callersOf(wrapper)) {
                Item next{item.trigger, item.handler, item.depth + 1};
                if (pt && pt->first == wrapper) {
                    next.trigger = argumentFor(tree_, site, pt->second);
                }
                if (ph && ph->first == wrapper) {
                    next.handler = unwrapBoolexpr(argumentFor(tree_, site, ph->second));
                }
                if (next.trigger != kNoNode && next.handler != kNoNode) {
                    work.push_back(next);
                }
            }
            continue;
        }
        const FunctionId handler = graph_.referredFunction(item.handler);
        if (handler == kTopLevel) {
            continue;
        }
        if (const auto id = triggerKey(item.trigger)) {
            addOnce(condition ? handlers_[*id].conditions : handlers_[*id].actions, handler);
        }
    }
}

void TriggerLinks::addRuns(NodeIndex call) {
    const auto args = arguments(tree_, call);
    if (args.empty()) {
        return;
    }
    const FunctionId from = graph_.enclosing(call);
    for (const TriggerId t : triggersOf(args[0])) {
        runs_.push_back(TriggerRun{from, t});
    }
}

} // namespace quorvell::deep::triggers
