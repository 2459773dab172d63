// ValueFlow: locations, declarations and the fixpoint. The flows themselves are built in
// ValueFlows.cpp, the transfer rules live in ValueTransfer.cpp.
#include "deep/flow/ValueFlow.h"

#include "deep/Literals.h"

#include <algorithm>

namespace quorvell::deep::flow {

using syntax::NodeTag;

namespace {

// The owner of locations that no function owns (globals): a parameter tag
// never survives being stored there.
constexpr FunctionId kNoOwner = 0xFFFFFFFEu;
constexpr std::uint32_t kNoFlow = 0xFFFFFFFFu;
constexpr std::uint32_t kSymbolBits = 29;
constexpr std::uint32_t kDeclared = 0x80000000u;
constexpr LocationId kUnresolved = 0xFFFFFFFEu;

std::uint64_t scopedKey(FunctionId scope, std::uint32_t symbol) {
    return (static_cast<std::uint64_t>(scope + 1u) << 32) | symbol;
}

} // namespace

ValueFlow::ValueFlow(const ProgramGraph& graph)
    : graph_(graph), tree_(graph.tree()), lua_(graph.tree().language() == ScriptLanguage::lua),
      symbols_(tree_.tokenCount() / 16 + 64), declared_(tree_.nodeCount() / 16 + 16),
      children_(tree_.nodeCount() / 8 + 16) {
    const std::size_t expected = tree_.nodeCount() / 4 + 64;
    values_.reserve(expected);
    nameLocations_.assign(tree_.nodeCount(), kUnresolved);
    nameParameters_.assign(tree_.nodeCount(), -1);
    tokenSymbols_.assign(tree_.tokenCount(), Interner::kAbsent);
    // Roots: 0 the globals, 1 + f each function's scope, then the top level's scope.
    const std::size_t roots = graph_.functionCount() + 2;
    values_.resize(roots);
    owners_.resize(roots, kNoOwner);
    for (FunctionId f = 0; f < graph_.functionCount(); ++f) {
        owners_[1 + f] = f;
    }
    owners_[roots - 1] = kTopLevel;
    firstDependent_.resize(roots, kNoFlow);
    lastReader_.resize(roots, kNoFlow);
    notText_.resize(roots, 0);
    collectDeclarations();
    buildFlows();
}

LocationId ValueFlow::scopeRoot(FunctionId f) const {
    return f == kTopLevel ? static_cast<LocationId>(graph_.functionCount() + 1) : 1 + f;
}

LocationId ValueFlow::child(LocationId parent, Sort sort, std::uint32_t symbol) {
    if (parent == kNoLocation || symbol >= (1u << kSymbolBits)) {
        return kNoLocation;
    }
    const std::uint64_t key = (static_cast<std::uint64_t>(parent) << 32) |
                              (static_cast<std::uint64_t>(sort) << kSymbolBits) | symbol;
    bool added = false;
    const LocationId id = children_.findOrAdd(key, static_cast<LocationId>(values_.size()), added);
    if (added) {
        values_.emplace_back();
        owners_.push_back(owners_[parent]);
        firstDependent_.push_back(kNoFlow);
        lastReader_.push_back(kNoFlow);
        notText_.push_back(0);
    }
    return id;
}

LocationId ValueFlow::globalOf(std::uint32_t symbol) {
    if (symbol >= globals_.size()) {
        globals_.resize(std::max<std::size_t>(symbol + 1u, globals_.size() * 2), kNoLocation);
    }
    LocationId& cached = globals_[symbol];
    if (cached == kNoLocation) {
        cached = child(0, Sort::name, symbol);
    }
    return cached;
}

LocationId ValueFlow::resultOf(FunctionId f) {
    return f == kTopLevel ? kNoLocation : child(scopeRoot(f), Sort::result, 0);
}

void ValueFlow::declare(FunctionId scope, std::uint32_t symbol, int parameter, bool text) {
    const std::uint32_t info =
        kDeclared | (parameter >= 0 && static_cast<std::uint32_t>(parameter) < 0x7FFF
                         ? static_cast<std::uint32_t>(parameter) + 1
                         : 0u);
    if (symbol >= declaredSomewhere_.size()) {
        declaredSomewhere_.resize(
            std::max<std::size_t>(symbol + 1u, declaredSomewhere_.size() * 2));
    }
    declaredSomewhere_[symbol] = 1;
    bool added = false;
    std::uint32_t& slot = declared_.findOrAdd(scopedKey(scope, symbol), info, added);
    if (!added && parameter >= 0) {
        slot = info;
    }
    if (!lua_) {
        markType(child(scopeRoot(scope), Sort::name, symbol), text);
    }
}

void ValueFlow::markType(LocationId location, bool text) {
    if (location != kNoLocation && !text) {
        notText_[location] = 1;
    }
}

bool ValueFlow::isTextTyped(NodeIndex declaration, std::uint32_t typeToken) const {
    (void)declaration;
    if (lua_ || typeToken == 0 || typeToken > tree_.tokenCount()) {
        return true;
    }
    return tree_.token(typeToken - 1).text(tree_.script()) == "string";
}

bool ValueFlow::jassReturnsText(FunctionId f) const {
    // `function f takes ... returns TYPE`: the word after `returns`, within the header.
    const syntax::Node& fn = tree_.node(graph_.functionNode(f));
    const std::size_t limit =
        std::min<std::size_t>(tree_.tokenCount(), fn.token + 2 * tree_.list(fn.a).size() + 8);
    for (std::size_t t = fn.token + 1; t + 1 < limit; ++t) {
        if (tree_.token(static_cast<syntax::TokenIndex>(t)).text(tree_.script()) == "returns") {
            return tree_.token(static_cast<syntax::TokenIndex>(t + 1)).text(tree_.script()) ==
                   "string";
        }
    }
    return true;
}

void ValueFlow::collectDeclarations() {
    for (FunctionId f = 0; f < graph_.functionCount(); ++f) {
        const syntax::Node& fn = tree_.node(graph_.functionNode(f));
        int position = 0;
        parameterBegin_.push_back(static_cast<std::uint32_t>(parameterLocations_.size()));
        if ((fn.flags & syntax::kMethod) != 0) {
            declare(f, symbolOf("self"), position++);
            parameterLocations_.push_back(child(scopeRoot(f), Sort::name, symbolOf("self")));
        }
        for (const std::uint32_t param : tree_.list(fn.a)) {
            declare(f, symbolOfNode(param), position++, isTextTyped(param, tree_.node(param).a));
            parameterLocations_.push_back(child(scopeRoot(f), Sort::name, symbolOfNode(param)));
        }
        if (!lua_ && !jassReturnsText(f)) {
            markType(resultOf(f), false);
        }
        const NodeIndex name = tree_.functionRecord(graph_.functionNode(f)).name;
        if (lua_ && (fn.flags & syntax::kLocal) != 0 && name != syntax::kNoNode &&
            tree_.node(name).tag == NodeTag::name) {
            declare(graph_.parentOf(f), symbolOfNode(name), -1);
        }
    }
    parameterBegin_.push_back(static_cast<std::uint32_t>(parameterLocations_.size()));
    for (NodeIndex i = 1; i < tree_.nodeCount(); ++i) {
        const syntax::Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::varDecl:
            if ((n.flags & syntax::kLocal) != 0) {
                declare(graph_.enclosing(i), symbolOfNode(i), -1, isTextTyped(i, n.b));
            } else if (!lua_) {
                markType(child(0, Sort::name, symbolOfNode(i)), isTextTyped(i, n.b));
            }
            break;
        case NodeTag::localAssign:
        case NodeTag::genericFor:
            for (const std::uint32_t name : tree_.list(n.a)) {
                declare(graph_.enclosing(i), symbolOfNode(name), -1);
            }
            break;
        case NodeTag::numericFor:
            declare(graph_.enclosing(i), symbolOfNode(i), -1);
            break;
        default:
            break;
        }
    }
}

