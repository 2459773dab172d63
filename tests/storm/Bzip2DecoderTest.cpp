/*
 * Checks the bzip2 decoder against streams built by hand rather than by a compressor. BitWriter
 * packs fields most significant bit first, and Stream writes the fields of one block in stream
 * order, with defaults that decode to "a". Each row changes one field of that default through
 * with() and names the status and output expected from checkDecoderCases. A second test cuts the
 * default stream at every length short of the whole and expects each cut to be corrupt.
 */
#include "storm/Bzip2Decoder.h"

#include "tests/storm/DecoderCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quorvell::testing::checkDecoderCases;
using quorvell::testing::DecoderCase;
using storm::DecompressStatus;

// Most-significant-bit-first writer.
class BitWriter {
  public:
    // Writes the low `count` bits of value from the highest down; a zero byte is appended each
    // time used_ reaches a byte boundary, so a partly filled last byte ends in zero padding.
    // Example: bits(0b101, 3) on an empty writer leaves one byte 0xA0.
    void bits(std::uint64_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;) {
            if (used_ % 8 == 0) {
                bytes_.push_back(0);
            }
            // Bit used_ % 8 counts from the top of the byte, so the first bit written lands in
            // 0x80.
            if (((value >> i) & 1u) != 0) {
                bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> (used_ % 8)));
            }
            ++used_;
        }
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    unsigned used_ = 0;
};

// Non-reflected CRC-32 with polynomial 0x04C11DB7: each byte enters the top eight bits, eight
// shifts follow, the start value is all ones and the result is complemented.
std::uint32_t bzip2Crc(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= std::uint32_t{static_cast<unsigned char>(c)} << 24;
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return ~crc;
}

// One stream of one block, written field by field; the defaults encode "a": the byte
// 'a' in use, two tables with lengths {1,2,2} for RUNA, RUNB and end of block, one
// selector, and the symbols RUNA (one 'a') and end of block.
struct Stream {
    std::string magic = "BZh";
    char level = '1';
    std::uint64_t blockMagic = 0x314159265359;
    unsigned randomised = 0;
    std::uint32_t origin = 0;
    std::vector<std::uint8_t> used = {'a'};
    unsigned groups = 2;
    std::vector<unsigned> selectors = {0}; // move-to-front values
    std::optional<unsigned> selectorCount;
    std::vector<std::vector<unsigned>> lengths = {{1, 2, 2}, {1, 2, 2}};
    std::vector<unsigned> symbols = {0, 2};
    std::string plain = "a";
    std::optional<std::uint32_t> blockCrc;
    std::optional<std::uint32_t> streamCrc;
    bool endOfStream = true;

