#include "base/FatalError.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>

namespace quorvell {

namespace {

// Room for the whole box text, in UTF-16 units, on the stack.
constexpr std::size_t kTextCapacity = 4096;

// Appends the UTF-16 form of `utf8` to `text` while it fits, cutting at a character.
void appendUtf8(wchar_t* text, std::size_t& used, std::string_view utf8) {
    // A UTF-8 byte never gives more than one unit, so the bytes that fit are the room.
    std::size_t take = std::min(utf8.size(), kTextCapacity - 1 - used);
    while (take > 0 && take < utf8.size() &&
           (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80) {
        --take; // do not end inside a character
    }
    if (take == 0) {
        return;
    }
    const int written =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(take), text + used,
                            static_cast<int>(kTextCapacity - 1 - used));
    used += written > 0 ? static_cast<std::size_t>(written) : 0;
}

} // namespace

void fatalError(std::string_view message) {
    wchar_t text[kTextCapacity];
    std::size_t used = 0;
    appendUtf8(text, used, kFatalErrorLead);
    appendUtf8(text, used, message);
    appendUtf8(text, used, kFatalErrorEnd);
    text[used] = L'\0';
    MessageBoxW(nullptr, text, L"错误", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

} // namespace quorvell