LocationId ValueFlow::resolveName(NodeIndex name, FunctionId in, int* parameter) {
    // A name node stands in one function: its location is worked out once. (`in` is the
    // node's own function whenever the caller passes a node of the tree.)
    if (name < nameLocations_.size() && nameLocations_[name] != kUnresolved &&
        in == graph_.enclosing(name)) {
        if (parameter != nullptr) {
            *parameter = nameParameters_[name];
        }
        return nameLocations_[name];
    }
    int found = -1;
    LocationId location = kNoLocation;
    const std::uint32_t symbol = symbolOfNode(name);
    FunctionId scope = in;
    // A name no scope declares is a global: the scopes need no look.
    const bool declared = symbol < declaredSomewhere_.size() && declaredSomewhere_[symbol] != 0;
    for (std::uint32_t depth = 0; declared && depth <= syntax::kMaxDepth; ++depth) {
        if (const std::uint32_t* info = declared_.find(scopedKey(scope, symbol))) {
            if (scope == in) {
                found = static_cast<int>(*info & 0x7FFFu) - 1;
            }
            location = child(scopeRoot(scope), Sort::name, symbol);
            break;
        }
        if (!lua_ || scope == kTopLevel) {
            break;
        }
        scope = graph_.parentOf(scope);
    }
    if (location == kNoLocation) {
        location = globalOf(symbol);
    }
    if (name < nameLocations_.size() && in == graph_.enclosing(name)) {
        nameLocations_[name] = location;
        nameParameters_[name] = static_cast<std::int16_t>(found);
    }
    if (parameter != nullptr) {
        *parameter = found;
    }
    return location;
}

