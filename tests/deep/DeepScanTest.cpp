// The map-level scan: which inner file is the script, the string table beside it, and
// maps without a script. Archives are simulated in memory.
#include "deep/DeepScan.h"
#include "tests/deep/DeepTestSupport.h"
#include "tests/map/FakeStormApi.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

// P is joined to the neighbouring literals at compile time, so each expected player cell reads P
// followed by "1" for the Player(0) that every registration below uses.
#define P "\xE7\x8E\xA9\xE5\xAE\xB6" // "玩家" in UTF-8

std::string registration(const char* text) {
    return std::string("call TriggerRegisterPlayerChatEvent(t, Player(0), \"") + text +
           "\", true)\n";
}

// The Lua form is the same call without the leading `call`, so both languages give rows that
// differ only in the command cell.
std::string luaRegistration(const char* text) {
    return std::string("TriggerRegisterPlayerChatEvent(t, Player(0), \"") + text + "\", true)\n";
}

// The files map is written into one fake archive named "map.w3x" under its inner names. scriptName
// is "" and rows is empty when no script should be chosen.
struct MapCase {
    const char* name;
    std::map<std::string, std::string> files; // inner name -> bytes
    bool hasScript;
    const char* scriptName;
    ScriptLanguage language;
    std::vector<std::string> rows;
};

TEST(DeepScanTest, ChoosesTheScriptAsTheWindowDoesThenLua) {
    // Each map holds two candidate scripts with different commands, so the expected command cell
    // shows which file was read. "-j" over "-l" means war3map.j beats war3map.lua, and "-s" means
    // an empty war3map.j gives way to scripts\\war3map.j. The wts case expects TRIGSTR_004 to be
    // replaced by the body of "STRING 4" from war3map.wts, CRLF line ends included.
    const std::vector<MapCase> cases = {
        {"war3map.j",
         {{"war3map.j", registration("-j")}, {"war3map.lua", luaRegistration("-l")}},
         true,
         "war3map.j",
         ScriptLanguage::jass,
         {"registered|" P "1|-j|true||1"}},
        {"an empty war3map.j falls back to scripts\\war3map.j",
         {{"war3map.j", ""}, {"scripts\\war3map.j", registration("-s")}},
         true,
         "scripts\\war3map.j",
         ScriptLanguage::jass,
         {"registered|" P "1|-s|true||1"}},
        {"no JASS script: war3map.lua",
         {{"war3map.lua", luaRegistration("-l")}, {"scripts\\war3map.lua", luaRegistration("-x")}},
         true,
         "war3map.lua",
         ScriptLanguage::lua,
         {"registered|" P "1|-l|true||1"}},
        {"then scripts\\war3map.lua",
         {{"war3map.lua", ""}, {"scripts\\war3map.lua", luaRegistration("-sl")}},
         true,
         "scripts\\war3map.lua",
         ScriptLanguage::lua,
         {"registered|" P "1|-sl|true||1"}},
        {"a script that starts with NUL is the script, and has no rows",
         {{"war3map.j", std::string(1, '\0') + registration("-nul")},
          {"war3map.lua", luaRegistration("-l")}},
         true,
         "war3map.j",
         ScriptLanguage::jass,
         {}},
        {"the string table beside the script",
         {{"war3map.j", registration("TRIGSTR_004")},
          {"war3map.wts", "STRING 4\r\n{\r\n-from wts\r\n}\r\n"}},
         true,
         "war3map.j",
         ScriptLanguage::jass,
         {"registered|" P "1|-from wts|true||1"}},
        {"no script at all", {{"war3map.w3i", "info"}}, false, "", ScriptLanguage::jass, {}},
    };
    // SCOPED_TRACE tags every failure with the case name, and a fresh fake API per case keeps one
    // case's files out of the next.
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        quorvell::testing::FakeStormApi api;
        for (const auto& [name, bytes] : c.files) {
            // The archive key must equal the path passed to deepScanMap below, or the map would
            // open as no archive.
            api.archives["map.w3x"][name].bytes = bytes;
        }
        MapArchiveReader reader(api);
        const DeepScanResult result = deepScanMap(reader, Text("map.w3x"));
        EXPECT_EQ(result.hasScript, c.hasScript);
        EXPECT_EQ(result.scriptName, c.scriptName);
        EXPECT_EQ(result.language, c.language);
        EXPECT_EQ(testing::describe(result.rows), c.rows);
        // Every handle the reader opened must be closed, including on the no-script path.
        EXPECT_TRUE(api.allClosed());
    }
}

// No archive is registered under "missing.w3x", so opening fails. The result must still be well
// formed: no script and no rows.
TEST(DeepScanTest, AFileThatIsNoArchiveHasNoScript) {
    quorvell::testing::FakeStormApi api;
    MapArchiveReader reader(api);
    const DeepScanResult result = deepScanMap(reader, Text("missing.w3x"));
    EXPECT_FALSE(result.hasScript);
    EXPECT_TRUE(result.rows.empty());
}

} // namespace
} // namespace quorvell::deep
