// ValueFlow: the tables it starts with and the fixpoint. Locations and declarations are in
// ValueLocations.cpp, the flows are built in ValueFlows.cpp, the transfer rules live in
// ValueTransfer.cpp.
#include "deep/flow/ValueFlow.h"

#include "deep/flow/LocationIds.h"

#include <algorithm>

namespace quorvell::deep::flow {

using namespace ids;
using syntax::NodeTag;

ValueFlow::ValueFlow(const ProgramGraph& graph)
    : graph_(graph), tree_(graph.tree()), lua_(graph.tree().language() == ScriptLanguage::lua),
      symbols_(tree_.tokenCount() / 16 + 64), scopeNames_(tree_.nodeCount() / 16 + 16),
      fields_(tree_.nodeCount() / 16 + 16) {
    const std::size_t expected = tree_.nodeCount() / 4 + 64;
    locations_.reserve(expected);
    nameLocations_.assign(tree_.nodeCount(), kUnresolved);
    nameParameters_.assign(tree_.nodeCount(), -1);
    // Roots: 0 the globals, 1 + f each function's scope, then the top level's scope.
    const std::size_t roots = graph_.functionCount() + 2;
    locations_.resize(roots, Location{Value{}, kNoOwner, kNoFlow, kNoFlow});
    for (FunctionId f = 0; f < graph_.functionCount(); ++f) {
        locations_[1 + f].owner = f;
    }
    locations_[roots - 1].owner = kTopLevel;
    results_.assign(graph_.functionCount(), kNoLocation);
    collectDeclarations();
    buildFlows();
}

Value ValueFlow::evaluate(NodeIndex expression) {
    return eval(expression, graph_.enclosing(expression), 0);
}

void ValueFlow::addFlow(LocationId target, FlowKind kind, std::uint32_t source, FunctionId in) {
    if (target == kNoLocation || locations_[target].notText ||
        (kind == FlowKind::copy && source == kNoLocation) ||
        (kind == FlowKind::elements && source == kNoLocation)) {
        return;
    }
    flows_.push_back(Flow{target, source, in, kind});
}

void ValueFlow::solve() {
    // Only flows change a location's value. A copy from a location that no flow feeds
    // (the elements of a table nobody fills, most of them) stays empty for good: it is
    // never run, and notes no reads.
    std::vector<char> fed(locations_.size(), 0);
    for (const Flow& flow : flows_) {
        fed[flow.target] = 1;
    }
    const auto feeds = [&](LocationId l) { return l != kNoLocation && fed[l] != 0; };
    std::vector<std::uint32_t> queue;
    queue.reserve(flows_.size());
    std::vector<char> queued(flows_.size(), 1);
    for (std::uint32_t k = 0; k < flows_.size(); ++k) {
        const Flow& flow = flows_[k];
        if ((flow.kind == FlowKind::copy && !feeds(flow.source)) ||
            (flow.kind == FlowKind::elements && !feeds(flow.source) &&
             !feeds(locations_[flow.source].element))) {
            continue;
        }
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
        Location& target = locations_[flow.target];
        if (target.owner != flow.in) {
            value.param = kNoParam;
            value.paramShape = 0;
        }
        Value& old = target.value;
        const Value joined = texts_.join(old, value);
        if (joined == old) {
            continue;
        }
        old = joined;
        for (std::uint32_t d = locations_[flow.target].firstDependent; d != kNoFlow;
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
