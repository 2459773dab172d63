// The bit reader of the deflate decoder: least significant bit first, a 64-bit buffer.
//
// Past the end of the input the reader supplies zero bits and counts them as missing,
// so that decoding needs no check per bit; the decoder asks overrun() before it acts
// on anything it read, and a stream that needed a missing bit is cut short.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace storm::inflate {

class InflateBits {
  public:
    // The fewest bits the buffer holds after a refill: a length code with its extra
    // bits and a distance code with its extra bits (15 + 5 + 15 + 13 = 48) fit in it.
    static constexpr unsigned kRefilledBits = 56;

    InflateBits(const std::uint8_t* data, std::size_t size) : pos_(data), end_(data + size) {}

    // Whether refillFast() may run: it reads eight bytes at once.
    bool canRefillFast() const { return end_ - pos_ >= 8; }

    // Tops the buffer up to at least kRefilledBits with one unaligned load. Only
    // whole bytes are counted as taken; the part of a byte loaded beyond the count is
    // the same data the next load puts there, so it may stay in the buffer.
    void refillFast() {
        std::uint64_t word = 0;
        std::memcpy(&word, pos_, sizeof word);
        if constexpr (std::endian::native == std::endian::big) {
            word = byteSwap(word);
        }
        bits_ |= word << count_;
        pos_ += (63 - count_) >> 3;
        count_ |= kRefilledBits;
    }

    // Tops the buffer up to at least kRefilledBits, with zero bits (counted as
    // missing) past the end of the input.
    void refill() {
        if (canRefillFast()) {
            refillFast();
            return;
        }
        while (count_ < kRefilledBits) {
            if (pos_ != end_) {
                bits_ |= std::uint64_t{*pos_++} << count_;
            } else {
                missing_ += 8;
            }
            count_ += 8;
        }
    }

    // The buffered bits, the next one lowest; at least as many as the last refill
    // promised, less those consumed since.
    std::uint64_t peek() const { return bits_; }
    // The next `n` bits (n < 32).
    unsigned peek(unsigned n) const {
        return static_cast<unsigned>(bits_ & ((std::uint64_t{1} << n) - 1));
    }
    void consume(unsigned n) {
        bits_ >>= n;
        count_ -= n;
    }
    // Whether a bit consumed so far lay past the end of the input.
    bool overrun() const { return count_ < missing_; }

    // Drops the bits up to the next byte boundary of the input.
    void alignToByte() { consume(count_ & 7u); }

    // Copies the next `n` whole bytes (the reader is at a byte boundary) to `out`:
    // first those in the buffer, then straight from the input. False when the input
    // runs out first.
    bool readBytes(std::uint8_t* out, std::size_t n) {
        if (overrun()) {
            return false;
        }
        while (n != 0 && count_ != 0) {
            if (count_ <= missing_) {
                return false; // the buffer holds no more bytes of the input
            }
            *out++ = static_cast<std::uint8_t>(bits_);
            consume(8);
            --n;
        }
        if (n == 0) {
            return true;
        }
        // The buffer is empty: what it held past its count belongs to the bytes
        // taken now.
        bits_ = 0;
        if (static_cast<std::size_t>(end_ - pos_) < n) {
            return false;
        }
        std::memcpy(out, pos_, n);
        pos_ += n;
        return true;
    }

  private:
    static std::uint64_t byteSwap(std::uint64_t v) {
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i) {
            r = (r << 8) | (v & 0xFF);
            v >>= 8;
        }
        return r;
    }

    const std::uint8_t* pos_;
    const std::uint8_t* end_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;   // bits in the buffer, missing ones included; at most 63
    unsigned missing_ = 0; // bits supplied past the end of the input
};

} // namespace storm::inflate
