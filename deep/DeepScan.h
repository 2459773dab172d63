// The deep scan of one map: its script read out of the archive, and every chat command
// the script answers to (CommandFinder.h).
//
// Script choice, as the window makes it and then beyond: "war3map.j"; when that reads
// as 0 bytes, "scripts\war3map.j"; when both do, "war3map.lua", then
// "scripts\war3map.lua". The string table "war3map.wts" is read beside it (a missing one
// is an empty table). A map where none of the four reads as more than 0 bytes (also a
// file that is no archive) has no script.
#pragma once

#include "base/Text.h"
#include "deep/CommandRow.h"
#include "map/MapArchiveReader.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvell::deep {

struct DeepScanResult {
    bool hasScript = false;
    ScriptLanguage language = ScriptLanguage::jass;
    std::string scriptName; // the inner file read, e.g. "war3map.j"
    std::vector<CommandRow> rows;
};

DeepScanResult deepScanMap(MapArchiveReader& reader, const Text& mapPath);

// The same for a script and string table already read (`wts` may be empty).
DeepScanResult deepScanScript(std::string_view script, ScriptLanguage language,
                              std::string_view wts);

} // namespace quorvell::deep
