// The C library's converter, as far as the core asks for it: Emscripten's C library
// knows no Chinese code page, and the transcoder (map/ScriptTranscoder_posix.cpp) builds
// its code page 936 tables from iconv_open("CP936", "UTF-16LE"). These definitions take
// the place of the C library's, with the table the build machine's own C library gives
// (make_cp936_table.py), so the page transcodes exactly as the native scanner does.
//
// Only that one conversion opens; any other answers EINVAL, as an unknown pair does.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The code of each UTF-16 unit: 0 when code page 936 lacks it, the byte itself below
// 0x100, otherwise lead byte << 8 | trail byte.
constexpr std::uint16_t kCodeOfUnit[0x10000] = {
#include "cp936_table.inc"
};

// The one converter there is; its address is the handle.
int theConverter = 0;

iconv_t converterHandle() {
    return reinterpret_cast<iconv_t>(&theConverter);
}

} // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    if (to == nullptr || from == nullptr || std::strcmp(to, "CP936") != 0 ||
        std::strcmp(from, "UTF-16LE") != 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return converterHandle();
}

// Converts whole units while both sides have room. A unit the code page lacks, or a
// surrogate (the code page has nothing outside the BMP), stops with EILSEQ at that unit;
// a lone byte at the end of the input stops with EINVAL; a full output with E2BIG.
std::size_t iconv(iconv_t cd, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
    if (cd != converterHandle()) {
        errno = EBADF;
        return static_cast<std::size_t>(-1);
    }
    if (in == nullptr || *in == nullptr) {
        return 0; // a reset: the converter keeps no state
    }
    while (*inLeft >= 2) {
        const auto low = static_cast<std::uint8_t>((*in)[0]);
        const auto high = static_cast<std::uint8_t>((*in)[1]);
        const std::uint16_t unit = static_cast<std::uint16_t>(high << 8 | low);
        const std::uint16_t code = kCodeOfUnit[unit];
        if (code == 0 && unit != 0) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        const std::size_t width = code < 0x100 ? 1 : 2;
        if (*outLeft < width) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        if (width == 1) {
            (*out)[0] = static_cast<char>(code);
        } else {
            (*out)[0] = static_cast<char>(code >> 8);
            (*out)[1] = static_cast<char>(code & 0xFF);
        }
        *in += 2;
        *inLeft -= 2;
        *out += width;
        *outLeft -= width;
    }
    if (*inLeft != 0) {
        errno = EINVAL;
        return static_cast<std::size_t>(-1);
    }
    return 0;
}

int iconv_close(iconv_t cd) {
    if (cd != converterHandle()) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

} // extern "C"
