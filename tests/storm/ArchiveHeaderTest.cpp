/*
 * Tests findArchiveHeader, which scans a byte source for an archive header and reports its
 * position, sector size, table counts and table positions. header() builds 32-byte headers that
 * are placed into buffers, and each HeaderCase gives the position where the search must settle, or
 * none. The cases pin the search rules. Only 512-byte boundaries are tried, and a candidate is
 * skipped when its header size, sector shift or table offsets fail the checks. Table offsets are
 * added to the header position modulo 2^32.
 */
#include "storm/ArchiveHeader.h"

#include "tests/storm/CraftedArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using quorvell::testing::CraftedArchive;
using quorvell::testing::put32;

// Writes the magic at 0, the header size at 4, sector shift 3 at 0x0E, table offsets relative to
// the header at 0x10 and 0x14, and hash and block counts of 1 at 0x18 and 0x1C.
std::vector<std::uint8_t> header(std::uint32_t hashOffset, std::uint32_t blockOffset,
                                 std::uint32_t headerSize = 32) {
    std::vector<std::uint8_t> h(32, 0);
    put32(h, 0, 0x1A51504D);
    put32(h, 4, headerSize);
    h[0x0E] = 3;
    put32(h, 0x10, hashOffset);
    put32(h, 0x14, blockOffset);
    put32(h, 0x18, 1);
    put32(h, 0x1C, 1);
    return h;
}

std::optional<storm::ArchiveHeader> findIn(const std::vector<std::uint8_t>& file) {
    return storm::findArchiveHeader(storm::MemorySource(file));
}

