// Rows: the chat uses of a script (registrations and comparisons from the value flow)
// made into the deep scan's rows, with handlers, players, reachability and the
// dispatch kind.
//
//   registration  one row per text. Kind `dispatch` (where commands enter, not a command
//                 of its own) when the text is "" (every message), when the trigger's
//                 handlers go on to compare the message as a whole or its start (compared,
//                 prefix), or when they compare only pieces further in (part) and the text
//                 is a catch-all of no letters or digits (`-`); `registered` otherwise (a
//                 command whose handler reads its arguments, `-cam 2000 lock`, stays one).
//                 Handler: the trigger's first action, else its first condition.
//                 Players: its player argument (Players.h); when the value flow gives
//                 none for a wrapper, the native's own, followed out through the wrapper
//                 chain while it names exactly one parameter (`p`, `p.handle`, `users[p]`).
//                 A text that a registration through wrappers counts at an outer call is
//                 not counted again at the calls inside its chain (the native's included).
//   comparison    one row per text, its kind as the value flow gives it. The
//                 registrations that lead to it are those whose trigger's handlers go on
//                 to run its function (Reachability.h); its players are the union of
//                 theirs (unknown when any of theirs is, or none leads to it), its handler
//                 the first one's.
// Every row: function (ProgramGraph::displayName), line (a registration's outermost
// call's callee, a comparison's operator or call), reachable (its function runs from an
// entry point). Rows come in script order of their anchors; all row strings are valid
// UTF-8, and their bytes together stay within the script's size plus kRowBytesBeyondScript.
#pragma once

#include "deep/CommandRow.h"
#include "deep/flow/ChatUses.h"

#include <vector>

namespace quorvell::deep::triggers {

inline constexpr std::size_t kRowBytesBeyondScript = std::size_t{64} << 20;

std::vector<CommandRow> makeRows(const flow::ProgramGraph& graph, const flow::ChatUses& uses);

} // namespace quorvell::deep::triggers
