// The command finder's table tests: a case is a script and the rows it gives, each row
// written as "kind|player|command|match|function|line", then "|anyCase", "|h:handler",
// "|p:players" (comma-separated) and "|unreachable" where they apply.
#pragma once

#include "deep/CommandRow.h"

#include <string>
#include <vector>

namespace quorvell::deep::testing {

struct FinderCase {
    const char* name;
    std::string script;
    ScriptLanguage language;
    std::vector<std::string> rows;
    std::string wts = {};
};

inline constexpr ScriptLanguage kJass = ScriptLanguage::jass;
inline constexpr ScriptLanguage kLua = ScriptLanguage::lua;

std::vector<std::string> describeRows(const std::vector<CommandRow>& rows);

// Runs each case through findCommands and compares its rows.
void runCases(const std::vector<FinderCase>& cases);

} // namespace quorvell::deep::testing
