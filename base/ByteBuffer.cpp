/*
 * Owns a zero-filled block of bytes with a 32-bit length and frees it with std::free. blank and
 * fromBytes are the only ways to get storage; an empty request gives a buffer with no block and a
 * length of 0. Copies go through fromBytes, and moves hand the block over and set the source's
 * length to 0. toText reads up to the first NUL.
 */
#include "base/ByteBuffer.h"

#include "base/Memory.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvell {

namespace {

// Zero-filled storage for n > 0 bytes.
std::uint8_t* obtain(std::int32_t n) {
    void* p = obtainMemory(static_cast<std::size_t>(n), true);
    if (p == nullptr) {
        // When obtainMemory returns null, the failed size goes to memoryExhausted.
        memoryExhausted(static_cast<std::size_t>(n));
    }
    return static_cast<std::uint8_t*>(p);
}

} // namespace

void ByteBuffer::Free::operator()(std::uint8_t* p) const {
    std::free(p);
}

ByteBuffer ByteBuffer::blank(std::int32_t n) {
    ByteBuffer buffer;
    if (n > 0) {
        buffer.bytes_.reset(obtain(n));
        buffer.length_ = n;
    }
    return buffer;
}

ByteBuffer ByteBuffer::fromBytes(std::string_view bytes) {
    // A size above INT32_MAX cannot fit in length_, so it gets the same empty buffer as empty
    // input.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return {};
    }
    ByteBuffer buffer = blank(static_cast<std::int32_t>(bytes.size()));
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) : ByteBuffer(fromBytes(other.view())) {}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        *this = fromBytes(other.view());
    }
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)), length_(other.length_) {
    other.length_ = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    length_ = other.length_;
    other.length_ = 0;
    return *this;
}

Text ByteBuffer::toText() const {
    const std::string_view bytes = view();
    // For the bytes "ab\0cd" the text is "ab"; with no NUL, every byte is kept.
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    const std::size_t n =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data())
                       : bytes.size();
    // An empty buffer has a null data pointer, so "" stands in for it, with n equal to 0.
    return Text(std::string(bytes.data() == nullptr ? "" : bytes.data(), n));
}

} // namespace quorvell
