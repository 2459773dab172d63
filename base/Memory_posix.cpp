#include "base/Memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace quorvell {

namespace {
// The size of a transparent huge page on the systems this build runs on.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
} // namespace

void adviseLargePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
    if (p == nullptr || last <= first) {
        return;
    }
    // Advice only: a system that refuses it keeps small pages.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace quorvell
