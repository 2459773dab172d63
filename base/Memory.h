// Memory for the program's own allocations, and the one policy for memory that cannot be
// obtained. ByteBuffer and the program-wide operator new both take their memory here;
// when there is none they call memoryExhausted with the byte count asked for.
//
// The policy is the program's: by default memoryExhausted throws OutOfMemory (the
// command-line scanner reports it and goes on); the window program installs
// fatalMemoryError first thing, which shows the fatal error box "分配 N 字节内存失败!"
// and ends the program with status -1, so no allocation failure ever unwinds through a
// window procedure or an OLE callback.
#pragma once

#include <cstddef>
#include <new>

namespace quorvell {

// A failed allocation, with the byte count that was asked for.
class OutOfMemory : public std::bad_alloc {
  public:
    explicit OutOfMemory(std::size_t bytes) noexcept : bytes_(bytes) {}
    std::size_t bytes() const noexcept { return bytes_; }
    const char* what() const noexcept override { return "out of memory"; }

  private:
    std::size_t bytes_;
};

// What happens when `bytes` cannot be obtained. A policy must not return.
using MemoryFailurePolicy = void (*)(std::size_t bytes);
// Installs `policy` for the whole process (null: the default, which throws OutOfMemory).
void setMemoryFailurePolicy(MemoryFailurePolicy policy);

// Runs the policy for a failed request of `bytes`.
[[noreturn]] void memoryExhausted(std::size_t bytes);

// The window program's policy: the fatal error box "分配 N 字节内存失败!", exit status -1.
// Asks for no memory of its own.
[[noreturn]] void fatalMemoryError(std::size_t bytes);

// `bytes` bytes (at least one), zero-filled when `zeroed`, to be given back with
// std::free; null when there are none. Asks the replaceable allocator below.
void* obtainMemory(std::size_t bytes, bool zeroed);

// Asks the system to back the `bytes` bytes at `p` with large pages where it offers them
// on request (transparent huge pages in madvise mode), before they are first touched: a
// buffer of many megabytes then costs a few page faults instead of one per 4 KiB page.
// Only whole large pages inside the range are affected; small ranges, and systems
// without such pages, are left as they are. Nothing changes for the program but speed.
void adviseLargePages(void* p, std::size_t bytes);

namespace detail {
// The allocator beneath obtainMemory: malloc/calloc unless replaced. Replaceable so that
// tests can make it fail; returns the one it replaced (null restores the default).
using RawAllocator = void* (*)(std::size_t bytes, bool zeroed);
RawAllocator setRawAllocator(RawAllocator allocator);
} // namespace detail

} // namespace quorvell
