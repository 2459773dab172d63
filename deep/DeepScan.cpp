/*
 * Picks a map's script out of its archive and hands it, with the string table, to the command
 * finder. deepScanMap tries the four inner names in kScriptFiles order and stops at the first that
 * reads as non-empty; deepScanScript does the analysis for bytes already in memory.
 */
#include "deep/DeepScan.h"

#include "deep/CommandFinder.h"
#include "deep/TriggerStrings.h"

#include <array>

namespace quorvell::deep {

namespace {

struct ScriptFile {
    const char* name;
    ScriptLanguage language;
};

constexpr std::array<ScriptFile, 4> kScriptFiles = {{
    {"war3map.j", ScriptLanguage::jass},
    {"scripts\\war3map.j", ScriptLanguage::jass},
    {"war3map.lua", ScriptLanguage::lua},
    {"scripts\\war3map.lua", ScriptLanguage::lua},
}};

} // namespace

DeepScanResult deepScanMap(MapArchiveReader& reader, const Text& mapPath) {
    for (const ScriptFile& file : kScriptFiles) {
        const ByteBuffer script = reader.readInnerFile(mapPath, Text(file.name));
        // An empty read moves on to the next name, so a zero-byte "war3map.j" falls through to the
        // copy under "scripts\".
        if (script.length() == 0) {
            continue;
        }
        const ByteBuffer wts = reader.readInnerFile(mapPath, Text("war3map.wts"));
        DeepScanResult result = deepScanScript(script.view(), file.language, wts.view());
        // Set only here: deepScanScript leaves scriptName empty.
        result.scriptName = file.name;
        return result;
    }
    return DeepScanResult{};
}

DeepScanResult deepScanScript(std::string_view script, ScriptLanguage language,
                              std::string_view wts) {
    DeepScanResult result;
    result.hasScript = true;
    result.language = language;
    const TriggerStrings strings(wts);
    result.rows = findCommands(script, language, strings);
    return result;
}

} // namespace quorvell::deep
