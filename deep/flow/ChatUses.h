// ChatUses: where a script meets the chat: every chat registration and every comparison
// with the chat message (or a piece of it), with the texts the value flow finds for them.
// This is what the value-flow stage hands to the trigger stage, which adds players,
// handlers, reachability and the dispatch kind, and makes the rows.
#pragma once

#include "deep/CommandRow.h"
#include "deep/TriggerStrings.h"
#include "deep/flow/ProgramGraph.h"

#include <string>
#include <vector>

namespace quorvell::deep::flow {

// One chat registration: a call of TriggerRegisterPlayerChatEvent, or a call of a wrapper
// (at any depth) that passes its own argument on as the native's text.
struct Registration {
    NodeIndex call = syntax::kNoNode;       // where the row stands: its line, its function
    NodeIndex nativeCall = syntax::kNoNode; // the native's call (== call when direct)
    // The calls from `call` down to `nativeCall`, outermost first (empty when direct).
    std::vector<NodeIndex> chain;
    // The texts the text argument can hold, each once, in first-found order ("" included).
    std::vector<std::string> texts;
    // The trigger, player and exact-match arguments as written at the outermost call of
    // the chain that supplies them (kNoNode when no call does: then read the native's).
    NodeIndex triggerArg = syntax::kNoNode;
    NodeIndex playerArg = syntax::kNoNode;
    NodeIndex matchArg = syntax::kNoNode;
};

// One comparison of texts with the chat message or a piece of it: `==`/`!=`/`~=`, a
// helper predicate's call, `string.find(m, "^...")`, a handler table looked up with the
// message, `__TS__StringStartsWith`, ...
struct Comparison {
    NodeIndex at = syntax::kNoNode;           // where the row stands (the operator or the call)
    CommandKind kind = CommandKind::compared; // compared, prefix or part
    bool anyCase = false;
    std::vector<std::string> texts;
};

struct ChatUses {
    std::vector<Registration> registrations;
    std::vector<Comparison> comparisons;
};

ChatUses findChatUses(const ProgramGraph& graph, const TriggerStrings& strings);

} // namespace quorvell::deep::flow
