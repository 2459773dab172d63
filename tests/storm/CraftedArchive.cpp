/*
 * Builds test archives byte by byte in `bytes`: a zeroed prefix, a 32-byte header, each file's
 * data appended in order, then the encrypted hash and block tables. The constructor appends each
 * file, plain or through appendSectored, records its BlockEntry and places a HashEntry by linear
 * probing from startSlot. rewriteTables then writes both tables and fills the header's table
 * positions, counts and archive size. Tests may edit `hashes`, `blocks` or header fields
 * afterwards, and table edits reach `bytes` only through another rewriteTables call. Offsets in
 * the tables and the header are relative to headerPosition. TempMap puts such bytes in a temporary
 * file for the lifetime of the object.
 */
#include "tests/storm/CraftedArchive.h"

#include "storm/Crypto.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace quorvell::testing {

using storm::BlockEntry;
using storm::HashEntry;
namespace flags = storm::blockFlags;

// The file name joins a random number, drawn once per process, with a per-process counter, so maps
// made at the same time get different files.
TempMap::TempMap(const std::vector<std::uint8_t>& bytes) {
    // Unique across the test processes that run at once, and within this one.
    static const std::string run = std::to_string(std::random_device{}());
    // Atomic, so TempMaps created on several threads still get distinct counter values.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("quorvell-map-" + run + "-" + std::to_string(counter++) + ".w3x");
    pathString_ = path_.string();
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state also reflects a failed open, so a missing or unwritable temporary folder
    // throws here as well.
    if (!out) {
        throw std::runtime_error("cannot write " + pathString_);
    }
}

TempMap::~TempMap() {
    // The error_code overload keeps the destructor from throwing when the file is already gone.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

// Little-endian store that grows the vector with zero bytes when needed: put32(v, 10, 0x11223344)
// on an 8-byte v resizes it to 14 and stores 44 33 22 11 at 10..13.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 4) {
        bytes.resize(at + 4);
    }
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Reads the highest byte first and shifts each one down, so bytes 44 33 22 11 give 0x11223344.
// bytes.at throws out_of_range past the end.
std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A linear congruential step per byte, keeping bits 16..23 of the state, so the same seed always
// yields the same bytes. With seed 1, the state becomes 1103527590 and the first byte is 0xC6.
std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out(size);
    std::uint32_t s = seed;
    for (auto& b : out) {
        s = s * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(s >> 16);
    }
    return out;
}

