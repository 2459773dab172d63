#include "storm/FileTables.h"

#include "storm/Bytes.h"
#include "storm/Crypto.h"

#include <algorithm>

namespace storm {
namespace {

constexpr std::size_t kEntrySize = 16;

// The whole entries of a table at `position` with `count` declared entries that lie
// inside the file, decrypted with `key`. Nothing is read or allocated for entries
// past the end of the file.
std::vector<std::uint8_t> readTable(const ByteSource& file, std::uint32_t position,
                                    std::uint32_t count, std::uint32_t key) {
    if (position >= file.size()) {
        return {};
    }
    const std::uint64_t available = (file.size() - position) / kEntrySize;
    const std::uint64_t present = std::min<std::uint64_t>(count, available);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(present * kEntrySize));
    if (!file.readAt(position, bytes)) {
        return {};
    }
    decryptBlock(bytes.data(), bytes.size(), key);
    return bytes;
}

// An entry stored under the name looked up, in probe order.
struct Match {
    std::uint16_t locale;
    std::uint8_t platform;
    std::uint32_t block;
};

// The entries under `name`, in the order the masked probe meets them: it starts at the
// name's slot, steps by one under the mask of the declared count, passes deleted
// entries, stops at an empty one or after `count` steps. Slots past the entries
// present count as occupied and never match.
std::vector<Match> probeMatches(const std::vector<HashEntry>& hashes, std::uint32_t count,
                                std::size_t blockCount, std::string_view name) {
    std::vector<Match> matches;
    if (count == 0 || hashes.empty()) {
        return matches;
    }
    const std::uint32_t mask = count - 1;
    // The lowest bits of the mask that are all set: within them the probe counts up
    // one by one; past them it falls back to the slot with those bits cleared.
    std::uint32_t low = 0;
    while (low < 32 && (mask >> low & 1u) != 0) {
        ++low;
    }
    const std::uint32_t lowMask = low >= 32 ? 0xFFFFFFFFu : (1u << low) - 1;
    const std::size_t present = hashes.size();
    const std::uint32_t nameA = hashName(name, HashType::nameA);
    const std::uint32_t nameB = hashName(name, HashType::nameB);
    const std::uint32_t start = hashName(name, HashType::tableSlot) & mask;

    std::uint32_t slot = start;
    std::uint64_t steps = 0;
    while (steps < count) {
        if (slot >= present) {
            // Skip the run of missing slots the probe walks through in one go.
            const std::uint32_t runEnd = slot | lowMask; // last slot before the fall-back
            if (start > slot && start <= runEnd) {
                break; // the probe came round to its start
            }
            const std::uint32_t next = slot & ~lowMask;
            steps += static_cast<std::uint64_t>(runEnd - slot) + 1;
            if (next >= present) {
                break; // the probe would cycle over missing slots only
            }
            slot = next;
            if (slot == start || steps >= count) {
                break;
            }
            continue;
        }
        const HashEntry& e = hashes[slot];
        if (e.block == kHashEntryEmpty) {
            break;
        }
        if (e.nameA == nameA && e.nameB == nameB && e.block != kHashEntryDeleted) {
            const std::uint32_t index = e.block & kBlockIndexMask;
            if (index < blockCount) {
                matches.push_back({e.locale, e.platform, index});
            }
        }
        ++steps;
        slot = (slot + 1) & mask;
        if (slot == start) {
            break;
        }
    }
    return matches;
}

// The matches' block indexes in the order the game prefers them for `locale`: the
// first entry of that locale; the neutral (or `locale`) entries, last first; then
// the rest, last first.
std::vector<std::uint32_t> preferenceOrder(const std::vector<Match>& matches,
                                           std::uint16_t locale) {
    std::vector<std::uint32_t> order;
    order.reserve(matches.size());
    std::vector<bool> taken(matches.size(), false);
    auto take = [&](std::size_t i) {
        if (!taken[i]) {
            taken[i] = true;
            order.push_back(matches[i].block);
        }
    };
    if (locale != 0) {
        for (std::size_t i = 0; i < matches.size(); ++i) {
            if (matches[i].locale == locale && matches[i].platform == 0) {
                take(i);
                break;
            }
        }
    }
    for (std::size_t i = matches.size(); i-- > 0;) {
        if ((matches[i].locale == 0 || matches[i].locale == locale) && matches[i].platform == 0) {
            take(i);
        }
    }
    for (std::size_t i = matches.size(); i-- > 0;) {
        take(i);
    }
    return order;
}

} // namespace

FileTables::FileTables(const ByteSource& file, const ArchiveHeader& header)
    : hashCount_(header.hashCount) {
    const auto hashBytes =
        readTable(file, header.hashTablePosition(), header.hashCount, kHashTableKey);
    hashes_.resize(hashBytes.size() / kEntrySize);
    for (std::size_t i = 0; i < hashes_.size(); ++i) {
        const std::uint8_t* e = hashBytes.data() + i * kEntrySize;
        hashes_[i] =
            HashEntry{loadLe32(e), loadLe32(e + 4), loadLe16(e + 8), e[10], loadLe32(e + 12)};
    }
    const auto blockBytes =
        readTable(file, header.blockTablePosition(), header.blockCount, kBlockTableKey);
    blocks_.resize(blockBytes.size() / kEntrySize);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const std::uint8_t* e = blockBytes.data() + i * kEntrySize;
        blocks_[i] = BlockEntry{loadLe32(e), loadLe32(e + 4), loadLe32(e + 8), loadLe32(e + 12)};
    }
}

std::vector<std::uint32_t> FileTables::candidates(std::string_view name,
                                                  std::uint16_t locale) const {
    return preferenceOrder(probeMatches(hashes_, hashCount_, blocks_.size(), name), locale);
}

} // namespace storm
