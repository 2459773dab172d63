/*
 * Renders rows found by findCommands as strings and checks them against a case table. describeRows
 * extends describe with the handler, the player list and an "unreachable" marker, each added only
 * when present. runCases builds the string table from the case's wts (empty by default), runs
 * findCommands on the script, and names each failing case with SCOPED_TRACE.
 */
#include "tests/deep/FinderCases.h"

#include "deep/CommandFinder.h"
#include "tests/deep/DeepTestSupport.h"

#include <gtest/gtest.h>

namespace quorvell::deep::testing {

std::vector<std::string> describeRows(const std::vector<CommandRow>& rows) {
    std::vector<std::string> out;
    for (const CommandRow& row : rows) {
        std::string line = describe(row);
        if (!row.handler.empty()) {
            line += "|h:" + row.handler;
        }
        // Players are joined after one "|p:" prefix: players {0, 3} give "|p:0,3", and an empty
        // list adds nothing.
        for (std::size_t i = 0; i < row.players.size(); ++i) {
            line += (i == 0 ? "|p:" : ",") + std::to_string(row.players[i]);
        }
        if (!row.reachable) {
            line += "|unreachable";
        }
        out.push_back(line);
    }
    return out;
}

void runCases(const std::vector<FinderCase>& cases) {
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TriggerStrings strings(c.wts);
        EXPECT_EQ(describeRows(findCommands(c.script, c.language, strings)), c.rows);
    }
}

} // namespace quorvell::deep::testing
