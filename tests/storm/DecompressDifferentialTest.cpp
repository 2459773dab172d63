// Our decoders against independent writers: the system's StormLib (its PKWARE
// implode and its mask-based sector compressor), zlib's compress and libbzip2. Every
// input is compressed by them and must come back byte for byte. The inflater is also
// held to zlib's own inflater on damaged streams and on every zlib sector of the real
// maps. The committed vectors the portable tests decode are written by
// `quorvell-fixture --write-decoder-vectors`.
#include "storm/Bzip2Decoder.h"
#include "storm/Decompress.h"
#include "storm/Explode.h"
#include "storm/Inflate.h"

#include "tests/storm/DecoderCases.h"
#include "tests/storm/ZlibOracle.h"
#include "tests/storm/ZlibSectors.h"
#include "tests/support/TestPaths.h"
#include "tools/fixture/Compressors.h"

#include <StormLib.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quorvell::fixture::bzip2Compress;
using quorvell::fixture::implodedSector;
using quorvell::fixture::pkwareImplode;
using quorvell::fixture::zlibCompress;
using quorvell::testing::checkDecoderCase;
using quorvell::testing::DecoderFn;
using storm::DecompressStatus;

const std::size_t kSizes[] = {0, 1, 2, 3, 7, 100, 511, 1000, 4095, 4096, 4097, 10000, 65536};

Bytes randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes data(size);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(rng());
    }
    return data;
}

// Script-like text: words, numbers, punctuation and line ends, with repeats.
Bytes textBytes(std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {"call ",
                                        "TriggerRegisterPlayerChatEvent(",
                                        "gg_trg_",
                                        "Player(",
                                        "), \"",
                                        "-ap",
                                        "\", true)",
                                        "local integer i",
                                        "endfunction",
                                        "function ",
                                        "takes nothing returns nothing",
                                        "set ",
                                        " = ",
                                        "if ",
                                        " then",
                                        "endif",
                                        "\r\n",
                                        "    ",
                                        "0",
                                        "1",
                                        "12",
                                        "Melee",
                                        "udg_",
                                        "\xe7\x8e\xa9\xe5\xae\xb6",
                                        "//",
                                        "\t",
                                        "false"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < size) {
        text += words[rng() % (sizeof(words) / sizeof(words[0]))];
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// Long runs of a few symbols: exercises overlapping copies and bzip2's run lengths.
Bytes runBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes data;
    while (data.size() < size) {
        const auto value = static_cast<std::uint8_t>(rng() % 3);
        const std::size_t run = 1 + rng() % 300;
        data.insert(data.end(), run, value);
    }
    data.resize(size);
    return data;
}

std::vector<std::pair<std::string, Bytes>> inputs() {
    std::vector<std::pair<std::string, Bytes>> all;
    std::uint32_t seed = 1;
    for (std::size_t size : kSizes) {
        all.emplace_back("random" + std::to_string(size), randomBytes(size, seed++));
        all.emplace_back("text" + std::to_string(size), textBytes(size, seed++));
        all.emplace_back("runs" + std::to_string(size), runBytes(size, seed++));
    }
    return all;
}

// --- independent writers -------------------------------------------------------------

// StormLib's sector compressor; false when it declines (output not smaller).
bool stormCompress(const Bytes& plain, unsigned mask, int cmpType, Bytes& sector) {
    sector.assign(2 * plain.size() + 1024, 0);
    int size = static_cast<int>(sector.size());
    Bytes copy = plain;
    if (SCompCompress(sector.data(), &size, copy.data(), static_cast<int>(copy.size()), mask,
                      cmpType, 0) == 0) {
        return false;
    }
    sector.resize(static_cast<std::size_t>(size));
    return size > 0 && static_cast<std::size_t>(size) < plain.size();
}

void expectRoundTrip(DecoderFn decode, const Bytes& compressed, const Bytes& plain,
                     const std::string& what) {
    checkDecoderCase(decode, {what, compressed, plain.size(), DecompressStatus::ok,
                              std::string(plain.begin(), plain.end())});
}

// --- the methods one by one ----------------------------------------------------------

TEST(DecompressDifferential, InflateDecodesZlibAtEveryLevel) {
    for (const auto& [name, plain] : inputs()) {
        for (int level = 0; level <= 9; ++level) {
            expectRoundTrip(storm::inflateZlib, zlibCompress(plain, level), plain,
                            name + " level " + std::to_string(level));
        }
    }
}

// zlib's compressor with its other settings: a strategy, a window of 2^windowBits
// bytes and a memory level.
Bytes zlibCompressWith(const Bytes& plain, int level, int strategy, int windowBits, int memLevel) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, memLevel, strategy), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(plain.size())));
    // zlib's interface is not const-correct; it never writes through next_in.
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(DecompressDifferential, InflateDecodesEveryStrategyWindowAndMemoryLevel) {
    const std::pair<int, const char*> strategies[] = {{Z_DEFAULT_STRATEGY, "default"},
                                                      {Z_FILTERED, "filtered"},
                                                      {Z_HUFFMAN_ONLY, "huffman only"},
                                                      {Z_RLE, "rle"},
                                                      {Z_FIXED, "fixed"}};
    for (const auto& [name, plain] : inputs()) {
        for (const auto& [strategy, strategyName] : strategies) {
            for (int windowBits : {9, 12, 15}) {
                for (int memLevel : {1, 9}) {
                    expectRoundTrip(
                        storm::inflateZlib,
                        zlibCompressWith(plain, 9, strategy, windowBits, memLevel), plain,
                        name + " " + strategyName + " window " + std::to_string(windowBits) +
                            " memory " + std::to_string(memLevel));
                }
            }
        }
    }
}

