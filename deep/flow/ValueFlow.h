// ValueFlow: what every string expression of a script can hold (Values.h), worked out
// once for the whole script by a worklist fixpoint over abstract locations.
//
// Locations: each global (JASS global, Lua global name), each local and parameter of each
// function (by name within the function; Lua names resolve to the innermost function
// declaring them, so nested functions read their outer function's locals; a field of Lua
// `self` in a method of a class `C` is the field of C's table, so what a constructor
// stores in `self.cmd` a method reads: instances of a class are not told apart), each field of a
// location by name (`A.b`, `t["-gg"]`), the elements of an array or table as a whole
// (`cmds[any]`), the keys of a table as a whole, and each function's return value.
//
// Flows: a value flows into a location by assignment (`set`, `=`, `local x = ...`, array
// and field stores, table constructors `{ ["-gg"] = f, "a", x = "b" }` field by field),
// by argument passing (each call's argument joins into each callee's parameter; Lua
// `obj:m(a)` passes obj as `self`), by returns (a call expression is its callees' return
// values), and by Lua `for` loops (`for k, v in pairs(t)`: t's keys and elements;
// `for w in msg:gmatch(...)`: the words), and Lua `table.insert(t, [pos,] v)` (v into t's
// elements). A Lua assignment of a table path (`local t = cmds`) also carries the elements
// and keys of one into the other, and an assignment of a call the elements of the tables
// its callees return (`local args = split(msg)`, where split fills a table with the words
// of its parameter and returns it: the words of msg).
//
// The fixpoint: every flow is worked out once, noting the locations it reads; when a
// location grows, the flows reading it are worked out again. Values only grow and every
// flow is worked out at most kMaxFlowEvaluations times (then its target is top), so the
// time is near linear in the script's size.
//
// Transfer rules (ValueTransfer.cpp), for an expression in a function:
//   string literal           its text (a TRIGSTR_n literal as written)
//   name, field, index       the location's value; reading a parameter of the function
//                            adds its param tag; an element read with the first index
//                            (JASS 0, Lua 1) of a word list or of pieces is the first word
//                            (start), another literal index a later word (piece); a
//                            local that several assignments give values reads the one
//                            before it, when that one surely ran last (storedBefore)
//   a + b (JASS), a .. b     every join of a text of a with one of b; with the message
//                            or an unknown part: top
//   a or b / a and b (Lua)   both / b
//   GetEventPlayerChatString()  the whole message
//   SubString(m, 0, n), SubStringBJ(m, 1, n), string.sub(m, 1, n), m:sub(1, n) (or 0),
//   __TS__StringSubstring/Substr/Slice(m, 0, ...)  the start; other offsets: a piece
//   StringCase(m, b), string.lower/upper, m:lower()/upper()  case-folded (texts: folded
//                            forms of the texts)
//   string.gmatch(m, p), m:gmatch(p), __TS__StringSplit(m, sep)  the list of words
//   string.match(m, p), m:match(p)  its first value: the start when it begins at m's first
//                            byte, else a piece (LuaPatterns.h: matchFirstValue)
//   __TS__StringTrim(m), tostring(m)  m
//   a call of script functions  their return values; a function that returns one of its
//                            parameters (through the rules above) returns this call's
//                            argument so transformed, not every caller's
//   anything else            top
#pragma once

#include "deep/flow/Paths.h"
#include "deep/flow/ProgramGraph.h"
#include "deep/flow/Values.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvell::deep::flow {

using LocationId = std::uint32_t;
inline constexpr LocationId kNoLocation = 0xFFFFFFFFu;

class ValueFlow {
  public:
    explicit ValueFlow(const ProgramGraph& graph);

    // Runs the fixpoint; evaluate() reads its results.
    void solve();

    const ProgramGraph& graph() const { return graph_; }
    const syntax::SyntaxTree& tree() const { return tree_; }
    TextStore& texts() { return texts_; }
    bool isLua() const { return lua_; }

    // The value of `expression` in the function that holds it (after solve()).
    Value evaluate(NodeIndex expression);
    // The keys of the table that a path expression names (Lua handler tables), as texts.
    TextSetId tableKeys(NodeIndex pathExpression);
    // The location a name, field or index expression names, seen from `in`.
    LocationId locationOf(NodeIndex expression, FunctionId in);
    // The position of name node `name` among the parameters of `in` (JASS, or the Lua
    // function declaring it), or -1.
    int parameterOfName(NodeIndex name, FunctionId in);
    // The first argument-list position a call passes to a callee's parameter i (Lua
    // `obj:m(a)`: obj is position 0), and the expression there (kNoNode when absent).
    NodeIndex argumentAt(NodeIndex call, std::uint32_t i) const;
    // False when `expression` cannot hold a string: a number, a boolean, `null`/`nil`, a
    // rawcode, a JASS name declared with another type. A comparison with it gives nothing.
    bool maybeText(NodeIndex expression);
    // Whether `expression` is the integer literal `value`.
    bool isInteger(NodeIndex expression, std::int64_t value) const;
    // The text of a string literal node (decoded), or nothing for another node.
    bool stringLiteral(NodeIndex expression, std::string& out) const;

