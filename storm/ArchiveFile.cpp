#include "storm/ArchiveFile.h"

#include "storm/Bytes.h"
#include "storm/Crypto.h"
#include "storm/Decompress.h"
#include "storm/Explode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace storm {
namespace {

// Unknown words the game tolerates between the sector table and the first sector.
constexpr std::uint32_t kMaxSectorTableSlack = 0x400;
// Sectors are read from the file this many bytes at a time (or one sector, when it
// needs more): few reads, and a buffer small enough that its fresh pages cost little
// next to the file's own.
constexpr std::uint64_t kSectorWindow = 0x40000;

struct Source {
    const ByteSource& file;
    std::uint32_t position; // where the file's data starts
    const BlockEntry& block;
    std::uint32_t sectorSize;
    bool encrypted;
    std::uint32_t key;

    // Where the `length` bytes at `position + offset` (wrapping at 2^32) start in the
    // file; nothing when they are not all inside it.
    std::optional<std::uint64_t> locate(std::uint32_t offset, std::uint64_t length) const {
        const std::uint64_t start = static_cast<std::uint32_t>(position + offset);
        if (length > file.size() || start > file.size() - length) {
            return std::nullopt;
        }
        return start;
    }
    // Reads the `out.size()` bytes at `position + offset`; false when they are not all
    // inside the file or the read fails.
    bool read(std::uint32_t offset, std::span<std::uint8_t> out) const {
        const auto start = locate(offset, out.size());
        return start && file.readAt(*start, out);
    }
};

// The bytes of a sector (or single unit) of `rawSize` bytes that decoding `expected`
// bytes needs: all of a compressed one; of a stored one (as long as its output, or
// longer) only the output, rounded up to whole words when encrypted so that they
// decrypt as they would within the whole sector.
std::uint32_t bytesNeeded(const Source& src, std::uint32_t rawSize, std::size_t expected) {
    if (rawSize < expected) {
        return rawSize;
    }
    const std::size_t needed = src.encrypted ? (expected + 3) / 4 * 4 : expected;
    return static_cast<std::uint32_t>(std::min<std::size_t>(rawSize, needed));
}

// Decodes one sector (or a single unit) of `rawSize` bytes into exactly `out.size()`
// bytes. `raw` holds its first bytesNeeded() bytes, and is decrypted in place.
bool decodeUnit(const Source& src, std::span<std::uint8_t> raw, std::uint32_t rawSize,
                std::uint32_t key, std::span<std::uint8_t> out) {
    const std::size_t expected = out.size();
    if (src.encrypted) {
        decryptBlock(raw.data(), raw.size(), key);
    }
    if (rawSize >= expected) {
        std::memcpy(out.data(), raw.data(), expected);
        return true;
    }
    if (rawSize == 0) {
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return true;
    }
    DecompressResult result{DecompressStatus::corrupt, 0};
    if (src.block.flags & blockFlags::kCompress) {
        result = decompressSector(raw.data(), rawSize, out.data(), expected);
    } else {
        result = explode(raw.data(), rawSize, out.data(), expected);
    }
    if (result.status != DecompressStatus::ok || result.written > expected) {
        return false;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(result.written), out.end(),
              std::uint8_t{0});
    return true;
}

bool plainLocatable(const Source& src) {
    return src.locate(0, src.block.fileSize).has_value();
}

bool readPlain(const Source& src, std::span<std::uint8_t> out) {
    const std::uint32_t size = src.block.fileSize;
    if (!src.read(0, out.first(size))) {
        return false;
    }
    if (src.encrypted) {
        std::uint32_t sector = 0;
        for (std::size_t at = 0; at < size; at += src.sectorSize, ++sector) {
            const std::size_t length = std::min<std::size_t>(src.sectorSize, size - at);
            decryptBlock(out.data() + at, length, src.key + sector);
        }
    }
    return true;
}

// The sector offset table, once it and every sector it names lie inside the file.
// Each sector then ends where the next begins (its length is the difference of two
// entries, wrapping at 2^32), so the sectors lie one after the other in the file.
std::optional<std::vector<std::uint32_t>> locateSectors(const Source& src) {
    const std::uint32_t size = src.block.fileSize;
    const std::uint64_t sectors =
        (static_cast<std::uint64_t>(size) + src.sectorSize - 1) / src.sectorSize;
    // The table's n + 1 entries must be present; a checksum entry after them is ignored.
    const std::uint64_t tableBytes = (sectors + 1) * 4;
    if (!src.locate(0, tableBytes)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tableBytes));
    if (!src.read(0, bytes)) {
        return std::nullopt;
    }
    if (src.encrypted) {
        decryptBlock(bytes.data(), bytes.size(), src.key - 1);
    }
    std::vector<std::uint32_t> table(static_cast<std::size_t>(sectors + 1));
    for (std::size_t j = 0; j < table.size(); ++j) {
        table[j] = loadLe32(bytes.data() + j * 4);
    }
    for (std::size_t i = 0; i < sectors; ++i) {
        // A decreasing table wraps to a length no file holds.
        if (!src.locate(table[i], table[i + 1] - table[i])) {
            return std::nullopt;
        }
    }
    return table;
}

