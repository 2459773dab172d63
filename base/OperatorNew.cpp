// The program-wide operator new and delete. Memory comes from obtainMemory, and a request
// that cannot be met goes to the program's memory failure policy with its byte count:
// the error box in the window program, OutOfMemory in the command-line scanner. The
// nothrow forms answer null, as they promise. Over-aligned forms are left to the
// runtime; nothing of ours asks for them.
#include "base/Memory.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes) {
    if (void* p = quorvell::obtainMemory(bytes, false)) {
        return p;
    }
    quorvell::memoryExhausted(bytes);
}

void* operator new[](std::size_t bytes) {
    return ::operator new(bytes);
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return quorvell::obtainMemory(bytes, false);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return quorvell::obtainMemory(bytes, false);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
