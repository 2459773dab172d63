/*
 * Keeps the process-wide raw allocator and memory failure policy: obtainMemory asks the allocator,
 * a caller that gets null passes the byte count to memoryExhausted, and that runs the installed
 * policy or otherwise throws OutOfMemory.
 */
#include "base/Memory.h"

#include "base/FatalError.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace quorvell {

namespace {

void* systemAllocate(std::size_t bytes, bool zeroed) {
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

// Both are set before any worker thread starts and read by every thread after.
std::atomic<detail::RawAllocator> rawAllocator{&systemAllocate};
std::atomic<MemoryFailurePolicy> failurePolicy{nullptr};

} // namespace

void setMemoryFailurePolicy(MemoryFailurePolicy policy) {
    failurePolicy.store(policy);
}

void memoryExhausted(std::size_t bytes) {
    if (const MemoryFailurePolicy policy = failurePolicy.load()) {
        policy(bytes);
    }
    // Reached when no policy is installed.
    throw OutOfMemory(bytes);
}

void fatalMemoryError(std::size_t bytes) {
    // "分配 N 字节内存失败!", written into fixed room: memory is what is missing.
    constexpr char kBefore[] = "分配 ";
    constexpr char kAfter[] = " 字节内存失败!";
    // Twenty digits hold any 64-bit count; each sizeof also counts a NUL that is never copied.
    char message[sizeof kBefore + 20 + sizeof kAfter];
    std::size_t used = 0;
    for (const char c : std::string_view(kBefore)) {
        message[used++] = c;
    }
    char digits[20];
    std::size_t count = 0;
    // Digits come out lowest first (305 gives 5, 0, 3) and are copied back reversed; zero still
    // yields one digit.
    do {
        digits[count++] = static_cast<char>('0' + bytes % 10);
        bytes /= 10;
    } while (bytes != 0);
    while (count > 0) {
        message[used++] = digits[--count];
    }
    for (const char c : std::string_view(kAfter)) {
        message[used++] = c;
    }
    fatalError(std::string_view(message, used));
}

void* obtainMemory(std::size_t bytes, bool zeroed) {
    // A zero request becomes one byte, so a success is never null.
    return rawAllocator.load()(bytes == 0 ? 1 : bytes, zeroed);
}

namespace detail {
RawAllocator setRawAllocator(RawAllocator allocator) {
    return rawAllocator.exchange(allocator != nullptr ? allocator : &systemAllocate);
}
} // namespace detail

} // namespace quorvell
