// The archive reader on hand-made archives: one row per hostile layout, each with
// the result the game's reader gives.
#include "storm/Archive.h"

#include "storm/Crypto.h"
#include "tests/storm/CraftedArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using quorvell::testing::bytesOf;
using quorvell::testing::CraftedArchive;
using quorvell::testing::CraftedFile;
using quorvell::testing::get32;
using quorvell::testing::patternBytes;
using quorvell::testing::put32;
using quorvell::testing::TempMap;
using Bytes = std::vector<std::uint8_t>;
namespace flags = storm::blockFlags;

constexpr std::uint32_t kExists = flags::kExists;

// Returns nothing both when no archive opens and when the name cannot be read, so the cases tell
// success from failure but not the cause.
std::optional<Bytes> readFrom(const Bytes& bytes, const std::string& name,
                              std::uint16_t locale = 0) {
    auto archive = storm::Archive::fromBytes(bytes);
    if (!archive) {
        return std::nullopt;
    }
    return archive->readFile(name, locale);
}

// The same, through a map file on disk.
std::optional<Bytes> readFromFile(const Bytes& bytes, const std::string& name,
                                  std::uint16_t locale = 0) {
    // The temporary map lives only until this function returns, so the archive is opened and read
    // within its lifetime.
    const TempMap map(bytes);
    auto archive = storm::Archive::open(map.pathString().c_str());
    if (!archive) {
        return std::nullopt;
    }
    return archive->readFile(name, locale);
}

// Both ways of reading an archive: its bytes in memory and its file on disk. Every
// layout must read the same through both.
struct SourceKind {
    const char* what;
    std::optional<Bytes> (*read)(const Bytes&, const std::string&, std::uint16_t);
};
// Every layout is read through both sources, so a check present in only one path shows up as a
// mismatch between them.
const SourceKind kSources[] = {{"in memory", readFrom}, {"from a file", readFromFile}};

const Bytes kScript = bytesOf("function main takes nothing returns nothing\nendfunction\n");
// 12411 pattern bytes. Being odd, this is no multiple of any sector size of 512 or more, so
// sectored layouts always end in a short sector.
const Bytes kBigScript = patternBytes(3 * 4096 + 123, 7);

// One row per layout. make builds the archive bytes, name and locale go to readFile, and an empty
// expected means the read must fail.
struct ReadCase {
    const char* what;
    std::function<Bytes()> make;
    std::string name;
    std::optional<Bytes> expected; // nothing: the file cannot be read
    std::uint16_t locale = 0;
};

// Fills every free slot with an entry that matches nothing.
void fillFreeSlots(CraftedArchive& a) {
    for (auto& e : a.hashes) {
        if (e.block == 0xFFFFFFFF) {
            e = CraftedArchive::entryFor("filler", 0);
        }
    }
}

