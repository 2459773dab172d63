/*
 * Runs storm::decompressSector and storm::explode on committed sector files and on a table of
 * built or damaged sectors. The committed vectors are read from tests/storm/data under the source
 * tree, and each must decode to plain.txt. Each row gives input bytes, an output size, an expected
 * status and an expected text, and checkDecoderCase or checkDecoderCases runs the decoder on it.
 * zlibStream builds one good zlib payload at run time and withMask puts the one-byte method mask
 * in front of it, so every damaged zlib variant is derived from that single stream.
 */
#include "storm/Decompress.h"

#include "storm/Explode.h"
#include "tests/storm/DecoderCases.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quorvell::testing::checkDecoderCase;
using quorvell::testing::checkDecoderCases;
using quorvell::testing::DecoderCase;
using quorvell::testing::OnFailure;
using storm::DecompressStatus;

// Reads a data file whole in binary mode. A file that cannot be opened gives an empty vector, not
// an error, which is why every caller asserts non-empty before using the result.
Bytes readVector(const std::string& name) {
    std::ifstream file(quorvell::testing::sourceDir() / "tests" / "storm" / "data" / name,
                       std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Sizes the buffer with compressBound, compresses at level 9, then shrinks the buffer to the
// length compress2 writes back through size. A result other than Z_OK fails the current test, but
// the buffer is still returned.
Bytes zlibStream(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// data is taken by value, so the caller's stream stays intact and several variants can be made
// from it.
Bytes withMask(std::uint8_t mask, Bytes data) {
    data.insert(data.begin(), mask);
    return data;
}

// Vectors written once by independent compressors (`quorvell-fixture
// --write-decoder-vectors tests/storm/data`); each decodes to plain.txt. This runs in
// the Windows build as well.
TEST(Decompress, CommittedVectorsOfEveryMethod) {
    const Bytes plain = readVector("plain.txt");
    ASSERT_FALSE(plain.empty()) << "tests/storm/data/plain.txt not found";
    struct Vector {
        const char* file;
        bool imploded; // an IMPLODE file's sector: no mask byte
    };
    const Vector vectors[] = {
        {"zlib.sector", false},         {"pkware-binary.sector", false},
        {"pkware-ascii.sector", false}, {"bzip2.sector", false},
        {"zlib-pkware.sector", false},  {"zlib-bzip2.sector", false},
        {"pkware-bzip2.sector", false}, {"zlib-pkware-bzip2.sector", false},
        {"imploded.bin", true},
    };
    // The expected output as a string, built once from plain.txt and shared by every vector.
    const std::string expected(plain.begin(), plain.end());
    for (const Vector& v : vectors) {
        const Bytes sector = readVector(v.file);
        ASSERT_FALSE(sector.empty()) << v.file;
        // Both decoders fit the same parameter of checkDecoderCase, so the ternary picks the
        // function from the vector's kind, and the output size is exactly plain.size().
        checkDecoderCase(v.imploded ? storm::explode : storm::decompressSector,
                         {v.file, sector, plain.size(), DecompressStatus::ok, expected});
    }
}

// Every zlib row starts from the same stream z of one script line, so each row differs from the
// good case in a single respect.
std::vector<DecoderCase> rows() {
    const std::string text =
        "call TriggerRegisterPlayerChatEvent(gg_trg_A, Player(0), \"-ap\", true)";
    const Bytes z = zlibStream(text);
    Bytes badTrailer = withMask(0x02, z);
    // Inverts the last byte only, which the row below expects to decode as ok because the whole
    // output is written before that byte is reached.
    badTrailer.back() ^= 0xFF;
    Bytes trailingJunk = withMask(0x02, z);
    trailingJunk.insert(trailingJunk.end(), {1, 2, 3, 4});
    Bytes badData = withMask(0x02, z);
    // Index 5 skips the mask byte and the two-byte zlib header, so the flipped bits fall inside
    // the compressed data itself.
    badData[5] ^= 0x55;
    // Keeps the first half: for a 40-byte stream, 20 bytes remain, and the decoder runs out of
    // input before the stream ends.
    const Bytes cut(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2));
    const auto ok = DecompressStatus::ok;
    const auto corrupt = DecompressStatus::corrupt;
    const auto unsupported = DecompressStatus::unsupported;
    // The output sizes are the exact length, the length plus 100, 10 and 0, which checks padding,
    // cutting and an empty result. The other rows expect corrupt for damaged, cut or foreign data
    // and for masks that name no method, and unsupported for mask bits the decoder does not
    // handle.
    return {
        {"zlib", withMask(0x02, z), text.size(), ok, text},
        {"zlib shorter than the sector (the reader pads)", withMask(0x02, z), text.size() + 100, ok,
         text},
        {"zlib longer than the sector is cut", withMask(0x02, z), 10, ok, text.substr(0, 10)},
        {"zlib into no room", withMask(0x02, z), 0, ok, ""},
        {"zlib with a damaged trailer after the whole output", badTrailer, text.size(), ok, text},
        {"zlib followed by junk", trailingJunk, text.size(), ok, text},
        {"zlib with damaged data", badData, text.size(), corrupt, ""},
        {"zlib cut short", withMask(0x02, cut), text.size(), corrupt, ""},
        {"zlib header only", Bytes{0x02, 0x78, 0xDA}, text.size(), corrupt, ""},
        {"zlib asking for a preset dictionary", Bytes{0x02, 0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00}, 10,
         corrupt, ""},
        {"not zlib", Bytes{0x02, 'h', 'e', 'l', 'l', 'o'}, 10, corrupt, ""},
        {"no mask byte", Bytes{}, 10, corrupt, ""},
        {"mask naming no method", Bytes{0x00, 'a', 'b'}, 10, corrupt, ""},
        {"Huffman", Bytes{0x01, 0, 0, 0}, 10, unsupported, ""},
        {"Huffman then zlib", withMask(0x03, z), text.size(), unsupported, ""},
        {"unknown bit 0x04", withMask(0x06, z), text.size(), unsupported, ""},
        {"sparse", Bytes{0x20, 0, 0, 0}, 10, unsupported, ""},
        {"ADPCM mono", Bytes{0x41, 0, 0, 0}, 10, unsupported, ""},
        {"ADPCM stereo", Bytes{0x81, 0, 0, 0}, 10, unsupported, ""},
        {"every bit", Bytes{0xFF, 0, 0, 0}, 10, unsupported, ""},
        {"LZMA written by a newer tool", Bytes{0x12, 0x5D, 0x00, 0x00, 0x01, 0x00, 0x41}, 10,
         unsupported, ""},
        {"bzip2 + zlib whose bzip2 step fails", Bytes{0x12, 'B', 'Z', 'h', '9', 0x31, 0x41}, 10,
         corrupt, ""},
        {"PKWARE + zlib whose PKWARE step fails", withMask(0x0A, z), text.size(), corrupt, ""},
        {"PKWARE with a bad header", Bytes{0x08, 0x02, 0x04, 0, 0}, 10, corrupt, ""},
        {"bzip2 with a bad header", Bytes{0x10, 'B', 'Z', 'h', '0'}, 10, corrupt, ""},
    };
}

// A failed sector reports no output at all.
TEST(Decompress, MaskDispatchAndHostileSectors) {
    checkDecoderCases(storm::decompressSector, rows(), OnFailure::reportsNothing);
}

// A multi-step sector whose first step yields more than the sector holds: the step
// stops at the sector size and the next step then fails on the cut data.
TEST(Decompress, IntermediateResultsAreBoundedByTheSectorSize) {
    const Bytes sector = readVector("zlib-pkware.sector");
    ASSERT_FALSE(sector.empty());
    // Three different cut points, each expected to give corrupt, so the result does not depend on
    // where inside the first step's output the cut falls.
    for (std::size_t outSize : {std::size_t{1}, std::size_t{16}, std::size_t{64}}) {
        checkDecoderCase(storm::decompressSector,
                         {"sector size " + std::to_string(outSize), sector, outSize,
                          DecompressStatus::corrupt, ""},
                         OnFailure::reportsNothing);
    }
}

} // namespace
