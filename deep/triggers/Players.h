// Players: who can type a command, from a registration's player argument.
//
// Numbers are 1-based, as the window counts (Player(0) is player 1), ascending, each
// once, within 1..kMaxPlayerSlots. Read:
//   Player(3)                      {4}
//   ConvertedPlayer(3)             {3}   (already 1-based)
//   Player(i), Player(i - 1), ConvertedPlayer(GetForLoopIndexA()), ...
//       in a loop where the index runs over known bounds: every value the loop gives.
//       JASS  `set i = a` (or `local integer i = a`) before `loop`, `exitwhen i > b`
//             (also `>=`, `==`) and `set i = i + 1` in the loop's body; a and b integer
//             literals or variables set to one before the loop the same way.
//             GetForLoopIndexA()/B() stand for bj_forLoopAIndex/bj_forLoopBIndex.
//       Lua   `for i = a, b do` (no step, or step 1), and the translated form
//             `while true do if i > b then break end ... i = i + 1 end`.
//   p          a variable the function gives a value exactly once, before the use (JASS
//              `local player p = Player(3)`, `set p = ...`; Lua `local p = Player(i)`):
//              what that value gives, followed through at most four such variables.
//   ps[k]      an element of a player table: an array or table every store to which, in
//              the whole script, puts at index k the player k + d for one d (JASS
//              `set ps[i] = Player(i)`; Lua `Players[i + 1] = Player(i)`, also wrapped as
//              w3ts does, `MapPlayer:fromHandle(Player(i))`): read as Player() is, with k
//              a literal or a counting loop's variable. Tables are told apart by their
//              last name (`Players` in `____exports.Players`).
// Anything else is unknown: no players (an empty list).
#pragma once

#include "deep/triggers/SyntaxQueries.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvell::deep::triggers {

inline constexpr std::int64_t kMaxPlayerSlots = 28; // fits a 32-bit mask

using PlayerSet = std::vector<std::uint8_t>;

// How many times each function assigns each name (`v = ...`, a local declared with a
// value), counted in one pass over a function's tokens the first time it is asked about.
class AssignmentCounts {
  public:
    explicit AssignmentCounts(const ProgramGraph& graph) : graph_(graph) {}
    std::uint32_t of(FunctionId f, std::string_view name);

  private:
    const ProgramGraph& graph_;
    std::unordered_map<FunctionId, std::unordered_map<std::string_view, std::uint32_t>> counts_;
};

// The player tables of a script, found in one pass over its assignments the first time
// one is asked about: for each table name, the d its stores agree on.
class PlayerTables {
  public:
    explicit PlayerTables(const ProgramGraph& graph) : graph_(graph) {}
    // The 1-based player number at index k of table `name` is k + *delta(name).
    std::optional<std::int64_t> delta(std::string_view name);

  private:
    void collect();
    void noteStore(NodeIndex target, NodeIndex value);

    const ProgramGraph& graph_;
    bool collected_ = false;
    // nullopt: a store that is no player of its index, or two stores that disagree.
    std::unordered_map<std::string_view, std::optional<std::int64_t>> deltas_;
};

PlayerSet playersOf(const ProgramGraph& graph, NodeIndex playerExpression,
                    AssignmentCounts& assignments, PlayerTables& tables);

} // namespace quorvell::deep::triggers
