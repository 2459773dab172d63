/*
 * Implements the file calls with POSIX stat, fstat and fseeko; stat follows symbolic links, so a
 * link to a regular file counts as one.
 */
#include "storm/OsFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <limits>

namespace storm {

bool isRegularFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> regularFileSize(std::FILE* file) {
    struct stat info {};
    // A negative st_size is refused so that the cast below cannot wrap into a huge size.
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool seekTo(std::FILE* file, std::uint64_t offset) {
    // An offset above off_t's maximum is refused, since the cast to off_t would change its value.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

} // namespace storm
