// The zlib method of compressed sectors: a complete zlib stream (RFC 1950: 2-byte
// header, deflate data as RFC 1951 defines it, Adler-32 trailer), decoded by our own
// inflater.
//
// Stages, in stream order: the header (method 8, a window of at most 32 KiB, the
// check bits; a preset dictionary is refused, since a sector is a stream of its own);
// then blocks, each with a 3-bit header: stored (byte-aligned length, its complement
// and the bytes), fixed Huffman codes, or dynamic codes whose code lengths come first,
// themselves Huffman-coded; then, after the final block, the Adler-32 of the output.
// Stages live in InflateBits.h (the bit reader), InflateTables.* (decode tables from
// code lengths) and InflateCodes.* (the coded blocks' symbols).
#pragma once

#include "storm/Decompress.h"

#include <cstddef>
#include <cstdint>

namespace storm {

// Inflates straight into `out`. Stops with `ok` once `outSize` bytes are produced (a
// longer stream is cut there, whatever follows) or the stream ends; a stream that is
// damaged or ends early before either gives `corrupt`.
//
// The Adler-32 trailer is checked only when the stream ends before `outSize` bytes: a
// sector is taken once all its bytes are produced, which spares a pass over every
// sector, while a stream that ends early must show with its checksum that it is whole.
DecompressResult inflateZlib(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                             std::size_t outSize);

} // namespace storm
