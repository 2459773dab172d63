#include "tools/scan/Paths.h"

#include <cstdio>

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

std::FILE* openForReading(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "rb");
}

} // namespace quorvell::tools
