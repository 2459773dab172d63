#include "tests/storm/ZlibOracle.h"

#include <zlib.h>

namespace quorvell::testing {

ZlibOutcome zlibInflate(const std::uint8_t* in, std::size_t inSize, std::size_t outSize) {
    ZlibOutcome outcome;
    outcome.output.resize(outSize + 1); // never a null buffer
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return outcome;
    }
    // zlib's interface is not const-correct; it never writes through next_in.
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(inSize);
    z.next_out = outcome.output.data();
    z.avail_out = static_cast<uInt>(outSize);
    const int rc = inflate(&z, Z_FINISH);
    outcome.accepted = rc == Z_STREAM_END || z.avail_out == 0;
    outcome.output.resize(outSize - z.avail_out);
    inflateEnd(&z);
    return outcome;
}

} // namespace quorvell::testing
