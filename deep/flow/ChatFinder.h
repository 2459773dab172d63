// ChatFinder: reads the chat uses out of a solved value flow (ChatUses.h says what they
// are). Internal to findChatUses.
//
// Comparisons: `==`, `!=`, `~=` between a value that is the message (or a piece of it) and
// a value with texts, either side: kind compared for the whole message, prefix for its
// start (or first word), part for a piece elsewhere; anyCase when case-folded. Also
// string.find / string.match (and their method forms) with a pattern (LuaPatterns.h),
// __TS__StringStartsWith (prefix) and __TS__StringIncludes (part), and a table indexed
// with the message or its first word (one text per key the table can hold). The empty
// text and texts of blanks only give no row (no command is empty; a blank is where a
// script cuts words), nor does one punctuation byte compared with the start or a piece
// (`-`, `,`: a command marker or where the message is cut).
//
// Context: a comparison of two parameters of one function (after SubString and the like)
// gives no row where it stands; it is the function's summary ("param i, through shape s,
// is compared with param j"), applied at each call: a call passing the message as one and
// texts as the other gives the row, anchored at that call, with that call's texts. A call
// passing its own parameters on makes the summary its function's too (wrappers of helpers
// at any depth, bounded by Bounds.h).
//
// Registrations: every TriggerRegisterPlayerChatEvent call whose text argument holds texts
// (TRIGSTR_n read in the string table; a missing entry gives no text). A text argument
// that is a parameter of the function makes it a wrapper: each call of it whose argument
// holds texts is a registration anchored at that call, and a call passing its own
// parameter on makes its function a wrapper too, at any depth up to kMaxWrapperDepth.
#pragma once

#include "deep/flow/ChatUses.h"
#include "deep/flow/ValueFlow.h"

#include <array>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

namespace quorvell::deep::flow {

class ChatFinder {
  public:
    ChatFinder(ValueFlow& flow, const TriggerStrings& strings);
    ChatUses run();

  private:
    // One of the native's trigger, player and match arguments, as the chain knows it.
    struct Slot {
        NodeIndex node = syntax::kNoNode; // supplied by a call of the chain
        int parameter = -1;               // the wrapper's parameter that supplies it
    };
    struct Wrapper {
        FunctionId function;
        std::uint32_t parameter;
        bool folded;
        NodeIndex native;
        std::uint32_t link; // the wrapper it calls (kNone: it calls the native itself)
        NodeIndex via;      // its call of that wrapper (or of the native)
        std::uint32_t depth;
        std::array<Slot, 3> slots;
    };
    struct Helper {
        FunctionId function;
        std::uint32_t left;
        Shape leftShape;
        std::uint32_t right;
        Shape rightShape;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void findComparisons();
    void compareSides(NodeIndex at, const Value& left, const Value& right);
    void findPatternCalls(std::string_view name);
    void findTextCalls(std::string_view name, Shape shape);
    void findTableLookups(); // after findComparisons
    void emit(NodeIndex at, Shape shape, TextSetId texts);
    void emitText(NodeIndex at, Shape shape, std::string_view text);

    void addHelper(FunctionId f, std::uint32_t left, Shape leftShape, std::uint32_t right,
                   Shape rightShape);
    void applyHelpers();

    void findRegistrations();
    void addWrapper(const Wrapper& w);
    void applyWrappers();
    void registerAt(NodeIndex call, std::uint32_t wrapper, TextSetId texts, bool folded);

    ValueFlow& flow_;
    const syntax::SyntaxTree& tree_;
    const ProgramGraph& graph_;
    const TriggerStrings& strings_;
    ChatUses uses_;
    // (node, kind, anyCase) -> its comparison in uses_.comparisons (comparisonKey).
    FlatMap64 comparisonAt_;
    std::vector<NodeIndex>
        indexes_; // Lua index and method call nodes, gathered by findComparisons' pass
    // Lua expressions compared with the integer 1 (`string.find(m, "-x", 1, true) == 1`),
    // ascending, gathered by findComparisons' pass.
    std::vector<NodeIndex> comparedWithOne_;
    std::vector<Helper> helpers_;
    std::set<std::tuple<FunctionId, std::uint32_t, Shape, std::uint32_t, Shape>> helperSeen_;
    std::vector<std::uint32_t> helpersPerFunction_;
    std::vector<Wrapper> wrappers_;
    std::set<std::tuple<FunctionId, std::uint32_t, NodeIndex>> wrapperSeen_;
    std::vector<std::uint32_t> wrappersPerFunction_;
    std::uint32_t summaryUses_ = 0;
};

} // namespace quorvell::deep::flow
