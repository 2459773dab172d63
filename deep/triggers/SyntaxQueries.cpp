/*
 * Answers small queries over the syntax tree and program graph, each bounded by a fixed limit. The
 * first group reads single call and literal nodes: `unparen` strips brackets, `calleeName` and
 * `arguments` accept only call and method-call nodes, and `argumentFor` maps a parameter index to
 * the argument a call passes for it. `integerLiteral` and `stringLiteral` decode literals
 * according to the script's language. `VariableScopes::scopeOf` walks from a function out through
 * its parents, checking parameters first and then a cached, sorted list of locals that
 * `declaredLocals` gathers from the function's statements.
 */
#include "deep/triggers/SyntaxQueries.h"

#include "deep/Literals.h"

#include <algorithm>

namespace quorvell::deep::triggers {

namespace {

// Caps `unparen`: a chain deeper than this returns the node found after this many steps, still
// wrapped in brackets.
constexpr int kMaxParens = 64;
// Statements read when listing the locals one function declares.
constexpr std::size_t kMaxLocalScan = std::size_t{1} << 20;

// The names `f` declares as locals (not those of functions inside it), unsorted.
std::vector<std::string_view> declaredLocals(const ProgramGraph& graph, FunctionId f) {
    const SyntaxTree& tree = graph.tree();
    std::vector<std::string_view> names;
    // A stack of statement lists still to read, starting with the function's body; nested bodies
    // are pushed as their statements are met.
    std::vector<syntax::ListIndex> lists{flow::functionBody(graph, f)};
    std::size_t budget = kMaxLocalScan;
    const auto addAll = [&](syntax::ListIndex nameList) {
        for (const std::uint32_t target : tree.list(nameList)) {
            names.push_back(tree.text(target));
        }
    };
    // The budget counts statements across every list together, so a very large function yields
    // only the names found before it ran out.
    while (!lists.empty() && budget > 0) {
        const syntax::ListIndex list = lists.back();
        lists.pop_back();
        for (const std::uint32_t stmt : tree.list(list)) {
            if (budget-- == 0) {
                break;
            }
            const syntax::Node& n = tree.node(stmt);
            // For a local variable declaration and for a numeric `for`, the declared name is read
            // as the statement node's own text.
            if (n.tag == NodeTag::varDecl && (n.flags & syntax::kLocal) != 0) {
                names.push_back(tree.text(stmt));
            } else if (n.tag == NodeTag::localAssign || n.tag == NodeTag::genericFor) {
                addAll(n.a);
            } else if (n.tag == NodeTag::numericFor) {
                names.push_back(tree.text(stmt));
            } else if (n.tag == NodeTag::function && (n.flags & syntax::kLocal) != 0) {
                const NodeIndex fname = tree.functionRecord(stmt).name;
                if (fname != kNoNode) {
                    names.push_back(tree.text(fname));
                }
            }
            // Nested bodies are pushed so that locals declared inside blocks and loops also count
            // as the function's locals, whichever block they sit in.
            forEachBody(tree, stmt, [&](syntax::ListIndex body) { lists.push_back(body); });
        }
    }
    return names;
}

} // namespace

NodeIndex unparen(const SyntaxTree& tree, NodeIndex expression) {
    // Example: `((x))` takes two steps and returns `x`; a node that is not a bracket is returned
    // unchanged.
    for (int i = 0; i < kMaxParens && expression != kNoNode; ++i) {
        const syntax::Node& n = tree.node(expression);
        if (n.tag != NodeTag::paren) {
            break;
        }
        expression = n.a;
    }
    return expression;
}

std::string_view calleeName(const SyntaxTree& tree, NodeIndex call) {
    const syntax::Node& n = tree.node(call);
    if (n.tag != NodeTag::call && n.tag != NodeTag::methodCall) {
        return {};
    }
    const Token& t = tree.token(n.token);
    return t.kind == TokenKind::name ? t.text(tree.script()) : std::string_view{};
}

std::span<const std::uint32_t> arguments(const SyntaxTree& tree, NodeIndex call) {
    const syntax::Node& n = tree.node(call);
    if (n.tag != NodeTag::call && n.tag != NodeTag::methodCall) {
        return {};
    }
    return tree.list(n.b);
}

NodeIndex argumentFor(const SyntaxTree& tree, NodeIndex call, int index) {
    if (index < 0) {
        return kNoNode;
    }
    const syntax::Node& n = tree.node(call);
    const auto args = arguments(tree, call);
    // A method call's object is parameter 0, so its explicit arguments shift by one: in `o:m(a,
    // b)` index 0 gives `o` and index 1 gives `a`, while in `f(a, b)` index 1 gives `b`.
    if (n.tag == NodeTag::methodCall) {
        if (index == 0) {
            return n.a;
        }
        --index;
    }
    return static_cast<std::size_t>(index) < args.size() ? args[static_cast<std::size_t>(index)]
                                                         : kNoNode;
}

std::optional<std::int64_t> integerLiteral(const SyntaxTree& tree, NodeIndex expression) {
    expression = unparen(tree, expression);
    if (expression == kNoNode) {
        return std::nullopt;
    }
    const syntax::Node& n = tree.node(expression);
    if (n.tag == NodeTag::integer) {
        return integerValue(tree.text(expression));
    }
    // Only a minus directly over an integer is read, so `-(5)` gives -5, but `- -5` or `-x` give
    // nothing.
    if (n.tag == NodeTag::unary && tree.token(n.token).is(Punct::minus)) {
        const NodeIndex inner = unparen(tree, n.a);
        if (inner != kNoNode && tree.node(inner).tag == NodeTag::integer) {
            if (const auto v = integerValue(tree.text(inner))) {
                return -*v;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> stringLiteral(const SyntaxTree& tree, NodeIndex expression) {
    expression = unparen(tree, expression);
    if (expression == kNoNode || tree.node(expression).tag != NodeTag::string) {
        return std::nullopt;
    }
    const Token& token = tree.token(tree.node(expression).token);
    const std::string_view text = token.text(tree.script());
    // The unterminated flag is passed on so each decoder can read a string that runs to the end of
    // the script.
    const bool terminated = (token.flags & kUnterminated) == 0;
    if (tree.language() == ScriptLanguage::jass) {
        return jassStringValue(text, terminated);
    }
    if (token.kind == TokenKind::longString) {
        return luaLongStringValue(text, terminated);
    }
    return luaStringValue(text, terminated);
}

const std::vector<std::string_view>& VariableScopes::localsOf(FunctionId f) {
    const auto found = locals_.find(f);
    if (found != locals_.end()) {
        return found->second;
    }
    std::vector<std::string_view> names = declaredLocals(graph_, f);
    // Sorting and removing duplicates let `scopeOf` use a binary search; a name declared twice is
    // listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return locals_.emplace(f, std::move(names)).first->second;
}

FunctionId VariableScopes::scopeOf(FunctionId usedIn, std::string_view name) {
    FunctionId scope = usedIn;
    // Parameters are checked before locals at each level. Reaching the top level, or 64 levels,
    // gives kTopLevel, which treats the name as a global.
    for (int depth = 0; scope != kTopLevel && depth < 64; ++depth) {
        if (graph_.parameterIndex(scope, name) >= 0) {
            return scope;
        }
        const auto& names = localsOf(scope);
        if (std::binary_search(names.begin(), names.end(), name)) {
            return scope;
        }
        scope = graph_.parentOf(scope);
    }
    return kTopLevel;
}

} // namespace quorvell::deep::triggers
