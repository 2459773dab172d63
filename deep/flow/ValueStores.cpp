// Assignments to locals and parameters: how many each has, and the one a read sees when
// it surely ran last (ValueFlow.h: storedBefore).
#include "deep/flow/Statements.h"
#include "deep/flow/ValueFlow.h"

#include "deep/flow/Bounds.h"

#include <algorithm>

namespace quorvell::deep::flow {

using syntax::NodeTag;

void ValueFlow::noteStore(LocationId location, FunctionId in) {
    if (location == kNoLocation) {
        return;
    }
    Location& at = locations_[location];
    if (at.owner != in) {
        at.storedElsewhere = true;
    }
    if (at.stores < 255) {
        ++at.stores;
    }
}

bool ValueFlow::storedBefore(NodeIndex name, LocationId location, FunctionId in,
                             NodeIndex& stored) {
    if (location == kNoLocation) {
        return false;
    }
    const Location& at = locations_[location];
    const std::uint8_t enough = at.parameter >= 0 ? 1 : 2;
    if (at.owner != in || at.storedElsewhere || at.stores < enough) {
        return false;
    }
    bool added = false;
    std::uint32_t& known = storedAt_.findOrAdd(name, 0, added);
    if (added) {
        if (storeScanLeft_ == ~std::uint64_t{0}) {
            storeScanLeft_ = tree_.nodeCount() * std::uint64_t{kStoreScanPerNode} + kMaxStoreScan;
        }
        std::uint32_t budget =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kMaxStoreScan, storeScanLeft_));
        const std::uint32_t given = budget;
        NodeIndex found = syntax::kNoNode;
        const bool ok = findStoreBefore(name, found, budget);
        storeScanLeft_ -= given - budget;
        known = ok ? found + 1 : 0;
    }
    if (known == 0) {
        return false;
    }
    stored = known - 1;
    return true;
}

namespace {

bool isLoop(NodeTag tag) {
    return tag == NodeTag::loop || tag == NodeTag::whileLoop || tag == NodeTag::repeatLoop ||
           tag == NodeTag::numericFor || tag == NodeTag::genericFor;
}

} // namespace

bool ValueFlow::findStoreBefore(NodeIndex name, NodeIndex& stored, std::uint32_t& budget) const {
    const std::vector<PathStep> path = statementPath(graph_, name);
    const std::string_view variable = tree_.text(name);
    for (const PathStep& step : path) {
        // `until c` lies after the loop's body, so the path ends at the body's last
        // statement, which does not hold the read: too unsure to tell.
        if (tree_.node(tree_.list(step.list)[step.position]).tag == NodeTag::repeatLoop) {
            return false;
        }
    }
    for (std::size_t d = path.size(); d-- > 0;) {
        const auto items = tree_.list(path[d].list);
        for (std::uint32_t k = path[d].position; k-- > 0;) {
            if (budget == 0) {
                return false;
            }
            --budget;
            bool assigns = false;
            const NodeIndex value = assignedValue(tree_, items[k], variable, assigns);
            if (!assigns) {
                if (assignsInside(items[k], variable, budget)) {
                    return false; // it may or may not run
                }
                continue;
            }
            if (value == syntax::kNoNode) {
                return false; // no value, or one of several
            }
            // A loop around the read, inside this level, may bring a later value round.
            for (std::size_t inner = d; inner < path.size(); ++inner) {
                const NodeIndex around = tree_.list(path[inner].list)[path[inner].position];
                if (isLoop(tree_.node(around).tag) && assignsInside(around, variable, budget)) {
                    return false;
                }
            }
            stored = value;
            return true;
        }
    }
    return false;
}

bool ValueFlow::assignsInside(NodeIndex stmt, std::string_view variable,
                              std::uint32_t& budget) const {
    std::vector<syntax::ListIndex> lists;
    forEachBody(tree_, stmt, [&](syntax::ListIndex body) { lists.push_back(body); });
    while (!lists.empty()) {
        const syntax::ListIndex list = lists.back();
        lists.pop_back();
        for (const std::uint32_t inner : tree_.list(list)) {
            if (budget == 0) {
                return true; // too large to tell: as if it did
            }
            --budget;
            bool assigns = false;
            assignedValue(tree_, inner, variable, assigns);
            if (assigns) {
                return true;
            }
            forEachBody(tree_, inner, [&](syntax::ListIndex body) { lists.push_back(body); });
        }
    }
    return false;
}

} // namespace quorvell::deep::flow
