/*
 * Decodes one zlib-wrapped sector into a fixed output buffer. inflateZlib checks the two-byte
 * header, then reads each block's 3-bit header and hands the block to decodeBlock, which copies
 * stored bytes, decodes with the shared fixed tables, or first builds dynamic tables into one
 * stack DynamicTables reused by every dynamic block. The Output position is the state all stages
 * advance. Once it reaches the end, decoding stops with ok. Only a final block that ends before
 * that leads on to the Adler-32 trailer.
 */
#include "storm/Inflate.h"

#include "storm/InflateBits.h"
#include "storm/InflateCodes.h"
#include "storm/InflateTables.h"

#include <array>

namespace storm {

namespace {

using inflate::Alphabet;
using inflate::BlockEnd;
using inflate::Entry;
using inflate::InflateBits;
using inflate::Output;

// The 5-bit HLIT and HDIST fields can declare up to 288 and 32 codes; counts above these limits
// are refused as damaged.
constexpr unsigned kMaxLitLenCodes = 286;
constexpr unsigned kMaxDistanceCodes = 30;
// The order in which a dynamic block sends the code lengths of the code-length code.
constexpr std::uint8_t kCodeLengthOrder[inflate::kCodeLengthSymbols] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr unsigned kRepeatPrevious = 16; // 3-6 times the previous length (2 extra bits)
constexpr unsigned kRepeatZero = 17;     // 3-10 zeros (3 extra bits)
                                         // 18: 11-138 zeros (7 extra bits)

// The tables of a dynamic block, on the stack: no allocation per sector.
struct DynamicTables {
    std::array<Entry, inflate::kLitLenCapacity> litLen;
    std::array<Entry, inflate::kDistanceCapacity> distance;
};

// Method 8 with a window of at most 32 KiB; CMF and FLG read big-endian must be a multiple of 31,
// e.g. 0x78 0x9C is 30876 = 31 * 996; the FDICT bit 0x20 is refused.
bool headerAccepted(std::uint8_t cmf, std::uint8_t flg) {
    const bool deflate = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7;
    const bool checked = ((unsigned{cmf} << 8) | flg) % 31 == 0;
    const bool presetDictionary = (flg & 0x20) != 0;
    return deflate && checked && !presetDictionary;
}

// `a` starts at 1 and `b` adds up each running `a`, both reduced only after each chunk; an empty
// input gives 1, the single byte 0x61 gives 0x00620062.
std::uint32_t adler32(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t kModulus = 65521;
    // The most bytes summed before the 32-bit sums could overflow.
    constexpr std::size_t kChunk = 5552;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    while (size != 0) {
        const std::size_t n = size < kChunk ? size : kChunk;
        for (std::size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
        data += n;
        size -= n;
    }
    return (b << 16) | a;
}

// A stored block after its 3-bit header. False when damaged or cut short, unless the
// output fills first.
bool copyStoredBlock(InflateBits& bits, Output& out) {
    // The length fields start at a byte boundary, so the bits left in the current byte are dropped
    // first.
    bits.alignToByte();
    std::uint8_t header[4];
    if (!bits.readBytes(header, sizeof header)) {
        return false;
    }
    const unsigned length = header[0] | (unsigned{header[1]} << 8);
    const unsigned complement = header[2] | (unsigned{header[3]} << 8);
    // The complement must mirror the length bit for bit, e.g. length 5 needs 0xFFFA.
    if ((length ^ complement) != 0xFFFF) {
        return false;
    }
    const std::size_t room = static_cast<std::size_t>(out.end - out.pos);
    // The block is cut to the room left; its unread rest is never needed, since decodeBlock then
    // reports outputFull.
    const std::size_t n = length < room ? length : room;
    if (!bits.readBytes(out.pos, n)) {
        return false;
    }
    out.pos += n;
    return true;
}

// The code lengths of a dynamic block's two codes, after the code-length code: `total`
// lengths, with runs. False when a run starts with no previous length, goes past the
// end, or the input runs out.
bool readCodeLengths(InflateBits& bits, const Entry* codeLengthTable, std::uint8_t* lengths,
                     unsigned total) {
    unsigned i = 0;
    while (i < total) {
        bits.refill();
        // The next code-length bits index the table directly, and the entry tells how many of them
        // the code really used.
        const Entry e = codeLengthTable[bits.peek(inflate::kCodeLengthBits)];
        bits.consume(inflate::entryBits(e));
        const unsigned symbol = inflate::entryValue(e);
        if (symbol < kRepeatPrevious) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat = 0;
        // Symbol 16 copies the length before it, so it cannot come first.
        if (symbol == kRepeatPrevious) {
            if (i == 0) {
                return false;
            }
            value = lengths[i - 1];
            repeat = 3 + bits.peek(2);
            bits.consume(2);
        } else if (symbol == kRepeatZero) {
            repeat = 3 + bits.peek(3);
            bits.consume(3);
        } else { // 18, the last symbol
            repeat = 11 + bits.peek(7);
            bits.consume(7);
        }
        // A run may cross from the literal/length lengths into the distance lengths, since both
        // share one array, but not past their total.
        if (repeat > total - i) {
            return false;
        }
        for (; repeat != 0; --repeat) {
            lengths[i++] = value;
        }
    }
    // Missing bits read as zeros during the loop, so overrun is checked once at the end.
    return !bits.overrun();
}

// A dynamic block's header after its 3-bit block header: the sizes, the code-length
// code, the code lengths, and the tables built from them. False when damaged or cut
// short.
bool readDynamicTables(InflateBits& bits, DynamicTables& tables) {
    bits.refill();
    // HLIT, HDIST and HCLEN are the next 5, 5 and 4 bits, taken from one 14-bit peek; e.g. HCLEN
    // 15 gives all 19 code-length lengths.
    const unsigned litLenCodes = 257 + bits.peek(5);
    const unsigned distanceCodes = 1 + ((bits.peek(10) >> 5));
    const unsigned codeLengthCodes = 4 + (bits.peek(14) >> 10);
    bits.consume(14);
    if (litLenCodes > kMaxLitLenCodes || distanceCodes > kMaxDistanceCodes) {
        return false;
    }
    // Zero-initialised so the lengths the block does not send count as unused symbols.
    std::array<std::uint8_t, inflate::kCodeLengthSymbols> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCodes; ++i) {
        bits.refill();
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.peek(3));
        bits.consume(3);
    }
    std::array<Entry, inflate::kCodeLengthCapacity> codeLengthTable;
    if (bits.overrun() ||
        !inflate::buildTable(codeLengthLengths.data(), inflate::kCodeLengthSymbols,
                             Alphabet::codeLength, codeLengthTable.data())) {
        return false;
    }
    std::array<std::uint8_t, kMaxLitLenCodes + kMaxDistanceCodes> lengths;
    if (!readCodeLengths(bits, codeLengthTable.data(), lengths.data(),
                         litLenCodes + distanceCodes)) {
        return false;
    }
    constexpr unsigned kEndOfBlock = 256;
    // Symbol 256 must have a code, or the block could never end.
    return lengths[kEndOfBlock] != 0 &&
           inflate::buildTable(lengths.data(), litLenCodes, Alphabet::litLen,
                               tables.litLen.data()) &&
           inflate::buildTable(lengths.data() + litLenCodes, distanceCodes, Alphabet::distance,
                               tables.distance.data());
}

// The values are the 2-bit BTYPE field.
enum class BlockType { stored = 0, fixed = 1, dynamic = 2, reserved = 3 };

// One block after its 3-bit header.
BlockEnd decodeBlock(InflateBits& bits, BlockType type, DynamicTables& dynamic, Output& out) {
    switch (type) {
    case BlockType::stored:
        if (!copyStoredBlock(bits, out)) {
            return BlockEnd::corrupt;
        }
        // A stored block that fills the output reports outputFull, so the caller skips the
        // trailer.
        return out.full() ? BlockEnd::outputFull : BlockEnd::endOfBlock;
    case BlockType::fixed: {
        const inflate::FixedTables& fixed = inflate::fixedTables();
        return inflate::decodeCodedBlock(bits, fixed.litLen.data(), fixed.distance.data(), out);
    }
    case BlockType::dynamic:
        if (!readDynamicTables(bits, dynamic)) {
            return BlockEnd::corrupt;
        }
        return inflate::decodeCodedBlock(bits, dynamic.litLen.data(), dynamic.distance.data(), out);
    case BlockType::reserved:
        break;
    }
    return BlockEnd::corrupt;
}

// The Adler-32 trailer after the final block.
bool trailerMatches(InflateBits& bits, const Output& out) {
    bits.alignToByte();
    std::uint8_t trailer[4];
    if (!bits.readBytes(trailer, sizeof trailer)) {
        return false;
    }
    const std::uint32_t expected = (std::uint32_t{trailer[0]} << 24) |
                                   (std::uint32_t{trailer[1]} << 16) |
                                   (std::uint32_t{trailer[2]} << 8) | trailer[3];
    return adler32(out.start, static_cast<std::size_t>(out.pos - out.start)) == expected;
}

} // namespace

