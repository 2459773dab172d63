// The flows of a script: one pass over its nodes notes every place a value goes into a
// location (ValueFlow.h lists them).
#include "deep/flow/ValueFlow.h"

namespace quorvell::deep::flow {

using syntax::NodeTag;

// Gathers the nodes whose tags move values, in node order, and hands each to the rule for its tag.
// The constructor runs this after collectDeclarations, so declarations already have locations.
void ValueFlow::buildFlows() {
    flows_.reserve(tree_.nodeCount() / 8 + 16);
    const auto flowing = [](NodeTag tag) {
        return tag == NodeTag::varDecl || tag == NodeTag::localAssign || tag == NodeTag::assign ||
               tag == NodeTag::returnStatement || tag == NodeTag::call ||
               tag == NodeTag::methodCall || tag == NodeTag::genericFor;
    };
    const std::vector<NodeIndex> nodes = nodesWhere(flowing);
    for (std::size_t at = 0; at < nodes.size(); ++at) {
        prefetchAhead(nodes, at);
        const NodeIndex i = nodes[at];
        const syntax::Node& n = tree_.node(i);
        // kTopLevel for code outside any function.
        const FunctionId in = graph_.enclosing(i);
        switch (n.tag) {
        case NodeTag::varDecl:
            // A declaration without an initializer gives no flow.
            if (n.a != syntax::kNoNode) {
                const bool local = (n.flags & syntax::kLocal) != 0;
                const LocationId target = declaredAt(i, in, local);
                if (local) {
                    // Stores are counted only for locals; the counts feed storedBefore, which
                    // concerns scope names.
                    noteStore(target, in);
                }
                flowInto(target, n.a, in, 0);
            }
            break;
        case NodeTag::localAssign: {
            const auto names = tree_.list(n.a);
            const auto values = tree_.list(n.b);
            // Names and values are paired by position, and surplus names or values are dropped.
            // For example, in `local a, b = f()` only a receives f's value.
            for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
                const LocationId target = declaredAt(names[k], in, true);
                noteStore(target, in);
                flowInto(target, values[k], in, 0);
            }
            break;
        }
        case NodeTag::assign: {
            const auto targets = tree_.list(n.a);
            const auto values = tree_.list(n.b);
            for (std::size_t k = 0; k < targets.size() && k < values.size(); ++k) {
                flowIntoTarget(targets[k], values[k], in);
            }
            break;
        }
        case NodeTag::returnStatement: {
            const auto values = tree_.list(n.a);
            // Only the first returned value joins the function's result. A top-level return has no
            // function result to feed.
            if (!values.empty() && in != kTopLevel) {
                flowInto(resultOf(in), values[0], in, 0);
            }
            break;
        }
        case NodeTag::call:
        case NodeTag::methodCall:
            flowArguments(i, in);
            break;
        case NodeTag::genericFor:
            flowGenericFor(i, in);
            break;
        default:
            break;
        }
    }
}