    Bytes bytes() const {
        BitWriter w;
        for (char c : magic) {
            w.bits(static_cast<unsigned char>(c), 8);
        }
        w.bits(static_cast<unsigned char>(level), 8);
        w.bits(blockMagic, 48);
        // The stream checksum below falls back to this block checksum, which is what the combined
        // checksum of a stream with a single block comes to.
        const std::uint32_t crc = blockCrc.value_or(bzip2Crc(plain));
        w.bits(crc, 32);
        w.bits(randomised, 1);
        w.bits(origin, 24);
        // Bitmap of bytes in use: sixteen bits for groups of sixteen bytes, then sixteen bits for
        // each marked group only. For 'a' (0x61) only group 6 is marked, followed by its sixteen
        // byte bits.
        bool group[16] = {};
        bool byte[256] = {};
        for (std::uint8_t b : used) {
            group[b / 16] = true;
            byte[b] = true;
        }
        for (bool g : group) {
            w.bits(g ? 1u : 0u, 1);
        }
        for (unsigned g = 0; g < 16; ++g) {
            if (group[g]) {
                for (unsigned k = 0; k < 16; ++k) {
                    w.bits(byte[g * 16 + k] ? 1u : 0u, 1);
                }
            }
        }
        w.bits(groups, 3);
        // selectorCount lets the 15-bit count differ from the selectors actually written.
        w.bits(selectorCount.value_or(static_cast<unsigned>(selectors.size())), 15);
        // Each selector is written in unary: s one bits, then a zero.
        for (unsigned s : selectors) {
            for (unsigned i = 0; i < s; ++i) {
                w.bits(1, 1);
            }
            w.bits(0, 1);
        }
        // Lengths are delta coded: a 5-bit start, then for each symbol steps of 10 (up one) or 11
        // (down one) until the length is reached, and a 0 bit. For {1,2,2}: start 1, then "0", "10
        // 0", "0".
        for (const auto& table : lengths) {
            unsigned current = table.empty() ? 1 : table[0];
            w.bits(current, 5);
            for (unsigned len : table) {
                for (; current < len; ++current) {
                    w.bits(0b10, 2);
                }
                for (; current > len; --current) {
                    w.bits(0b11, 2);
                }
                w.bits(0, 1);
            }
        }
        // Symbols with the codes of the first table (every case here uses it).
        const std::vector<unsigned>& len = lengths[0];
        // Canonical codes: shorter lengths first, symbol order within a length, the code doubling
        // at each new length. For {1,2,2}: symbol 0 gets "0", symbol 1 "10" and symbol 2 "11". A
        // length above 20 never gets a code.
        for (unsigned sym : symbols) {
            unsigned code = 0;
            for (unsigned l = 1; l <= 20; ++l) {
                for (unsigned s = 0; s < len.size(); ++s) {
                    if (len[s] != l) {
                        continue;
                    }
                    if (s == sym) {
                        w.bits(code, l);
                    }
                    ++code;
                }
                code <<= 1;
            }
        }
        // Without the end-of-stream magic and checksum the bytes stop right after the block.
        if (endOfStream) {
            w.bits(0x177245385090, 48);
            w.bits(streamCrc.value_or(crc), 32);
        }
        return w.bytes();
    }
};

// Copy of the default stream with one change applied.
template <typename Change> Stream with(Change change) {
    Stream s;
    change(s);
    return s;
}