// Ours and zlib's inflater agree on `stream` given `outSize` bytes of room: ours is
// ok exactly when zlib accepts it, with the same bytes; otherwise corrupt.
void expectSameAsZlib(const Bytes& stream, std::size_t outSize, const std::string& what) {
    const auto zlib = quorvell::testing::zlibInflate(stream.data(), stream.size(), outSize);
    if (zlib.accepted) {
        checkDecoderCase(storm::inflateZlib, {what, stream, outSize, DecompressStatus::ok,
                                              std::string(zlib.output.begin(), zlib.output.end())});
    } else {
        checkDecoderCase(storm::inflateZlib,
                         {what, stream, outSize, DecompressStatus::corrupt, ""});
    }
}

// Valid streams of every block type with bytes changed here and there: whatever zlib
// accepts comes out the same, whatever it refuses is corrupt.
TEST(DecompressDifferential, InflateAgreesWithZlibOnDamagedStreams) {
    std::mt19937 rng(2024);
    const std::vector<std::pair<std::string, Bytes>> streams = {
        {"dynamic", zlibCompress(textBytes(3000, 11), 9)},
        {"fixed", zlibCompressWith(textBytes(2000, 12), 6, Z_FIXED, 15, 8)},
        {"stored", zlibCompress(randomBytes(600, 13), 0)},
        {"runs", zlibCompressWith(runBytes(5000, 14), 9, Z_RLE, 15, 8)},
    };
    for (const auto& [name, stream] : streams) {
        for (int round = 0; round < 400; ++round) {
            Bytes damaged = stream;
            const int changes = 1 + round % 3;
            for (int c = 0; c < changes; ++c) {
                // Mostly near the front, where the block headers and code tables are.
                const std::size_t at = round % 2 == 0
                                           ? rng() % std::min<std::size_t>(damaged.size(), 64)
                                           : rng() % damaged.size();
                damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ (1u << (rng() % 8)));
            }
            expectSameAsZlib(damaged, 6000, name + " round " + std::to_string(round));
        }
    }
}

// Every zlib sector of the real maps beside the checkout, into its sector size.
TEST(DecompressDifferential, InflateAgreesWithZlibOnEverySectorOfTheSharedMaps) {
    const auto dir = quorvell::testing::sharedMapsDir();
    if (!dir) {
        GTEST_SKIP() << "skipped: no shared maps folder";
    }
    std::size_t sectors = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".w3x" && ext != ".w3m") {
            continue;
        }
        const auto found = quorvell::testing::zlibSectorsOfMap(entry.path());
        for (std::size_t i = 0; i < found.size(); ++i) {
            expectSameAsZlib(found[i].stream, found[i].size,
                             entry.path().filename().string() + " sector " + std::to_string(i));
        }
        sectors += found.size();
    }
    EXPECT_GT(sectors, 0u) << "no zlib sector found in the shared maps";
    std::printf("%zu zlib sectors compared\n", sectors);
}

TEST(DecompressDifferential, ExplodeDecodesEveryModeAndDictionarySize) {
    for (const auto& [name, plain] : inputs()) {
        for (unsigned int type : {0u, 1u}) {
            for (unsigned int dict : {1024u, 2048u, 4096u}) {
                expectRoundTrip(storm::explode, pkwareImplode(plain, type, dict), plain,
                                name + (type == 0 ? " binary" : " ascii") + " dict " +
                                    std::to_string(dict));
            }
        }
    }
}

TEST(DecompressDifferential, ExplodeSectorMatchesStormLibImplode) {
    for (const auto& [name, plain] : inputs()) {
        const auto sector = implodedSector(plain);
        if (!sector) {
            EXPECT_TRUE(plain.empty()) << name; // it declines only empty input
            continue;
        }
        expectRoundTrip(storm::explode, *sector, plain, name);
    }
}

TEST(DecompressDifferential, Bzip2DecodesEveryBlockSize) {
    for (const auto& [name, plain] : inputs()) {
        for (int block : {1, 5, 9}) {
            expectRoundTrip(storm::decodeBzip2, bzip2Compress(plain, block), plain,
                            name + " block " + std::to_string(block));
        }
    }
}

// --- whole sectors with a mask byte --------------------------------------------------

