// zlib's own inflater read with the contract of ours (storm::inflateZlib): the oracle
// of the inflate tests, benchmarks and fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvell::testing {

struct ZlibOutcome {
    // zlib reached the end of the stream with a matching checksum, or filled all the
    // room it was given (what follows does not count, as with ours).
    bool accepted = false;
    std::vector<std::uint8_t> output; // the bytes it wrote
};

// What zlib makes of the zlib stream `in` given `outSize` bytes of room.
ZlibOutcome zlibInflate(const std::uint8_t* in, std::size_t inSize, std::size_t outSize);

} // namespace quorvell::testing