std::vector<DecoderCase> rows() {
    const auto ok = DecompressStatus::ok;
    const auto corrupt = DecompressStatus::corrupt;
    // "ab" repeated by move-to-front index 1 (symbol 2) sixty times: more symbols than
    // one selector covers.
    Stream alternating;
    // With two bytes in use the alphabet has four symbols (RUNA, RUNB, index 1 and end of block
    // 3), so each table needs four lengths; the 61 symbols go past the 50 that the single selector
    // covers.
    alternating.used = {'a', 'b'};
    alternating.lengths = {{2, 2, 2, 2}, {2, 2, 2, 2}};
    alternating.symbols.assign(60, 2);
    alternating.symbols.push_back(3);
    return {
        {"one byte", Stream{}.bytes(), 10, ok, "a"},
        {"output of zero bytes", Stream{}.bytes(), 0, ok, ""},
        {"extra selectors are ignored", with([](Stream& s) {
                                            // Three selectors where one is needed; the rest must
                                            // not change the output.
                                            s.selectors = {0, 1, 0};
                                        }).bytes(),
         10, ok, "a"},
        {"output full before the end of the stream",
         with([](Stream& s) { s.endOfStream = false; }).bytes(), 1, ok, "a"},
        {"empty input", {}, 10, corrupt, ""},
        {"header only", Bytes{'B', 'Z', 'h', '9'}, 10, corrupt, ""},
        {"not BZh", with([](Stream& s) { s.magic = "BZx"; }).bytes(), 10, corrupt, ""},
        {"block size 0", with([](Stream& s) { s.level = '0'; }).bytes(), 10, corrupt, ""},
        {"block size above 9", with([](Stream& s) { s.level = ':'; }).bytes(), 10, corrupt, ""},
        {"bad block magic", with([](Stream& s) { s.blockMagic = 0x314159265358; }).bytes(), 10,
         corrupt, ""},
        {"randomised block", with([](Stream& s) { s.randomised = 1; }).bytes(), 10,
         DecompressStatus::unsupported, ""},
        {"origin pointer past the block", with([](Stream& s) { s.origin = 1; }).bytes(), 10,
         corrupt, ""},
        {"origin pointer far out", with([](Stream& s) { s.origin = 0xFFFFFF; }).bytes(), 10,
         corrupt, ""},
        {"no byte in use", with([](Stream& s) { s.used.clear(); }).bytes(), 10, corrupt, ""},
        {"one table", with([](Stream& s) {
                          // Fewer than two tables is rejected.
                          s.groups = 1;
                          s.lengths.resize(1);
                      }).bytes(),
         10, corrupt, ""},
        {"seven tables", with([](Stream& s) {
                             // More than six tables is rejected.
                             s.groups = 7;
                             s.lengths.resize(7, {1, 2, 2});
                         }).bytes(),
         10, corrupt, ""},
        {"no selector", with([](Stream& s) { s.selectors.clear(); }).bytes(), 10, corrupt, ""},
        {"selector beyond the tables", with([](Stream& s) { s.selectors = {2}; }).bytes(), 10,
         corrupt, ""},
        {"code length 0", with([](Stream& s) {
                              // A zero length in the second table, which no symbol here decodes
                              // with, must still be refused.
                              s.lengths[1] = {0, 2, 2};
                          }).bytes(),
         10, corrupt, ""},
        {"code length 21", with([](Stream& s) {
                               s.lengths[1] = {1, 2, 21};
                           }).bytes(),
         10, corrupt, ""},
        {"over-subscribed code", with([](Stream& s) {
                                     // Three codes of length 1 cannot all fit in one bit.
                                     s.lengths[1] = {1, 1, 1};
                                 }).bytes(),
         10, corrupt, ""},
        {"run longer than the block size", with([](Stream& s) {
                                               // Seventeen RUNB symbols give a run of 2+4+...+2^17
                                               // = 262142 bytes, above the 100000-byte block of
                                               // level '1'; symbol 2 then ends the block.
                                               s.symbols = std::vector<unsigned>(17, 1);
                                               s.symbols.push_back(2);
                                           }).bytes(),
         10, corrupt, ""},
        {"symbols beyond the selectors", alternating.bytes(), 200, corrupt, ""},
        {"no end of block", with([](Stream& s) {
                                // Only RUNA is written and no end-of-stream trailer follows, so
                                // the bits run out before the end-of-block symbol.
                                s.symbols = {0};
                                s.endOfStream = false;
                            }).bytes(),
         10, corrupt, ""},
        {"bad block checksum", with([](Stream& s) { s.blockCrc = 0x12345678; }).bytes(), 10,
         corrupt, ""},
        {"bad stream checksum", with([](Stream& s) { s.streamCrc = 0x12345678; }).bytes(), 10,
         corrupt, ""},
        {"stream cut after the block", with([](Stream& s) { s.endOfStream = false; }).bytes(), 10,
         corrupt, ""},
    };
}

TEST(Bzip2Decoder, HandMadeAndHostileStreams) {
    checkDecoderCases(storm::decodeBzip2, rows());
}

// Every prefix of a valid stream: never a crash or a read past it, and never `ok`
// unless the whole output came out.
TEST(Bzip2Decoder, EveryPrefixOfAStream) {
    const Bytes whole = Stream{}.bytes();
    std::vector<DecoderCase> prefixes;
    // Lengths 0 to size-1, so the whole stream is never among them and every case expects corrupt
    // with room for four bytes of output.
    for (std::size_t len = 0; len < whole.size(); ++len) {
        prefixes.push_back({"prefix " + std::to_string(len),
                            Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(len)),
                            4, DecompressStatus::corrupt, ""});
    }
    checkDecoderCases(storm::decodeBzip2, prefixes);
}

} // namespace
