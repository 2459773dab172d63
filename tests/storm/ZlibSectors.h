// The zlib sectors of real maps, as the archive stores them: the inputs of the
// inflater's differential test and benchmark.
#pragma once

#include "storm/Archive.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvell::testing {

struct ZlibSector {
    std::vector<std::uint8_t> stream; // the zlib stream, after the sector's mask byte
    std::size_t size = 0;             // the sector's full size: the room it inflates into
};

// The sectors of the file stored under `name` (every entry of that name) that are
// compressed with zlib alone (mask byte 0x02). Sectors that cannot be located or read
// are passed over.
std::vector<ZlibSector> zlibSectorsOf(const storm::Archive& archive, std::string_view name);

// The zlib sectors of every file of the map at `path` that has a known name: those in
// its (listfile) and the usual ones of a map. Nothing when it does not open.
std::vector<ZlibSector> zlibSectorsOfMap(const std::filesystem::path& path);

} // namespace quorvell::testing
