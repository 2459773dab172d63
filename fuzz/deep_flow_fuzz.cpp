// The value flow on arbitrary bytes, parsed as JASS and as Lua, with a string table taken
// from the input's tail: the chat uses must be within their bounds and fit the tree they
// were read from. Any violation aborts.
//   - every node named is a node of the tree; a registration's chain runs from its call to
//     its native call, at most kMaxWrapperDepth + 1 long, and is empty when direct;
//   - every text is at most kMaxTextBytes long and each use holds at most kMaxSetTexts;
//   - a comparison is compared, prefix or part, and holds no empty or blank-only text.
#include "deep/flow/Bounds.h"
#include "deep/flow/ChatUses.h"
#include "deep/jass/JassParser.h"
#include "deep/lua/LuaParser.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quorvell::deep;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Registered texts may be string table entries (handed on whole, of any length) and may be
// empty (a registration for every message); compared texts are the script's own.
void checkTexts(const std::vector<std::string>& texts, bool registered) {
    check(texts.size() <= flow::kMaxSetTexts);
    for (const std::string& text : texts) {
        if (!registered) {
            check(text.size() <= flow::kMaxTextBytes);
            check(text.find_first_not_of(" \t\r\n") != std::string::npos);
        }
    }
}

void run(const syntax::SyntaxTree& tree, const TriggerStrings& strings) {
    const flow::ProgramGraph graph(tree);
    const flow::ChatUses uses = flow::findChatUses(graph, strings);
    const auto valid = [&](syntax::NodeIndex n) { return n > 0 && n < tree.nodeCount(); };
    const auto validOrNone = [&](syntax::NodeIndex n) { return n == syntax::kNoNode || valid(n); };
    for (const flow::Registration& r : uses.registrations) {
        check(valid(r.call) && valid(r.nativeCall));
        check(validOrNone(r.triggerArg) && validOrNone(r.playerArg) && validOrNone(r.matchArg));
        if (r.chain.empty()) {
            check(r.call == r.nativeCall);
        } else {
            check(r.chain.front() == r.call && r.chain.back() == r.nativeCall);
            check(r.chain.size() <= flow::kMaxWrapperDepth + 1);
        }
        check(!r.texts.empty());
        checkTexts(r.texts, true);
    }
    for (const flow::Comparison& c : uses.comparisons) {
        check(valid(c.at));
        check(c.kind == CommandKind::compared || c.kind == CommandKind::prefix ||
              c.kind == CommandKind::part);
        check(!c.texts.empty());
        checkTexts(c.texts, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const TriggerStrings strings(input.substr(input.size() / 2));
    run(parseJass(input), strings);
    run(lua::parseLua(input), strings);
    return 0;
}