// The bytes of sectors that lie one after the other, read a window at a time.
class SectorWindow {
  public:
    // Sectors that end at file position `end`.
    SectorWindow(const ByteSource& file, std::uint64_t end) : file_(file), end_(end) {}

    // The `length` bytes at `start`, which lie between the first sector and `end`; null
    // when the read fails.
    std::uint8_t* fetch(std::uint64_t start, std::uint32_t length) {
        if (start < begin_ || start + length > begin_ + bytes_.size()) {
            const std::uint64_t size =
                std::max<std::uint64_t>(length, std::min(kSectorWindow, end_ - start));
            bytes_.resize(static_cast<std::size_t>(size));
            begin_ = start;
            if (!file_.readAt(start, bytes_)) {
                bytes_.clear();
                return nullptr;
            }
        }
        return bytes_.data() + static_cast<std::size_t>(start - begin_);
    }

  private:
    const ByteSource& file_;
    std::uint64_t end_;
    std::uint64_t begin_ = 0;
    std::vector<std::uint8_t> bytes_;
};

bool readSectored(const Source& src, std::span<std::uint8_t> out) {
    const auto table = locateSectors(src);
    if (!table) {
        return false;
    }
    const std::uint32_t size = src.block.fileSize;
    const std::size_t sectors = table->size() - 1;
    const std::uint32_t lastLength = (*table)[sectors] - (*table)[sectors - 1];
    SectorWindow window(src.file, *src.locate((*table)[sectors - 1], lastLength) + lastLength);
    for (std::uint32_t i = 0; i < sectors; ++i) {
        const std::uint32_t begin = (*table)[i];
        const std::uint32_t length = (*table)[i + 1] - begin;
        const std::size_t at = static_cast<std::size_t>(i) * src.sectorSize;
        const std::size_t expected = std::min<std::size_t>(src.sectorSize, size - at);
        const std::uint32_t needed = bytesNeeded(src, length, expected);
        std::uint8_t* raw =
            needed == 0 ? nullptr : window.fetch(*src.locate(begin, length), needed);
        if (needed != 0 && raw == nullptr) {
            return false;
        }
        if (!decodeUnit(src, std::span<std::uint8_t>(raw, needed), length, src.key + i,
                        std::span<std::uint8_t>(out.data() + at, expected))) {
            return false;
        }
    }
    return true;
}

bool singleUnitLocatable(const Source& src) {
    return src.locate(0, src.block.storedSize).has_value();
}

bool readSingleUnit(const Source& src, std::span<std::uint8_t> out) {
    const std::uint32_t stored = src.block.storedSize;
    if (!src.locate(0, stored)) {
        return false;
    }
    std::vector<std::uint8_t> raw(bytesNeeded(src, stored, out.size()));
    if (!src.read(0, raw)) {
        return false;
    }
    return decodeUnit(src, raw, stored, src.key, out);
}