// With the default shift of 3, sectorSize is 512 << 3 = 4096.
CraftedArchive::CraftedArchive(const std::vector<CraftedFile>& files, std::uint32_t hashCount,
                               std::uint32_t prefix, std::uint32_t sectorShift)
    : headerPosition(prefix), sectorSize(512u << sectorShift) {
    bytes.assign(prefix, 0);
    // Only prefixes of at least 512 bytes get the four-byte tag at their start. Shorter prefixes
    // stay all zero.
    if (prefix >= 512) {
        std::memcpy(bytes.data(), "HM3W", 4);
    }
    // Reserves the zeroed 32-byte header. Its position, count and size fields are filled by
    // rewriteTables.
    bytes.resize(prefix + 32);
    put32(bytes, prefix, 0x1A51504D);
    put32(bytes, prefix + 4, 32);
    // Header byte 0x0E holds the shift from which sectorSize is derived.
    bytes[prefix + 0x0E] = static_cast<std::uint8_t>(sectorShift);
    // Every slot starts empty. The probe loop below treats block 0xFFFFFFFF as a free slot.
    hashes.assign(hashCount, HashEntry{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFF, 0xFFFFFFFF});
    for (const CraftedFile& f : files) {
        BlockEntry block;
        if (f.flags & (flags::kCompress | flags::kImplode)) {
            block = appendSectored(f.name, f.content, f.flags);
        } else {
            // A copy, so that encryption never alters the caller's content.
            std::vector<std::uint8_t> data = f.content;
            // Taken before append, so the encryption key uses the offset the file really gets.
            const std::uint32_t offset = static_cast<std::uint32_t>(bytes.size()) - headerPosition;
            block = BlockEntry{offset, static_cast<std::uint32_t>(data.size()),
                               static_cast<std::uint32_t>(data.size()), f.flags};
            if (f.flags & flags::kEncrypted) {
                const std::uint32_t key =
                    storm::fileKey(f.name, storm::KeyName::afterBackslash,
                                   (f.flags & flags::kFixKey) != 0, offset, block.fileSize);
                // Encrypts in sectorSize pieces, each keyed with key plus its index. 9000 bytes
                // with 4096-byte sectors become pieces of 4096, 4096 and 808 bytes, keyed key,
                // key+1 and key+2.
                for (std::size_t at = 0, i = 0; at < data.size(); at += sectorSize, ++i) {
                    const std::size_t n = std::min<std::size_t>(sectorSize, data.size() - at);
                    storm::encryptBlock(data.data() + at, n, key + static_cast<std::uint32_t>(i));
                }
            }
            append(data);
        }
        // The block's index in `blocks` is what its hash entry points to.
        const auto index = static_cast<std::uint32_t>(blocks.size());
        blocks.push_back(block);
        // With no hash table, files still get block entries but no slot.
        if (hashCount == 0) {
            continue;
        }
        // Linear probing from the name's start slot. The mask wraps correctly only when hashCount
        // is a power of two, and duplicate names take separate slots.
        std::uint32_t slot = startSlot(f.name, hashCount);
        for (std::uint32_t tries = 0; hashes[slot].block != 0xFFFFFFFF; ++tries) {
            // Stops once more than hashCount occupied slots have been probed, rather than looping
            // forever.
            if (tries > hashCount) {
                throw std::runtime_error("crafted hash table is full");
            }
            slot = (slot + 1) & (hashCount - 1);
        }
        hashes[slot] = entryFor(f.name, index, f.locale);
    }
    // The tables follow the last file directly: hashCount * 16 bytes of hash table, then the block
    // table.
    hashTablePosition = static_cast<std::uint32_t>(bytes.size());
    blockTablePosition = hashTablePosition + hashCount * 16;
    rewriteTables();
}

std::uint32_t CraftedArchive::append(const std::vector<std::uint8_t>& data) {
    const std::uint32_t offset = static_cast<std::uint32_t>(bytes.size()) - headerPosition;
    bytes.insert(bytes.end(), data.begin(), data.end());
    return offset;
}

BlockEntry CraftedArchive::appendSectored(const std::string& name,
                                          const std::vector<std::uint8_t>& content,
                                          std::uint32_t fileFlags) {
    // Rounds up, so 9000 bytes with 4096-byte sectors give 3 sectors. Empty content gives 0
    // sectors and a one-entry table holding 4.
    const std::size_t sectors = (content.size() + sectorSize - 1) / sectorSize;
    const std::uint32_t offset = static_cast<std::uint32_t>(bytes.size()) - headerPosition;
    // One offset per sector plus one end offset, all relative to the start of the block: for 3
    // sectors, the values are 16, 4112, 8208 and 9016.
    std::vector<std::uint8_t> table((sectors + 1) * 4);
    std::vector<std::uint8_t> data;
    // The first sector begins right after the offset table.
    std::uint32_t at = static_cast<std::uint32_t>(table.size());
    const auto size = static_cast<std::uint32_t>(content.size());
    const std::uint32_t key = storm::fileKey(name, storm::KeyName::afterBackslash,
                                             (fileFlags & flags::kFixKey) != 0, offset, size);
    for (std::size_t i = 0; i < sectors; ++i) {
        put32(table, i * 4, at);
        const std::size_t begin = i * sectorSize;
        const std::size_t n = std::min<std::size_t>(sectorSize, content.size() - begin);
        std::vector<std::uint8_t> sector(content.begin() + static_cast<std::ptrdiff_t>(begin),
                                         content.begin() + static_cast<std::ptrdiff_t>(begin + n));
        if (fileFlags & flags::kEncrypted) {
            storm::encryptBlock(sector.data(), sector.size(), key + static_cast<std::uint32_t>(i));
        }
        data.insert(data.end(), sector.begin(), sector.end());
        at += static_cast<std::uint32_t>(n);
    }
    // The final entry marks where the data ends, which is also the block's stored size.
    put32(table, sectors * 4, at);
    if (fileFlags & flags::kEncrypted) {
        // The offset table is encrypted with key - 1, after all its plain offsets are filled in.
        storm::encryptBlock(table.data(), table.size(), key - 1);
    }
    // The table goes first, so the offsets computed above match the bytes.
    append(table);
    append(data);
    // storedSize counts the table plus the data, while fileSize is the content length.
    return BlockEntry{offset, at, size, fileFlags};
}