const ReadCase kReadCases[] = {
    {"plain file",
     [] {
         return CraftedArchive({{"war3map.j", kScript}}).bytes;
     },
     "war3map.j", kScript},
    {"name is case-insensitive",
     [] {
         // Lookup does not depend on case, so the upper-case name finds the entry stored in lower
         // case.
         return CraftedArchive({{"war3map.j", kScript}}).bytes;
     },
     "WAR3MAP.J", kScript},
    {"missing name",
     [] {
         return CraftedArchive({{"war3map.j", kScript}}).bytes;
     },
     "war3map.w", std::nullopt},
    {"backslash is kept, slash is another name",
     [] {
         // The lookup treats '/' and '\\' as different bytes, so the name with a slash finds
         // nothing.
         return CraftedArchive({{"scripts\\war3map.j", kScript}}).bytes;
     },
     "scripts/war3map.j", std::nullopt},
    {"file in a folder",
     [] {
         return CraftedArchive({{"scripts\\war3map.j", kScript}}).bytes;
     },
     "Scripts\\war3map.j", kScript},
    {"empty file",
     [] {
         // A zero-length file reads as an empty buffer, not as a failure.
         return CraftedArchive({CraftedFile{"war3map.j", Bytes{}}}).bytes;
     },
     "war3map.j", Bytes{}},
    {"no map header, archive at 0",
     [] {
         // The trailing arguments give 16 hash slots and put the header at 0, with no map header
         // before it.
         return CraftedArchive({{"war3map.j", kScript}}, 16, 0).bytes;
     },
     "war3map.j", kScript},
    {"plain file over several sectors, encrypted with fix-key",
     [] {
         // With fix-key the file key also depends on where the block lies, so the reader must take
         // the block position into account as well as the name.
         return CraftedArchive(
                    {{"war3map.j", kBigScript, kExists | flags::kEncrypted | flags::kFixKey}})
             .bytes;
     },
     "war3map.j", kBigScript},
    {"sectored file with stored sectors",
     [] {
         return CraftedArchive({{"war3map.j", kBigScript, kExists | flags::kCompress}}).bytes;
     },
     "war3map.j", kBigScript},
    {"sectored, encrypted file in a folder (key of the plain name)",
     [] {
         // Lookup uses the full name with its folder, while the key comes from the plain name
         // after the backslash, as the case name says.
         return CraftedArchive({{"Scripts\\war3map.j", kBigScript,
                                 kExists | flags::kCompress | flags::kEncrypted}})
             .bytes;
     },
     "Scripts\\war3map.j", kBigScript},
    {"sectored, encrypted, fix-key",
     [] {
         return CraftedArchive({{"war3map.j", kBigScript,
                                 kExists | flags::kCompress | flags::kEncrypted | flags::kFixKey}})
             .bytes;
     },
     "war3map.j", kBigScript},
    {"imploded file with stored sectors",
     [] {
         // An implode flag with sectors stored whole must read back byte for byte, like the
         // compressed-flag case.
         return CraftedArchive({{"war3map.j", kBigScript, kExists | flags::kImplode}}).bytes;
     },
     "war3map.j", kBigScript},
    {"unknown flag bits, single-unit and patch bits are ignored",
     [] {
         // Extra flag bits, including single-unit on this sectored layout, change nothing about
         // how the file is read.
         return CraftedArchive({{"war3map.j", kBigScript,
                                 kExists | flags::kCompress | flags::kSingleUnit | 0x00100000 |
                                     0x10000000 | 0x00000800}})
             .bytes;
     },
     "war3map.j", kBigScript},
    {"EXISTS clear: not a file",
     [] {
         // A block whose flags lack the exists bit is no file, even though its bytes are present.
         return CraftedArchive({{"war3map.j", kScript, 0}}).bytes;
     },
     "war3map.j", std::nullopt},
    {"sector size 512 (shift 0)",
     [] {
         // Shift 0 gives 512-byte sectors, so the big script spans 25 sectors, the last one short.
         return CraftedArchive({{"war3map.j", kBigScript, kExists | flags::kCompress}}, 16, 512, 0)
             .bytes;
     },
     "war3map.j", kBigScript},
    {"large sector size (shift 15)",
     [] {
         // Shift 15 gives sectors of 512 << 15, which is 16 MiB, so the whole script sits in one
         // sector.
         return CraftedArchive({{"war3map.j", kBigScript, kExists | flags::kCompress}}, 16, 512, 15)
             .bytes;
     },
     "war3map.j", kBigScript},
    {"deleted entry in the chain is passed over",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         const auto start = CraftedArchive::startSlot("war3map.j", 16);
         const auto found = a.hashes[start];
         // The start slot gets a deleted entry under another name, and the real entry moves one
         // slot on; masking with 15 wraps slot 15 round to 0. A deleted slot must not end the
         // probe.
         a.hashes[start] = CraftedArchive::entryFor("gone", 0);
         a.hashes[start].block = storm::kHashEntryDeleted;
         a.hashes[(start + 1) & 15] = found;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kScript},
    {"empty entry before the file ends the search",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         const auto start = CraftedArchive::startSlot("war3map.j", 16);
         const auto found = a.hashes[start];
         // Marking the start slot empty ends the probe there, so the entry moved into the next
         // slot is never reached.
         a.hashes[start].block = storm::kHashEntryEmpty;
         a.hashes[(start + 1) & 15] = found;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"a deleted entry of the name itself is not the file",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // The name's hashes stay in place, but the deleted block marker means there is no file.
         a.hashes[CraftedArchive::startSlot("war3map.j", 16)].block = storm::kHashEntryDeleted;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"block index with high bits set is masked",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // Only the low bits of the block index count, so 0x40000000 selects block 0.
         a.hashes[CraftedArchive::startSlot("war3map.j", 16)].block = 0x40000000;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kScript},
    {"block index out of range is skipped, the next entry used",
     [] {
         CraftedArchive a({{"decoy", bytesOf("x")}, {"war3map.j", kScript}});
         const auto start = CraftedArchive::startSlot("war3map.j", 16);
         // Each entry on block 1, the script, is emptied. The start slot then gets an entry for
         // the name with block 0x0FFFFFF0, past both blocks, and the next slot gets a good entry
         // for block 1. The out-of-range entry must be passed over, not end the search.
         for (auto& e : a.hashes) {
             if (e.block == 1) {
                 e.block = storm::kHashEntryEmpty;
             }
         }
         a.hashes[start] = CraftedArchive::entryFor("war3map.j", 0x0FFFFFF0);
         a.hashes[(start + 1) & 15] = CraftedArchive::entryFor("war3map.j", 1);
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kScript},
    {"duplicate neutral entries: the last one in probe order wins",
     [] {
         // Both entries carry the same name and the neutral locale; the one met last in probe
         // order is read, giving "second".
         CraftedArchive a({{"war3map.j", bytesOf("first")}, {"war3map.j", bytesOf("second")}});
         return a.bytes;
     },
     "war3map.j", bytesOf("second")},
    {"unreadable last entry falls back to the earlier one",
     [] {
         CraftedArchive a({{"war3map.j", bytesOf("first")}, {"war3map.j", bytesOf("second")}});
         // The winning entry's data lies past the end of the file, so the reader falls back to the
         // earlier match instead of failing.
         a.blocks[1].offset = 0x7FFFFFF0; // data past the end of the file
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", bytesOf("first")},
    {"wanted locale is preferred over neutral",
     [] {
         // Of three entries for one name, the one whose locale equals the wanted 1033 wins over
         // neutral and over 0x412.
         return CraftedArchive({{"war3map.j", bytesOf("neutral")},
                                {"war3map.j", bytesOf("english"), kExists, 1033},
                                {"war3map.j", bytesOf("korean"), kExists, 0x412}})
             .bytes;
     },
     "war3map.j", bytesOf("english"), 1033},
    {"other locales lose to neutral",
     [] {
         // When the wanted locale is absent, neutral wins over any other locale.
         return CraftedArchive({{"war3map.j", bytesOf("korean"), kExists, 0x412},
                                {"war3map.j", bytesOf("neutral")}})
             .bytes;
     },
     "war3map.j", bytesOf("neutral"), 1033},
    {"a file only in another locale is still found",
     [] {
         // With neither the wanted nor the neutral locale present, the entry in another locale is
         // still used.
         return CraftedArchive({{"war3map.j", bytesOf("korean"), kExists, 0x412}}).bytes;
     },
     "war3map.j", bytesOf("korean"), 1033},
    {"two names share one block",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // A second name gets an entry on block 0 as well, so both names read the same bytes.
         a.hashes[(CraftedArchive::startSlot("scripts\\war3map.j", 16))] =
             CraftedArchive::entryFor("scripts\\war3map.j", 0);
         a.rewriteTables();
         return a.bytes;
     },
     "scripts\\war3map.j", kScript},
    {"hash table count not a power of two (6): masked probing still finds the file",
     [] {
         CraftedArchive a({{"war3map.j", kScript}}, 8);
         // Rebuild as a 6-entry table probed with mask 5.
         a.hashes.assign(6, storm::HashEntry{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFF, 0xFFFFFFFF});
         // Six slots probed with mask 5: hash & 5 can only be 0, 1, 4 or 5, all inside the table,
         // and the entry goes at the slot where the probe for this name starts.
         a.hashes[storm::hashName("war3map.j", storm::HashType::tableSlot) & 5] =
             CraftedArchive::entryFor("war3map.j", 0);
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kScript},
    {"hash table count not a power of two, full of other names: no hang",
     [] {
         CraftedArchive a({{"other", kScript}}, 8);
         // Every one of the six slots holds another name and none is empty, so nothing ends the
         // probe early. The read must still return, with no result.
         a.hashes.assign(6, CraftedArchive::entryFor("other", 0));
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"hash count 0: nothing is findable",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // A hash count of 0 leaves no slot to probe.
         a.setHeader32(0x18, 0);
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"counts with the top four bits set are masked",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // Dropping the top four bits leaves 16 and 1, exactly the counts the archive was built
         // with.
         a.setHeader32(0x18, 0xF0000010);
         a.setHeader32(0x1C, 0x30000001);
         return a.bytes;
     },
     "war3map.j", kScript},
    {"huge hash count, table cut by the end of the file: probe goes on at slot 0",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // The single 16-byte block entry takes the hash table's old place and the hash table
         // follows it, so the hash table ends the file. A declared count of 0x100000 reaches far
         // past the 16 slots present. With every slot filled, the probe runs past the end and goes
         // on at slot 0, where it still reaches the file.
         fillFreeSlots(a);
         // Move the block table before the hash table, so the hash table ends the file.
         a.blockTablePosition = a.hashTablePosition;
         a.hashTablePosition += 16;
         a.rewriteTables();
         a.setHeader32(0x18, 0x100000);
         return a.bytes;
     },
     "war3map.j", kScript},
    {"huge hash count, empty slot 0: not found, as in the game",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         a.blockTablePosition = a.hashTablePosition;
         a.hashTablePosition += 16;
         // Slot 0 is emptied so the probe stops there after running off the end. If the name's
         // start slot is 0 itself, its entry is given block 7, past the one block, so the file is
         // not found either way.
         a.hashes[0].block = storm::kHashEntryEmpty;
         if (CraftedArchive::startSlot("war3map.j", 16) == 0) {
             a.hashes[0] = CraftedArchive::entryFor("war3map.j", 7); // out of range
         }
         a.rewriteTables();
         a.setHeader32(0x18, 0x100000);
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"huge block count is cut to the entries present",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // A declared block count of 0x319601 far exceeds the one entry present; it is cut down,
         // and block 0 stays readable.
         a.setHeader32(0x1C, 0x319601);
         return a.bytes;
     },
     "war3map.j", kScript},
    {"block table placed before the header (negative offset)",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // Position 16 lies before the header at 512, so the block table's offset from the header
         // is negative and wraps.
         a.blockTablePosition = 16; // inside the map header area
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kScript},
    {"hash table at offset 0, overlapping the header: read, finds nothing useful",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // The hash table now starts at the header itself, and its slots are read from header
         // bytes that match no name.
         a.setHeader32(0x10, 0);
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"block table wholly past the end: the header is a decoy",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // A block table past the end makes the header search reject the header, so the archive
         // does not open at all.
         a.setHeader32(0x14, 0x10000000);
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"block table starting at the end: no blocks",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // Cutting the file where the block table starts leaves a table of zero bytes, so block 0
         // does not exist.
         a.bytes.resize(a.blockTablePosition);
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"file data starting past the end of the file",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         a.blocks[0].offset = 0x00100000;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"uncompressed file larger than the map",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // A file stored whole and declared at 2 MiB cannot fit in the bytes present, so the read
         // fails.
         a.blocks[0].fileSize = 0x00200000;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"fake file of 3 GiB",
     [] {
         CraftedArchive a({{"war3map.j", kScript, kExists | flags::kCompress}});
         // The declared size 0xC0000000, 3 GiB, makes the read fail.
         a.blocks[0].fileSize = 0xC0000000;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"forged stored size is not used for sectored files",
     [] {
         CraftedArchive a({{"war3map.j", kBigScript, kExists | flags::kCompress}});
         // A sectored file takes its extent from its sector table, so a stored size of 0xFFFFFFFF
         // in the block does not matter.
         a.blocks[0].storedSize = 0xFFFFFFFF;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kBigScript},
    {"file data running past the end of the file",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // The data now starts 8 bytes before the end of the file, too few to hold the script.
         a.blocks[0].offset = static_cast<std::uint32_t>(a.bytes.size()) - a.headerPosition - 8;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"file data placed before the header (negative offset)",
     [] {
         CraftedArchive a({{"war3map.j", kScript}});
         // The script is copied to byte 16, before the header at 512, and the block offset is made
         // to point back to it.
         std::copy(kScript.begin(), kScript.end(), a.bytes.begin() + 16);
         a.blocks[0].offset = 16 - a.headerPosition; // wraps to 0xFFFFFE10
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", kScript},
    {"sectored file whose sector table alone runs past the end (255 MiB declared)",
     [] {
         CraftedArchive a({{"war3map.j", kBigScript, kExists | flags::kCompress}});
         // 0x0FF00000 bytes, 255 MiB, need a sector table much longer than the whole file, so the
         // read fails before any sector is read.
         a.blocks[0].fileSize = 0x0FF00000;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"single unit whose stored size runs past the end",
     [] {
         // With the single-unit flag, the stored size 0xFFFFFFF0 runs past the end, and a 1 MiB
         // sector table does not fit either, so neither way can read the file.
         CraftedArchive a({{"war3map.j", kBigScript, kExists | flags::kCompress}});
         a.blocks[0].fileSize = 0x00100000; // no sector table fits either
         a.blocks[0].storedSize = 0xFFFFFFF0;
         a.blocks[0].flags |= flags::kSingleUnit;
         a.rewriteTables();
         return a.bytes;
     },
     "war3map.j", std::nullopt},
    {"overlapping blocks: two files over the same bytes",
     [] {
         CraftedArchive a({{"a.txt", bytesOf("abcdefgh")}, {"b.txt", bytesOf("zz")}});
         // Block b now starts 2 bytes into a's data with size 4, so it reads bytes 3 to 6 of
         // abcdefgh, which is cdef.
         a.blocks[1].offset = a.blocks[0].offset + 2;
         a.blocks[1].fileSize = 4;
         a.rewriteTables();
         return a.bytes;
     },
     "b.txt", bytesOf("cdef")},
};

// An ASSERT_TRUE that fails ends the whole test, so the report names the first case and source
// that break, through the two traces.
TEST(ArchiveRead, HostileLayouts) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.make();
        for (const SourceKind& source : kSources) {
            SCOPED_TRACE(source.what);
            const auto got = source.read(bytes, c.name, c.locale);
            if (c.expected) {
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(*got, *c.expected);
            } else {
                EXPECT_FALSE(got.has_value());
            }
        }
    }
}

// Sector tables bent in place: offsets of the sectored file's table entries.
struct SectorCase {
    // bend receives the archive, the absolute position of the sector table (the first bytes of the
    // block's data) and the sector count. readable says whether the bent file must still read.
    const char* what;
    std::function<void(CraftedArchive&, std::size_t table, std::size_t sectors)> bend;
    bool readable;
};

TEST(ArchiveRead, BadSectorTables) {
    const SectorCase cases[] = {
        {"untouched", [](CraftedArchive&, std::size_t, std::size_t) {}, true},
        {"decreasing entries",
         [](CraftedArchive& a, std::size_t t, std::size_t) {
             // Entry 2 is set 8 below entry 1, which would give sector 1 a negative length.
             put32(a.bytes, t + 8, get32(a.bytes, t + 4) - 8);
         },
         false},
        {"last sector past the end of the file",
         [](CraftedArchive& a, std::size_t t, std::size_t n) {
             // Entry n marks the end of the last sector; here it is pushed past the file.
             put32(a.bytes, t + 4 * n, 0x7FFFFFFF);
         },
         false},
        {"sector start wrapping before the file",
         [](CraftedArchive& a, std::size_t t, std::size_t) { put32(a.bytes, t, 0xF0000000); },
         false},
        {"table entries all equal: empty sectors read as zeros",
         [](CraftedArchive& a, std::size_t t, std::size_t n) {
             // All n + 1 entries become 0, so every sector is empty. The read still succeeds, and
             // the size check below requires the full length.
             for (std::size_t j = 0; j <= n; ++j) {
                 put32(a.bytes, t + 4 * j, 0);
             }
         },
         true},
        {"sector with an unknown compression method",
         [](CraftedArchive& a, std::size_t t, std::size_t) {
             // Shorten sector 0 by one byte, so it counts as compressed, and give it
             // the mask byte of a method nobody knows.
             const std::uint32_t begin = get32(a.bytes, t);
             // Sector 0 now starts one byte later and is one byte shorter than its unpacked size,
             // so it is taken as compressed, and its first byte names the method.
             put32(a.bytes, t, begin + 1);
             a.bytes[t + begin + 1] = 0x04;
         },
         false},
    };
    for (const SectorCase& c : cases) {
        SCOPED_TRACE(c.what);
        CraftedArchive a({{"war3map.j", kBigScript, kExists | flags::kCompress}});
        const std::size_t table = a.headerPosition + a.blocks[0].offset;
        // Sectors rounded up: size plus sectorSize minus 1, divided by sectorSize.
        const std::size_t sectors = (kBigScript.size() + a.sectorSize - 1) / a.sectorSize;
        c.bend(a, table, sectors);
        for (const SourceKind& source : kSources) {
            SCOPED_TRACE(source.what);
            const auto got = source.read(a.bytes, "war3map.j", 0);
            EXPECT_EQ(got.has_value(), c.readable);
            if (got) {
                // A readable result must have the declared length, even when its sectors were
                // empty.
                EXPECT_EQ(got->size(), kBigScript.size());
            }
        }
    }
}

TEST(ArchiveRead, SectorsBeforeTheTableAndExtraWords) {
    // Data placed before the sector table: entries wrap "negative". Entry 0 may also
    // point past unknown words that follow the table.
    CraftedArchive a({CraftedFile{"war3map.j", Bytes{}}});
    const std::uint32_t dataOffset = a.append(kBigScript);
    const std::size_t sectors = (kBigScript.size() + a.sectorSize - 1) / a.sectorSize;
    // n + 1 entries followed by 12 bytes of 0xAB that no sector covers.
    std::vector<std::uint8_t> table((sectors + 1) * 4 + 12, 0xAB);
    const std::uint32_t tableOffset = dataOffset + static_cast<std::uint32_t>(kBigScript.size());
    for (std::size_t j = 0; j <= sectors; ++j) {
        const std::size_t at = std::min(j * a.sectorSize, kBigScript.size());
        // Each entry is the sector start minus the table position. The data ends where the table
        // begins, so entry 0 is minus the script size modulo 2^32 and the last entry is 0.
        put32(table, j * 4, static_cast<std::uint32_t>(dataOffset + at - tableOffset));
    }
    a.append(table);
    // A stored size of 0 is enough, since this sectored file is read through its table.
    a.blocks[0] = {tableOffset, 0, static_cast<std::uint32_t>(kBigScript.size()),
                   kExists | flags::kCompress};
    // The tables move past the appended bytes: 16 hash slots of 16 bytes, then the block table.
    a.hashTablePosition = static_cast<std::uint32_t>(a.bytes.size());
    a.blockTablePosition = a.hashTablePosition + 16 * 16;
    a.rewriteTables();
    const auto got = readFrom(a.bytes, "war3map.j");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, kBigScript);
}

TEST(ArchiveRead, EncryptedNameWithSlashUsesTheSlashRuleWhenTheTableSaysSo) {
    // A writer that cut the name at '/' for the key: the sector table only checks out
    // with that rule, so the reader takes it.
    CraftedArchive a({CraftedFile{"dir/war3map.j", Bytes{}}});
    // Store as if the name were "war3map.j" (the key the writer used), under "dir/war3map.j".
    CraftedArchive keyed(
        {{"war3map.j", kBigScript, kExists | flags::kCompress | flags::kEncrypted}});
    // The encrypted body is taken from an archive that stored it under war3map.j, so it carries
    // the key of that name.
    const auto block = keyed.blocks[0];
    const std::size_t start = keyed.headerPosition + block.offset;
    const std::vector<std::uint8_t> body(keyed.bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                         keyed.bytes.begin() +
                                             static_cast<std::ptrdiff_t>(start + block.storedSize));
    // The key does not depend on the position without fix-key, so the body can move.
    const std::uint32_t offset = a.append(body);
    // The block keeps the original stored size, file size and flags but points at the moved body.
    a.blocks[0] = {offset, block.storedSize, block.fileSize, block.flags};
    a.hashTablePosition = static_cast<std::uint32_t>(a.bytes.size());
    a.blockTablePosition = a.hashTablePosition + 16 * 16;
    a.rewriteTables();
    // Lookup finds the entry under the full name dir/war3map.j. Per the comment above, only the
    // key of the part after '/' makes the sector table check out, and the read succeeds with it.
    const auto got = readFrom(a.bytes, "dir/war3map.j");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, kBigScript);
}

TEST(ArchiveRead, TruncationsOfACraftedArchiveNeverBreak) {
    const CraftedArchive a(
        {{"war3map.j", kBigScript, kExists | flags::kCompress | flags::kEncrypted},
         {"b", kScript}});
    // Prefix lengths step by 7 from 0 to the full size. A cut archive may fail to open or read,
    // but any result it does give must be the whole script.
    for (std::size_t size = 0; size <= a.bytes.size(); size += 7) {
        const Bytes cut(a.bytes.begin(), a.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        const auto got = readFrom(cut, "war3map.j");
        if (got) {
            EXPECT_EQ(got->size(), kBigScript.size());
        }
    }
}

} // namespace

namespace {

// Opening reads the header and both tables; reading a file reads its blocks only.
TEST(ArchiveOpen, ReadsTheHeaderAndTablesThenOnlyTheBlocksOfWhatIsRead) {
    // A 1 MiB file sits beside the script; reading any of it would show plainly in the byte
    // counts.
    const Bytes big = patternBytes(std::size_t{1} << 20, 3);
    const CraftedArchive a(
        {{"war3map.j", kBigScript, kExists | flags::kCompress | flags::kEncrypted},
         {"big.dat", big}});
    const TempMap map(a.bytes);
    const auto archive = storm::Archive::open(map.pathString().c_str());
    ASSERT_TRUE(archive.has_value());
    // Each hash or block entry is 16 bytes.
    const std::uint64_t tables = 16 * (a.hashes.size() + a.blocks.size());
    // Opening may read at most the first 1024 bytes for the header search plus both tables.
    const std::uint64_t afterOpen = archive->source().bytesRead();
    // The header search's first chunk holds the header at 512.
    EXPECT_LE(afterOpen, 1024 + tables);

    const auto script = archive->readFile("war3map.j", 0);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(*script, kBigScript);
    const std::uint64_t forScript = archive->source().bytesRead() - afterOpen;
    // The block holds the sector table and the sectors; the table may be read once
    // more, to check the key and to see that the file lies inside the map.
    const std::uint64_t table = 4 * ((kBigScript.size() + a.sectorSize - 1) / a.sectorSize + 1);
    EXPECT_LE(forScript, a.blocks[0].storedSize + 2 * table);
    // Reading must cover at least the block's stored bytes, which hold the sector table and every
    // sector.
    EXPECT_GE(forScript, a.blocks[0].storedSize);
    // Nothing of big.dat, whose megabyte would show in either count.
}

TEST(ArchiveOpen, OnlyRegularFilesOpen) {
    const auto temp = std::filesystem::temp_directory_path();
    EXPECT_FALSE(storm::Archive::open((temp / "quorvell-no-such-map.w3x").string().c_str()));
    EXPECT_FALSE(storm::Archive::open(temp.string().c_str())); // a folder
    // A missing path, a folder, a null path and an empty file each give no archive.
    EXPECT_FALSE(storm::Archive::open(nullptr));
    const TempMap empty(Bytes{});
    EXPECT_FALSE(storm::Archive::open(empty.pathString().c_str()));
#ifndef _WIN32
    // A FIFO with no writer: opening it for reading would wait forever.
    const auto fifo = temp / ("quorvell-fifo-" + std::to_string(::getpid()));
    std::filesystem::remove(fifo);
    // Any existing entry at this path is removed first, then the FIFO is created with mode 0600.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(storm::Archive::open(fifo.c_str()));
    std::filesystem::remove(fifo);
    EXPECT_FALSE(storm::Archive::open("/dev/zero")); // a device that never ends
#endif
}

// A map cut short after it was opened: what lies past the new end cannot be read,
// and reading the file just fails.
TEST(ArchiveOpen, AMapCutAfterOpeningGivesUnreadableFiles) {
    const CraftedArchive a({{"war3map.j", kBigScript, kExists | flags::kCompress}});
    const TempMap map(a.bytes);
    const auto archive = storm::Archive::open(map.pathString().c_str());
    ASSERT_TRUE(archive.has_value());
    std::error_code ec;
    // After the archive is open, the map is cut 100 bytes into the script's block, so reading the
    // sectors reaches past the new end.
    std::filesystem::resize_file(map.path(), a.headerPosition + a.blocks[0].offset + 100, ec);
    // Where the system refuses to resize an open file, this layout cannot be built and the test is
    // skipped.
    if (ec) {
        GTEST_SKIP() << "the system does not cut a file that is open: " << ec.message();
    }
    EXPECT_FALSE(archive->readFile("war3map.j", 0).has_value());
}

} // namespace
