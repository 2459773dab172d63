// The Huffman-coded blocks of the deflate decoder: literals and length/distance pairs
// (RFC 1951, 3.2.5) from the stream into the output, until the block's end code.
#pragma once

#include "storm/InflateBits.h"
#include "storm/InflateTables.h"

#include <cstdint>

namespace storm::inflate {

// Where decoded bytes go: the whole output of the stream, so that a distance may reach
// back to its first byte and no further.
struct Output {
    std::uint8_t* start;
    std::uint8_t* pos;
    std::uint8_t* end;

    bool full() const { return pos == end; }
};

enum class BlockEnd {
    endOfBlock, // the block's end code was read
    outputFull, // `end` was reached (the rest of the block is not read)
    corrupt,    // a code no symbol has, a distance before the start, or the input ran out
};

// Decodes one block coded with `litLen` and `distance` (tables of the capacities in
// InflateTables.h).
BlockEnd decodeCodedBlock(InflateBits& bits, const Entry* litLen, const Entry* distance,
                          Output& out);

} // namespace storm::inflate
