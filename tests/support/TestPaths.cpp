/*
 * Finds the source tree and the shared maps from environment overrides or from defaults. It
 * converts paths to the ANSI code page on Windows and reads the process's peak resident set from
 * /proc.
 */
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvell::testing {

std::filesystem::path sourceDir() {
    if (const char* dir = std::getenv("QUORVELL_SOURCE_DIR")) {
        return dir;
    }
    return std::filesystem::current_path();
}

std::optional<std::filesystem::path> sharedMapsDir() {
    std::filesystem::path dir;
    if (const char* overridden = std::getenv("QUORVELL_MAPS_DIR")) {
        dir = overridden;
    } else {
        dir = sourceDir() / ".." / "shared" / "maps";
    }
    std::error_code ec;
    // The error_code form keeps a missing or unreadable folder from throwing.
    if (!std::filesystem::is_directory(dir, ec)) {
        return std::nullopt;
    }
    return dir;
}

std::string ansiPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring wide = path.wstring();
    // With length -1 the count includes the terminator, which is sized for and then cut off; a
    // failed conversion leaves the empty string.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
    }
    out.resize(out.size() - 1);
    return out;
#else
    return path.string();
#endif
}

long peakRssKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            // atol skips the spaces after the tag and stops at the kB unit; the last VmHWM line
            // seen wins.
            kib = std::atol(line + 6);
        }
    }
    std::fclose(status);
    return kib;
}

} // namespace quorvell::testing
