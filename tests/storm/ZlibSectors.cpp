/*
 * Collects the sectors an archive compresses with zlib alone, as the inflater's test inputs. For
 * each block that a name leads to, layoutOf reads the sector offset table; for an encrypted entry
 * it tries each key rule until the table's first word is plausible. collect then walks consecutive
 * offsets, reads and decrypts each compressed sector, and keeps its stream and full size.
 * zlibSectorsOfMap gathers names from (listfile) and a fixed list, and visits each block once.
 */
#include "tests/storm/ZlibSectors.h"

#include "storm/ArchiveFile.h"
#include "storm/Bytes.h"
#include "storm/Crypto.h"
#include "storm/FileTables.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace quorvell::testing {

namespace {

// Only a mask byte equal to this exactly is kept; a mask that combines zlib with another method is
// passed over.
constexpr std::uint8_t kZlibOnly = 0x02;
// Unknown words the game tolerates between a sector table and the first sector.
constexpr std::uint32_t kMaxTableSlack = 0x400;

struct Layout {
    std::uint64_t position; // where the file's data starts in the map
    std::vector<std::uint32_t> table;
    std::uint32_t key;
};

// Reads `entries` little-endian words at `position`, decrypting them first when a key is given;
// nothing when the read fails.
std::optional<std::vector<std::uint32_t>> readTable(const storm::ByteSource& file,
                                                    std::uint64_t position, std::size_t entries,
                                                    std::optional<std::uint32_t> key) {
    std::vector<std::uint8_t> bytes(entries * 4);
    if (!file.readAt(position, bytes)) {
        return std::nullopt;
    }
    if (key) {
        // The offset table is decrypted with one below the key of sector 0.
        storm::decryptBlock(bytes.data(), bytes.size(), *key - 1);
    }
    std::vector<std::uint32_t> table(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        table[i] = storm::loadLe32(bytes.data() + i * 4);
    }
    return table;
}

// The sector table of a compressed, sectored entry; for an encrypted one the key
// whose table starts with its own length.
std::optional<Layout> layoutOf(const storm::Archive& archive, const storm::BlockEntry& block,
                               std::string_view name) {
    const std::uint32_t sectorSize = archive.header().sectorSize;
    const bool sectored = (block.flags & storm::blockFlags::kCompress) != 0 &&
                          (block.flags & storm::blockFlags::kSingleUnit) == 0;
    // Only existing, compressed, multi-sector entries with a size in range have a table;
    // single-unit or stored entries give nothing.
    if ((block.flags & storm::blockFlags::kExists) == 0 || !sectored || block.fileSize == 0 ||
        block.fileSize > storm::kMaxFileSize) {
        return std::nullopt;
    }
    const std::uint64_t position =
        static_cast<std::uint32_t>(archive.header().position + block.offset);
    // One offset per sector plus one for the end: a 10000-byte file in 4096-byte sectors has 3
    // sectors and 4 entries.
    const std::size_t entries = (block.fileSize + sectorSize - 1) / sectorSize + 1;
    if ((block.flags & storm::blockFlags::kEncrypted) == 0) {
        auto table = readTable(archive.source(), position, entries, std::nullopt);
        return table ? std::optional<Layout>(Layout{position, *table, 0}) : std::nullopt;
    }
    const bool fix = (block.flags & storm::blockFlags::kFixKey) != 0;
    // The key depends on which part of the name it is taken from, so each rule is tried and the
    // first that gives a plausible table wins.
    for (auto rule : {storm::KeyName::afterBackslash, storm::KeyName::afterAnySlash,
                      storm::KeyName::wholeName}) {
        const std::uint32_t key = storm::fileKey(name, rule, fix, block.offset, block.fileSize);
        auto table = readTable(archive.source(), position, entries, key);
        // The first offset is the table's own length in bytes: with 4 entries it must lie between
        // 16 and 16 + 4 + 0x400 = 1044, which allows one extra word plus the tolerated slack.
        if (table && (*table)[0] >= entries * 4 &&
            (*table)[0] <= entries * 4 + 4 + kMaxTableSlack) {
            return Layout{position, *table, key};
        }
    }
    return std::nullopt;
}

void collect(const storm::Archive& archive, const storm::BlockEntry& block, std::string_view name,
             std::vector<ZlibSector>& sectors) {
    const auto layout = layoutOf(archive, block, name);
    if (!layout) {
        return;
    }
    const std::uint32_t sectorSize = archive.header().sectorSize;
    const bool encrypted = (block.flags & storm::blockFlags::kEncrypted) != 0;
    for (std::size_t i = 0; i + 1 < layout->table.size(); ++i) {
        const std::uint32_t length = layout->table[i + 1] - layout->table[i];
        // The last sector may be short: 10000 bytes in 4096-byte sectors gives sizes 4096, 4096
        // and 1808.
        const std::size_t size = std::min<std::size_t>(sectorSize, block.fileSize - i * sectorSize);
        if (length >= size || length < 2 || length > sectorSize) {
            continue; // stored as it is, or no sector at all
        }
        std::vector<std::uint8_t> raw(length);
        if (!archive.source().readAt(layout->position + layout->table[i], raw)) {
            continue;
        }
        if (encrypted) {
            // Each sector has its own key, the file key plus the sector's index.
            storm::decryptBlock(raw.data(), raw.size(),
                                layout->key + static_cast<std::uint32_t>(i));
        }
        if (raw[0] == kZlibOnly) {
            // The mask byte is dropped, so the stream starts at the zlib header.
            sectors.push_back({std::vector<std::uint8_t>(raw.begin() + 1, raw.end()), size});
        }
    }
}

} // namespace

std::vector<ZlibSector> zlibSectorsOf(const storm::Archive& archive, std::string_view name) {
    std::vector<ZlibSector> sectors;
    for (const std::uint32_t index : archive.candidates(name, 0)) {
        collect(archive, archive.tables().blocks()[index], name, sectors);
    }
    return sectors;
}

std::vector<ZlibSector> zlibSectorsOfMap(const std::filesystem::path& path) {
    const auto archive = storm::Archive::open(path.string().c_str());
    if (!archive) {
        return {};
    }
    // The names a map usually holds are looked for even when (listfile) lacks them; the set drops
    // duplicates.
    std::set<std::string> names = {"war3map.j",   "scripts\\war3map.j", "war3map.lua",
                                   "war3map.w3i", "war3map.wts",        "war3map.w3e",
                                   "(listfile)",  "(attributes)",       "war3map.doo"};
    if (const auto listfile = archive->readFile("(listfile)", 0)) {
        std::string name;
        for (const std::uint8_t c : *listfile) {
            // A (listfile) separates names by CR, LF or semicolon; the empty pieces between runs
            // of separators are skipped.
            if (c == '\r' || c == '\n' || c == ';') {
                if (!name.empty()) {
                    names.insert(name);
                }
                name.clear();
            } else {
                name += static_cast<char>(c);
            }
        }
        if (!name.empty()) {
            names.insert(name);
        }
    }
    // An entry under several names is taken once.
    std::set<std::uint32_t> seen;
    std::vector<ZlibSector> sectors;
    for (const std::string& name : names) {
        for (const std::uint32_t index : archive->candidates(name, 0)) {
            // insert reports false for a block already collected under a name earlier in the set's
            // sorted order.
            if (seen.insert(index).second) {
                collect(*archive, archive->tables().blocks()[index], name, sectors);
            }
        }
    }
    return sectors;
}

} // namespace quorvell::testing
