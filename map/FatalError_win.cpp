/*
 * Shows a fatal error's text in a modal Windows error box, converting it from UTF-8 to UTF-16
 * first, then ends the process once the box is closed.
 */
#include "map/FatalError.h"

#include <windows.h>

#include <string>

namespace quorvell {

namespace {
std::wstring widen(std::string_view utf8) {
    // The first call, with no output buffer, only counts the UTF-16 units needed.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A failed or empty conversion reports 0, which gives an empty string and skips the second
    // call.
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    }
    return out;
}
} // namespace

void fatalError(std::string_view message) {
    const std::wstring text = widen(fatalErrorText(message));
    MessageBoxW(nullptr, text.c_str(), L"错误", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

} // namespace quorvell
