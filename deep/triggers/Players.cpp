/*
 * Works out which 1-based player slots, clamped to 1..kMaxPlayerSlots, a player expression can
 * stand for. playersOf dispatches on the expression. A Player or ConvertedPlayer call with a
 * literal gives one slot, and one whose argument is a loop index gives the innermost matching
 * loop's range. A table element uses the constant offset PlayerTables learned from stores into
 * that table. A local name is followed back to its single assignment, at most kMaxVariableHops
 * times. AssignmentCounts and PlayerTables fill their maps on first query and keep them, so
 * callers pass the same objects across many expressions. Anything unmatched gives an empty set.
 */
#include "deep/triggers/Players.h"

namespace quorvell::deep::triggers {

namespace {

// A loop variable plus a constant, e.g. `i - 1` is {i, -1}.
struct IndexTerm {
    std::string_view variable;
    std::int64_t offset = 0;
};

// `GetForLoopIndexA()` and `GetForLoopIndexB()` with no arguments yield the names of the globals
// they read, so they match loops that count those globals by name.
std::string_view loopVariable(const SyntaxTree& tree, NodeIndex e) {
    e = unparen(tree, e);
    if (e == kNoNode) {
        return {};
    }
    const syntax::Node& n = tree.node(e);
    if (n.tag == NodeTag::name) {
        return tree.text(e);
    }
    const std::string_view callee = calleeName(tree, e);
    if (callee == "GetForLoopIndexA" && arguments(tree, e).empty()) {
        return "bj_forLoopAIndex";
    }
    if (callee == "GetForLoopIndexB" && arguments(tree, e).empty()) {
        return "bj_forLoopBIndex";
    }
    return {};
}

// `i`, `i + 2`, `i - 1`, `GetForLoopIndexA()`.
std::optional<IndexTerm> indexTerm(const SyntaxTree& tree, NodeIndex e) {
    e = unparen(tree, e);
    if (e == kNoNode) {
        return std::nullopt;
    }
    if (const std::string_view v = loopVariable(tree, e); !v.empty()) {
        return IndexTerm{v, 0};
    }
    const syntax::Node& n = tree.node(e);
    if (n.tag != NodeTag::binary) {
        return std::nullopt;
    }
    const Token& op = tree.token(n.token);
    const std::string_view v = loopVariable(tree, n.a);
    const auto c = integerLiteral(tree, n.b);
    // Only `variable + literal` or `variable - literal` pass; `2 + i` and `i * 2` are rejected.
    if (v.empty() || !c || (!op.is(Punct::plus) && !op.is(Punct::minus))) {
        return std::nullopt;
    }
    return IndexTerm{v, op.is(Punct::plus) ? *c : -*c};
}

// The integer `variable` holds when the statement at path[depth] starts: the nearest
// assignment before it at its own level or an outer one, when that is a literal.
std::optional<std::int64_t> valueBefore(const SyntaxTree& tree, const std::vector<PathStep>& path,
                                        std::size_t depth, std::string_view variable) {
    // An empty name, such as a bound that is no plain variable, has no value to look up.
    if (variable.empty()) {
        return std::nullopt;
    }
    NodeIndex value = kNoNode;
    if (assignmentBefore(tree, path, depth, variable, value) == kNoNode) {
        return std::nullopt;
    }
    // A non-literal assigned value gives nullopt through integerLiteral.
    return integerLiteral(tree, value);
}

// A bound: an integer literal, or a variable given one before the loop.
std::optional<std::int64_t> boundValue(const SyntaxTree& tree, const std::vector<PathStep>& path,
                                       std::size_t depth, NodeIndex e) {
    if (const auto literal = integerLiteral(tree, e)) {
        return literal;
    }
    return valueBefore(tree, path, depth, loopVariable(tree, e));
}

// The last value of `variable` a loop runs its body with, from its exit test `v > b`,
// `v >= b` or `v == b`.
std::optional<std::int64_t> lastFromExit(const SyntaxTree& tree, const std::vector<PathStep>& path,
                                         std::size_t depth, NodeIndex condition,
                                         std::string_view variable) {
    // The loop variable must stand on the left of the test; `12 < i` is not read.
    condition = unparen(tree, condition);
    if (condition == kNoNode || tree.node(condition).tag != NodeTag::binary) {
        return std::nullopt;
    }
    const syntax::Node& n = tree.node(condition);
    if (loopVariable(tree, n.a) != variable) {
        return std::nullopt;
    }
    const auto bound = boundValue(tree, path, depth, n.b);
    const Token& op = tree.token(n.token);
    if (!bound) {
        return std::nullopt;
    }
    // `i > 12` exits once i reaches 13, so 12 is the last value the body sees with a step of one.
    if (op.is(Punct::greater)) {
        return *bound;
    }
    // `i >= 12` and `i == 12` exit at 12, so the last value is 11.
    if (op.is(Punct::greaterEqual) || op.is(Punct::equal)) {
        return *bound - 1;
    }
    // Other operators, such as `<`, give no known last value.
    return std::nullopt;
}

bool isIncrement(const SyntaxTree& tree, NodeIndex stmt, std::string_view variable) {
    bool assigns = false;
    // assignedValue yields the value `stmt` gives `variable`, or kNoNode when it gives it none.
    const NodeIndex value = unparen(tree, assignedValue(tree, stmt, variable, assigns));
    if (value == kNoNode || tree.node(value).tag != NodeTag::binary) {
        return false;
    }
    const auto term = indexTerm(tree, value);
    // Only `v = v + 1`, possibly in parentheses, counts; `v = 1 + v` does not.
    return term && term->variable == variable && term->offset == 1;
}

// The exit test of a loop body: JASS `exitwhen c`; Lua `if c then break end`.
NodeIndex exitCondition(const SyntaxTree& tree, NodeIndex stmt) {
    const syntax::Node& n = tree.node(stmt);
    if (n.tag == NodeTag::exitwhen) {
        return n.a;
    }
    if (n.tag == NodeTag::ifStatement) {
        const auto clauses = tree.list(n.a);
        if (clauses.size() == 1) {
            const syntax::Node& clause = tree.node(clauses[0]);
            const auto body = tree.list(clause.b);
            if (body.size() == 1 && tree.node(body[0]).tag == NodeTag::breakStatement) {
                return clause.a;
            }
        }
    }
    return kNoNode;
}

struct Range {
    std::int64_t first;
    std::int64_t last;
};

// The values a counting loop (JASS loop, Lua while) gives `variable`.
std::optional<Range> countingLoop(const SyntaxTree& tree, const std::vector<PathStep>& path,
                                  std::size_t depth, NodeIndex loop, std::string_view variable) {
    const syntax::Node& n = tree.node(loop);
    std::optional<std::int64_t> last;
    bool increments = false;
    // Only the first exit test in the body is used, while an increment anywhere in the body
    // counts.
    for (const std::uint32_t stmt : tree.list(n.b)) {
        const NodeIndex condition = exitCondition(tree, stmt);
        if (condition != kNoNode && !last) {
            last = lastFromExit(tree, path, depth, condition, variable);
        }
        increments = increments || isIncrement(tree, stmt, variable);
    }
    // Example: `set i = 1`, then `loop`, `exitwhen i > 4`, `set i = i + 1` gives {1, 4}.
    const auto first = valueBefore(tree, path, depth, variable);
    if (!last || !first || !increments) {
        return std::nullopt;
    }
    return Range{*first, *last};
}

std::optional<Range> numericFor(const SyntaxTree& tree, const std::vector<PathStep>& path,
                                std::size_t depth, NodeIndex loop, std::string_view variable) {
    // A numericFor's main token is its variable's name, so this checks that the loop counts that
    // variable.
    if (tree.text(loop) != variable) {
        return std::nullopt;
    }
    const auto limits = tree.list(tree.node(loop).a);
    // Two limits means Lua's default step of 1; an explicit step must be the literal 1. Example:
    // `for i = 0, 11` gives {0, 11}.
    if (limits.size() < 2 || (limits.size() == 3 && integerLiteral(tree, limits[2]) != 1)) {
        return std::nullopt;
    }
    const auto first = boundValue(tree, path, depth, limits[0]);
    const auto last = boundValue(tree, path, depth, limits[1]);
    if (!first || !last) {
        return std::nullopt;
    }
    return Range{*first, *last};
}

// Clamps the range to 1..kMaxPlayerSlots; first > last, or a range entirely outside, gives an
// empty set.
PlayerSet inRange(std::int64_t first, std::int64_t last) {
    PlayerSet out;
    for (std::int64_t p = std::max<std::int64_t>(first, 1);
         p <= std::min<std::int64_t>(last, kMaxPlayerSlots); ++p) {
        out.push_back(static_cast<std::uint8_t>(p));
    }
    return out;
}

// Player variables followed back to the value they were given, at most this many times.
constexpr int kMaxVariableHops = 4;

// Declared ahead because playersOfVariable and playersOf call each other.
PlayerSet playersOf(const ProgramGraph& graph, NodeIndex playerExpression,
                    AssignmentCounts& assignments, PlayerTables& tables, int hops);

// A local given one player where it is declared or set before its use. Only a variable its
// function assigns exactly once: then the assignment before the use is the one it holds.
PlayerSet playersOfVariable(const ProgramGraph& graph, NodeIndex name,
                            AssignmentCounts& assignments, PlayerTables& tables, int hops) {
    const SyntaxTree& tree = graph.tree();
    const std::string_view variable = tree.text(name);
    const FunctionId f = graph.enclosing(name);
    // AssignmentCounts counts each `name =` pair inside the function, declarations with an initial
    // value included. So exactly one means the assignment found before the use is the only one.
    if (hops >= kMaxVariableHops || f == kTopLevel || assignments.of(f, variable) != 1) {
        return {};
    }
    const std::vector<PathStep> path = statementPath(graph, name);
    NodeIndex value = kNoNode;
    // Depth path.size() - 1 is the innermost statement holding the use, so the search starts from
    // there.
    if (path.empty() || assignmentBefore(tree, path, path.size() - 1, variable, value) == kNoNode ||
        value == kNoNode) {
        return {};
    }
    return playersOf(graph, value, assignments, tables, hops + 1);
}

// The players `term` gives at node `at`, each number shifted by `shift`: the values of
// the innermost counting loop over its variable.
PlayerSet playersOverLoop(const ProgramGraph& graph, NodeIndex at, const IndexTerm& term,
                          std::int64_t shift) {
    const SyntaxTree& tree = graph.tree();
    const std::vector<PathStep> path = statementPath(graph, at);
    // Walks from the innermost enclosing statement outward; `d-- > 0` visits d = size-1 down to 0.
    for (std::size_t d = path.size(); d-- > 0;) {
        // Each path step names a statement list and a position in it, which together pick the
        // enclosing statement at that level.
        const NodeIndex stmt = tree.list(path[d].list)[path[d].position];
        const NodeTag tag = tree.node(stmt).tag;
        std::optional<Range> range;
        if (tag == NodeTag::loop || tag == NodeTag::whileLoop) {
            range = countingLoop(tree, path, d, stmt, term.variable);
        } else if (tag == NodeTag::numericFor) {
            range = numericFor(tree, path, d, stmt, term.variable);
        } else {
            continue;
        }
        if (range) {
            // The offset and shift move both ends. Example: `Player(i - 1)` in `for i = 1, 12`
            // gives 1 - 1 + 1 .. 12 - 1 + 1, slots 1..12.
            return inRange(range->first + term.offset + shift, range->last + term.offset + shift);
        }
        // An outer loop cannot be what gives the variable these values, so the walk stops. A JASS
        // or while loop that failed lets the walk go on outward.
        if (tag == NodeTag::numericFor && tree.text(stmt) == term.variable) {
            return {}; // a loop over the variable whose bounds are unknown
        }
    }
    return {};
}

// The table's last name: `ps` in `ps[i]`, `Players` in `____exports.Players[i + 1]`.
std::string_view tableName(const SyntaxTree& tree, NodeIndex object) {
    // A field node's text is its field's name token, so a path yields its last name.
    object = unparen(tree, object);
    if (object == kNoNode) {
        return {};
    }
    const NodeTag tag = tree.node(object).tag;
    return tag == NodeTag::name || tag == NodeTag::field ? tree.text(object) : std::string_view();
}

// The player call a stored value is: `Player(i)`, `ConvertedPlayer(i)`, and w3ts's
// `MapPlayer:fromHandle(Player(i))`; kNoNode for anything else.
NodeIndex playerCall(const SyntaxTree& tree, NodeIndex value) {
    // A fromHandle call with one argument is unwrapped first, so its inner player call is what is
    // checked.
    value = unparen(tree, value);
    if (value != kNoNode && calleeName(tree, value) == "fromHandle" &&
        arguments(tree, value).size() == 1) {
        value = unparen(tree, arguments(tree, value)[0]);
    }
    if (value == kNoNode || tree.node(value).tag != NodeTag::call ||
        arguments(tree, value).size() != 1) {
        return kNoNode;
    }
    const std::string_view callee = calleeName(tree, value);
    return callee == "Player" || callee == "ConvertedPlayer" ? value : kNoNode;
}

// 1 for Player (0-based), 0 for ConvertedPlayer.
std::int64_t playerBase(const SyntaxTree& tree, NodeIndex call) {
    // Example: `Player(0)` is slot 0 + 1 = 1, and `ConvertedPlayer(1)` is slot 1 + 0 = 1.
    return calleeName(tree, call) == "Player" ? 1 : 0;
}

PlayerSet playersOf(const ProgramGraph& graph, NodeIndex playerExpression,
                    AssignmentCounts& assignments, PlayerTables& tables, int hops) {
    const SyntaxTree& tree = graph.tree();
    const NodeIndex e = unparen(tree, playerExpression);
    if (e == kNoNode) {
        return {};
    }
    const NodeTag tag = tree.node(e).tag;
    if (tag == NodeTag::name) {
        return playersOfVariable(graph, e, assignments, tables, hops);
    }
    if (tag == NodeTag::index) {
        // delta is nullopt for a table with no consistent offset; the element's slots are then
        // unknown.
        const auto delta = tables.delta(tableName(tree, tree.node(e).a));
        const NodeIndex key = tree.node(e).b;
        if (!delta) {
            return {};
        }
        // Example: with stores `ps[i] = Player(i - 1)`, the delta is 0, so `ps[1]` is slot 1.
        if (const auto k = integerLiteral(tree, key)) {
            return inRange(*k + *delta, *k + *delta);
        }
        const auto term = indexTerm(tree, key);
        return term ? playersOverLoop(graph, e, *term, *delta) : PlayerSet{};
    }
    // Only an expression that is itself a one-argument Player or ConvertedPlayer call goes on.
    if (playerCall(tree, e) != e) {
        return {};
    }
    const std::int64_t base = playerBase(tree, e);
    const NodeIndex arg = arguments(tree, e)[0];
    if (const auto number = integerLiteral(tree, arg)) {
        return inRange(*number + base, *number + base);
    }
    const auto term = indexTerm(tree, arg);
    return term ? playersOverLoop(graph, e, *term, base) : PlayerSet{};
}

} // namespace

std::uint32_t AssignmentCounts::of(FunctionId f, std::string_view name) {
    // Each function's tokens are counted once; later queries for it read the stored map.
    const auto [at, added] = counts_.try_emplace(f);
    if (added) {
        const SyntaxTree& tree = graph_.tree();
        const NodeIndex fn = graph_.functionNode(f);
        const syntax::TokenIndex last = tree.functionRecord(fn).lastToken;
        // Scans from the function's main token up to its last token, counting every name directly
        // followed by `=`. Field names such as `x` in `t.x = 1` count too.
        for (syntax::TokenIndex t = tree.node(fn).token; t < last && t + 1 < tree.tokenCount();
             ++t) {
            const Token& token = tree.token(t);
            if (token.kind == TokenKind::name && tree.token(t + 1).is(Punct::assign)) {
                ++at->second[token.text(tree.script())];
            }
        }
    }
    const auto found = at->second.find(name);
    return found == at->second.end() ? 0 : found->second;
}

std::optional<std::int64_t> PlayerTables::delta(std::string_view name) {
    // An empty name returns before anything is collected.
    if (name.empty()) {
        return std::nullopt;
    }
    if (!collected_) {
        collect();
    }
    const auto found = deltas_.find(name);
    return found == deltas_.end() ? std::nullopt : found->second;
}

void PlayerTables::collect() {
    collected_ = true;
    const SyntaxTree& tree = graph_.tree();
    // Every assign node in the whole tree is scanned; node 0 is the chunk and is skipped.
    for (NodeIndex i = 1; i < tree.nodeCount(); ++i) {
        const syntax::Node& n = tree.node(i);
        if (n.tag != NodeTag::assign) {
            continue;
        }
        const auto targets = tree.list(n.a);
        const auto values = tree.list(n.b);
        for (std::size_t k = 0; k < targets.size(); ++k) {
            const NodeIndex target = unparen(tree, targets[k]);
            if (target != kNoNode && tree.node(target).tag == NodeTag::index) {
                // Targets and values pair by position; a target with no value gets kNoNode, which
                // playerCall rejects.
                noteStore(target, k < values.size() ? values[k] : kNoNode);
            }
        }
    }
}

void PlayerTables::noteStore(NodeIndex target, NodeIndex value) {
    const SyntaxTree& tree = graph_.tree();
    const std::string_view name = tableName(tree, tree.node(target).a);
    if (name.empty()) {
        return;
    }
    // Index k holds player k + d when the key and the player's argument are the same
    // variable (or literals) apart by a constant.
    std::optional<std::int64_t> d;
    // A stored value that is no player call leaves d as nullopt, which marks the table unknown.
    const NodeIndex call = playerCall(tree, value);
    if (call != kNoNode) {
        const NodeIndex key = tree.node(target).b;
        const NodeIndex arg = arguments(tree, call)[0];
        const std::int64_t base = playerBase(tree, call);
        const auto keyNumber = integerLiteral(tree, key);
        const auto argNumber = integerLiteral(tree, arg);
        const auto keyTerm = indexTerm(tree, key);
        const auto argTerm = indexTerm(tree, arg);
        // Example: key `i`, value `Player(i - 1)`: d = -1 + 1 - 0 = 0. Key `3`, value `Player(2)`:
        // d = 2 + 1 - 3 = 0.
        if (keyNumber && argNumber) {
            d = *argNumber + base - *keyNumber;
        } else if (keyTerm && argTerm && keyTerm->variable == argTerm->variable) {
            d = argTerm->offset + base - keyTerm->offset;
        }
    }
    // The first store sets the table's delta, and any later store that disagrees resets it to
    // nullopt. Since nullopt then differs from any number, once unknown it stays unknown.
    const auto [at, added] = deltas_.try_emplace(name, d);
    if (!added && at->second != d) {
        at->second = std::nullopt;
    }
}

PlayerSet playersOf(const ProgramGraph& graph, NodeIndex playerExpression,
                    AssignmentCounts& assignments, PlayerTables& tables) {
    // The public entry starts with zero variable hops.
    return playersOf(graph, playerExpression, assignments, tables, 0);
}

} // namespace quorvell::deep::triggers