TEST(DecompressDifferential, SectorsFromStormLibForEveryMaskAndCombination) {
    const unsigned masks[] = {0x02, 0x08, 0x10, 0x0A, 0x12 /* written by StormLib as LZMA */,
                              0x18, 0x1A};
    std::map<unsigned, int> decodedByMaskByte;
    for (const auto& [name, plain] : inputs()) {
        for (unsigned mask : masks) {
            for (int cmpType : {0, 1}) {
                Bytes sector;
                if (!stormCompress(plain, mask, cmpType, sector)) {
                    continue; // not smaller: an archive stores such a sector raw
                }
                const std::string what =
                    name + " mask " + std::to_string(mask) + " type " + std::to_string(cmpType);
                if (mask == 0x12) {
                    // StormLib writes this byte for LZMA, which we do not decode.
                    Bytes out(plain.size());
                    EXPECT_EQ(storm::decompressSector(sector.data(), sector.size(), out.data(),
                                                      out.size())
                                  .status,
                              DecompressStatus::unsupported)
                        << what;
                    continue;
                }
                // StormLib may drop methods that did not help; the mask byte says
                // what was applied.
                expectRoundTrip(storm::decompressSector, sector, plain, what);
                ++decodedByMaskByte[sector[0]];
            }
        }
    }
    // Every method really reached the decoders. StormLib drops a later method that
    // does not shrink the data further, so combinations come from the test below.
    for (unsigned maskByte : {0x02u, 0x08u, 0x10u}) {
        EXPECT_GT(decodedByMaskByte[maskByte], 0) << "no sector with mask byte " << maskByte;
    }
}

// Sectors we chain ourselves with the independent writers, in the order compression
// applies them (zlib, PKWARE, bzip2), so that every step of the mask is really used.
TEST(DecompressDifferential, HandChainedSectorsUndoEveryStep) {
    int chained = 0;
    for (const auto& [name, plain] : inputs()) {
        if (plain.size() < 100) {
            continue;
        }
        const Bytes z = zlibCompress(plain, 9);
        const Bytes p = pkwareImplode(plain, 0, 4096);
        const Bytes zp = pkwareImplode(z, 0, 4096);
        // Intermediate results larger than the sector cannot occur in an archive.
        if (z.size() > plain.size() || p.size() > plain.size() || zp.size() > plain.size()) {
            continue;
        }
        struct Case {
            std::uint8_t mask;
            Bytes data;
        } cases[] = {
            {0x0A, zp},
            {0x12, bzip2Compress(z, 9)},
            {0x18, bzip2Compress(p, 9)},
            {0x1A, bzip2Compress(zp, 9)},
        };
        for (const Case& c : cases) {
            Bytes sector{c.mask};
            sector.insert(sector.end(), c.data.begin(), c.data.end());
            expectRoundTrip(storm::decompressSector, sector, plain,
                            name + " mask " + std::to_string(c.mask));
            ++chained;
        }
    }
    EXPECT_GT(chained, 0);
}

// Output cut at outSize: every method stops there with `ok` and writes nothing more.
TEST(DecompressDifferential, OutputLongerThanOutSizeIsCutThere) {
    const Bytes plain = textBytes(5000, 99);
    const Bytes z = zlibCompress(plain, 6);
    const Bytes p = pkwareImplode(plain, 1, 2048);
    const Bytes b = bzip2Compress(plain, 1);
    const std::pair<DecoderFn, const Bytes*> decoders[] = {
        {storm::inflateZlib, &z}, {storm::explode, &p}, {storm::decodeBzip2, &b}};
    for (const auto& [decode, data] : decoders) {
        for (std::size_t cut :
             {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{4999}}) {
            checkDecoderCase(
                decode,
                {"cut at " + std::to_string(cut), *data, cut, DecompressStatus::ok,
                 std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(cut))});
        }
    }
}

// Every proper prefix of a valid stream is cut short: never ok with the full output,
// never a read past the prefix (ASan watches the exact-size copy).
TEST(DecompressDifferential, TruncatedStreamsAreCorrupt) {
    const Bytes plain = textBytes(3000, 7);
    const std::pair<DecoderFn, Bytes> streams[] = {{storm::inflateZlib, zlibCompress(plain, 6)},
                                                   {storm::explode, pkwareImplode(plain, 0, 1024)},
                                                   {storm::explode, pkwareImplode(plain, 1, 4096)},
                                                   {storm::decodeBzip2, bzip2Compress(plain, 9)}};
    for (const auto& [decode, data] : streams) {
        for (std::size_t len = 0; len < data.size(); len += 1 + len / 8) {
            const Bytes prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
            Bytes out(plain.size());
            const auto result = decode(prefix.data(), prefix.size(), out.data(), out.size());
            if (result.status == DecompressStatus::ok) {
                // Only possible when the whole output came out before the cut (a
                // trailer was lost).
                EXPECT_EQ(result.written, plain.size()) << "prefix " << len;
            } else {
                EXPECT_EQ(result.status, DecompressStatus::corrupt) << "prefix " << len;
            }
        }
    }
}

} // namespace