// Grows the file when the header would reach past its end, then copies the header in at byte at.
void place(std::vector<std::uint8_t>& file, std::size_t at, const std::vector<std::uint8_t>& h) {
    if (file.size() < at + h.size()) {
        file.resize(at + h.size());
    }
    std::copy(h.begin(), h.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

struct HeaderCase {
    const char* what;
    std::function<std::vector<std::uint8_t>()> make;
    std::optional<std::uint32_t> expectedPosition;
};

TEST(FindArchiveHeader, HostileLayouts) {
    const HeaderCase cases[] = {
        {"empty file", [] { return std::vector<std::uint8_t>{}; }, std::nullopt},
        {"shorter than a header", [] { return std::vector<std::uint8_t>(31, 0); }, std::nullopt},
        {"header at 0 without map header",
         [] {
             std::vector<std::uint8_t> f(64, 0);
             place(f, 0, header(32, 48));
             return f;
         },
         0u},
        {"header after a map header",
         [] {
             // The four bytes HM3W at the start precede an archive header that sits at 512.
             std::vector<std::uint8_t> f(1024, 0);
             std::memcpy(f.data(), "HM3W", 4);
             place(f, 512, header(32, 48));
             return f;
         },
         512u},
        {"header off the 512-byte grid is not seen",
         [] {
             std::vector<std::uint8_t> f(1024, 0);
             place(f, 256, header(32, 48));
             return f;
         },
         std::nullopt},
        {"header size below 32 is skipped",
         [] {
             std::vector<std::uint8_t> f(2048, 0);
             place(f, 512, header(32, 48, 31));
             place(f, 1024, header(32, 48));
             return f;
         },
         1024u},
        {"forged header size is accepted",
         [] {
             std::vector<std::uint8_t> f(1024, 0);
             place(f, 512, header(32, 48, 0x6D9E4B86));
             return f;
         },
         512u},
        {"user-data block is ignored, never followed",
         [] {
             // The search does not follow this block's fields. It keeps stepping by 512 and
             // settles on the first header that passes, at 1536.
             std::vector<std::uint8_t> f(4096, 0);
             put32(f, 512, 0x1B51504D);
             put32(f, 516, 0x200);
             put32(f, 520, 0x400); // points at the decoy below
             put32(f, 524, 16);
             place(f, 1536, header(32, 48));
             place(f, 2048, header(32, 48));
             return f;
         },
         1536u},
        {"decoy whose hash table starts past the end is skipped",
         [] {
             std::vector<std::uint8_t> f(2048, 0);
             // 0x100000 added to 512 lands far past the end of the 2048-byte file, so this
             // candidate is rejected and the search goes on to 1024.
             place(f, 512, header(0x100000, 48));
             place(f, 1024, header(32, 48));
             return f;
         },
         1024u},
        {"decoy whose block table starts past the end is skipped",
         [] {
             std::vector<std::uint8_t> f(2048, 0);
             place(f, 512, header(32, 0x7FFFFFFF));
             place(f, 1024, header(32, 48));
             return f;
         },
         1024u},
        {"negative table offsets pointing before the header are fine",
         [] {
             std::vector<std::uint8_t> f(2048, 0);
             place(f, 1024, header(0xFFFFFE00, 0xFFFFFC00)); // 512 and 0
             return f;
         },
         1024u},
        {"table offset wrapping past zero the other way is a decoy",
         [] {
             std::vector<std::uint8_t> f(2048, 0);
             // 0xFFFFF000 is -4096 modulo 2^32, which from 1024 falls before the start of the
             // file, so no header is accepted.
             place(f, 1024, header(0xFFFFF000, 48)); // before the start of the file
             return f;
         },
         std::nullopt},
        {"no sector size (shift 23) is skipped",
         [] {
             // 512 shifted left by 23 is 2^32, which wraps to 0 in 32 bits and leaves no usable
             // sector size.
             std::vector<std::uint8_t> f(2048, 0);
             auto h = header(32, 48);
             h[0x0E] = 23;
             place(f, 512, h);
             place(f, 1024, header(32, 48));
             return f;
         },
         1024u},
        {"header deep in the file, near its end",
         [] {
             // Four hundred 512-byte steps through nonzero filler show the search is not capped at
             // the first few blocks. Tables at offset 0 begin at the header itself, inside the
             // file.
             std::vector<std::uint8_t> f(512 * 400 + 64, 0x4D);
             place(f, 512 * 400, header(0, 0));
             return f;
         },
         512u * 400},
        {"header in the last 31 bytes cannot be whole",
         [] {
             // Only 16 bytes follow 1024, fewer than the 32 a header needs, so the magic there is
             // not taken.
             std::vector<std::uint8_t> f(1024 + 16, 0);
             put32(f, 1024, 0x1A51504D);
             put32(f, 1028, 32);
             return f;
         },
         std::nullopt},
    };
    for (const HeaderCase& c : cases) {
        const auto file = c.make();
        const auto found = findIn(file);
        if (c.expectedPosition) {
            ASSERT_TRUE(found.has_value()) << c.what;
            EXPECT_EQ(found->position, *c.expectedPosition) << c.what;
        } else {
            EXPECT_FALSE(found.has_value()) << c.what;
        }
    }
}

// Only the byte at 0x0E counts as the shift, so 512 << 4 gives 8192. The counts keep their low 28
// bits, so 0xF0000010 becomes 16 and 0x40000003 becomes 3. The size and version fields pass
// unchecked.
TEST(FindArchiveHeader, KeepsOnlyWhatTheGameUses) {
    std::vector<std::uint8_t> f(1024, 0);
    auto h = header(32, 48);
    put32(h, 0x08, 0x12345678); // archive size: garbage
    h[0x0C] = 3;                // format version: ignored
    h[0x0E] = 4;                // sector shift
    h[0x0F] = 0x7F;             // high byte of the shift: ignored
    put32(h, 0x18, 0xF0000010); // counts lose their top four bits
    put32(h, 0x1C, 0x40000003);
    place(f, 512, h);
    const auto found = findIn(f);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->sectorSize, 512u << 4);
    EXPECT_EQ(found->hashCount, 0x10u);
    EXPECT_EQ(found->blockCount, 3u);
    EXPECT_EQ(found->hashTablePosition(), 512u + 32);
    EXPECT_EQ(found->blockTablePosition(), 512u + 48);
}

// With its default arguments, CraftedArchive puts its header at 512 with 16 hash slots and one
// block for the one file.
TEST(FindArchiveHeader, FindsTheCraftedArchive) {
    CraftedArchive a({{"war3map.j", {1, 2, 3}}});
    const auto found = findIn(a.bytes);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->position, 512u);
    EXPECT_EQ(found->hashCount, 16u);
    EXPECT_EQ(found->blockCount, 1u);
}

} // namespace
