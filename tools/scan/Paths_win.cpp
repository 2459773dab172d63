/*
 * Paths on Windows, held as UTF-16. Arguments are widened from UTF-8, and narrow converts back: to
 * UTF-8 for display, or to the ANSI code page for the archive library and the ANSI-form names.
 * Only the library form refuses a path the code page cannot hold; the ANSI display form keeps the
 * default characters.
 */
#include "tools/scan/Paths.h"

#include "win/WideText.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvell::tools {

namespace {

// The usual two calls: the first, with no buffer, asks how many bytes the result needs, and the
// second fills a string of that size; a count of 0 (an empty or failed conversion) gives an empty
// string.
std::string narrow(const std::wstring& wide, UINT codePage, bool* lossy) {
    if (wide.empty()) {
        return {};
    }
    const auto length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // Best-fit mappings would name another file: a character the code page lacks counts as
    // lost. The UTF-8 code page takes neither flag nor the question.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* askUsed = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int bytes =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, askUsed);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), bytes, nullptr,
                            askUsed);
    }
    // With UTF-8 the question is never asked, so usedDefault stays FALSE and lossy comes back
    // false.
    if (lossy != nullptr) {
        *lossy = usedDefault != FALSE;
    }
    return out;
}

} // namespace

std::filesystem::path pathOf(const std::string& argument) {
    return std::filesystem::path(widenUtf8(argument));
}

std::string displayOf(const std::filesystem::path& path) {
    return narrow(path.native(), CP_UTF8, nullptr);
}

std::optional<std::string> libraryPathOf(const std::filesystem::path& path) {
    bool lossy = false;
    std::string ansi = narrow(path.native(), CP_ACP, &lossy);
    // Bytes with a default character in place of a lost one would not name this file, so the
    // library gets no path at all.
    if (lossy) {
        return std::nullopt;
    }
    return ansi;
}

std::string ansiDisplayOf(const std::filesystem::path& path) {
    return narrow(path.native(), CP_ACP, nullptr);
}

std::optional<std::string> unreadableReason(const std::filesystem::path& path) {
    // Opens by the UTF-16 name, so a file whose name the ANSI code page cannot hold can still be
    // checked.
    std::FILE* f = _wfopen(path.c_str(), L"rb");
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
