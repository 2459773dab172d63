#include "storm/InflateCodes.h"

#include <cstddef>
#include <cstring>

namespace storm::inflate {

namespace {

constexpr unsigned kMaxMatch = 258;
constexpr std::size_t kWord = 8;
// Output room the fast loop needs: the longest match and the overshoot of its word
// copies.
constexpr std::ptrdiff_t kFastRoom = kMaxMatch + kWord;

enum class Step { more, endOfBlock, corrupt };

// Copies `length` bytes from `distance` bytes back; an overlapping copy repeats the
// last `distance` bytes. May write up to kWord - 1 bytes past `to + length` (the fast
// loop's room allows it).
void copyMatchFast(std::uint8_t* to, std::size_t distance, unsigned length) {
    const std::uint8_t* from = to - distance;
    if (distance >= kWord) {
        // Each word is read from bytes written before it.
        const std::uint8_t* stop = to + length;
        do {
            std::memcpy(to, from, kWord);
            to += kWord;
            from += kWord;
        } while (to < stop);
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        for (unsigned i = 0; i < length; ++i) {
            to[i] = from[i];
        }
    }
}

// One symbol with the fast loop's preconditions: eight input bytes left, so no
// missing bit is read, and kFastRoom bytes of room.
Step fastSymbol(InflateBits& bits, const Entry* litLen, const Entry* distance, Output& out) {
    bits.refillFast();
    std::uint64_t b = bits.peek();
    Entry e = lookup<kLitLenBits>(litLen, b);
    bits.consume(entryBits(e));
    if ((e & kLiteral) != 0) {
        *out.pos++ = static_cast<std::uint8_t>(entryValue(e));
        return Step::more;
    }
    if ((e & (kEndOfBlock | kInvalid)) != 0) {
        return (e & kEndOfBlock) != 0 ? Step::endOfBlock : Step::corrupt;
    }
    const unsigned length = entryValue(e, b);
    b = bits.peek();
    e = lookup<kDistanceBits>(distance, b);
    bits.consume(entryBits(e));
    const std::size_t dist = entryValue(e, b);
    if ((e & kInvalid) != 0 || dist > static_cast<std::size_t>(out.pos - out.start)) {
        return Step::corrupt;
    }
    copyMatchFast(out.pos, dist, length);
    out.pos += length;
    return Step::more;
}

// One symbol anywhere: the input may run out (then the stream is cut short) and a
// match is cut at the end of the output.
Step carefulSymbol(InflateBits& bits, const Entry* litLen, const Entry* distance, Output& out) {
    bits.refill();
    std::uint64_t b = bits.peek();
    Entry e = lookup<kLitLenBits>(litLen, b);
    bits.consume(entryBits(e));
    if (bits.overrun() || (e & kInvalid) != 0) {
        return Step::corrupt;
    }
    if ((e & kLiteral) != 0) {
        *out.pos++ = static_cast<std::uint8_t>(entryValue(e));
        return Step::more;
    }
    if ((e & kEndOfBlock) != 0) {
        return Step::endOfBlock;
    }
    const unsigned length = entryValue(e, b);
    b = bits.peek();
    e = lookup<kDistanceBits>(distance, b);
    bits.consume(entryBits(e));
    const std::size_t dist = entryValue(e, b);
    if (bits.overrun() || (e & kInvalid) != 0 ||
        dist > static_cast<std::size_t>(out.pos - out.start)) {
        return Step::corrupt;
    }
    const std::size_t room = static_cast<std::size_t>(out.end - out.pos);
    const std::size_t n = length < room ? length : room;
    const std::uint8_t* from = out.pos - dist;
    for (std::size_t i = 0; i < n; ++i) {
        out.pos[i] = from[i];
    }
    out.pos += n;
    return Step::more;
}

// The loop works on copies of the reader and the output position: the bytes it writes
// could alias anything reachable through a pointer, which would keep the originals in
// memory, stored and reloaded around every byte.
BlockEnd decodeLoop(InflateBits& bits, const Entry* litLen, const Entry* distance, Output& out) {
    for (;;) {
        Step step = Step::more;
        while (step == Step::more && bits.canRefillFast() && out.end - out.pos >= kFastRoom) {
            step = fastSymbol(bits, litLen, distance, out);
        }
        if (step == Step::more) {
            if (out.full()) {
                return BlockEnd::outputFull;
            }
            step = carefulSymbol(bits, litLen, distance, out);
        }
        if (step == Step::endOfBlock) {
            return BlockEnd::endOfBlock;
        }
        if (step == Step::corrupt) {
            return BlockEnd::corrupt;
        }
    }
}

} // namespace

BlockEnd decodeCodedBlock(InflateBits& bits, const Entry* litLen, const Entry* distance,
                          Output& out) {
    InflateBits localBits = bits;
    Output localOut = out;
    const BlockEnd end = decodeLoop(localBits, litLen, distance, localOut);
    bits = localBits;
    out = localOut;
    return end;
}

} // namespace storm::inflate
