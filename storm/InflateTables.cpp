#include "storm/InflateTables.h"

namespace storm::inflate {

namespace {

// Lengths 3..258 by symbol 257..285, and distances 1..32768 by symbol 0..29 (RFC 1951,
// 3.2.5): a base and the number of extra bits added to it.
struct BaseAndExtra {
    std::uint16_t base;
    std::uint8_t extra;
};

constexpr BaseAndExtra kLengths[29] = {
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1}, {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3}, {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0}};

constexpr BaseAndExtra kDistances[30] = {
    {1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},
    {9, 2},     {13, 2},    {17, 3},    {25, 3},     {33, 4},     {49, 4},
    {65, 5},    {97, 5},    {129, 6},   {193, 6},    {257, 7},    {385, 7},
    {513, 8},   {769, 8},   {1025, 9},  {1537, 9},   {2049, 10},  {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13}};

constexpr unsigned kEndOfBlockSymbol = 256;
constexpr unsigned kFirstLengthSymbol = 257;

Entry makeEntry(Entry kind, unsigned value, unsigned codeLength, unsigned extra) {
    return kind | (Entry{value} << 16) | (Entry{codeLength} << 8) | (codeLength + extra);
}

Entry entryFor(Alphabet alphabet, unsigned symbol, unsigned codeLength) {
    switch (alphabet) {
    case Alphabet::litLen:
        if (symbol < kEndOfBlockSymbol) {
            return makeEntry(kLiteral, symbol, codeLength, 0);
        }
        if (symbol == kEndOfBlockSymbol) {
            return makeEntry(kEndOfBlock, 0, codeLength, 0);
        }
        if (symbol - kFirstLengthSymbol < std::size(kLengths)) {
            const BaseAndExtra& l = kLengths[symbol - kFirstLengthSymbol];
            return makeEntry(0, l.base, codeLength, l.extra);
        }
        break;
    case Alphabet::distance:
        if (symbol < std::size(kDistances)) {
            return makeEntry(0, kDistances[symbol].base, codeLength, kDistances[symbol].extra);
        }
        break;
    case Alphabet::codeLength:
        return makeEntry(0, symbol, codeLength, 0);
    }
    return makeEntry(kInvalid, 0, codeLength, 0);
}

constexpr unsigned primaryBitsOf(Alphabet alphabet) {
    switch (alphabet) {
    case Alphabet::litLen:
        return kLitLenBits;
    case Alphabet::distance:
        return kDistanceBits;
    case Alphabet::codeLength:
        break;
    }
    return kCodeLengthBits;
}

constexpr std::size_t capacityOf(Alphabet alphabet) {
    switch (alphabet) {
    case Alphabet::litLen:
        return kLitLenCapacity;
    case Alphabet::distance:
        return kDistanceCapacity;
    case Alphabet::codeLength:
        break;
    }
    return kCodeLengthCapacity;
}

constexpr std::array<std::uint8_t, 256> makeByteReversal() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b) {
            r |= ((i >> b) & 1u) << (7 - b);
        }
        table[i] = static_cast<std::uint8_t>(r);
    }
    return table;
}
constexpr std::array<std::uint8_t, 256> kByteReversal = makeByteReversal();

// The `length` low bits of `code` in reverse order: a code as the stream sends it
// (most significant bit first) becomes a table index (first bit lowest).
unsigned reverseBits(unsigned code, unsigned length) {
    const unsigned r16 = (unsigned{kByteReversal[code & 0xFFu]} << 8) | kByteReversal[code >> 8];
    return r16 >> (16 - length);
}

// Writes `e` at every index of the table of `size` entries at `table` whose low
// `length` bits are `index`.
void fill(Entry* table, std::size_t size, unsigned index, unsigned length, Entry e) {
    for (std::size_t i = index; i < size; i += std::size_t{1} << length) {
        table[i] = e;
    }
}

// The symbols with a code, in canonical order (by length, then by symbol), each with
// its code; the counts per length have been checked.
struct SortedCodes {
    std::array<std::uint16_t, kLitLenSymbols> symbol;
    std::array<std::uint16_t, kLitLenSymbols> code;
    std::array<std::uint8_t, kLitLenSymbols> length;
    unsigned size = 0;
};