DecompressResult inflateZlib(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                             std::size_t outSize) {
    if (outSize == 0) {
        return {DecompressStatus::ok, 0};
    }
    if (inSize < 2 || !headerAccepted(in[0], in[1])) {
        return {DecompressStatus::corrupt, 0};
    }
    InflateBits bits(in + 2, inSize - 2);
    Output output{out, out, out + outSize};
    // Built anew by each dynamic block; fixed and stored blocks leave it alone.
    DynamicTables dynamic;
    const auto result = [&output](DecompressStatus status) {
        return DecompressResult{status, static_cast<std::size_t>(output.pos - output.start)};
    };
    bool final = false;
    while (!final) {
        if (output.full()) {
            return result(DecompressStatus::ok);
        }
        bits.refill();
        // Bit 0 is BFINAL and bits 1-2 are BTYPE, e.g. bits 101 (value 5) mean a final fixed
        // block.
        final = bits.peek(1) != 0;
        const auto type = static_cast<BlockType>(bits.peek(3) >> 1);
        bits.consume(3);
        // The header bits are checked before use, since past the end of input they are zeros.
        if (bits.overrun()) {
            return result(DecompressStatus::corrupt);
        }
        switch (decodeBlock(bits, type, dynamic, output)) {
        case BlockEnd::endOfBlock:
            break;
        case BlockEnd::outputFull:
            return result(DecompressStatus::ok);
        case BlockEnd::corrupt:
            return result(DecompressStatus::corrupt);
        }
    }
    // Output filled by the final block is accepted without reading the trailer.
    if (output.full()) {
        return result(DecompressStatus::ok);
    }
    return result(trailerMatches(bits, output) ? DecompressStatus::ok : DecompressStatus::corrupt);
}

} // namespace storm