int ValueFlow::parameterOfName(NodeIndex name, FunctionId in) {
    if (name == syntax::kNoNode || tree_.node(name).tag != NodeTag::name) {
        return -1;
    }
    int parameter = -1;
    resolveName(name, in, &parameter);
    return parameter;
}

std::uint32_t ValueFlow::keySymbol(NodeIndex key) {
    if (!stringLiteral(key, scratch_)) {
        return Interner::kAbsent;
    }
    const std::uint32_t found = symbols_.find(scratch_);
    if (found != Interner::kAbsent) {
        return found;
    }
    keyTexts_.push_back(scratch_);
    return symbols_.intern(keyTexts_.back());
}

LocationId ValueFlow::selfTable(FunctionId in) {
    constexpr LocationId kUnknownSelf = kNoLocation - 1;
    if (!lua_ || in == kTopLevel) {
        return kNoLocation;
    }
    if (selfTables_.empty()) {
        selfTables_.assign(graph_.functionCount(), kUnknownSelf);
    }
    if (in >= selfTables_.size()) {
        return kNoLocation;
    }
    if (selfTables_[in] != kUnknownSelf) {
        return selfTables_[in];
    }
    selfTables_[in] = kNoLocation; // while it is worked out (and when it is none)
    FunctionId f = in;
    for (std::uint32_t hops = 0; f != kTopLevel && graph_.parameterIndex(f, "self") != 0; ++hops) {
        f = hops < kMaxPathParts ? graph_.parentOf(f) : kTopLevel;
    }
    if (f == kTopLevel) {
        return kNoLocation;
    }
    // The header's path without its last part, and without a `prototype` before that.
    NodeIndex path = tree_.functionRecord(graph_.functionNode(f)).name;
    if (path == syntax::kNoNode || tree_.node(path).tag != NodeTag::field) {
        return kNoLocation;
    }
    NodeIndex owner = tree_.node(path).a;
    if (owner != syntax::kNoNode && tree_.node(owner).tag == NodeTag::field &&
        tree_.text(owner) == "prototype") {
        owner = tree_.node(owner).a;
    }
    if (owner == syntax::kNoNode || owner == path) {
        return kNoLocation;
    }
    const LocationId table = locationOf(owner, graph_.parentOf(f));
    selfTables_[in] = table;
    return table;
}

LocationId ValueFlow::locationOf(NodeIndex expression, FunctionId in) {
    // A path is followed kMaxPathParts deep, from its outermost part inwards.
    for (std::uint32_t depth = 0; depth < kMaxPathParts; ++depth) {
        const syntax::Node& n = tree_.node(expression);
        if (n.tag != NodeTag::paren) {
            break;
        }
        expression = n.a;
    }
    const syntax::Node& n = tree_.node(expression);
    switch (n.tag) {
    case NodeTag::name:
        if (lua_ && tree_.text(expression) == "self") {
            // In a class's method, the class's table.
            const LocationId table = selfTable(in);
            if (table != kNoLocation) {
                return table;
            }
        }
        return resolveName(expression, in, nullptr);
    case NodeTag::field: {
        if (n.a == syntax::kNoNode || n.a == expression) {
            return kNoLocation;
        }
        const LocationId base = locationOf(n.a, in);
        return child(base, Sort::field, symbolOfNode(expression));
    }
    case NodeTag::index: {
        if (n.a == syntax::kNoNode || n.a == expression) {
            return kNoLocation;
        }
        const LocationId base = locationOf(n.a, in);
        if (!lua_) {
            return base; // a JASS array is one location, its elements
        }
        const std::uint32_t key = keySymbol(n.b);
        return key != Interner::kAbsent ? child(base, Sort::field, key)
                                        : child(base, Sort::element, 0);
    }
    default:
        return kNoLocation;
    }
}