  private:
    enum class Sort : std::uint8_t { name, field, element, keys, result };
    enum class FlowKind : std::uint8_t {
        expression,
        copy,
        keyName,
        iterate,
        elements,
        callElements
    };
    struct Flow {
        LocationId target;
        std::uint32_t source; // expression: a node; copy/elements: a location; keyName: a node
        FunctionId in;
        FlowKind kind;
        bool recorded = false;
        std::uint16_t evaluations = 0;
    };
    struct Dependent {
        std::uint32_t flow;
        std::uint32_t next;
    };

    // Locations (ValueLocations.cpp).
    LocationId child(LocationId parent, Sort sort, std::uint32_t symbol);
    LocationId scopeRoot(FunctionId f) const;
    LocationId resolveName(NodeIndex name, FunctionId in, int* parameter);
    LocationId resultOf(FunctionId f);
    LocationId globalOf(std::uint32_t symbol); // child(0, Sort::name, symbol), kept by symbol
    // Lua: the table `self` stands for in `in`, when `in` (or the function around it that
    // declares `self`) is a method of a class path (`C.prototype.m`, `C:m`, `C.m(self)`):
    // the class's own table C. Else kNoLocation.
    LocationId selfTable(FunctionId in);
    LocationId scopeName(FunctionId scope, std::uint32_t symbol); // the name in a scope
    LocationId newLocation(LocationId parent);
    std::uint32_t symbolOf(std::string_view name) { return symbols_.intern(name); }
    // The symbol of node i's main token. Each node is looked at once: name, field and index
    // nodes keep their location (nameLocations_), declarations theirs (noteDeclared).
    std::uint32_t symbolOfNode(NodeIndex i) { return symbolOf(tree_.text(i)); }
    // Notes the location a declaring node (a JASS varDecl, a Lua local's name) declares.
    void noteDeclared(NodeIndex node, LocationId location);
    // The location a declaring node declares: the noted one, else the name in `in`'s scope
    // (`local`) or the global.
    LocationId declaredAt(NodeIndex node, FunctionId in, bool local);
    std::uint32_t keySymbol(NodeIndex key); // a string literal key's text as a symbol
    // Declares `symbol` in `scope` (a parameter at `parameter`, else -1); returns its location.
    LocationId declare(FunctionId scope, std::uint32_t symbol, int parameter, bool text = true);
    void markType(LocationId location, bool text);
    bool jassReturnsText(FunctionId f) const;
    // JASS: whether a declaration whose type token is `typeToken - 1` is a string (true
    // when there is no type: Lua, a broken declaration).
    bool isTextTyped(NodeIndex declaration, std::uint32_t typeToken) const;
    void collectDeclarations();
    // The nodes (past the chunk) whose tag passes `wanted`, in node order.
    template <class Wanted> std::vector<NodeIndex> nodesWhere(Wanted wanted) const {
        std::vector<NodeIndex> out;
        for (NodeIndex i = 1; i < tree_.nodeCount(); ++i) {
            if (wanted(tree_.node(i).tag)) {
                out.push_back(i);
            }
        }
        return out;
    }
    // Starts loading the main token and text of nodes[k + a few] (passes over nodes).
    void prefetchAhead(const std::vector<NodeIndex>& nodes, std::size_t k) const;

