/*
 * Finds the running program's file path and its folder, growing the buffer until
 * GetModuleFileNameW returns the whole name.
 */
#include "win/ModulePath.h"

namespace quorvell {

std::wstring modulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A result equal to the buffer size means the name was cut; e.g. 260 units returned for a
        // 260-unit buffer asks again with 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2); // the name was cut: ask again with more room
    }
}

std::optional<std::wstring> programFolder() {
    const std::wstring path = modulePath();
    if (path.empty()) {
        return std::nullopt;
    }
    return programFolder(path);
}

} // namespace quorvell