void ValueFlow::flowInto(LocationId target, NodeIndex expression, FunctionId in,
                         std::uint32_t depth) {
    if (target == kNoLocation || expression == syntax::kNoNode) {
        return;
    }
    const syntax::Node& n = tree_.node(expression);
    if (n.tag == NodeTag::table) {
        // Tables nested deeper than kMaxTableDepth contribute nothing.
        if (depth >= kMaxTableDepth) {
            return;
        }
        const LocationId elements = child(target, Sort::element, 0);
        const LocationId keys = child(target, Sort::keys, 0);
        for (const std::uint32_t field : tree_.list(n.a)) {
            const syntax::Node& f = tree_.node(field);
            if (f.tag != NodeTag::tableField) {
                continue;
            }
            // `{ x = "b" }`: the key's text goes into the keys, and the value goes into field x
            // and, below, into the elements.
            if ((f.flags & syntax::kNamedKey) != 0) {
                addFlow(keys, FlowKind::keyName, field, in);
                flowInto(child(target, Sort::field, symbolOfNode(field)), f.b, in, depth + 1);
            } else if ((f.flags & syntax::kExprKey) != 0 && f.a != syntax::kNoNode) {
                addFlow(keys, FlowKind::expression, f.a, in);
                const std::uint32_t key = keySymbol(f.a);
                if (key != Interner::kAbsent) {
                    flowInto(child(target, Sort::field, key), f.b, in, depth + 1);
                }
            }
            // Every field's value joins the elements, whether it has a named key, an expression
            // key or no key.
            flowInto(elements, f.b, in, depth + 1);
        }
        return;
    }
    // Any expression other than a table constructor is evaluated while solving, through an
    // expression flow.
    addFlow(target, FlowKind::expression, expression, in);
    if (lua_ && (n.tag == NodeTag::call || n.tag == NodeTag::methodCall)) {
        const auto callees = graph_.callees(expression);
        for (const FunctionId f : callees) {
            child(resultOf(f), Sort::element, 0); // made now, read while solving
        }
        // `local args = split(msg)`: the target's elements receive the elements of what the
        // callees return.
        if (!callees.empty()) {
            addFlow(child(target, Sort::element, 0), FlowKind::callElements, expression, in);
        }
    }
    if (lua_ && (n.tag == NodeTag::name || n.tag == NodeTag::field || n.tag == NodeTag::index)) {
        // `local t = cmds`: the two names now share one table.
        const LocationId source = locationOf(expression, in);
        if (source != kNoLocation) {
            // The flow runs one way only: the target receives the source's elements and keys, not
            // the reverse.
            addFlow(child(target, Sort::element, 0), FlowKind::copy,
                    child(source, Sort::element, 0), in);
            addFlow(child(target, Sort::keys, 0), FlowKind::copy, child(source, Sort::keys, 0), in);
        }
    }
}

void ValueFlow::flowIntoTarget(NodeIndex target, NodeIndex value, FunctionId in) {
    const syntax::Node& t = tree_.node(target);
    // In JASS every target, arrays included, goes through locationOf, as do Lua plain names; only
    // plain names count as stores.
    if (t.tag == NodeTag::name || !lua_) {
        const LocationId location = locationOf(target, in);
        if (t.tag == NodeTag::name) {
            noteStore(location, in);
        }
        flowInto(location, value, in, 0);
        return;
    }
    if (t.tag != NodeTag::field && t.tag != NodeTag::index) {
        return;
    }
    // Lua `t.k = v`, `t["k"] = v`, `t[i] = v`: the field (when the key is known), the
    // elements as a whole, and the key.
    const LocationId base = t.a == target ? kNoLocation : locationOf(t.a, in);
    // When the base has no location, the store is dropped entirely, including its key and
    // elements.
    if (base == kNoLocation) {
        return;
    }
    const LocationId keys = child(base, Sort::keys, 0);
    if (t.tag == NodeTag::field) {
        // For a field store, its own name is the key, added as text by the keyName flow.
        addFlow(keys, FlowKind::keyName, target, in);
        flowInto(child(base, Sort::field, symbolOfNode(target)), value, in, 0);
    } else {
        // For an index store, the key expression is evaluated into the keys; a string literal key
        // also names a field.
        addFlow(keys, FlowKind::expression, t.b, in);
        const std::uint32_t key = keySymbol(t.b);
        if (key != Interner::kAbsent) {
            flowInto(child(base, Sort::field, key), value, in, 0);
        }
    }
    // Every store, known key or not, joins the elements, so any `t[i]` read sees it.
    flowInto(child(base, Sort::element, 0), value, in, 0);
}

NodeIndex ValueFlow::argumentAt(NodeIndex call, std::uint32_t i) const {
    const syntax::Node& n = tree_.node(call);
    const auto args = tree_.list(n.b);
    if (n.tag == NodeTag::methodCall) {
        // `obj:m(a)`: position 0 is obj, passed as `self`, so i = 1 gives args[0], which is a.
        if (i == 0) {
            return n.a;
        }
        --i;
    }
    return i < args.size() ? args[i] : syntax::kNoNode;
}

