// Our inflater against zlib's on the same input. The first byte picks the form, the
// next two are its parameters, the rest is the data:
//   0  the data is a zlib stream; the parameters give outSize (little-endian)
//   1  the data is deflate data after a valid zlib header (random bytes then make
//      blocks far more often); the parameters give outSize
//   2  the data is plain bytes, compressed by zlib with the level, strategy, window
//      and memory level the parameters pick; ours must give them back
// In the first two forms ours is ok exactly when zlib accepts the stream (it reaches
// the end with a matching checksum, or fills outSize bytes), with the same bytes;
// otherwise corrupt. Any difference aborts; so does a byte written past outSize
// (the output is exactly outSize bytes on the heap, watched by ASan).
#include "storm/Inflate.h"

#include "tests/storm/ZlibOracle.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void sameAsZlib(const std::uint8_t* in, std::size_t inSize, std::size_t outSize) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[outSize == 0 ? 1 : outSize]);
    const auto ours = storm::inflateZlib(in, inSize, out.get(), outSize);
    const auto zlib = quorvell::testing::zlibInflate(in, inSize, outSize);
    check(ours.written <= outSize);
    check((ours.status == storm::DecompressStatus::ok) == zlib.accepted);
    check(ours.status == storm::DecompressStatus::ok ||
          ours.status == storm::DecompressStatus::corrupt);
    if (zlib.accepted) {
        check(ours.written == zlib.output.size() &&
              (ours.written == 0 || std::memcmp(out.get(), zlib.output.data(), ours.written) == 0));
    }
}

void roundTrip(const std::uint8_t* plain, std::size_t size, unsigned p1, unsigned p2) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const int level = static_cast<int>(p1 % 10);
    const int strategy = strategies[(p1 / 10) % 5];
    const int windowBits = 9 + static_cast<int>(p2 % 7);
    const int memLevel = 1 + static_cast<int>((p2 / 7) % 9);
    z_stream z{};
    check(deflateInit2(&z, level, Z_DEFLATED, windowBits, memLevel, strategy) == Z_OK);
    std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(size)) + 1);
    // zlib's interface is not const-correct; it never writes through next_in.
    z.next_in = const_cast<Bytef*>(plain);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    check(deflate(&z, Z_FINISH) == Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);

    // One byte of room more than the data: the stream ends first, its checksum is read.
    std::vector<std::uint8_t> out(size + 1);
    const auto result = storm::inflateZlib(packed.data(), packed.size(), out.data(), out.size());
    check(result.status == storm::DecompressStatus::ok && result.written == size &&
          (size == 0 || std::memcmp(out.data(), plain, size) == 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const unsigned form = data[0] % 3u;
    const std::size_t outSize = data[1] | (std::size_t{data[2]} << 8);
    const std::uint8_t* rest = data + 3;
    const std::size_t restSize = size - 3;
    if (form == 0) {
        sameAsZlib(rest, restSize, outSize);
    } else if (form == 1) {
        std::vector<std::uint8_t> stream{0x78, 0x9C};
        stream.insert(stream.end(), rest, rest + restSize);
        sameAsZlib(stream.data(), stream.size(), outSize);
    } else {
        roundTrip(rest, restSize, data[1], data[2]);
    }
    return 0;
}
