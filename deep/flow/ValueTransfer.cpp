// The transfer rules of the value flow: what an expression holds, given what the
// locations it reads hold (the table in ValueFlow.h).
#include "deep/flow/ValueFlow.h"

#include "deep/Literals.h"
#include "deep/flow/LuaPatterns.h"

namespace quorvell::deep::flow {

using syntax::NodeTag;

namespace {

// These are the string operations evalBuiltin recognises: a prefix, any other piece, lower case,
// upper case, a case not known from the code, a split into words, and no change.
enum class Op : std::uint8_t { start, piece, lower, upper, anyCase, words, same };

Value transformed(TextStore& texts, Value v, Op op) {
    switch (op) {
    case Op::start:
    case Op::piece:
        // A piece of a literal is no text of the script: unknown.
        v.texts = v.texts == kNoTexts ? kNoTexts : kTopTexts;
        // substringOf is told whether the piece starts at the first character. The parameter's
        // shape is transformed alike, so a wrapper's result keeps its context.
        v.shape = substringOf(v.shape, op == Op::start);
        v.paramShape = substringOf(v.paramShape, op == Op::start);
        break;
    case Op::lower:
    case Op::upper:
    case Op::anyCase:
        // A fixed case folds each known text, while an unknown case flag leaves only unknown text,
        // or none when there was none.
        v.texts = op == Op::anyCase ? (v.texts == kNoTexts ? kNoTexts : kTopTexts)
                                    : texts.folded(v.texts, op == Op::upper);
        v.shape = foldedOf(v.shape);
        v.paramShape = foldedOf(v.paramShape);
        break;
    case Op::words:
        // Each word is a piece of the text, so known texts become unknown and an empty set stays
        // empty.
        v.texts = v.texts == kNoTexts ? kNoTexts : kTopTexts;
        v.shape = wordsOf(v.shape);
        v.paramShape = wordsOf(v.paramShape);
        break;
    case Op::same:
        break;
    }
    return v;
}

// Whether `last` ends one of the paths evalBuiltin knows (`string.sub`, `tostring`, ...).
bool isStringFunctionName(std::string_view last) {
    if (last.starts_with("__TS__String")) {
        return true;
    }
    return last == "sub" || last == "lower" || last == "upper" || last == "gmatch" ||
           last == "match" || last == "tostring";
}

} // namespace

Value ValueFlow::read(LocationId location, FunctionId in) {
    if (location == kNoLocation) {
        return topValue();
    }
    Location& at = locations_[location];
    // recording_ all ones means nothing is being recorded. Otherwise the current recorder is
    // linked onto this location's dependents list, skipped when it was also the last to read the
    // location.
    if (recording_ != 0xFFFFFFFFu && at.lastReader != recording_) {
        at.lastReader = recording_;
        dependents_.push_back(Dependent{recording_, at.firstDependent});
        at.firstDependent = static_cast<std::uint32_t>(dependents_.size() - 1);
    }
    Value v = at.value;
    // Parameter indices belong to the location's owner, so a read from another function drops
    // them.
    if (at.owner != in) {
        v.param = kNoParam;
        v.paramShape = 0;
    }
    return v;
}

bool ValueFlow::stringLiteral(NodeIndex expression, std::string& out) const {
    if (expression == syntax::kNoNode || tree_.node(expression).tag != NodeTag::string) {
        return false;
    }
    const Token& t = tree_.token(tree_.node(expression).token);
    const std::string_view text = t.text(tree_.script());
    const bool terminated = (t.flags & kUnterminated) == 0;
    // JASS and Lua quote differently, and Lua long strings have their own decoder. Each decoder is
    // told whether the closing quote is present.
    if (!lua_) {
        out = jassStringValue(text, terminated);
    } else if (t.kind == TokenKind::longString) {
        out = luaLongStringValue(text, terminated);
    } else {
        out = luaStringValue(text, terminated);
    }
    return true;
}

bool ValueFlow::isInteger(NodeIndex expression, std::int64_t value) const {
    if (expression == syntax::kNoNode || tree_.node(expression).tag != NodeTag::integer) {
        return false;
    }
    const auto v = integerValue(nodeText(tree_, expression));
    return v && *v == value;
}

int ValueFlow::indexPosition(NodeIndex key) const {
    if (key == syntax::kNoNode || tree_.node(key).tag != NodeTag::integer) {
        return -1;
    }
    // The result is -1 for a key that is not an integer literal, 0 for the first element (1 in
    // Lua, 0 in JASS), and 1 for any other integer. Lua t[2] gives 1 and JASS a[0] gives 0.
    return isInteger(key, lua_ ? 1 : 0) ? 0 : 1;
}

Value ValueFlow::literalValue(NodeIndex literal) {
    bool added = false;
    // Each literal node's text set is made once and cached in literals_.
    std::uint32_t& set = literals_.findOrAdd(literal, kNoTexts, added);
    if (added) {
        // A quoted literal without a backslash is its text between the quotes as written
        // (what the decoders give for it): no copy needed. Nothing is added to literals_
        // in between.
        const Token& t = tree_.token(tree_.node(literal).token);
        const std::string_view written = t.text(tree_.script());
        // close counts the closing quote. For `"ab"` the size is 4 and close is 1, so the text is
        // substr(1, 2), giving ab; the unterminated `"ab` has size 3 and close 0, and gives the
        // same.
        const std::size_t close = (t.flags & kUnterminated) == 0 ? 1 : 0;
        // A backslash or a long string needs the full decoder.
        if (t.kind != TokenKind::longString && written.size() >= 1 + close &&
            written.find('\\') == std::string_view::npos) {
            set = texts_.single(written.substr(1, written.size() - 1 - close));
        } else {
            std::string text;
            stringLiteral(literal, text);
            set = texts_.single(text);
        }
    }
    // A literal has no message shape and comes from no parameter.
    return Value{set, 0, kNoParam, 0};
}

bool ValueFlow::maybeText(NodeIndex expression) {
    if (expression == syntax::kNoNode || expression >= tree_.nodeCount()) {
        return false;
    }
    switch (tree_.node(expression).tag) {
    case NodeTag::integer:
    case NodeTag::real:
    // Numbers, literal words, unary results, function references, functions and tables are taken
    // as never text.
    case NodeTag::literal:
    case NodeTag::unary:
    case NodeTag::functionRef:
    case NodeTag::function:
    case NodeTag::table:
        return false;
    case NodeTag::name:
        // In JASS a name is non-text only when a declaration marked its location so; a Lua name is
        // always possibly text.
        if (!lua_) {
            const LocationId at = resolveName(expression, graph_.enclosing(expression), nullptr);
            return at == kNoLocation || !locations_[at].notText;
        }
        return true;
    default:
        return true;
    }
}

Value ValueFlow::eval(NodeIndex expression, FunctionId in, std::uint32_t depth) {
    if (expression == syntax::kNoNode || expression >= tree_.nodeCount() ||
        depth > kMaxExpressionDepth) {
        return topValue();
    }
    const syntax::Node& n = tree_.node(expression);
    switch (n.tag) {
    case NodeTag::string:
        return literalValue(expression);
    case NodeTag::name: {
        int parameter = -1;
        const LocationId at = resolveName(expression, in, &parameter);
        NodeIndex stored = syntax::kNoNode;
        // A local whose last store surely ran is read as the stored expression. storeHops_ bounds
        // how deeply such hops nest, since that expression may itself read such a local.
        if (storeHops_ < kMaxStoreHops && storedBefore(expression, at, in, stored)) {
            ++storeHops_;
            const Value v = eval(stored, in, depth + 1);
            --storeHops_;
            return v;
        }
        const Value v = read(at, in);
        // A parameter's read is joined with paramValue for its position.
        return parameter < 0 ? v
                             : texts_.join(v, paramValue(static_cast<std::uint32_t>(parameter)));
    }
    case NodeTag::literal: {
        const std::string_view word = nodeText(tree_, expression);
        // nil and null give the empty value, and any other literal word gives the unknown one.
        return word == "null" || word == "nil" ? Value{} : topValue();
    }
    case NodeTag::paren:
        return eval(n.a, in, depth + 1);
    case NodeTag::field:
        return read(locationOf(expression, in), in);
    case NodeTag::index:
        return evalIndex(expression, in, depth);
    case NodeTag::call:
    case NodeTag::methodCall:
        return evalCall(expression, in, depth);
    case NodeTag::binary: {
        const Token& op = tree_.token(n.token);
        if (op.kind == TokenKind::name) {
            const std::string_view word = op.text(tree_.script());
            // `a or b` may be either side, so both are joined. `a and b` can be text only through
            // b, so only b is kept; any other word operator is unknown.
            if (word == "or") {
                return texts_.join(eval(n.a, in, depth + 1), eval(n.b, in, depth + 1));
            }
            if (word == "and") {
                return eval(n.b, in, depth + 1);
            }
            return topValue();
        }
        // Concatenation is `..` in Lua and `+` in JASS.
        if ((lua_ && op.is(Punct::concat)) || (!lua_ && op.is(Punct::plus))) {
            const Value a = eval(n.a, in, depth + 1);
            const Value b = eval(n.b, in, depth + 1);
            if (a.shape != 0 || b.shape != 0) {
                return topValue(); // the message joined with more is no longer the message
            }
            // The result is the concatenation of the two sides' known text sets.
            return Value{texts_.concat(a.texts, b.texts), 0, kNoParam, 0};
        }
        return topValue();
    }
    default:
        return topValue();
    }
}

Value ValueFlow::evalIndex(NodeIndex expression, FunctionId in, std::uint32_t depth) {
    const syntax::Node& n = tree_.node(expression);
    const int position = indexPosition(n.b);
    // A JASS array is one location for all of its elements, so the whole is read and its shape
    // narrowed to the indexed position.
    if (!lua_) {
        Value v = read(locationOf(expression, in), in);
        v.shape = elementsOf(v.shape, position);
        return v;
    }
    if (n.a == syntax::kNoNode || depth > kMaxExpressionDepth) {
        return topValue();
    }
    const NodeTag objectTag = tree_.node(n.a).tag;
    if (objectTag == NodeTag::call || objectTag == NodeTag::methodCall) {
        // `__TS__StringSplit(msg, " ")[1]`, `split(msg)[2]`: an element of what it returns.
        constexpr Shape kAnyWords = kWords | (kWords << 4);
        // kAnyWords is the words shape in either four-bit half. The call's own value supplies a
        // word list it may return, beside the callees' element results.
        const Value list = eval(n.a, in, depth + 1);
        Value v = elementsOfCall(n.a, in);
        v.shape = elementsOf(v.shape, position) | elementsOf(list.shape & kAnyWords, position);
        // When the callees give no parameter but the call's value is a parameter's word list, the
        // element keeps that parameter with the narrowed word shape.
        if (v.param == kNoParam && list.paramIndex() >= 0 && (list.paramShape & kAnyWords) != 0) {
            v.param = list.param;
            v.paramShape = elementsOf(list.paramShape & kAnyWords, position);
        } else {
            v.paramShape = elementsOf(v.paramShape, position);
        }
        return v;
    }
    const LocationId base = locationOf(n.a, in);
    if (base == kNoLocation) {
        return topValue();
    }
    // The field of a string key, else the elements (locationOf keeps either per node).
    const LocationId at = locationOf(expression, in);
    // A string key names a field, which is read as is. Any other key also takes the words of the
    // table as a whole, narrowed to the position.
    if (n.b != syntax::kNoNode && tree_.node(n.b).tag == NodeTag::string) {
        return read(at, in);
    }
    Value v = read(at, in);
    v.shape = elementsOf(v.shape, position);
    const Value table = read(base, in);
    v.shape |= elementsOf(table.shape & (kWords | (kWords << 4)), position);
    return v;
}

Value ValueFlow::evalCall(NodeIndex call, FunctionId in, std::uint32_t depth) {
    Value out;
    // Known string functions are handled first, and a call with no resolved callee is unknown.
    if (evalBuiltin(call, in, depth, out)) {
        return out;
    }
    if (graph_.callees(call).empty()) {
        return topValue();
    }
    return fromCallees(call, in, depth, false);
}

Value ValueFlow::elementsOfCall(NodeIndex call, FunctionId in) {
    return fromCallees(call, in, 0, true);
}

Value ValueFlow::fromCallees(NodeIndex call, FunctionId in, std::uint32_t depth, bool elements) {
    Value out;
    for (const FunctionId f : graph_.callees(call)) {
        // A callee without a result location adds unknown to a plain call but nothing to an
        // element read.
        const LocationId result = elements ? child(resultOf(f), Sort::element, 0) : resultOf(f);
        if (result == kNoLocation) {
            if (!elements) {
                out = texts_.join(out, topValue()); // what nothing names is unknown
            }
            continue;
        }
        const Value returned = read(result, in);
        const Value own = locations_[result].value;
        // A result not tied to a parameter, or a call of the current function, is used as read.
        if (own.paramIndex() < 0 || f == in) {
            out = texts_.join(out, returned);
            continue;
        }
        // A function returning its parameter i (through SubString, StringCase, ...), or a
        // table of its words, returns this call's argument i so transformed: a wrapper of
        // the natives keeps context.
        const Value argument =
            eval(argumentAt(call, static_cast<std::uint32_t>(own.paramIndex())), in, depth + 1);
        out = texts_.join(out, throughParameter(argument, own.paramShape));
    }
    return out;
}

Value ValueFlow::throughParameter(const Value& argument, Shape through) {
    constexpr Shape kWholeEitherCase = kWhole | (kWhole << 4);
    Value v = argument;
    v.shape = composed(argument.shape, through);
    v.paramShape = composed(argument.paramShape, through);
    // Any shape beyond the whole text, in either case, means a piece of the argument, whose texts
    // are then unknown; kNoTexts stays kNoTexts.
    if ((through & ~kWholeEitherCase) != 0 && v.texts != kNoTexts) {
        v.texts = kTopTexts; // a piece of a text is no text of the script
    }
    return v;
}

bool ValueFlow::evalBuiltin(NodeIndex call, FunctionId in, std::uint32_t depth, Value& out) {
    const syntax::Node& n = tree_.node(call);
    const std::string_view name = nodeText(tree_, call);
    NodeIndex subject = argumentAt(call, 0); // the string operated on
    NodeIndex from = argumentAt(call, 1);    // offset, case flag
    Op op = Op::same;
    if (n.tag == NodeTag::methodCall) {
        // A Lua method call is taken as a string method only when no function of the script is its
        // callee; JASS method calls never are.
        if (!lua_ || !graph_.callees(call).empty()) {
            return false;
        }
        if (name == "sub") {
            // `s:sub(1, n)` or `s:sub(0, n)` starts at the beginning of the text, and any other
            // offset makes a piece.
            op = isInteger(from, 1) || isInteger(from, 0) ? Op::start : Op::piece;
        } else if (name == "lower" || name == "upper") {
            op = name == "lower" ? Op::lower : Op::upper;
        } else if (name == "gmatch") {
            op = Op::words;
        } else if (name == "match" && stringLiteral(from, scratch_) &&
                   matchFirstValue(scratch_) != 0) {
            // match is handled only for a literal pattern for which matchFirstValue is non-zero;
            // kStart there means a prefix.
            op = matchFirstValue(scratch_) == kStart ? Op::start : Op::piece;
        } else {
            return false;
        }
        out = transformed(texts_, eval(subject, in, depth + 1), op);
        return true;
    }
    // The chat string is recognised only when it is called by a plain name.
    if (name == "GetEventPlayerChatString" && n.a != syntax::kNoNode &&
        tree_.node(n.a).tag == NodeTag::name) {
        out = messageValue(kWhole);
        return true;
    }
    if (name == "SubString" || name == "SubStringBJ") {
        // SubString counts from 0 and SubStringBJ from 1, so a start at that first position is a
        // prefix.
        op = isInteger(from, name == "SubString" ? 0 : 1) ? Op::start : Op::piece;
    } else if (name == "StringCase") {
        const std::string_view flag = from == syntax::kNoNode ? "" : nodeText(tree_, from);
        // A literal true or false picks the case; any other argument leaves the case unknown.
        op = flag == "true" ? Op::upper : (flag == "false" ? Op::lower : Op::anyCase);
    } else if (lua_) {
        // The path's last part first: most calls are none of these, and need no path.
        const std::string_view last = n.a == syntax::kNoNode ? "" : nodeText(tree_, n.a);
        // The full dotted path is built into scratch_ only after the last part matches.
        if (!isStringFunctionName(last) || !pathOf(tree_, n.a, scratch_)) {
            return false;
        }
        const std::string_view path = scratch_;
        if (path == "string.sub") {
            op = isInteger(from, 1) || isInteger(from, 0) ? Op::start : Op::piece;
        } else if (path == "string.lower" || path == "string.upper") {
            op = path == "string.lower" ? Op::lower : Op::upper;
        } else if (path == "string.gmatch" || path == "__TS__StringSplit") {
            // The TypeScript split helper yields words, the same as gmatch.
            op = Op::words;
        } else if (path == "string.match") {
            std::string pattern; // not scratch_: `path` points into it
            const Shape first = stringLiteral(from, pattern) ? matchFirstValue(pattern) : 0;
            if (first == 0) {
                return false;
            }
            op = first == kStart ? Op::start : Op::piece;
        } else if (path == "__TS__StringSubstring" || path == "__TS__StringSubstr" ||
                   path == "__TS__StringSlice") {
            // These helpers count from 0, so only an offset of 0 gives a prefix.
            op = isInteger(from, 0) ? Op::start : Op::piece;
        } else if (path == "__TS__StringTrim" || path == "tostring") {
            // Trimming and tostring are taken to keep the text unchanged.
            op = Op::same;
        } else {
            return false;
        }
    } else {
        return false;
    }
    out = transformed(texts_, eval(subject, in, depth + 1), op);
    return true;
}

} // namespace quorvell::deep::flow
