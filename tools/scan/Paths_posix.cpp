/*
 * Paths on POSIX systems, where a path is the bytes it was named with: each conversion returns the
 * native string unchanged, and the library form is never empty.
 */
#include "tools/scan/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvell::tools {

std::filesystem::path pathOf(const std::string& argument) {
    return std::filesystem::path(argument);
}

std::string displayOf(const std::filesystem::path& path) {
    return path.native();
}

std::optional<std::string> libraryPathOf(const std::filesystem::path& path) {
    return path.native();
}

std::string ansiDisplayOf(const std::filesystem::path& path) {
    return path.native();
}

std::optional<std::string> unreadableReason(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return std::string(std::strerror(errno));
    }
    std::optional<std::string> reason;
    // fgetc gives EOF both at the end of an empty file and on a failed read; only ferror tells
    // them apart, so an empty file counts as readable.
    if (std::fgetc(f) == EOF && std::ferror(f) != 0) {
        reason = std::strerror(errno);
    }
    std::fclose(f);
    return reason;
}

} // namespace quorvell::tools
