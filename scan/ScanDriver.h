// ScanDriver: the path of one dropped file turned into the rows of the result list.
// It reads the trigger script out of the map archive ("war3map.j", and
// "scripts\war3map.j" only when the first read gives 0 bytes), transcodes it once and
// extracts once, so the list is always emptied and refilled, also when nothing was read.
// It looks at nothing but the length of what was read, and reports nothing.
#pragma once

#include "base/ResultSink.h"
#include "base/Text.h"
#include "map/MapArchiveReader.h"

namespace quorvell {

class ScanDriver {
  public:
    ScanDriver(MapArchiveReader& reader, ResultSink& sink) : reader_(reader), sink_(sink) {}

    void scanMapFile(const Text& path);
    // The same reads, in the same order, and the same rows, with the script read straight
    // into the buffer it is then transcoded in (transcodeInPlace): one buffer of the
    // script's size instead of two. Memory that runs out is asked for in other amounts
    // than scanMapFile's, so the window keeps scanMapFile; the companion scanner uses
    // this one.
    void scanMapFileInPlace(const Text& path);

    // The primary and the fallback script names, as stored in the archive.
    static const Text& primaryScriptName();
    static const Text& fallbackScriptName();

  private:
    MapArchiveReader& reader_;
    ResultSink& sink_;
};

} // namespace quorvell
