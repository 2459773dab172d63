// TextResolver: the texts of registered rows, once the whole script is read (internal).
//
// A text argument is a join of literals and names (CallCells.h readJoin). A name stands
// for a global's value when the global is defined once, never assigned elsewhere, and
// its value is itself such a join; values are worked out once per name, with an explicit
// stack, and kept. A name's height is 1 for a value of literals only, else one more than
// the highest name in it: names higher than eight, and names in a cycle, do not resolve.
// A text that is exactly "TRIGSTR_" and digits is then looked up in the string table.
//
// Every text made, kept or handed out is paid for from FinderState::bytesLeft, and no
// value may pass 1 MiB: joins of joins cannot grow the output without bound.
#pragma once

#include "deep/CallCells.h"
#include "deep/FinderState.h"
#include "deep/TriggerStrings.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvell::deep::detail {

class TextResolver {
  public:
    TextResolver(FinderState& state, const TriggerStrings& strings)
        : s_(state), strings_(strings) {}

    // The text of a registration's text argument, or nothing when it does not resolve.
    std::optional<std::string> resolve(Span text);

  private:
    struct Resolved {
        bool ok = false;
        int height = 0;
        std::string value;
    };
    struct Level {
        std::string_view name;
        std::vector<Atom> atoms;
        std::size_t next = 0;
        int height = 1;
        std::string value;
    };

    const Resolved& global(std::string_view name);
    bool open(std::string_view name);
    void closeTop();
    bool append(std::string& out, std::string_view more);
    void failAll();

    FinderState& s_;
    const TriggerStrings& strings_;
    std::unordered_map<std::string_view, Resolved> cache_;
    std::vector<Level> stack_;
};

} // namespace quorvell::deep::detail
