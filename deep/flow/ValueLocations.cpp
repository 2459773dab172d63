// The value flow's locations: scopes, globals, fields and results, what each name and path
// names, and the declarations read before the flows are built.
#include "deep/flow/ValueFlow.h"

#include "deep/Literals.h"
#include "deep/flow/LocationIds.h"

#include <algorithm>

namespace quorvell::deep::flow {

using namespace ids;
using syntax::NodeTag;

// Location 0 is the global root, 1 + f is the root of function f, and functionCount() + 1 is the
// root of the top level. With 3 functions, function 2 maps to 3 and the top level maps to 4.
LocationId ValueFlow::scopeRoot(FunctionId f) const {
    return f == kTopLevel ? static_cast<LocationId>(graph_.functionCount() + 1) : 1 + f;
}

// The new location takes its parent's owner and is appended, so its id is the old size. The push
// may move locations_, so no reference into it may be held across this call.
LocationId ValueFlow::newLocation(LocationId parent) {
    const FunctionId owner = locations_[parent].owner;
    locations_.push_back(Location{Value{}, owner, kNoFlow, kNoFlow});
    return static_cast<LocationId>(locations_.size() - 1);
}

LocationId ValueFlow::child(LocationId parent, Sort sort, std::uint32_t symbol) {
    // Symbols must fit in kSymbolBits so that, in the fields_ key below, the sort's bits never
    // overlap the symbol's.
    if (parent == kNoLocation || symbol >= (1u << kSymbolBits)) {
        return kNoLocation;
    }
    const auto roots = static_cast<LocationId>(graph_.functionCount() + 2);
    // Each parent has at most one element location and one keys location. Both are kept on the
    // parent itself and made on first request.
    if (sort == Sort::element || sort == Sort::keys) {
        LocationId made =
            sort == Sort::element ? locations_[parent].element : locations_[parent].keys;
        if (made == kNoLocation) {
            // newLocation may move locations_, so the parent is indexed again after it rather than
            // through a reference taken before.
            made = newLocation(parent);
            (sort == Sort::element ? locations_[parent].element : locations_[parent].keys) = made;
        }
        return made;
    }
    if (sort == Sort::name && parent == 0) {
        return globalOf(symbol);
    }
    // A name under a scope root is a scoped variable. With 3 functions roots is 5, so parent 4 is
    // the top level and parent 2 is function 1.
    if (sort == Sort::name && parent < roots) {
        return scopeName(parent + 1 == roots ? kTopLevel : parent - 1, symbol);
    }
    // Any other child is keyed by parent in the high 32 bits and sort just above the symbol, so
    // each (parent, sort, symbol) gets one location in fields_.
    const std::uint64_t key = (static_cast<std::uint64_t>(parent) << 32) |
                              (static_cast<std::uint64_t>(sort) << kSymbolBits) | symbol;
    bool added = false;
    std::uint32_t& slot = fields_.findOrAdd(key, 0, added);
    if (added) {
        slot = newLocation(parent); // newLocation leaves fields_ as it is
    }
    return slot;
}

LocationId ValueFlow::scopeName(FunctionId scope, std::uint32_t symbol) {
    // This is the fast path for a name that exactly this one scope declares.
    if (symbol < declaringScope_.size() && declaringScope_[symbol] == scope) {
        return declaredLocation_[symbol];
    }
    bool added = false;
    // Entries made here for undeclared names lack kDeclaredBit, so resolveName never takes them
    // for declarations. The bit is stripped from the returned id.
    std::uint32_t& slot = scopeNames_.findOrAdd(scopedKey(scope, symbol), 0, added);
    if (added) {
        slot = newLocation(scopeRoot(scope));
    }
    return slot & ~kDeclaredBit;
}

LocationId ValueFlow::globalOf(std::uint32_t symbol) {
    if (symbol >= (1u << kSymbolBits)) {
        return kNoLocation;
    }
    // The vector grows to at least symbol + 1 and at least double its old size, filling with
    // kNoLocation so each global is made on first use.
    if (symbol >= globals_.size()) {
        globals_.resize(std::max<std::size_t>(symbol + 1u, globals_.size() * 2), kNoLocation);
    }
    if (globals_[symbol] == kNoLocation) {
        globals_[symbol] = newLocation(0);
    }
    return globals_[symbol];
}

LocationId ValueFlow::resultOf(FunctionId f) {
    if (f >= results_.size()) {
        return kNoLocation;
    }
    if (results_[f] == kNoLocation) {
        // The result is made lazily under the function's scope root, so it is owned like the
        // function's locals.
        results_[f] = newLocation(scopeRoot(f));
    }
    return results_[f];
}

LocationId ValueFlow::declare(FunctionId scope, std::uint32_t symbol, int parameter, bool text) {
    if (symbol >= (1u << kSymbolBits)) {
        return kNoLocation;
    }
    if (symbol >= declaringScope_.size()) {
        const std::size_t size = std::max<std::size_t>(symbol + 1u, declaringScope_.size() * 2);
        declaringScope_.resize(size, kNoScope);
        declaredLocation_.resize(size, kNoLocation);
    }
    // A name one scope declares lives in declaringScope_ alone; scopeNames_ holds the
    // names that several scopes declare (every scope's entry, the first one's included).
    // All declarations come before any other look at a scope's names (the constructor's
    // order), so no plain entry of scopeNames_ stands for a name declared later.
    const FunctionId only = declaringScope_[symbol];
    LocationId location = kNoLocation;
    bool first = false;
    // This is the first declaration of the symbol anywhere, so it is recorded only in
    // declaringScope_ and declaredLocation_.
    if (only == kNoScope) {
        location = newLocation(scopeRoot(scope));
        declaringScope_[symbol] = scope;
        declaredLocation_[symbol] = location;
        first = true;
    } else if (only == scope) {
        // A redeclaration in the same scope reuses the same location.
        location = declaredLocation_[symbol];
    } else {
        // When a second scope declares the name, the first scope's location moves into scopeNames_
        // marked as declared. The symbol then switches to kManyScopes, which happens once.
        if (only != kManyScopes) {
            bool added = false;
            scopeNames_.findOrAdd(scopedKey(only, symbol), declaredLocation_[symbol] | kDeclaredBit,
                                  added);
            declaringScope_[symbol] = kManyScopes;
        }
        bool added = false;
        std::uint32_t& slot = scopeNames_.findOrAdd(scopedKey(scope, symbol), 0, added);
        if (added) {
            slot = newLocation(scopeRoot(scope));
        }
        // first is true only when this scope had not yet declared the name.
        first = (slot & kDeclaredBit) == 0;
        slot |= kDeclaredBit;
        location = slot & ~kDeclaredBit;
    }
    // The position of the last declaration as a parameter; a later plain one keeps it.
    if (first || parameter >= 0) {
        // Positions from 0x7FFF up do not fit the int16 field and are stored as -1, the same as no
        // parameter.
        locations_[location].parameter =
            parameter >= 0 && parameter < 0x7FFF ? static_cast<std::int16_t>(parameter) : -1;
    }
    if (!lua_) {
        markType(location, text);
    }
    return location;
}

void ValueFlow::markType(LocationId location, bool text) {
    // notText is only ever set, never cleared, so one non-text declaration makes the location
    // non-text for good.
    if (location != kNoLocation && !text) {
        locations_[location].notText = true;
    }
}

bool ValueFlow::isTextTyped(NodeIndex declaration, std::uint32_t typeToken) const {
    (void)declaration;
    // typeToken counts from 1, with 0 meaning no type token; for typeToken 5 the word read is
    // token 4. A missing or out-of-range type, and every Lua declaration, counts as possibly text.
    if (lua_ || typeToken == 0 || typeToken > tree_.tokenCount()) {
        return true;
    }
    return tree_.token(typeToken - 1).text(tree_.script()) == "string";
}

bool ValueFlow::jassReturnsText(FunctionId f) const {
    // `function f takes ... returns TYPE`: the word after `returns`, within the header.
    const syntax::Node& fn = tree_.node(graph_.functionNode(f));
    // The search stops two tokens per parameter plus eight past the header's first token. With 2
    // parameters it ends at fn.token + 12.
    const std::size_t limit =
        std::min<std::size_t>(tree_.tokenCount(), fn.token + 2 * tree_.list(fn.a).size() + 8);
    for (std::size_t t = fn.token + 1; t + 1 < limit; ++t) {
        if (tree_.token(static_cast<syntax::TokenIndex>(t)).text(tree_.script()) == "returns") {
            return tree_.token(static_cast<syntax::TokenIndex>(t + 1)).text(tree_.script()) ==
                   "string";
        }
    }
    // A header in which no `returns` is found is taken as possibly text.
    return true;
}

void ValueFlow::collectDeclarations() {
    for (FunctionId f = 0; f < graph_.functionCount(); ++f) {
        const syntax::Node& fn = tree_.node(graph_.functionNode(f));
        int position = 0;
        // parameterBegin_[f] is where f's parameters start in parameterLocations_. The push after
        // the loop closes the last range, so f's parameters run from parameterBegin_[f] up to
        // parameterBegin_[f + 1].
        parameterBegin_.push_back(static_cast<std::uint32_t>(parameterLocations_.size()));
        // A method's implicit self takes position 0, which shifts the written parameters by one.
        if ((fn.flags & syntax::kMethod) != 0) {
            parameterLocations_.push_back(declare(f, symbolOf("self"), position++));
        }
        for (const std::uint32_t param : tree_.list(fn.a)) {
            parameterLocations_.push_back(declare(f, symbolOfNode(param), position++,
                                                  isTextTyped(param, tree_.node(param).a)));
        }
        if (!lua_ && !jassReturnsText(f)) {
            markType(resultOf(f), false);
        }
        const NodeIndex name = tree_.functionRecord(graph_.functionNode(f)).name;
        // A Lua `local function name` declares its name in the enclosing function's scope, not its
        // own.
        if (lua_ && (fn.flags & syntax::kLocal) != 0 && name != syntax::kNoNode &&
            tree_.node(name).tag == NodeTag::name) {
            declare(graph_.parentOf(f), symbolOfNode(name), -1);
        }
    }
    parameterBegin_.push_back(static_cast<std::uint32_t>(parameterLocations_.size()));
    const auto declaring = [](NodeTag tag) {
        return tag == NodeTag::varDecl || tag == NodeTag::localAssign ||
               tag == NodeTag::genericFor || tag == NodeTag::numericFor;
    };
    // Every function's parameters were declared in the loop above, before any statement here.
    const std::vector<NodeIndex> nodes = nodesWhere(declaring);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        prefetchAhead(nodes, k);
        const NodeIndex i = nodes[k];
        const syntax::Node& n = tree_.node(i);
        switch (n.tag) {
        case NodeTag::varDecl:
            if ((n.flags & syntax::kLocal) != 0) {
                noteDeclared(
                    i, declare(graph_.enclosing(i), symbolOfNode(i), -1, isTextTyped(i, n.b)));
            } else if (!lua_) {
                // A non-local JASS variable is a global; in Lua a non-local varDecl declares
                // nothing here.
                const LocationId global = globalOf(symbolOfNode(i));
                markType(global, isTextTyped(i, n.b));
                noteDeclared(i, global);
            }
            break;
        case NodeTag::localAssign:
        case NodeTag::genericFor:
            for (const std::uint32_t name : tree_.list(n.a)) {
                noteDeclared(name, declare(graph_.enclosing(i), symbolOfNode(name), -1));
            }
            break;
        case NodeTag::numericFor:
            // The numeric loop's variable is declared but, unlike the other cases, not recorded
            // through noteDeclared.
            declare(graph_.enclosing(i), symbolOfNode(i), -1);
            break;
        default:
            break;
        }
    }
}

