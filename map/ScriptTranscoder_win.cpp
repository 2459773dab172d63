#include "map/ScriptTranscoder.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvell {

namespace {

// transcodeInPlace converts a slice of about this many UTF-8 bytes at a time.
constexpr std::size_t kSlice = 64 * 1024;

// Where the slice starting at `p` ends: just after its last ASCII byte, since an ASCII
// byte ends whatever sequence came before it, malformed or not, and both conversions
// read it as itself. A slice without one runs on to the next, or to `end`.
const char* sliceEnd(const char* p, const char* end) {
    if (static_cast<std::size_t>(end - p) <= kSlice) {
        return end;
    }
    for (const char* q = p + kSlice; q > p; --q) {
        if (static_cast<unsigned char>(q[-1]) < 0x80) {
            return q;
        }
    }
    for (const char* q = p + kSlice; q < end; ++q) {
        if (static_cast<unsigned char>(*q) < 0x80) {
            return q + 1;
        }
    }
    return end;
}

// Whether no character takes more bytes in the ANSI code page than in UTF-8: a unit
// gives at most two bytes there, and the replacement of a malformed byte (U+FFFD) one.
// Characters of two UTF-8 bytes or more then fit, and so do surrogates (four bytes).
bool ansiNeverLonger() {
    CPINFO info{};
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize > 2) {
        return false;
    }
    const wchar_t replacement = 0xFFFD;
    char out[4];
    return WideCharToMultiByte(CP_ACP, 0, &replacement, 1, out, sizeof out, nullptr, nullptr) == 1;
}

} // namespace

ByteBuffer ScriptTranscoder::utf8ToUtf16(const ByteBuffer& utf8) {
    const Text text = utf8.toText();
    // An empty text is passed as no string at all; the count is then 0.
    const char* source = text.empty() ? nullptr : text.c_str();
    const int units =
        source == nullptr ? 0 : MultiByteToWideChar(CP_UTF8, 0, source, -1, nullptr, 0);
    // Two bytes per unit, terminator included. A count whose byte length a signed 32-bit
    // number cannot hold (a text of over 1 GiB) gives the empty buffer, as if nothing was
    // there, rather than a wrapped size.
    const std::int64_t byteCount = units > 0 ? std::int64_t{units} * 2 : 0;
    if (byteCount > INT32_MAX) {
        return {};
    }
    ByteBuffer wide = ByteBuffer::blank(static_cast<std::int32_t>(byteCount));
    if (source != nullptr) {
        MultiByteToWideChar(CP_UTF8, 0, source, -1, reinterpret_cast<LPWSTR>(wide.data()), units);
    }
    return wide;
}

Text ScriptTranscoder::utf16ToAnsi(const ByteBuffer& utf16) {
    const std::int32_t n = utf16.length();
    if (n == 0) {
        return {};
    }
    // The output area: n spaces and a NUL, n + 1 bytes, all of it offered to the call. A
    // code page of at most two bytes per unit always fits; with a wider one the call
    // fails and the Text is what the area holds before its first NUL, within the area.
    std::string area(static_cast<std::size_t>(n) + 1, ' ');
    area[static_cast<std::size_t>(n)] = '\0';
    const auto* source = reinterpret_cast<LPCWCH>(utf16.data());
    // A buffer without a NUL unit would let a call with length -1 run past its end:
    // such a buffer is converted by its length instead, and the result is cut there.
    bool terminated = false;
    for (std::int32_t i = 0; i + 1 < n && !terminated; i += 2) {
        terminated = utf16.data()[i] == 0 && utf16.data()[i + 1] == 0;
    }
    const int written = WideCharToMultiByte(CP_ACP, 0, source, terminated ? -1 : n / 2, area.data(),
                                            n + 1, nullptr, nullptr);
    if (!terminated) {
        area.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    }
    return Text(std::move(area));
}

Text ScriptTranscoder::transcodeScript(const ByteBuffer& script) {
    Text text;
    {
        const ByteBuffer wide = utf8ToUtf16(script);
        text = utf16ToAnsi(wide);
    } // the intermediate buffer is released before the result is returned
    return text;
}

Text ScriptTranscoder::transcodeInPlace(std::string&& bytes) {
    const std::size_t length = bytes.find('\0');
    if (length != std::string::npos) {
        bytes.resize(length);
    }
    if (bytes.empty()) {
        return {};
    }
    if (!ansiNeverLonger()) {
        // A character may take more bytes than in UTF-8: the two buffers of the two steps.
        return transcodeScript(ByteBuffer::fromBytes(bytes));
    }
    // Slice by slice: its units, then its ANSI bytes over its own UTF-8, which has at
    // least as many bytes. What the whole text would give, since every slice ends with
    // an ASCII character.
    std::vector<wchar_t> units;
    char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    char* o = begin;
    for (const char* p = begin; p < end;) {
        const char* const next = sliceEnd(p, end);
        const int in = static_cast<int>(next - p);
        units.resize(static_cast<std::size_t>(in) + 1); // at most a unit per byte, and a NUL
        // The last slice is read up to the string's terminating NUL, as transcodeScript
        // reads the whole text: a sequence cut short by the end of the text is then
        // replaced rather than left out, which a counted length may do.
        const bool last = next == end;
        int n = MultiByteToWideChar(CP_UTF8, 0, p, last ? -1 : in, units.data(), in + 1);
        if (last && n > 0 && units[static_cast<std::size_t>(n) - 1] == 0) {
            --n; // the NUL, when it is counted as a unit of its own
        }
        // `o` never passes `p`: the bytes from `o` to `next` are free to write.
        const int written = n > 0
                                ? WideCharToMultiByte(CP_ACP, 0, units.data(), n, o,
                                                      static_cast<int>(next - o), nullptr, nullptr)
                                : 0;
        o += written > 0 ? written : 0;
        p = next;
    }
    bytes.resize(static_cast<std::size_t>(o - begin));
    return Text(std::move(bytes));
}

std::string ansiToUtf8(std::string_view ansi) {
    if (ansi.empty()) {
        return {};
    }
    const int inLength = static_cast<int>(ansi.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), inLength, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), inLength, wide.data(), units);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
    return out;
}

} // namespace quorvell
