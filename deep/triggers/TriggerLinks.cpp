/*
 * Builds the program's trigger links once, in the constructor, by resolving every TriggerAddAction
 * and TriggerAddCondition call into per-trigger handler lists and every run native into TriggerRun
 * records. TimerStart callbacks and handler expressions are marked as attachments. triggerKey
 * interns a Key (scope, name, assignment site) into ids_ and grows handlers_ in step, so every id
 * it returns indexes handlers_. Wrapper parameters are followed back to each caller's argument on
 * a work stack. Each resolution is bounded by kMaxResolveSteps, and all resolutions together share
 * the stepsLeft_ budget. Handler variables are scanned lazily, once, the first time a handler is a
 * bare name that refers to no function.
 */
#include "deep/triggers/TriggerLinks.h"

#include "deep/triggers/Cells.h"

#include <algorithm>
#include <array>

namespace quorvell::deep::triggers {

namespace {

// Each of these natives takes the trigger it runs as its first argument; addRuns reads only
// args[0].
constexpr std::array<std::string_view, 7> kRunNatives = {
    "TriggerExecute",   "TriggerEvaluate",      "ConditionalTriggerExecute", "TriggerExecuteWait",
    "TriggerExecuteBJ", "PostTriggerExecuteBJ", "QueuedTriggerAddBJ",
};

// Once a list holds 64 functions, addOnce silently drops further ones.
constexpr std::size_t kMaxHandlersPerTrigger = 64;
constexpr int kMaxAliasDepth = 4; // `set a = b`, `set b = c`, ... followed this far

// A linear search keeps first-added order and skips duplicates, and the cap keeps the scan short.
void addOnce(std::vector<FunctionId>& list, FunctionId f) {
    if (list.size() < kMaxHandlersPerTrigger &&
        std::find(list.begin(), list.end(), f) == list.end()) {
        list.push_back(f);
    }
}

} // namespace

// Actions are attached before conditions, and the run natives are processed last. All of these
// loops draw on the one stepsLeft_ budget, so calls handled late get fewer steps once it runs low.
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
        // The callback is the fourth argument. It is only marked as an attachment and is not
        // linked to any trigger.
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

// Starts at 1, skipping the chunk. Lists are keyed by the target's text alone, so same-named
// variables in different functions share one list, and a name given several functions anywhere
// collects all of them.
void TriggerLinks::collectCodeVariables() {
    codeVariablesRead_ = true;
    const bool lua = tree_.language() == ScriptLanguage::lua;
    for (NodeIndex i = 1; i < tree_.nodeCount(); ++i) {
        const syntax::Node& n = tree_.node(i);
        NodeIndex target = kNoNode;
        NodeIndex value = kNoNode;
        if (n.tag == NodeTag::varDecl) {
            target = i;
            value = n.a;
        } else if (n.tag == NodeTag::assign && tree_.list(n.a).size() == 1 &&
                   tree_.list(n.b).size() == 1) {
            // Only one-target, one-value assignments count; `a, b = f, g` is skipped.
            target = tree_.list(n.a)[0];
            value = tree_.list(n.b)[0];
        }
        if (target == kNoNode || value == kNoNode) {
            continue;
        }
        // JASS names only `function f` as a value; Lua a function by name or expression.
        const NodeTag tag = tree_.node(value).tag;
        if (lua ? tag != NodeTag::name && tag != NodeTag::field && tag != NodeTag::function
                : tag != NodeTag::functionRef) {
            continue;
        }
        const FunctionId f = graph_.referredFunction(value);
        // kTopLevel means the value names no function, so nothing is recorded.
        if (f != kTopLevel) {
            addOnce(codeVariables_[tree_.text(target)], f);
        }
    }
}

// The one-element span points into the caller's `single`, so it is valid only while that lives.
// Spans into codeVariables_ stay valid because the map is filled only once.
std::span<const FunctionId> TriggerLinks::handlersNamed(NodeIndex expression, FunctionId& single) {
    single = graph_.referredFunction(expression);
    if (single != kTopLevel) {
        return {&single, 1};
    }
    // Only a bare name can be a code variable; a field or call that names no function yields an
    // empty span.
    if (expression == kNoNode || tree_.node(expression).tag != NodeTag::name) {
        return {};
    }
    if (!codeVariablesRead_) {
        collectCodeVariables(); // once, on the first handler that is a variable
    }
    const auto found = codeVariables_.find(tree_.text(expression));
    return found == codeVariables_.end() ? std::span<const FunctionId>{}
                                         : std::span<const FunctionId>(found->second);
}

// An id outside handlers_ yields an empty span rather than failing.
std::span<const FunctionId> TriggerLinks::actions(TriggerId t) const {
    return t < handlers_.size() ? std::span<const FunctionId>(handlers_[t].actions)
                                : std::span<const FunctionId>{};
}

std::span<const FunctionId> TriggerLinks::conditions(TriggerId t) const {
    return t < handlers_.size() ? std::span<const FunctionId>(handlers_[t].conditions)
                                : std::span<const FunctionId>{};
}

std::span<const ParameterHandler> TriggerLinks::parameterHandlers(TriggerId t) const {
    return t < handlers_.size() ? std::span<const ParameterHandler>(handlers_[t].fromParameters)
                                : std::span<const ParameterHandler>{};
}

// Copies the span into a vector because it may point at the local `single`.
std::vector<FunctionId> TriggerLinks::handlersPassed(NodeIndex call, int index) {
    FunctionId single = kTopLevel;
    const auto named = handlersNamed(unwrapBoolexpr(argumentFor(tree_, call, index)), single);
    return {named.begin(), named.end()};
}

// Strips parentheses and turns Condition(f) or Filter(f) into f. Condition() with no argument
// gives kNoNode, and any other expression is returned as it is.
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

std::optional<std::pair<FunctionId, int>> TriggerLinks::parameterOf(NodeIndex expression,
                                                                    bool objectToo) {
    expression = unparen(tree_, expression);
    // Only one field level is stripped: `self.handle` becomes `self`, but `a.b.c` becomes `a.b`,
    // which is not a name and so gives nullopt.
    if (objectToo && expression != kNoNode && tree_.node(expression).tag == NodeTag::field) {
        expression = unparen(tree_, tree_.node(expression).a);
    }
    if (expression == kNoNode || tree_.node(expression).tag != NodeTag::name) {
        return std::nullopt;
    }
    const std::string_view name = tree_.text(expression);
    const FunctionId scope = scopes_.scopeOf(graph_.enclosing(expression), name);
    // kTopLevel is a global, and a global is never a parameter.
    if (scope == kTopLevel) {
        return std::nullopt;
    }
    const int index = graph_.parameterIndex(scope, name);
    if (index < 0) {
        return std::nullopt;
    }
    return std::pair{scope, index};
}

// Returns the script text from the leftmost base token through the field's own token, for example
// `self.trig`. The same path written the same way elsewhere therefore compares equal. The walk is
// bounded at 64 steps.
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
    // If the tokens are out of order, falls back to the node's own text.
    if (last.end <= first.begin) {
        return tree_.text(field);
    }
    return tree_.script().substr(first.begin, last.end - first.begin);
}

