/*
 * Runs storm::explode on the published example stream and on streams built bit by bit with
 * BitWriter. BitWriter starts from the two header bytes, literal mode and then the number of
 * distance bits, and appends bits least significant first. code() writes a string of bits in the
 * order the decoder reads them, and literal() and end() build whole tokens from those calls.
 * rows() uses these to build valid streams, truncated streams, bad headers and copies that reach
 * before the output, each with an expected status and text for checkDecoderCases.
 */
#include "storm/Explode.h"

#include "tests/storm/DecoderCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quorvell::testing::checkDecoderCases;
using quorvell::testing::DecoderCase;
using storm::DecompressStatus;

// The published example stream: ASCII mode, 4 KiB window.
const Bytes kExample = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
const std::string kExampleText = "AIAIAIAIAIAIA";

// Streams written bit by bit (least significant bit first) for the cases below.
class BitWriter {
  public:
    // The header bytes go in as given, and used_ counts only the bits appended after them, so the
    // first token starts a fresh byte.
    BitWriter(std::uint8_t mode, std::uint8_t distanceBits) : bytes_{mode, distanceBits} {}
    // Adds a zero byte whenever used_ reaches a multiple of 8, then ORs each bit into place. For
    // example, bits(1,1) followed by bits(0x41,8) gives the bytes 0x83 and 0x00, because bit 7 of
    // 0x41 spills into the second byte.
    BitWriter& bits(unsigned value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            if (used_ % 8 == 0) {
                bytes_.push_back(0);
            }
            bytes_.back() =
                static_cast<std::uint8_t>(bytes_.back() | (((value >> i) & 1u) << (used_ % 8)));
            ++used_;
        }
        return *this;
    }
    // Bits in the order they are read, as a string of '0' and '1'.
    BitWriter& code(const std::string& asRead) {
        for (char c : asRead) {
            bits(c == '1' ? 1u : 0u, 1);
        }
        return *this;
    }
    // The 0 flag is followed by the 8 plain bits of the byte. The rows use this only in mode 0;
    // the ASCII-mode literals are written with code() instead.
    BitWriter& literal(std::uint8_t value) { return bits(0, 1).bits(value, 8); }
    // The end marker: length symbol 15 (0000000) with all eight extra bits set.
    BitWriter& end() { return bits(1, 1).code("0000000").bits(0xFF, 8); }
    Bytes bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    // The number of bits written after the header; used_ % 8 is the next free bit position in the
    // last byte.
    unsigned used_ = 0;
};

// In lengthTwo the low bits are 2, so the distance is (0 << 2) + 2 + 1 = 3, and the copy takes
// "xy" back from "xyz". In abCopy the copy of 3 from distance 2 reads bytes it has just written,
// which gives "ababa".
std::vector<DecoderCase> rows() {
    // "ab", then a copy of length 3 (length symbol 0 = "11") from distance 2: for a
    // length other than 2 the low distance bits number D (4 here), distance symbol 0
    // is "11", low bits 1 -> distance (0 << 4) + 1 + 1 = 2.
    const Bytes abCopy = BitWriter(0, 4)
                             .literal('a')
                             .literal('b')
                             .bits(1, 1)
                             .code("11")
                             .code("11")
                             .bits(1, 4)
                             .end()
                             .bytes();
    // Length 2 (symbol 1 = "101") uses two low distance bits whatever D is.
    const Bytes lengthTwo = BitWriter(0, 6)
                                .literal('x')
                                .literal('y')
                                .literal('z')
                                .bits(1, 1)
                                .code("101")
                                .code("11")
                                .bits(2, 2)
                                .end()
                                .bytes();
    // ASCII mode: space reads as 1111, 'e' as 11011, 0x00 as 00001001001.
    const Bytes asciiLiterals = BitWriter(1, 4)
                                    .bits(0, 1)
                                    .code("1111")
                                    .bits(0, 1)
                                    .code("11011")
                                    .bits(0, 1)
                                    .code("00001001001")
                                    .end()
                                    .bytes();
    // In "copy before the first byte", low bits 0 give distance 1 with no output yet. In "distance
    // one past the output", distance 2 follows a single byte. In "cut inside the end marker's
    // extra bits", only 3 of the 8 bits are written. Rows whose output size is below the decoded
    // length expect ok with a prefix of the text, for example abCopy at 4 gives "abab".
    return {
        {"the published example", kExample, 64, DecompressStatus::ok, kExampleText},
        {"ASCII literal codes", asciiLiterals, 8, DecompressStatus::ok, std::string(" e\0", 3)},
        {"literal then end", BitWriter(0, 4).literal('Q').end().bytes(), 10, DecompressStatus::ok,
         "Q"},
        {"empty stream", BitWriter(0, 5).end().bytes(), 10, DecompressStatus::ok, ""},
        {"overlapping copy", abCopy, 10, DecompressStatus::ok, "ababa"},
        {"length two uses two low bits", lengthTwo, 10, DecompressStatus::ok, "xyzxy"},
        {"output cut at outSize", abCopy, 4, DecompressStatus::ok, "abab"},
        {"output of zero bytes", abCopy, 0, DecompressStatus::ok, ""},
        {"example cut at outSize", kExample, 5, DecompressStatus::ok, "AIAIA"},
        {"no input", {}, 10, DecompressStatus::corrupt, ""},
        {"header only half", {0x00}, 10, DecompressStatus::corrupt, ""},
        {"header without tokens", {0x00, 0x04}, 10, DecompressStatus::corrupt, ""},
        {"literal mode 2", {0x02, 0x04, 0x00, 0x00}, 10, DecompressStatus::corrupt, ""},
        {"literal mode 0xFF", {0xFF, 0x04, 0x00, 0x00}, 10, DecompressStatus::corrupt, ""},
        {"distance bits 3", {0x00, 0x03, 0x00, 0x00}, 10, DecompressStatus::corrupt, ""},
        {"distance bits 7", {0x00, 0x07, 0x00, 0x00}, 10, DecompressStatus::corrupt, ""},
        {"distance bits 0", {0x01, 0x00, 0x00, 0x00}, 10, DecompressStatus::corrupt, ""},
        {"copy before the first byte",
         BitWriter(0, 4).bits(1, 1).code("11").code("11").bits(0, 4).end().bytes(), 10,
         DecompressStatus::corrupt, ""},
        {"distance one past the output",
         BitWriter(0, 4).literal('a').bits(1, 1).code("11").code("11").bits(1, 4).end().bytes(), 10,
         DecompressStatus::corrupt, ""},
        {"far distance symbol",
         BitWriter(0, 6)
             .literal('a')
             .bits(1, 1)
             .code("11")
             .code("00000000")
             .bits(0x3F, 6)
             .end()
             .bytes(),
         10, DecompressStatus::corrupt, ""},
        {"no end marker", BitWriter(0, 4).literal('a').literal('b').bytes(), 10,
         DecompressStatus::corrupt, ""},
        {"cut inside a literal", Bytes{0x00, 0x04, 0x00}, 10, DecompressStatus::corrupt, ""},
        {"cut inside the end marker's extra bits",
         BitWriter(0, 4).literal('a').bits(1, 1).code("0000000").bits(0x7, 3).bytes(), 10,
         DecompressStatus::corrupt, ""},
    };
}

TEST(Explode, HandMadeAndHostileStreams) {
    checkDecoderCases(storm::explode, rows());
}

} // namespace
