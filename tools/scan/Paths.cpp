/*
 * Reports why a file cannot be read: the system's message when opening fails, or when reading its
 * first byte fails with a stream error; a readable or empty file gives nothing.
 */
#include "tools/scan/Paths.h"

#include <cerrno>
#include <cstring>

namespace quorvell::tools {

std::optional<std::string> unreadableReason(const std::filesystem::path& path) {
    std::FILE* f = openForReading(path);
    if (f == nullptr) {
        return std::string(std::strerror(errno));
    }
    std::optional<std::string> reason;
    if (std::fgetc(f) == EOF && std::ferror(f) != 0) {
        reason = std::strerror(errno);
    }
    std::fclose(f);
    return reason;
}

} // namespace quorvell::tools
