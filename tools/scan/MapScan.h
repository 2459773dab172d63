// One input of the scanner scanned whole, on whichever worker takes it: the window's scan
// of a map (or of a script file), with the rows kept and a status that tells a map
// without rows from a file that is no map or cannot be read.
#pragma once

#include "base/ResultSink.h"
#include "tools/scan/ScanInputs.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quorvell {
class StormApi;
}

namespace quorvell::tools {

enum class InputKind {
    map,        // a map archive, scanned as a map dropped on the window
    utf8Script, // a script as a map stores it
    ansiText,   // a script already in the ANSI code page
};

enum class MapStatus {
    ok,         // scanned (with or without rows)
    noScript,   // the archive opens but holds neither script
    notAMap,    // the archive does not open
    unreadable, // the file cannot be read; `error` says why
};

struct MapReport {
    MapStatus status = MapStatus::ok;
    std::string error;           // with unreadable: the system's reason
    bool outOfMemory = false;    // unreadable because memory ran out; `error` says how much
    std::vector<ResultRow> rows; // the window's rows, cells in the ANSI code page
};

// Scans `input`. Reads maps through `api`, which must serve one caller per map at a time;
// memory that runs out gives the status unreadable with outOfMemory set.
MapReport scanInput(const ScanInput& input, InputKind kind, StormApi& api);

// The words a status is written with: "ok", "no script", "not a map", "unreadable".
const char* statusName(MapStatus status);

} // namespace quorvell::tools