// Example: after `set t = gg_trg_X`, a use of local t finds that assignment, whose value is a
// name, so it recurses and keys on the global gg_trg_X. A local set from CreateTrigger() has a
// call value, so it is keyed with that assignment's site, one trigger per assignment. Past
// kMaxAliasDepth, the local keys as itself.
std::optional<TriggerId> TriggerLinks::triggerKey(NodeIndex expression, int depth) {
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
    // Globals and fields keep scope kTopLevel and site kNoNode, so each such name is one trigger.
    Key key{kTopLevel, {}, kNoNode};
    if (n->tag == NodeTag::name) {
        key.name = tree_.text(expression);
        key.scope = scopes_.scopeOf(graph_.enclosing(expression), key.name);
        if (key.scope != kTopLevel) {
            const std::vector<PathStep> path = statementPath(graph_, expression);
            NodeIndex value = kNoNode;
            key.site = path.empty()
                           ? kNoNode
                           : assignmentBefore(tree_, path, path.size() - 1, key.name, value);
            value = unparen(tree_, value);
            const NodeTag from = value == kNoNode ? NodeTag::invalid : tree_.node(value).tag;
            if ((from == NodeTag::name || from == NodeTag::field || from == NodeTag::index) &&
                depth < kMaxAliasDepth) {
                return triggerKey(value, depth + 1); // `set t = gg_trg_X`
            }
        }
    } else if (n->tag == NodeTag::field) {
        key.name = fieldPath(expression);
    } else if (calleeName(tree_, expression) == "LoadTriggerHandle") {
        // loadTexts_ is a deque, so push_back never moves earlier strings, and the string_views
        // stored in ids_ stay valid.
        loadTexts_.push_back(writtenText(tree_, expression));
        key.name = loadTexts_.back();
        if (const auto known = ids_.find(key); known != ids_.end()) {
            // The key is moved to the stored view before pop_back, because the new text's view
            // dangles once it is popped.
            key.name = known->first.name; // the view on the first such text
            loadTexts_.pop_back();
        }
    } else {
        return std::nullopt;
    }
    // A new id equals handlers_.size(), and emplace_back keeps handlers_ indexed by id.
    const auto [it, added] = ids_.try_emplace(key, static_cast<TriggerId>(handlers_.size()));
    if (added) {
        handlers_.emplace_back();
    }
    return it->second;
}

// Works depth-first. A parameter is replaced by each caller's argument at its position, for up to
// kMaxWrapperDepth hops. Ids are deduplicated in the order first found, and a partial list is
// returned once either step bound runs out.
std::vector<TriggerId> TriggerLinks::triggersOf(NodeIndex expression, bool atNative) {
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
        // Only the expression the native is given can be a wrapper's `self.handle`.
        const auto param = parameterOf(item.expression, atNative && item.depth == 0);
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

// Each work item carries a trigger and a handler together, so a wrapper that passes both resolves
// them at the same call site.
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
        // Every handler expression visited is marked, including wrapper parameters and call-site
        // arguments.
        attachments_.insert(item.handler);
        const auto pt = parameterOf(item.trigger, item.depth == 0);
        const auto ph = parameterOf(item.handler);
        if (ph && !pt) {
            if (const auto id = triggerKey(item.trigger)) {
                auto& from = handlers_[*id].fromParameters;
                const ParameterHandler p{ph->first, ph->second, condition};
                if (std::none_of(from.begin(), from.end(), [&](const ParameterHandler& q) {
                        return q.wrapper == p.wrapper && q.index == p.index &&
                               q.condition == p.condition;
                    })) {
                    from.push_back(p);
                }
            }
        }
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
                // A call site missing either argument is dropped.
                if (next.trigger != kNoNode && next.handler != kNoNode) {
                    work.push_back(next);
                }
            }
            continue;
        }
        FunctionId single = kTopLevel;
        const auto handlers = handlersNamed(item.handler, single);
        if (handlers.empty()) {
            continue;
        }
        // Reached only when neither side is a parameter. Each function the handler names is added
        // to the condition or action list.
        if (const auto id = triggerKey(item.trigger)) {
            for (const FunctionId handler : handlers) {
                addOnce(condition ? handlers_[*id].conditions : handlers_[*id].actions, handler);
            }
        }
    }
}

// The run is credited to the function enclosing the call, once per trigger its first argument can
// name.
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