void ValueFlow::prefetchAhead(const std::vector<NodeIndex>& nodes, std::size_t k) const {
    // The nodes a pass works on are a scattered few, and each one's first miss is its main
    // token, then the name it spells: both are asked for some nodes ahead.
    constexpr std::size_t kTokenAhead = 8;
    // Tokens are fetched eight nodes ahead and texts four ahead, so each node's token was
    // requested four steps before its text is.
    constexpr std::size_t kTextAhead = 4;
    if (k + kTokenAhead < nodes.size()) {
        const syntax::TokenIndex t = tree_.node(nodes[k + kTokenAhead]).token;
        if (t < tree_.tokenCount()) {
            __builtin_prefetch(&tree_.token(t));
        }
    }
    if (k + kTextAhead < nodes.size()) {
        const syntax::TokenIndex t = tree_.node(nodes[k + kTextAhead]).token;
        if (t < tree_.tokenCount() && tree_.token(t).begin < tree_.script().size()) {
            __builtin_prefetch(tree_.script().data() + tree_.token(t).begin);
        }
    }
}

void ValueFlow::noteDeclared(NodeIndex node, LocationId location) {
    // Parameters are all declared before the statements are, so the position is final.
    if (node < nameLocations_.size() && location != kNoLocation) {
        nameLocations_[node] = location;
        nameParameters_[node] = locations_[location].parameter;
    }
}

