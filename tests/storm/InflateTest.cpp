// The inflater on streams written bit by bit: every block type, the code table rules
// (over-subscribed, incomplete, the allowed single code), runs of code lengths,
// distances, streams cut short, the header and the trailer. The round trips against
// zlib's compressor are in DecompressDifferentialTest.cpp.
#include "storm/Inflate.h"

#include "tests/storm/DecoderCases.h"
#include "tests/storm/ZlibOracle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quorvell::testing::checkDecoderCases;
using quorvell::testing::DecoderCase;
using storm::DecompressStatus;

// A Huffman code as it goes on the wire: `bits` is the code value and `length` its bit count. A
// length of 0 means the symbol has no code, and code() then writes nothing.
struct Code {
    unsigned bits;
    unsigned length;
};

// Canonical Huffman codes from code lengths (RFC 1951, 3.2.2).
std::vector<Code> canonicalCodes(const std::vector<unsigned>& lengths) {
    // Counts the symbols of each length. Lengths must be 0..15, or the count array is indexed past
    // its end.
    unsigned perLength[16] = {};
    for (unsigned len : lengths) {
        ++perLength[len];
    }
    // Symbols without a code are left out of the count, so they do not push the first code of
    // length 1 away from 0.
    perLength[0] = 0;
    unsigned next[16] = {};
    unsigned code = 0;
    for (unsigned len = 1; len < 16; ++len) {
        // The first code of each length is the previous length's first code plus that length's
        // count, shifted left once. Example, lengths {2, 1, 3, 3}: next[1] = 0, next[2] = (0 + 1)
        // << 1 = 2 and next[3] = (2 + 1) << 1 = 6. The four symbols then get 10, 0, 110 and 111.
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<Code> codes;
    for (unsigned len : lengths) {
        // Symbols of the same length take consecutive codes in symbol order. A symbol of length 0
        // gets code 0 with length 0.
        codes.push_back({len == 0 ? 0 : next[len]++, len});
    }
    return codes;
}

// The fixed literal/length lengths cover all 288 symbols, including 286 and 287, which a stream
// may not use: 0..143 get eight bits, 144..255 nine, 256..279 seven and 280..287 eight.
std::vector<unsigned> fixedLitLenLengths() {
    std::vector<unsigned> lengths(288);
    for (unsigned s = 0; s < 288; ++s) {
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    }
    return lengths;
}

// A symbol with its extra bits: lengths 3..258 and distances 1..32768 (RFC 1951, 3.2.5).
struct Coded {
    // The length or distance symbol. `extra` is the offset from that symbol's base, sent in
    // `extraBits` bits, least significant first.
    unsigned symbol;
    unsigned extra;
    unsigned extraBits;
};

Coded lengthCode(unsigned length) {
    // The 29 base lengths of symbols 257..285, in rising order, so the search below finds the last
    // base not above the length.
    static const unsigned bases[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    // Walks down from the last base to the largest one not above `length`. A length below 3 would
    // walk past the table's start, so only 3..258 may be given.
    unsigned i = 28;
    while (bases[i] > length) {
        --i;
    }
    // Bases 0..7 have no extra bits, and neither does 258, which has its own symbol 285. The rest
    // take (i - 4) / 4 bits. Example, length 20: the base is 19 at i = 12, so the result is symbol
    // 269 with extra 1 in 2 bits.
    const unsigned extraBits = i < 8 || i == 28 ? 0 : (i - 4) / 4;
    return {257 + i, length - bases[i], extraBits};
}

Coded distanceCode(unsigned distance) {
    unsigned symbol = 0;
    unsigned base = 1;
    // Builds every distance symbol's base and keeps the last one not above `distance`, since bases
    // rise with the symbol. From symbol 4 on, a symbol has s / 2 - 1 extra bits. Its base is 2 or
    // 3, chosen by the low bit of s, shifted left by that count, plus 1.
    for (unsigned s = 0; s < 30; ++s) {
        const unsigned extraBits = s < 4 ? 0 : s / 2 - 1;
        const unsigned b = s < 4 ? s + 1 : ((2u + (s & 1u)) << extraBits) + 1;
        if (b <= distance) {
            symbol = s;
            base = b;
        }
    }
    // Example, distance 300: symbol 16 has base (2 << 7) + 1 = 257 and symbol 17 has base 385, so
    // the result is symbol 16 with extra 43 in 7 bits. Distance 32768 gives symbol 29, base 24577,
    // extra 8191 in 13 bits.
    return {symbol, distance - base, symbol < 4 ? 0 : symbol / 2 - 1};
}

// Deflate data written bit by bit (least significant bit first; Huffman codes most
// significant bit first), wrapped in a zlib header and trailer by zlibStream().
class DeflateWriter {
  public:
    // Appends the low `count` bits of `value`, least significant first. Each byte fills from its
    // bit 0, and a new byte starts whenever `used_` reaches a multiple of 8.
    DeflateWriter& bits(unsigned value, unsigned count) {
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
    DeflateWriter& code(Code c) {
        // Huffman codes are packed most significant bit first, so the code is sent from its top
        // bit down, one bit at a time.
        for (unsigned i = c.length; i-- > 0;) {
            bits((c.bits >> i) & 1u, 1);
        }
        return *this;
    }
    DeflateWriter& blockHeader(bool final, unsigned type) {
        // Three bits: BFINAL, then the two-bit type (0 stored, 1 fixed, 2 dynamic, 3 reserved).
        return bits(final ? 1 : 0, 1).bits(type, 2);
    }
    // A stored block of `data` (with its length and complement, or `complement`).
    DeflateWriter& stored(bool final, const std::string& data, int complement = -1) {
        blockHeader(final, 0);
        // A stored block's length starts on a byte boundary. Moving the bit count to the end of
        // the last byte leaves the rest of that byte as zero padding.
        used_ = static_cast<unsigned>(bytes_.size() * 8);
        const auto length = static_cast<unsigned>(data.size());
        // By default the complement is ~length in 16 bits, so length 5 gives 0xFFFA. Any other
        // value is written as given, so a row can make the two disagree.
        bits(length, 16).bits(complement < 0 ? (~length & 0xFFFFu) : unsigned(complement), 16);
        for (char c : data) {
            bits(static_cast<unsigned char>(c), 8);
        }
        // Stored bytes appear in the output unchanged, so they join the expected text directly.
        plain_ += data;
        return *this;
    }
    DeflateWriter& fixed(bool final) {
        blockHeader(final, 1);
        // The distance table gets all 32 five-bit codes, so symbols 30 and 31, which a stream may
        // not use, can still be written to be refused.
        litLen_ = canonicalCodes(fixedLitLenLengths());
        distance_ = canonicalCodes(std::vector<unsigned>(32, 5));
        return *this;
    }
    // A dynamic block's header: the code-length code gives 0..15 four bits each
    // (or `codeLengthLengths`, in symbol order), and each length is sent as itself
    // (or as `lengthSymbols`, each with its extra bits).
    DeflateWriter& dynamic(bool final, const std::vector<unsigned>& litLen,
                           const std::vector<unsigned>& distance,
                           std::vector<unsigned> codeLengthLengths = {},
                           std::vector<Coded> lengthSymbols = {}) {
        // The order in which the code-length code's 19 lengths are sent, three bits each.
        static const unsigned order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
        if (codeLengthLengths.empty()) {
            // The default code-length code gives symbols 0..15 four bits each. Sixteen 4-bit codes
            // fill the code exactly, and the run symbols 16..18 get no code.
            codeLengthLengths.assign(19, 0);
            for (unsigned s = 0; s < 16; ++s) {
                codeLengthLengths[s] = 4;
            }
        }
        // By default each code length is sent as the code-length symbol equal to it, with no runs
        // and no extra bits.
        if (lengthSymbols.empty()) {
            for (unsigned len : litLen) {
                lengthSymbols.push_back({len, 0, 0});
            }
            for (unsigned len : distance) {
                lengthSymbols.push_back({len, 0, 0});
            }
        }
        blockHeader(final, 2);
        // HLIT and HDIST are the counts less 257 and less 1. Sizes over 286 and 30 are written as
        // they are (288 symbols give 31, 32 distances give 31), so rows can test the limits.
        bits(static_cast<unsigned>(litLen.size()) - 257, 5);
        bits(static_cast<unsigned>(distance.size()) - 1, 5);
        // An HCLEN of 15 sends all 19 code-length lengths.
        bits(19 - 4, 4);
        for (unsigned s : order) {
            bits(codeLengthLengths[s], 3);
        }
        const auto codeLengthCodes = canonicalCodes(codeLengthLengths);
        for (const Coded& c : lengthSymbols) {
            code(codeLengthCodes[c.symbol]).bits(c.extra, c.extraBits);
        }
        // The block's codes are kept for later symbol(), literals() and match() calls, until the
        // next fixed() or dynamic().
        litLen_ = canonicalCodes(litLen);
        distance_ = canonicalCodes(distance);
        return *this;
    }
    // A literal/length or distance symbol's code alone.
    DeflateWriter& symbol(unsigned s) { return code(litLen_[s]); }
    DeflateWriter& distanceSymbol(unsigned s) { return code(distance_[s]); }
    // Each byte is sent through the current literal/length code, which must come from an earlier
    // fixed() or dynamic() call.
    DeflateWriter& literals(const std::string& text) {
        for (char c : text) {
            symbol(static_cast<unsigned char>(c));
        }
        plain_ += text;
        return *this;
    }
    // A match; the plain text grows by it when the distance lies inside it.
    DeflateWriter& match(unsigned length, unsigned distance) {
        const Coded l = lengthCode(length);
        const Coded d = distanceCode(distance);
        // Copies one byte at a time from `distance` back, so an overlapping match repeats its own
        // output: "ab" then match(6, 2) gives "abababab". A distance beyond the text so far adds
        // nothing, so rows that must fail keep their expected text.
        for (unsigned i = 0; i < length && distance <= plain_.size(); ++i) {
            plain_ += plain_[plain_.size() - distance];
        }
        // The length symbol and its extra bits come first, then the distance symbol and its extra
        // bits, in the order deflate sends them.
        return symbol(l.symbol)
            .bits(l.extra, l.extraBits)
            .distanceSymbol(d.symbol)
            .bits(d.extra, d.extraBits);
    }
    // End of block is literal/length symbol 256.
    DeflateWriter& end() { return symbol(256); }
    const Bytes& bytes() const { return bytes_; }
    // What the blocks written so far decode to.
    const std::string& plain() const { return plain_; }

  private:
    // The deflate data packed so far, without the zlib header or trailer.
    Bytes bytes_;
    // The number of bits written so far. Its value modulo 8 is the position of the next bit within
    // the last byte.
    unsigned used_ = 0;
    std::string plain_;
    // The current block's literal/length and distance codes, indexed by symbol. They are empty
    // until fixed() or dynamic() is called.
    std::vector<Code> litLen_;
    std::vector<Code> distance_;
};

// A zlib stream: a header (by default the usual one), the data and the Adler-32 of
// what it decodes to (or `adler`).
Bytes zlibStream(const DeflateWriter& w, long long adler = -1,
                 std::pair<std::uint8_t, std::uint8_t> header = {0x78, 0x9C}) {
    const std::string& plain = w.plain();
    const Bytes& data = w.bytes();
    // A non-negative `adler` replaces the checksum, to build a trailer that does not match.
    // Otherwise zlib's adler32 runs over the expected text, starting from 1.
    const auto sum = adler >= 0 ? static_cast<uLong>(adler)
                                : ::adler32(1, reinterpret_cast<const Bytef*>(plain.data()),
                                            static_cast<uInt>(plain.size()));
    // Sized once and filled by index (GCC 12 warns falsely on inserting after a short
    // initializer list).
    Bytes out(2 + data.size() + 4);
    out[0] = header.first;
    out[1] = header.second;
    std::copy(data.begin(), data.end(), out.begin() + 2);
    for (std::size_t i = 0; i < 4; ++i) {
        // The trailer is big-endian: 0x01020304 is written as the bytes 01 02 03 04.
        out[2 + data.size() + i] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
    }
    return out;
}

Bytes cut(Bytes b, std::size_t dropped) {
    // Drops the last `dropped` bytes. That count must not exceed the size.
    b.resize(b.size() - dropped);
    return b;
}

// Literal/length lengths for a dynamic block: `symbols` with `length` bits, end of
// block too, nothing else.
std::vector<unsigned> litLenWith(std::vector<std::pair<unsigned, unsigned>> symbols) {
    // Starts with 257 zeros, the fewest a dynamic block can send (HLIT 0). It grows when a symbol
    // lies past 256: {258, 3} makes 259 entries.
    std::vector<unsigned> lengths(257, 0);
    for (const auto& [s, len] : symbols) {
        if (s >= lengths.size()) {
            lengths.resize(s + 1, 0);
        }
        lengths[s] = len;
    }
    return lengths;
}

// 'a', 'b', 'c' and end of block, two bits each; lengths 3 and 4 (symbols 257, 258)
// three bits, filling the code.
const std::vector<unsigned> kSmallLitLen =
    litLenWith({{'a', 2}, {'b', 2}, {'c', 3}, {256, 3}, {257, 3}, {258, 3}});

constexpr auto ok = DecompressStatus::ok;
constexpr auto corrupt = DecompressStatus::corrupt;
// Room beyond the plain text: the stream ends first, so its trailer is checked.
constexpr std::size_t kRoom = 16;

DecoderCase endsFirst(std::string name, const DeflateWriter& w) {
    // The output buffer has kRoom more bytes than the text, so the decoder must reach the end of
    // the stream rather than stop when full. The expected output is the writer's text.
    return {std::move(name), zlibStream(w), w.plain().size() + kRoom, ok, w.plain()};
}
DecoderCase isCorrupt(std::string name, const DeflateWriter& w) {
    // A corrupt row gets the same room and expects the corrupt status with an empty expected
    // output.
    return {std::move(name), zlibStream(w), w.plain().size() + kRoom, corrupt, ""};
}

// Our inflater on every row, and zlib's on every row too: it must agree, so that each
// hand-made stream is what its row says it is.
void checkRows(const std::vector<DecoderCase>& rows) {
    // checkDecoderCases is given storm::inflateZlib and every row.
    checkDecoderCases(storm::inflateZlib, rows);
    for (const DecoderCase& row : rows) {
        const auto zlib =
            quorvell::testing::zlibInflate(row.input.data(), row.input.size(), row.outSize);
        // zlib must accept exactly the rows that expect ok. Where it accepts, its output must
        // equal the row's.
        EXPECT_EQ(zlib.accepted, row.status == ok) << "zlib on: " << row.name;
        if (zlib.accepted) {
            EXPECT_EQ(std::string(zlib.output.begin(), zlib.output.end()), row.output)
                << "zlib on: " << row.name;
        }
    }
}

std::string everyByte() {
    std::string all;
    // All 256 byte values in order. In a fixed block they use the 8-bit codes (0..143) and the
    // 9-bit codes (144..255), and end of block adds the 7-bit one.
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    return all;
}

std::vector<DecoderCase> blockRows() {
    // From the reserved type on, each stream stops right after the symbol that must be refused,
    // with no end of block. Symbol 257 is length 3, which has no extra bits, so the distance
    // symbol follows at once.
    return {
        endsFirst("stored", DeflateWriter().stored(true, "hello")),
        endsFirst("empty stored blocks around one",
                  DeflateWriter().stored(false, "").stored(false, "abc").stored(true, "")),
        isCorrupt("stored length and complement disagree",
                  DeflateWriter().stored(true, "hello", 0x1234)),
        endsFirst("fixed literals and an overlapping match",
                  DeflateWriter().fixed(true).literals("ab").match(6, 2).end()),
        endsFirst("fixed codes of every byte value (7, 8 and 9 bits)",
                  DeflateWriter().fixed(true).literals(everyByte()).end()),
        endsFirst("dynamic", DeflateWriter()
                                 .dynamic(true, kSmallLitLen, {0, 0, 1, 1})
                                 .literals("abc")
                                 .match(3, 3)
                                 .match(4, 3)
                                 .end()),
        endsFirst("stored, fixed and dynamic blocks in one stream",
                  DeflateWriter()
                      .stored(false, "one ")
                      .fixed(false)
                      .literals("two ")
                      .match(4, 8)
                      .end()
                      .dynamic(true, kSmallLitLen, {1, 1})
                      .literals("abc")
                      .end()),
        isCorrupt("reserved block type", DeflateWriter().blockHeader(true, 3)),
        isCorrupt("fixed literal/length symbol 286",
                  DeflateWriter().fixed(true).literals("a").symbol(286)),
        isCorrupt("fixed literal/length symbol 287",
                  DeflateWriter().fixed(true).literals("a").symbol(287)),
        isCorrupt("fixed distance symbol 30",
                  DeflateWriter().fixed(true).literals("abc").symbol(257).distanceSymbol(30)),
        isCorrupt("fixed distance symbol 31",
                  DeflateWriter().fixed(true).literals("abc").symbol(257).distanceSymbol(31)),
    };
}

TEST(Inflate, BlockTypes) {
    checkRows(blockRows());
}

// Symbols 0..13 and 15..18 of the code-length code, so that every run symbol can be
// sent (14 cannot).
std::vector<unsigned> runCodeLengthLengths() {
    // Symbols 0..13 at four bits take 14/16 of the code, and 15..18 at five bits take 4/32, that
    // is 2/16. Together they fill the code exactly, with 14 left out.
    std::vector<unsigned> lengths(19, 4);
    lengths[14] = 0;
    for (unsigned s = 15; s < 19; ++s) {
        lengths[s] = 5;
    }
    return lengths;
}

// 'a' and 'b' two bits each, 256..259 three bits, and 260, 261 without a code; three
// distances without a code. Sent with runs: 97 zeros (18), 2, 2, 157 zeros (18, 18),
// 3 and three more (16), then five zeros across the two codes (17).
DeflateWriter withRuns(bool firstIsRepeat, unsigned lastZeros) {
    std::vector<unsigned> litLen =
        litLenWith({{'a', 2}, {'b', 2}, {256, 3}, {257, 3}, {258, 3}, {259, 3}});
    // 262 entries, so symbols 260 and 261 are sent as zeros, and the last run of zeros can cross
    // into the distance lengths.
    litLen.resize(262, 0);
    // Symbol 18 repeats zero 11 + extra times, extra in 7 bits: 86 gives 97 zeros (0..96), and 127
    // then 8 give 138 + 19 = 157 zeros (99..255). Symbol 16 with extra 0 repeats the previous
    // length 3 times (257..259). Symbol 17 gives 3 + extra zeros, extra in 3 bits.
    std::vector<Coded> runs = {{18, 97 - 11, 7}, {2, 0, 0}, {2, 0, 0},  {18, 138 - 11, 7},
                               {18, 19 - 11, 7}, {3, 0, 0}, {16, 0, 2}, {17, lastZeros - 3, 3}};
    if (firstIsRepeat) {
        // A 16 sent first has no earlier length to repeat.
        runs.insert(runs.begin(), Coded{16, 0, 2});
    }
    // The distance list only sets HDIST to 2, that is three lengths; the lengths themselves come
    // from `runs`. With lastZeros 5 the runs end exactly at the 265th length, and with 6 they run
    // one past it.
    return DeflateWriter()
        .dynamic(true, litLen, {0, 0, 0}, runCodeLengthLengths(), runs)
        .literals("abba")
        .end();
}

// Codes of 1..15 bits: past the primary tables, into their subtables. Literals 'a'..'m'
// have 1..13 bits, 'n' 14, end of block and length 3 (257) 15; distances 1 and 2
// have 15 bits, the others (3..16) 1..14.
DeflateWriter longCodes() {
    std::vector<std::pair<unsigned, unsigned>> litLen;
    // Literal 'a' + i gets i + 1 bits, for i 0..13. With end of block and symbol 257 at 15 bits,
    // the sum 1/2 + ... + 1/2^14 + 2/2^15 is exactly 1, so the code is complete.
    for (unsigned i = 0; i < 14; ++i) {
        litLen.emplace_back('a' + i, i + 1);
    }
    litLen.emplace_back(256, 15);
    litLen.emplace_back(257, 15);
    // The distances repeat that pattern. Symbols 0 and 1 (distances 1 and 2) get 15 bits and
    // symbols 2..15 get 1..14 bits, again a complete code.
    std::vector<unsigned> distance = {15, 15};
    for (unsigned len = 1; len <= 14; ++len) {
        distance.push_back(len);
    }
    // "abnm" sends codes of 1, 2, 14 and 13 bits. Both matches use the 15-bit length symbol 257
    // and a 15-bit distance code.
    return DeflateWriter()
        .dynamic(true, litLenWith(litLen), distance)
        .literals("abnm")
        .match(3, 2)
        .match(3, 1)
        .end();
}

std::vector<DecoderCase> tableRows() {
    // Code-length lengths with symbols 0..14 at four bits fill 15/16 of the code, so it is
    // incomplete.
    std::vector<unsigned> clcIncomplete(19, 4);
    clcIncomplete[15] = 0;
    clcIncomplete[16] = clcIncomplete[17] = clcIncomplete[18] = 0;
    // Symbols 0..16 at four bits fill 17/16 of the code, so it is over-subscribed.
    std::vector<unsigned> clcOver(19, 0);
    for (unsigned s = 0; s < 17; ++s) {
        clcOver[s] = 4;
    }
    // A lone distance code of length 1, or a lone end-of-block code of length 1, is accepted. The
    // bit value that code leaves unused is 1, since the code is 0, and sending it is refused, as
    // is a lone code of length 2. Three 1-bit codes (3/2) over-subscribe a code, and lengths 1 and
    // 2 (3/4) leave it incomplete. The eight zero bits sit where a distance code would go when
    // there is none.
    return {
        endsFirst("codes of up to 15 bits", longCodes()),
        endsFirst("a single distance code of length 1",
                  DeflateWriter().dynamic(true, kSmallLitLen, {1}).literals("a").match(3, 1).end()),
        isCorrupt(
            "the bits a single distance code leaves unused",
            DeflateWriter().dynamic(true, kSmallLitLen, {1}).literals("a").symbol(257).bits(1, 1)),
        endsFirst("no distance code, literals only",
                  DeflateWriter().dynamic(true, kSmallLitLen, {0}).literals("cab").end()),
        isCorrupt(
            "no distance code, and a match",
            DeflateWriter().dynamic(true, kSmallLitLen, {0}).literals("a").symbol(257).bits(0, 8)),
        endsFirst(
            "only the end-of-block code, of length 1",
            DeflateWriter().dynamic(false, litLenWith({{256, 1}}), {0}).end().stored(true, "z")),
        isCorrupt("the bits a single literal/length code leaves unused",
                  DeflateWriter().dynamic(true, litLenWith({{256, 1}}), {0}).bits(1, 1)),
        isCorrupt("a single literal/length code of length 2",
                  DeflateWriter().dynamic(true, litLenWith({{256, 2}}), {0}).end()),
        isCorrupt("over-subscribed literal/length code",
                  DeflateWriter().dynamic(true, litLenWith({{'a', 1}, {'b', 1}, {256, 1}}), {0})),
        isCorrupt("incomplete literal/length code",
                  DeflateWriter().dynamic(true, litLenWith({{'a', 1}, {256, 2}}), {0})),
        isCorrupt("over-subscribed distance code",
                  DeflateWriter().dynamic(true, kSmallLitLen, {1, 1, 1})),
        isCorrupt("incomplete distance code", DeflateWriter().dynamic(true, kSmallLitLen, {1, 2})),
        isCorrupt("no end-of-block code",
                  DeflateWriter().dynamic(true, litLenWith({{'a', 1}, {'b', 1}}), {0})),
        // Whole blocks with complete codes, refused for the count alone.
        isCorrupt("288 literal/length codes (the fixed lengths)",
                  DeflateWriter().dynamic(true, fixedLitLenLengths(), {0}).literals("ab").end()),
        isCorrupt("32 distance codes of 5 bits",
                  DeflateWriter()
                      .dynamic(true, kSmallLitLen, std::vector<unsigned>(32, 5))
                      .literals("ab")
                      .end()),
        isCorrupt("incomplete code-length code",
                  DeflateWriter().dynamic(true, kSmallLitLen, {1, 1}, clcIncomplete)),
        isCorrupt("over-subscribed code-length code",
                  DeflateWriter().dynamic(true, kSmallLitLen, {1, 1}, clcOver)),
        isCorrupt(
            "code-length code without codes",
            DeflateWriter().dynamic(true, kSmallLitLen, {1, 1}, std::vector<unsigned>(19, 0))),
        endsFirst("runs of code lengths, one across the two codes", withRuns(false, 5)),
        isCorrupt("a repeat with no length before it", withRuns(true, 5)),
        isCorrupt("a run past the last code length", withRuns(false, 6)),
    };
}

TEST(Inflate, CodeTables) {
    checkRows(tableRows());
}

// 32 KiB of varied bytes in two stored blocks.
DeflateWriter fullWindow() {
    // Byte i is (7i + i / 251) mod 256. For example, byte 251 is (1757 + 1) mod 256 = 222.
    std::string window(32768, '\0');
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = static_cast<char>((i * 7 + i / 251) % 256);
    }
    // The window is split at 20000 into blocks of 20000 and 12768 bytes. Both are non-final, so a
    // later block must end the stream.
    return DeflateWriter()
        .stored(false, window.substr(0, 20000))
        .stored(false, window.substr(20000));
}

// Matches of every distance class and of lengths 3..258, long enough for the fast
// path, with literals between them.
DeflateWriter manyMatches() {
    DeflateWriter w;
    // Starts with 55 literals, so the early matches have text to copy from.
    w.fixed(true).literals("The quick brown fox jumps over the lazy dog. 0123456789");
    // These distances, from 1 to 1000, use distance symbols 0 through 19; 1000 falls in symbol 19,
    // whose base is 769.
    const unsigned distances[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 31, 40, 64, 100, 300, 1000};
    unsigned length = 3;
    for (int round = 0; round < 6; ++round) {
        for (unsigned d : distances) {
            // A distance longer than the text so far is skipped, but the length still advances.
            if (d <= w.plain().size()) {
                w.match(length, d).literals("#");
            }
            // Lengths step by 3 from 3 up to 258, then wrap to 5, since 258 % 256 + 3 = 5.
            length = length % 256 + 3;
        }
    }
    // Two longest matches: one repeats the last byte, the other reaches 57 bytes back.
    return w.match(258, 1).match(258, 57).end();
}

std::vector<DecoderCase> distanceRows() {
    return {
        isCorrupt("a distance one past the first byte",
                  DeflateWriter().fixed(true).literals("ab").match(3, 3).end()),
        endsFirst("a distance to the first byte",
                  DeflateWriter().fixed(true).literals("ab").match(3, 2).end()),
        endsFirst("a distance into an earlier block",
                  DeflateWriter().stored(false, "xyz").fixed(true).match(5, 3).end()),
        endsFirst("the longest distance", fullWindow().fixed(true).match(258, 32768).end()),
        isCorrupt("the longest distance, one byte too few before it",
                  DeflateWriter()
                      .stored(false, std::string(32767, 'w'))
                      .fixed(true)
                      .match(3, 32768)
                      .end()),
        endsFirst("matches of every distance class and length", manyMatches()),
    };
}

TEST(Inflate, Distances) {
    checkRows(distanceRows());
}

// A header with method, window and flags as given, its check bits made right.
std::pair<std::uint8_t, std::uint8_t> header(std::uint8_t cmf, std::uint8_t flags) {
    // Treats CMF and FLG as one 16-bit number and raises FLG by what makes it a multiple of 31.
    // Example, 0x78 with flags 0: 0x7800 = 30720 leaves 30 modulo 31, so FLG becomes 1 (30721 = 31
    // × 991). The flags must leave room for that addition below 256.
    const unsigned partial = (unsigned{cmf} << 8) | flags;
    return {cmf, static_cast<std::uint8_t>(flags + (31 - partial % 31) % 31)};
}

std::vector<DecoderCase> streamRows() {
    // The text decodes to "abcdefdefdef", 12 bytes. The match repeats its own output.
    const DeflateWriter text = DeflateWriter().fixed(true).literals("abcdef").match(6, 3).end();
    const Bytes good = zlibStream(text);
    const std::string plain = text.plain();
    Bytes junkAfter = good;
    junkAfter.insert(junkAfter.end(), {0xFF, 0x00, 0x13});
    // These rows set the output size themselves. `output` stays empty for rows that expect none.
    const auto row = [&](std::string name, Bytes input, std::size_t outSize,
                         DecompressStatus status, std::string output = "") {
        return DecoderCase{std::move(name), std::move(input), outSize, status, std::move(output)};
    };
    // The same room past the text as endsFirst() gives.
    const std::size_t more = plain.size() + kRoom;
    // When the output fills first, the trailer is never checked, so even a wrong one gives ok.
    // cut(good, 7) removes the trailer and three bytes of the block. The stored cut removes the
    // trailer and the last two bytes of "hello". CMF 0x08 asks for a 256-byte window, 0x79 names
    // method 9 and 0x88 a 64 KiB window. FLG 0x20 sets the preset-dictionary bit. 0x789D is 30877,
    // one past a multiple of 31.
    return {
        row("the whole output, trailer not read", cut(good, 4), plain.size(), ok, plain),
        row("output smaller than the data", good, 4, ok, plain.substr(0, 4)),
        row("output full inside a match", good, 8, ok, plain.substr(0, 8)),
        row("output full before a damaged code",
            zlibStream(DeflateWriter().fixed(true).literals("abc").symbol(286)), 3, ok, "abc"),
        row("no room, anything given", Bytes{0x01}, 0, ok),
        row("junk after the trailer", junkAfter, more, ok, plain),
        row("a trailer that does not match", zlibStream(text, 0x01020304), more, corrupt),
        row("a trailer that does not match, output full", zlibStream(text, 0x01020304),
            plain.size(), ok, plain),
        row("trailer cut short", cut(good, 1), more, corrupt),
        row("no trailer", cut(good, 4), more, corrupt),
        row("cut inside a fixed block", cut(good, 7), more, corrupt),
        row("cut inside a stored block", cut(zlibStream(DeflateWriter().stored(true, "hello")), 6),
            more, corrupt),
        row("cut inside a dynamic block's header",
            cut(zlibStream(DeflateWriter().dynamic(true, kSmallLitLen, {1}).end()), 24), more,
            corrupt),
        row("empty input", Bytes{}, more, corrupt),
        row("header only", Bytes{0x78, 0x9C}, more, corrupt),
        row("the smallest window", zlibStream(text, -1, header(0x08, 0)), more, ok, plain),
        row("a method other than deflate", zlibStream(text, -1, header(0x79, 0)), more, corrupt),
        row("a window over 32 KiB", zlibStream(text, -1, header(0x88, 0)), more, corrupt),
        row("bad check bits", zlibStream(text, -1, {0x78, 0x9D}), more, corrupt),
        row("a preset dictionary", zlibStream(text, -1, header(0x78, 0x20)), more, corrupt),
    };
}

TEST(Inflate, HeaderTrailerAndCuts) {
    checkRows(streamRows());
}

} // namespace
