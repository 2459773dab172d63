#include "storm/OsFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

namespace storm {

// The ANSI forms: the path is in the system's code page, as the callers give it.
bool isRegularFile(const char* path) {
    struct _stat64 info {};
    return ::_stat64(path, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

std::optional<std::uint64_t> regularFileSize(std::FILE* file) {
    struct _stat64 info {};
    if (::_fstat64(::_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG ||
        info.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool seekTo(std::FILE* file, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    return ::_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

} // namespace storm