    // Flows (ValueFlow.cpp, ValueFlows.cpp).
    void buildFlows();
    void addFlow(LocationId target, FlowKind kind, std::uint32_t source, FunctionId in);
    void flowInto(LocationId target, NodeIndex expression, FunctionId in, std::uint32_t depth);
    void flowIntoTarget(NodeIndex target, NodeIndex value, FunctionId in);
    void flowArguments(NodeIndex call, FunctionId in);
    void flowTableInsert(NodeIndex call, FunctionId in); // Lua table.insert(t, [pos,] v)
    void flowGenericFor(NodeIndex loop, FunctionId in);
    // Counts an assignment to a scope's name (a local or parameter) made in `in`.
    void noteStore(LocationId location, FunctionId in);
    // A read of a local or parameter that two or more assignments give values, whose value
    // is that of the one assignment before it in its function: the nearest one at the read's
    // statement level or an outer one, when no statement between them assigns the variable
    // inside a block and no loop around the read (inside that level) assigns it. `stored`:
    // the assigned expression. Each read is looked at once (storedAt_).
    bool storedBefore(NodeIndex name, LocationId location, FunctionId in, NodeIndex& stored);
    // `budget`: statements it may still look at (spent, and a false answer, when out).
    bool findStoreBefore(NodeIndex name, NodeIndex& stored, std::uint32_t& budget) const;
    bool assignsInside(NodeIndex stmt, std::string_view variable, std::uint32_t& budget) const;
    Value runFlow(Flow& flow, std::uint32_t index);

    // Transfer rules (ValueTransfer.cpp).
    Value read(LocationId location, FunctionId in);
    Value eval(NodeIndex expression, FunctionId in, std::uint32_t depth);
    Value evalIndex(NodeIndex expression, FunctionId in, std::uint32_t depth);
    Value evalCall(NodeIndex call, FunctionId in, std::uint32_t depth);
    // The elements of the tables a call returns (a function that fills a table with the
    // words of its parameter i gives the words of this call's argument i).
    Value elementsOfCall(NodeIndex call, FunctionId in);
    // What a call's script callees return (`elements`: the elements of what they return).
    Value fromCallees(NodeIndex call, FunctionId in, std::uint32_t depth, bool elements);
    bool evalBuiltin(NodeIndex call, FunctionId in, std::uint32_t depth, Value& out);
    Value throughParameter(const Value& argument, Shape through);
    Value literalValue(NodeIndex literal);
    int indexPosition(NodeIndex key) const; // 0 the first index, 1 another literal, -1 unknown

    const ProgramGraph& graph_;
    const syntax::SyntaxTree& tree_;
    bool lua_;
    TextStore texts_;
    Interner symbols_;
    std::deque<std::string> keyTexts_; // decoded string keys the symbols point into
    // Everything the fixpoint keeps per location, in one record.
    struct Location {
        Value value;
        FunctionId owner;
        std::uint32_t firstDependent;
        std::uint32_t lastReader;
        LocationId element = kNoLocation; // child(this, Sort::element), once made
        LocationId keys = kNoLocation;    // child(this, Sort::keys), once made
        std::int16_t parameter = -1;      // a scope's name: its parameter position
        bool notText = false;             // JASS: declared with a type other than string
        std::uint8_t stores = 0;          // a scope's name: the assignments to it (up to 255)
        bool storedElsewhere = false;     // ... some of them in another function (Lua)
    };
    std::vector<Location> locations_;
    // The names of the scopes (functions and the Lua top level) that declaringScope_ does
    // not hold: (scope, symbol) -> location, with kDeclaredBit set when the scope declares
    // the name.
    FlatMap64 scopeNames_;
    // By symbol: the one scope declaring it and that name's location (kNoScope: none, and
    // kManyScopes: more than one, then scopeNames_ tells), so that most names resolve
    // without a hash lookup.
    std::vector<FunctionId> declaringScope_;
    std::vector<LocationId> declaredLocation_;
    std::vector<LocationId> globals_; // by symbol: its global's location, once made
    std::vector<LocationId> results_; // by function: its result's location, once made
    FlatMap64 fields_;                // (parent, symbol) -> the field's location
    // Each name node's location and parameter position, each field and index node's
    // location, and each declaring node's location, worked out once.
    std::vector<LocationId> nameLocations_;
    std::vector<std::int16_t> nameParameters_;
    // Each function's parameter locations (Lua methods: `self` first), in runs by function.
    std::vector<LocationId> parameterLocations_;
    std::vector<LocationId> selfTables_; // by function, once worked out (kUnknownSelf before)
    std::vector<std::uint32_t> parameterBegin_;
    FlatMap64 literals_; // string literal node -> its text set
    FlatMap64 storedAt_; // name node -> 1 + the expression storedBefore found, or 0
    std::uint64_t storeScanLeft_ = ~std::uint64_t{0}; // set on first use (kStoreScanPerNode)
    std::uint32_t storeHops_ = 0; // assignments being followed back now (kMaxStoreHops)
    std::vector<Dependent> dependents_;
    std::vector<Flow> flows_;
    std::uint32_t recording_ = 0xFFFFFFFFu; // the flow whose reads are being noted
    std::string scratch_;
};

} // namespace quorvell::deep::flow