void sortCodes(const std::uint8_t* lengths, unsigned count,
               const std::array<unsigned, kMaxCodeLength + 1>& perLength, SortedCodes& sorted) {
    std::array<unsigned, kMaxCodeLength + 2> offset{};
    std::array<unsigned, kMaxCodeLength + 2> nextCode{};
    unsigned code = 0;
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
        offset[len + 1] = offset[len] + perLength[len];
        code = (code + perLength[len - 1]) << 1;
        nextCode[len] = code;
    }
    for (unsigned s = 0; s < count; ++s) {
        const unsigned len = lengths[s];
        if (len != 0) {
            const unsigned at = offset[len]++;
            sorted.symbol[at] = static_cast<std::uint16_t>(s);
            sorted.code[at] = static_cast<std::uint16_t>(nextCode[len]++);
            sorted.length[at] = static_cast<std::uint8_t>(len);
        }
    }
    sorted.size = offset[kMaxCodeLength];
}

// The first `n` bits of the code at sorted position `i` (which has more).
unsigned firstBits(const SortedCodes& sorted, unsigned i, unsigned n) {
    return unsigned{sorted.code[i]} >> (unsigned{sorted.length[i]} - n);
}

// The codes longer than the primary table, from sorted position `first` on: each run
// of codes sharing their first `primaryBits` bits gets a subtable as wide as the
// longest of them (the last: they are sorted by length), placed after the primary
// table. False when they would not fit, which the capacity rules out.
bool fillSubtables(const SortedCodes& sorted, unsigned first, Alphabet alphabet, Entry* table) {
    const unsigned primaryBits = primaryBitsOf(alphabet);
    std::size_t next = std::size_t{1} << primaryBits;
    unsigned i = first;
    while (i < sorted.size) {
        const unsigned prefix = firstBits(sorted, i, primaryBits);
        unsigned end = i + 1;
        while (end < sorted.size && firstBits(sorted, end, primaryBits) == prefix) {
            ++end;
        }
        const unsigned subBits = sorted.length[end - 1] - primaryBits;
        const std::size_t size = std::size_t{1} << subBits;
        if (size > capacityOf(alphabet) - next) {
            return false;
        }
        table[reverseBits(prefix, primaryBits)] =
            kLink | (static_cast<Entry>(next) << 16) | subBits;
        for (; i < end; ++i) {
            const unsigned rest = sorted.length[i] - primaryBits;
            const unsigned bits = sorted.code[i] & ((1u << rest) - 1);
            fill(table + next, size, reverseBits(bits, rest), rest,
                 entryFor(alphabet, sorted.symbol[i], sorted.length[i]));
        }
        next += size;
    }
    return true;
}

} // namespace

bool buildTable(const std::uint8_t* lengths, unsigned count, Alphabet alphabet, Entry* table) {
    std::array<unsigned, kMaxCodeLength + 1> perLength{};
    for (unsigned s = 0; s < count; ++s) {
        ++perLength[lengths[s]];
    }
    perLength[0] = 0;
    // What is left of the code space after each length, in units of that length.
    int left = 1;
    unsigned used = 0;
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
        left = 2 * left - static_cast<int>(perLength[len]);
        if (left < 0) {
            return false; // over-subscribed
        }
        used += perLength[len];
    }
    const unsigned primaryBits = primaryBitsOf(alphabet);
    const std::size_t primarySize = std::size_t{1} << primaryBits;
    if (left > 0) {
        const bool single = used == 1 && perLength[1] == 1;
        const bool none = used == 0 && alphabet == Alphabet::distance;
        if (alphabet == Alphabet::codeLength || !(single || none)) {
            return false; // incomplete
        }
        fill(table, primarySize, 0, 0, makeEntry(kInvalid, 0, 1, 0));
    }

    SortedCodes sorted;
    sortCodes(lengths, count, perLength, sorted);
    unsigned i = 0;
    for (; i < sorted.size && sorted.length[i] <= primaryBits; ++i) {
        const unsigned len = sorted.length[i];
        fill(table, primarySize, reverseBits(sorted.code[i], len), len,
             entryFor(alphabet, sorted.symbol[i], len));
    }
    return fillSubtables(sorted, i, alphabet, table);
}

const FixedTables& fixedTables() {
    static const FixedTables tables = [] {
        FixedTables t{};
        std::array<std::uint8_t, kLitLenSymbols> litLen{};
        for (unsigned s = 0; s < kLitLenSymbols; ++s) {
            litLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        }
        std::array<std::uint8_t, kDistanceSymbols> distance{};
        distance.fill(5);
        buildTable(litLen.data(), kLitLenSymbols, Alphabet::litLen, t.litLen.data());
        buildTable(distance.data(), kDistanceSymbols, Alphabet::distance, t.distance.data());
        return t;
    }();
    return tables;
}

} // namespace storm::inflate