void ValueFlow::flowArguments(NodeIndex call, FunctionId in) {
    if (lua_ && tree_.node(call).tag == NodeTag::call && graph_.callees(call).empty()) {
        flowTableInsert(call, in);
    }
    if (lua_ && tree_.node(call).tag == NodeTag::methodCall && nodeText(tree_, call) == "set" &&
        tree_.list(tree_.node(call).b).size() == 2) {
        // A map's `m:set(key, value)` (TypeScript's Map): the key is one of m's keys.
        const LocationId map = locationOf(tree_.node(call).a, in);
        if (map != kNoLocation) {
            addFlow(child(map, Sort::keys, 0), FlowKind::expression, argumentAt(call, 1), in);
        }
    }
    for (const FunctionId f : graph_.callees(call)) {
        const std::uint32_t first = parameterBegin_[f];
        // f's parameters occupy parameterBegin_[f] up to parameterBegin_[f + 1] in
        // parameterLocations_.
        for (std::uint32_t p = first; p < parameterBegin_[f + 1]; ++p) {
            const LocationId target = parameterLocations_[p];
            if (target == kNoLocation || locations_[target].notText) {
                // Skipping does not shift positions, because p - first still indexes the
                // arguments.
                continue; // JASS: not a string parameter
            }
            const NodeIndex argument = argumentAt(call, p - first);
            if (argument == syntax::kNoNode) {
                // Parameters past the last argument get nothing from this call. For example,
                // `f(a)` calling f(x, y) feeds x only.
                break;
            }
            flowInto(target, argument, in, 0);
        }
    }
}

void ValueFlow::flowTableInsert(NodeIndex call, FunctionId in) {
    const syntax::Node& n = tree_.node(call);
    const auto args = tree_.list(n.b);
    // `table.insert(t, v)` and `table.insert(t, pos, v)`: in both forms the value is the last
    // argument.
    if (args.size() < 2 || args.size() > 3 || !pathOf(tree_, n.a, scratch_) ||
        scratch_ != "table.insert") {
        return;
    }
    const LocationId table = locationOf(args[0], in);
    if (table != kNoLocation) {
        flowInto(child(table, Sort::element, 0), args.back(), in, 0);
    }
}

void ValueFlow::flowGenericFor(NodeIndex loop, FunctionId in) {
    const syntax::Node& n = tree_.node(loop);
    const auto names = tree_.list(n.a);
    const auto exprs =
        n.b == 0 ? std::span<const std::uint32_t>{} : tree_.list(tree_.extraWord(n.b));
    if (names.empty() || exprs.empty()) {
        return;
    }
    const auto local = [&](std::size_t k) { return declaredAt(names[k], in, true); };
    const NodeIndex e = exprs[0];
    const syntax::Node& call = tree_.node(e);
    // pairs and ipairs are taken as the builtins only when the call reaches no script function.
    if (call.tag == NodeTag::call && graph_.callees(e).empty() &&
        (nodeText(tree_, e) == "pairs" || nodeText(tree_, e) == "ipairs")) {
        const NodeIndex table = argumentAt(e, 0);
        const LocationId source = table == syntax::kNoNode ? kNoLocation : locationOf(table, in);
        if (names.size() >= 2) {
            // The second name receives the table's elements. An unresolved table gives
            // kNoLocation, and addFlow then drops the flow.
            addFlow(local(1), FlowKind::elements, source, in);
        }
        // Only pairs gives the first name the table's keys; ipairs gives it nothing.
        if (nodeText(tree_, e) == "pairs" && source != kNoLocation) {
            addFlow(local(0), FlowKind::copy, child(source, Sort::keys, 0), in);
        }
        return;
    }
    // Any other iterator, such as `msg:gmatch(p)`, gives only the first name a value, worked out
    // by the iterate rule while solving.
    addFlow(local(0), FlowKind::iterate, e, in);
}

} // namespace quorvell::deep::flow