TextSetId ValueFlow::tableKeys(NodeIndex pathExpression) {
    const FunctionId in = graph_.enclosing(pathExpression);
    const LocationId table = locationOf(pathExpression, in);
    const LocationId keys = child(table, Sort::keys, 0);
    return keys == kNoLocation ? kNoTexts : values_[keys].texts;
}

Value ValueFlow::evaluate(NodeIndex expression) {
    return eval(expression, graph_.enclosing(expression), 0);
}

void ValueFlow::addFlow(LocationId target, FlowKind kind, std::uint32_t source, FunctionId in) {
    if (target == kNoLocation || notText_[target] != 0 ||
        (kind == FlowKind::copy && source == kNoLocation) ||
        (kind == FlowKind::elements && source == kNoLocation)) {
        return;
    }
    flows_.push_back(Flow{target, source, in, kind});
}

void ValueFlow::solve() {
    std::vector<std::uint32_t> queue;
    queue.reserve(flows_.size());
    std::vector<char> queued(flows_.size(), 1);
    for (std::uint32_t k = 0; k < flows_.size(); ++k) {
        queue.push_back(k);
    }
    // A FIFO over a growing vector: its front advances, its memory is bounded by the total
    // number of evaluations (each flow kMaxFlowEvaluations times at most).
    for (std::size_t front = 0; front < queue.size(); ++front) {
        const std::uint32_t k = queue[front];
        queued[k] = 0;
        Flow& flow = flows_[k];
        Value value;
        if (flow.evaluations >= kMaxFlowEvaluations) {
            value = topValue();
        } else {
            ++flow.evaluations;
            value = runFlow(flow, k);
        }
        if (owners_[flow.target] != flow.in) {
            value.param = kNoParam;
            value.paramShape = 0;
        }
        Value& old = values_[flow.target];
        const Value joined = texts_.join(old, value);
        if (joined == old) {
            continue;
        }
        old = joined;
        for (std::uint32_t d = firstDependent_[flow.target]; d != kNoFlow;
             d = dependents_[d].next) {
            const std::uint32_t reader = dependents_[d].flow;
            if (queued[reader] == 0) {
                queued[reader] = 1;
                queue.push_back(reader);
            }
        }
    }
}

Value ValueFlow::runFlow(Flow& flow, std::uint32_t index) {
    recording_ = flow.recorded ? kNoFlow : index;
    flow.recorded = true;
    Value out;
    switch (flow.kind) {
    case FlowKind::expression:
        out = eval(flow.source, flow.in, 0);
        break;
    case FlowKind::copy:
        out = read(flow.source, flow.in);
        break;
    case FlowKind::keyName:
        out.texts = texts_.single(nodeText(tree_, flow.source));
        break;
    case FlowKind::iterate: {
        const Value iterated = eval(flow.source, flow.in, 0);
        constexpr Shape kAnyWords = kWords | (kWords << 4);
        out.texts = kTopTexts;
        out.shape = elementsOf(iterated.shape & kAnyWords, -1);
        if (iterated.paramIndex() >= 0 && (iterated.paramShape & kAnyWords) != 0) {
            out.param = iterated.param; // the words of a parameter
            out.paramShape = elementsOf(iterated.paramShape & kAnyWords, -1);
        }
        break;
    }
    case FlowKind::elements: {
        out = read(child(flow.source, Sort::element, 0), flow.in);
        const Value table = read(flow.source, flow.in);
        out.shape |= elementsOf(table.shape & (kWords | (kWords << 4)), -1);
        break;
    }
    case FlowKind::callElements:
        out = elementsOfCall(flow.source, flow.in);
        break;
    }
    recording_ = kNoFlow;
    return out;
}

} // namespace quorvell::deep::flow