LocationId ValueFlow::declaredAt(NodeIndex node, FunctionId in, bool local) {
    // A cached location is returned as is. Otherwise the name is looked up under root 0 as a
    // global, or under the function's scope root as a local.
    if (node < nameLocations_.size() && nameLocations_[node] != kUnresolved) {
        return nameLocations_[node];
    }
    return child(local ? scopeRoot(in) : 0, Sort::name, symbolOfNode(node));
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
    // A name no scope declares is a global: the scopes need no look. A name one scope
    // declares needs no hash lookup either.
    const FunctionId only = symbol < declaringScope_.size() ? declaringScope_[symbol] : kNoScope;
    // The loop walks outwards one enclosing scope per step, over at most kMaxDepth + 1 scopes. A
    // symbol that no scope declares skips the loop and becomes a global.
    for (std::uint32_t depth = 0; only != kNoScope && depth <= syntax::kMaxDepth; ++depth) {
        if (only != kManyScopes) {
            if (scope == only) {
                location = declaredLocation_[symbol];
            }
        } else if (const std::uint32_t* slot = scopeNames_.find(scopedKey(scope, symbol));
                   slot != nullptr && (*slot & kDeclaredBit) != 0) {
            location = *slot & ~kDeclaredBit;
        }
        if (location != kNoLocation) {
            // Only a declaration in `in` itself reports a parameter position, because an enclosing
            // function's parameter is not one of this function's parameters.
            if (scope == in) {
                found = locations_[location].parameter;
            }
            break;
        }
        // JASS has no nested scopes and the top level has no parent, so the walk stops at either.
        if (!lua_ || scope == kTopLevel) {
            break;
        }
        scope = graph_.parentOf(scope);
    }
    if (location == kNoLocation) {
        location = globalOf(symbol);
    }
    // The answer is cached only when `in` is the node's own function, because the same node read
    // for another function may resolve differently.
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
    // The text is copied into keyTexts_ and that copy is interned, since scratch_ is overwritten
    // by later calls.
    keyTexts_.push_back(scratch_);
    return symbols_.intern(keyTexts_.back());
}

