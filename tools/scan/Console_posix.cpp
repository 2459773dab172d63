#include "tools/scan/Console.h"

#include <malloc.h>
#include <unistd.h>

namespace quorvell::tools {

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool stderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

void useBinaryStandardOutput() {}

void keepFreedMemoryForReuse() {
#ifdef M_MMAP_THRESHOLD
    // Blocks up to 256 MiB come from the heap, and the heap's top is given back only past
    // that much free memory.
    constexpr int kLargest = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargest);
    mallopt(M_TRIM_THRESHOLD, kLargest);
#endif
}

} // namespace quorvell::tools