void CraftedArchive::rewriteTables() {
    std::vector<std::uint8_t> hashBytes(hashes.size() * 16);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        const HashEntry& e = hashes[i];
        put32(hashBytes, i * 16, e.nameA);
        put32(hashBytes, i * 16 + 4, e.nameB);
        // Locale in the low 16 bits, platform in bits 16..23, and the top byte set only when
        // platform is 0xFF. An empty entry therefore writes 0xFFFFFFFF, and platform 0 with locale
        // 0 writes 0.
        put32(hashBytes, i * 16 + 8,
              static_cast<std::uint32_t>(e.locale) |
                  (static_cast<std::uint32_t>(e.platform) << 16) |
                  (e.platform == 0xFF ? 0xFF000000u : 0u));
        put32(hashBytes, i * 16 + 12, e.block);
    }
    // Each table is encrypted whole with its own fixed key.
    storm::encryptBlock(hashBytes.data(), hashBytes.size(), storm::kHashTableKey);
    std::vector<std::uint8_t> blockBytes(blocks.size() * 16);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        put32(blockBytes, i * 16, blocks[i].offset);
        put32(blockBytes, i * 16 + 4, blocks[i].storedSize);
        put32(blockBytes, i * 16 + 8, blocks[i].fileSize);
        put32(blockBytes, i * 16 + 12, blocks[i].flags);
    }
    storm::encryptBlock(blockBytes.data(), blockBytes.size(), storm::kBlockTableKey);
    // Overwrites in place, or grows `bytes` when a table has gained entries and no longer fits.
    auto place = [this](std::uint32_t at, const std::vector<std::uint8_t>& data) {
        if (bytes.size() < at + data.size()) {
            bytes.resize(at + data.size());
        }
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    place(hashTablePosition, hashBytes);
    place(blockTablePosition, blockBytes);
    // The header stores positions relative to headerPosition, while the members hold absolute
    // positions.
    setHeader32(0x10, hashTablePosition - headerPosition);
    setHeader32(0x14, blockTablePosition - headerPosition);
    setHeader32(0x18, static_cast<std::uint32_t>(hashes.size()));
    setHeader32(0x1C, static_cast<std::uint32_t>(blocks.size()));
    // Written last, because `place` may have grown `bytes`. It counts from the header to the end
    // of the file.
    setHeader32(0x08, static_cast<std::uint32_t>(bytes.size()) - headerPosition);
}

void CraftedArchive::setHeader32(std::uint32_t offset, std::uint32_t value) {
    put32(bytes, headerPosition + offset, value);
}

// Uses get32, so reading past the end of `bytes` throws.
std::uint32_t CraftedArchive::header32(std::uint32_t offset) const {
    return get32(bytes, headerPosition + offset);
}

std::uint32_t CraftedArchive::startSlot(const std::string& name, std::uint32_t count) {
    // Masking by count - 1 picks the low bits of the slot hash.
    return storm::hashName(name, storm::HashType::tableSlot) & (count - 1);
}

HashEntry CraftedArchive::entryFor(const std::string& name, std::uint32_t block,
                                   std::uint16_t locale) {
    // The platform is always 0 here, and `block` is an index into `blocks`.
    return HashEntry{storm::hashName(name, storm::HashType::nameA),
                     storm::hashName(name, storm::HashType::nameB), locale, 0, block};
}

} // namespace quorvell::testing
