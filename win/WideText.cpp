/*
 * Converts UTF-8 to UTF-16 with MultiByteToWideChar in two passes: the first measures, the second
 * fills.
 */
#include "win/WideText.h"

#include <windows.h>

#include <climits>

namespace quorvell {

std::wstring widenUtf8(std::string_view utf8) {
    // A size above INT_MAX cannot be passed as the int length, so it gives empty too.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const auto length = static_cast<int>(utf8.size());
    // The length is explicit, so the count holds no terminating NUL.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
    return wide;
}

} // namespace quorvell
