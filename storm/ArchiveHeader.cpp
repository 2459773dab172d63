#include "storm/ArchiveHeader.h"

#include "storm/Bytes.h"

#include <algorithm>
#include <vector>

namespace storm {
namespace {

constexpr std::uint32_t kHeaderMagic = 0x1A51504D; // "MPQ\x1A"
constexpr std::uint32_t kMinimumHeaderSize = 32;
// Search chunks: multiples of the search step, so that every candidate in a chunk
// but the file's last has its 32 bytes inside it.
constexpr std::uint64_t kFirstSearchChunk = 2 * kHeaderSearchStep;
constexpr std::uint64_t kLargestSearchChunk = 0x100000;

// The header whose 32 bytes are `h`, found at `p` in a file of `size` bytes.
std::optional<ArchiveHeader> headerAt(const std::uint8_t* h, std::uint32_t p, std::uint64_t size) {
    if (loadLe32(h) != kHeaderMagic || loadLe32(h + 4) < kMinimumHeaderSize) {
        return std::nullopt;
    }
    ArchiveHeader header;
    header.position = p;
    // Only the low byte of the shift counts; a shift of 23 or more leaves no sector size.
    const std::uint32_t shift = h[0x0E];
    header.sectorSize = shift < 23 ? (512u << shift) : 0;
    header.hashTableOffset = loadLe32(h + 0x10);
    header.blockTableOffset = loadLe32(h + 0x14);
    header.hashCount = loadLe32(h + 0x18) & kCountMask;
    header.blockCount = loadLe32(h + 0x1C) & kCountMask;
    if (header.sectorSize == 0 || header.hashTablePosition() > size ||
        header.blockTablePosition() > size) {
        return std::nullopt; // a decoy: the game could not use it
    }
    return header;
}

} // namespace

std::optional<ArchiveHeader> findArchiveHeader(const ByteSource& file) {
    // Positions are 32-bit; a file too large for them has no readable archive here.
    const std::uint64_t size = file.size();
    if (size > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> chunk;
    std::uint64_t chunkSize = kFirstSearchChunk;
    for (std::uint64_t start = 0; start + kMinimumHeaderSize <= size; start += chunk.size()) {
        chunk.resize(static_cast<std::size_t>(std::min(chunkSize, size - start)));
        if (!file.readAt(start, chunk)) {
            return std::nullopt;
        }
        for (std::size_t at = 0; at + kMinimumHeaderSize <= chunk.size(); at += kHeaderSearchStep) {
            if (auto header =
                    headerAt(chunk.data() + at, static_cast<std::uint32_t>(start + at), size)) {
                return header;
            }
        }
        chunkSize = std::min(chunkSize * 4, kLargestSearchChunk);
    }
    return std::nullopt;
}

} // namespace storm