// With several ways to cut a name for its key, the one whose sector table starts
// with its own length (give or take the tolerated slack) is the right one.
std::uint32_t chooseKey(const ByteSource& file, std::uint32_t position, const BlockEntry& block,
                        std::uint32_t sectorSize, std::string_view name) {
    const bool fix = (block.flags & blockFlags::kFixKey) != 0;
    const std::array<KeyName, 3> rules{KeyName::afterBackslash, KeyName::afterAnySlash,
                                       KeyName::wholeName};
    const std::uint32_t first = fileKey(name, rules[0], fix, block.offset, block.fileSize);
    const bool sectored = (block.flags & blockFlags::kAnyCompression) != 0;
    std::array<std::uint8_t, 8> head{};
    if (!sectored || !file.readAt(position, head)) {
        return first;
    }
    const std::uint64_t sectors =
        (static_cast<std::uint64_t>(block.fileSize) + sectorSize - 1) / sectorSize;
    const std::uint64_t tableBytes = (sectors + 1) * 4;
    for (const KeyName rule : rules) {
        const std::uint32_t key = fileKey(name, rule, fix, block.offset, block.fileSize);
        std::array<std::uint8_t, 8> plain = head;
        decryptBlock(plain.data(), plain.size(), key - 1);
        const std::uint64_t entry0 = loadLe32(plain.data());
        if (entry0 >= tableBytes && entry0 <= tableBytes + 4 + kMaxSectorTableSlack) {
            return key;
        }
    }
    return first;
}

// The entry's layout, once it is known to name a file that may be read; nothing for an
// entry that is no file or too large, whose data starts past the end of the file, or
// in an archive without a sector size.
std::optional<Source> sourceOf(const ByteSource& file, const ArchiveHeader& header,
                               const BlockEntry& block, std::string_view name) {
    if ((block.flags & blockFlags::kExists) == 0 || block.fileSize > kMaxFileSize ||
        header.sectorSize == 0) {
        return std::nullopt;
    }
    const std::uint32_t position = header.position + block.offset;
    if (position > file.size()) {
        return std::nullopt;
    }
    const bool encrypted = (block.flags & blockFlags::kEncrypted) != 0;
    const std::uint32_t key = encrypted && block.fileSize > 0
                                  ? chooseKey(file, position, block, header.sectorSize, name)
                                  : 0;
    return Source{file, position, block, header.sectorSize, encrypted, key};
}

bool compressed(const BlockEntry& block) {
    return (block.flags & blockFlags::kAnyCompression) != 0;
}

} // namespace

bool archiveFileLocatable(const ByteSource& file, const ArchiveHeader& header,
                          const BlockEntry& block, std::string_view name) {
    const auto src = sourceOf(file, header, block, name);
    if (!src) {
        return false;
    }
    if (block.fileSize == 0) {
        return true;
    }
    if (!compressed(block)) {
        return plainLocatable(*src);
    }
    return locateSectors(*src).has_value() ||
           ((block.flags & blockFlags::kSingleUnit) != 0 && singleUnitLocatable(*src));
}

bool decodeArchiveFile(const ByteSource& file, const ArchiveHeader& header, const BlockEntry& block,
                       std::string_view name, std::span<std::uint8_t> out) {
    const auto src = sourceOf(file, header, block, name);
    if (!src || out.size() != block.fileSize) {
        return false;
    }
    if (block.fileSize == 0) {
        return true;
    }
    if (!compressed(block)) {
        return readPlain(*src, out);
    }
    // Maps are read as sectored, as the game does; a file that only makes sense as
    // one unit is tried that way after.
    return readSectored(*src, out) ||
           ((block.flags & blockFlags::kSingleUnit) != 0 && readSingleUnit(*src, out));
}

std::optional<std::vector<std::uint8_t>> readArchiveFile(const ByteSource& file,
                                                         const ArchiveHeader& header,
                                                         const BlockEntry& block,
                                                         std::string_view name) {
    // Nothing is allocated for an entry whose data does not lie inside the file.
    if (!archiveFileLocatable(file, header, block, name)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(block.fileSize);
    if (!decodeArchiveFile(file, header, block, name, out)) {
        return std::nullopt;
    }
    return out;
}

} // namespace storm