LocationId ValueFlow::selfTable(FunctionId in) {
    // kUnknownSelf marks a function not yet worked out. It differs from kNoLocation, which means
    // worked out and found to have no table.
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
    // Storing kNoLocation first ends any recursion back into this function through locationOf.
    selfTables_[in] = kNoLocation; // while it is worked out (and when it is none)
    FunctionId f = in;
    // The walk goes outward to the nearest function whose first parameter is self, and gives up
    // after kMaxPathParts hops.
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
    // For `Class.prototype.method` the owner becomes `Class`. A field node's text is its last
    // part.
    if (owner != syntax::kNoNode && tree_.node(owner).tag == NodeTag::field &&
        tree_.text(owner) == "prototype") {
        owner = tree_.node(owner).a;
    }
    // The early returns here and above leave kNoLocation cached for `in`, so the search is not
    // repeated.
    if (owner == syntax::kNoNode || owner == path) {
        return kNoLocation;
    }
    // The owner path is resolved in the function enclosing the method.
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
    if (n.tag == NodeTag::name) {
        // In Lua, self inside a method of a named table is that table; without one, self resolves
        // like any other name.
        if (lua_ && tree_.text(expression) == "self") {
            // In a class's method, the class's table.
            const LocationId table = selfTable(in);
            if (table != kNoLocation) {
                return table;
            }
        }
        return resolveName(expression, in, nullptr);
    }
    if ((n.tag != NodeTag::field && n.tag != NodeTag::index) || n.a == syntax::kNoNode ||
        n.a == expression) {
        return kNoLocation;
    }
    // A field or index node, like a name, stands in one function: worked out once.
    const bool own = expression < nameLocations_.size() && in == graph_.enclosing(expression);
    if (own && nameLocations_[expression] != kUnresolved) {
        return nameLocations_[expression];
    }
    const LocationId base = locationOf(n.a, in);
    LocationId location = base; // a JASS array is one location, its elements
    if (n.tag == NodeTag::field) {
        location = child(base, Sort::field, symbolOfNode(expression));
    } else if (lua_) {
        // A Lua index with a string key is the same location as the field of that name, so t["x"]
        // and t.x share it. Any other key uses the table's single element location.
        const std::uint32_t key = keySymbol(n.b);
        location = key != Interner::kAbsent ? child(base, Sort::field, key)
                                            : child(base, Sort::element, 0);
    }
    if (own) {
        nameLocations_[expression] = location;
    }
    return location;
}

TextSetId ValueFlow::tableKeys(NodeIndex pathExpression) {
    const FunctionId in = graph_.enclosing(pathExpression);
    const LocationId table = locationOf(pathExpression, in);
    // Asking for the keys child creates it when it is missing. kNoTexts comes back only when the
    // path itself has no location.
    const LocationId keys = child(table, Sort::keys, 0);
    return keys == kNoLocation ? kNoTexts : locations_[keys].value.texts;
}

} // namespace quorvell::deep::flow
