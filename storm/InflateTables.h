// The decode tables of the deflate decoder: a Huffman code given by its code lengths
// (RFC 1951, 3.2.2) becomes a table looked up by the next stream bits.
//
// A primary table is indexed by the next `primaryBits` bits (the first bit read is
// the lowest index bit). A code no longer than that fills every entry whose low bits
// are its bits; a longer one sits in a subtable, which the primary entry of its first
// `primaryBits` bits links to and which is indexed by the bits after them. Entries
// carry what the symbol means, so a length or distance comes out with its base and
// extra bits in one lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace storm::inflate {

// One table entry:
//   bits 0-4   bits to consume: the code length, plus the extra bits of a length or
//              distance; in a link, the index bits of the subtable
//   bits 8-11  the code length (where the extra bits start)
//   bits 12-15 the kind (a flag below, or none for a length or distance)
//   bits 16-31 the literal byte, the base length or distance, the value of a
//              code-length symbol, or the subtable's position in the table
using Entry = std::uint32_t;

inline constexpr Entry kLiteral = 0x1000;
inline constexpr Entry kEndOfBlock = 0x2000;
inline constexpr Entry kLink = 0x4000;
inline constexpr Entry kInvalid = 0x8000; // bits no code has, or a symbol the format forbids

inline unsigned entryBits(Entry e) {
    return e & 0x1Fu;
}
inline unsigned entryValue(Entry e) {
    return e >> 16;
}
// The base plus the extra bits that follow the code in `bits` (the buffer as it was
// when the code was looked up).
inline unsigned entryValue(Entry e, std::uint64_t bits) {
    const unsigned codeLength = (e >> 8) & 0xFu;
    const std::uint64_t upToExtra = bits & ((std::uint64_t{1} << entryBits(e)) - 1);
    return entryValue(e) + static_cast<unsigned>(upToExtra >> codeLength);
}

// The entry for the next bits in `bits`, following a link.
template <unsigned primaryBits> inline Entry lookup(const Entry* table, std::uint64_t bits) {
    const Entry e = table[bits & ((1u << primaryBits) - 1)];
    if ((e & kLink) == 0) {
        return e;
    }
    const auto sub = static_cast<unsigned>(bits >> primaryBits) & ((1u << entryBits(e)) - 1);
    return table[entryValue(e) + sub];
}

inline constexpr unsigned kMaxCodeLength = 15;
inline constexpr unsigned kLitLenSymbols = 288;  // 286 and 287 have codes but no meaning
inline constexpr unsigned kDistanceSymbols = 32; // 30 and 31 likewise
inline constexpr unsigned kCodeLengthSymbols = 19;

inline constexpr unsigned kLitLenBits = 10;
inline constexpr unsigned kDistanceBits = 8;
inline constexpr unsigned kCodeLengthBits = 7; // the longest code-length code

// The most entries a table can need. A subtable of d index bits holds a complete code
// of its own whose longest codes have d bits, so at least d + 1 of the symbols: the
// bound is the primary table plus the largest sum of 2^d over subtables that share
// the symbols that way.
constexpr std::size_t tableCapacity(unsigned symbols, unsigned primaryBits) {
    std::array<std::size_t, kLitLenSymbols + 1> best{};
    for (unsigned n = 1; n <= symbols; ++n) {
        best[n] = best[n - 1];
        for (unsigned d = 1; d <= kMaxCodeLength - primaryBits && d + 1 <= n; ++d) {
            const std::size_t with = best[n - d - 1] + (std::size_t{1} << d);
            best[n] = with > best[n] ? with : best[n];
        }
    }
    return (std::size_t{1} << primaryBits) + best[symbols];
}

inline constexpr std::size_t kLitLenCapacity = tableCapacity(kLitLenSymbols, kLitLenBits);
inline constexpr std::size_t kDistanceCapacity = tableCapacity(kDistanceSymbols, kDistanceBits);
inline constexpr std::size_t kCodeLengthCapacity = std::size_t{1} << kCodeLengthBits;

enum class Alphabet { litLen, distance, codeLength };

// Builds the table of the code with `lengths[0..count)` (0: the symbol has no code)
// into `table`, which holds the capacity above. False for lengths that over-subscribe
// the code space, or leave part of it unused: that is allowed only for a single
// literal/length or distance code of length 1 (an encoder writes it when a block uses
// one distance), and for no distance code at all; the bits no code has then decode
// to kInvalid.
bool buildTable(const std::uint8_t* lengths, unsigned count, Alphabet alphabet, Entry* table);

// The tables of the fixed Huffman codes (RFC 1951, 3.2.6), built once.
struct FixedTables {
    std::array<Entry, kLitLenCapacity> litLen;
    std::array<Entry, kDistanceCapacity> distance;
};
const FixedTables& fixedTables();

} // namespace storm::inflate
