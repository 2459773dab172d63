// The native stand-in for the platform's code-page conversions. Its ANSI code page is
// 936 (GBK): the table from UTF-16 units to GBK bytes is built once, on first use, from
// the C library's converter. Malformed UTF-8 becomes U+FFFD per maximal ill-formed
// subsequence; a unit GBK lacks (U+FFFD and U+FEFF included) becomes "?", and so does
// each surrogate pair, since the code page has no characters outside the BMP.
//
// transcodeScript does both steps in one pass, without the intermediate buffer: its
// result is the same as utf16ToAnsi(utf8ToUtf16(script)), at about the cost of a copy
// for ASCII runs. transcodeInPlace runs the same pass with its output written behind
// its input in the same bytes, so that ASCII runs before the first other character
// are not even copied.
#include "map/ScriptTranscoder.h"

#include "base/Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace quorvell {

namespace {

struct CodePageTables {
    // GBK bytes of each UTF-16 unit: high byte first for two-byte characters, 0 when the
    // code page lacks the unit. Units below 0x80 are themselves.
    std::array<std::uint16_t, 0x10000> fromUnit{};
    // The unit of each two-byte GBK character (lead << 8 | trail), 0 when none.
    std::array<std::uint16_t, 0x10000> toUnit{};
    // The unit of each single byte of 0x80 or above, 0 when none.
    std::array<std::uint16_t, 0x100> singleToUnit{};
};

// Keeps what GBK gives for unit `u`, `n` bytes at `out`: a single byte of 0x80 or above,
// or a lead byte of 0x81 or above and its trail. The first unit of a code is the one
// that code reads back as.
void record(CodePageTables& t, std::uint32_t u, const std::uint8_t* out, std::size_t n) {
    if (n == 1 && out[0] >= 0x80) {
        t.fromUnit[u] = out[0];
        t.singleToUnit[out[0]] = static_cast<std::uint16_t>(u);
    } else if (n == 2 && out[0] >= 0x81) {
        const auto code = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
        t.fromUnit[u] = code;
        if (t.toUnit[code] == 0) {
            t.toUnit[code] = static_cast<std::uint16_t>(u);
        }
    }
}

bool isSurrogate(std::uint32_t u) {
    return u >= 0xD800 && u < 0xE000;
}

// The units from `first` up to `last` a converter call each.
void recordEach(iconv_t strict, std::uint32_t first, std::uint32_t last, CodePageTables& t) {
    for (std::uint32_t u = first; u < last; ++u) {
        if (isSurrogate(u)) {
            continue;
        }
        char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 2;
        std::size_t outLeft = sizeof out;
        iconv(strict, nullptr, nullptr, nullptr, nullptr);
        if (iconv(strict, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) {
            record(t, u, reinterpret_cast<const std::uint8_t*>(out), sizeof out - outLeft);
        }
    }
}

constexpr std::uint32_t kRun = 2048; // units converted in one call

// The units from `first` up to `last` (at most kRun) in one call of a converter that
// skips what it cannot convert: each unit is followed by a line feed, which GBK writes
// as itself and which no other unit's bytes hold, so the bytes between two line feeds
// are one unit's, and none for a unit GBK lacks. False, with nothing kept, when the
// output does not come apart into one piece per unit.
bool recordRun(iconv_t skipping, std::uint32_t first, std::uint32_t last, CodePageTables& t) {
    std::array<std::uint32_t, kRun> units{};
    std::array<char, kRun * 4> in{};
    std::array<char, kRun * 4> out{};
    std::size_t count = 0;
    std::size_t inSize = 0;
    for (std::uint32_t u = first; u < last; ++u) {
        if (!isSurrogate(u)) {
            units[count++] = u;
            for (const std::uint32_t unit : {u, std::uint32_t{'\n'}}) {
                in[inSize++] = static_cast<char>(unit & 0xFF);
                in[inSize++] = static_cast<char>(unit >> 8);
            }
        }
    }
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = inSize;
    std::size_t outLeft = out.size();
    iconv(skipping, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        const char* before = inPtr;
        // A skipped unit makes the call end with an error, after the rest or before it.
        if (iconv(skipping, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) &&
            inPtr == before) {
            return false;
        }
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(out.data());
    const auto* const end = reinterpret_cast<const std::uint8_t*>(outPtr);
    std::array<std::pair<const std::uint8_t*, std::size_t>, kRun> pieces{};
    for (std::size_t i = 0; i < count; ++i) {
        const auto* lf = static_cast<const std::uint8_t*>(
            std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (lf == nullptr) {
            return false;
        }
        pieces[i] = {p, static_cast<std::size_t>(lf - p)};
        p = lf + 1;
    }
    if (p != end) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        record(t, units[i], pieces[i].first, pieces[i].second);
    }
    return true;
}

// Built by converting every unit on its own; run by run, which gives the same tables,
// is about fifty times faster (a run that does not come apart is done unit by unit).
const CodePageTables& tables() {
    static const std::unique_ptr<CodePageTables> built = [] {
        auto t = std::make_unique<CodePageTables>();
        for (std::uint32_t u = 0; u < 0x80; ++u) {
            t->fromUnit[u] = static_cast<std::uint16_t>(u);
            t->singleToUnit[u] = static_cast<std::uint16_t>(u);
        }
        const auto none = reinterpret_cast<iconv_t>(-1);
        iconv_t strict = iconv_open("CP936", "UTF-16LE");
        if (strict == none) {
            return t; // no converter: only ASCII is known
        }
        iconv_t skipping = iconv_open("CP936//IGNORE", "UTF-16LE");
        for (std::uint32_t first = 0x80; first < 0x10000; first += kRun) {
            const std::uint32_t last = std::min<std::uint32_t>(first + kRun, 0x10000);
            if (skipping == none || !recordRun(skipping, first, last, *t)) {
                recordEach(strict, first, last, *t);
            }
        }
        if (skipping != none) {
            iconv_close(skipping);
        }
        iconv_close(strict);
        return t;
    }();
    return *built;
}

// Appends the code page's bytes for one character; returns the new end.
char* putAnsi(char* out, char32_t c, const CodePageTables& t) {
    const std::uint16_t code = c < 0x10000 ? t.fromUnit[c] : 0;
    if (code == 0 && c != 0) {
        *out++ = '?';
    } else if (code < 0x100) {
        *out++ = static_cast<char>(code);
    } else {
        *out++ = static_cast<char>(code >> 8);
        *out++ = static_cast<char>(code & 0xFF);
    }
    return out;
}

// Whether the 8 bytes at `p` are all ASCII and none of them is NUL.
bool plainAscii(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    return ((word | ((word - kOnes) & ~word)) & kHigh) == 0;
}

// The end of the run of plain ASCII (no NUL) that starts at `p`, in whole words of 8
// bytes, 32 bytes at a time while it lasts.
const std::uint8_t* plainAsciiRun(const std::uint8_t* p, const std::uint8_t* end) {
    while (end - p >= 32 && plainAscii(p) && plainAscii(p + 8) && plainAscii(p + 16) &&
           plainAscii(p + 24)) {
        p += 32;
    }
    while (end - p >= 8 && plainAscii(p)) {
        p += 8;
    }
    return p;
}

bool allAscii(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// Writes the code page's bytes of the UTF-8 bytes at `in`, up to the first NUL and at
// most `length`, to `out`: either a buffer of its own of `length` bytes, or `in` itself,
// since no character is written ahead of where it was read. Returns the end of what was
// written. A NUL never takes part in a UTF-8 sequence, so stopping at it gives what
// cutting the bytes there first would.
char* transcodeBytes(const std::uint8_t* in, std::size_t length, char* out) {
    const CodePageTables& t = tables();
    const std::uint8_t* p = in;
    const std::uint8_t* const end = p + length;
    // While nothing has been shorter than its UTF-8, the output is the input.
    p = plainAsciiRun(p, end);
    if (out != reinterpret_cast<const char*>(in)) {
        std::memcpy(out, in, static_cast<std::size_t>(p - in));
    }
    char* o = out + (p - in);
    while (p < end && *p != 0) {
        if (const std::uint8_t* run = plainAsciiRun(p, end); run != p) {
            const auto n = static_cast<std::size_t>(run - p);
            std::memmove(o, p, n); // whole runs at once: the text is mostly ASCII
            p = run;
            o += n;
            continue;
        }
        if (*p < 0x80) {
            *o++ = static_cast<char>(*p++);
            continue;
        }
        // The three-byte characters whose second byte may be any continuation byte
        // (leads E1 to EC, EE and EF: most of the BMP, CJK among them), decoded here as
        // utf8::decode would; everything else goes through it.
        const std::uint8_t lead = *p;
        if (end - p >= 3 && ((lead >= 0xE1 && lead <= 0xEC) || lead >= 0xEE) && lead <= 0xEF &&
            (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const char32_t u = (lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            p += 3;
            o = putAnsi(o, u, t);
            continue;
        }
        o = putAnsi(o, utf8::decode(p, end), t);
    }
    return o;
}

// The bytes before the first NUL.
std::size_t bytesBeforeNul(const ByteBuffer& buffer) {
    if (buffer.empty()) {
        return 0;
    }
    const void* nul = std::memchr(buffer.data(), 0, static_cast<std::size_t>(buffer.length()));
    return nul != nullptr
               ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - buffer.data())
               : static_cast<std::size_t>(buffer.length());
}

} // namespace

ByteBuffer ScriptTranscoder::utf8ToUtf16(const ByteBuffer& utf8) {
    const std::size_t length = bytesBeforeNul(utf8);
    if (length == 0) {
        return {};
    }
    const std::uint8_t* const begin = utf8.data();
    const std::uint8_t* const end = begin + length;
    // Size query: one unit per character, two for those beyond the BMP, plus the NUL.
    std::size_t units = 1;
    for (const std::uint8_t* p = begin; p < end;) {
        if (end - p >= 8 && allAscii(p)) {
            p += 8;
            units += 8;
            continue;
        }
        units += utf8::decode(p, end) >= 0x10000 ? 2u : 1u;
    }
    // At most length + 1 units; the byte count fits in 32 bits while the text does.
    if (units * 2 > static_cast<std::size_t>(INT32_MAX)) {
        return {};
    }
    ByteBuffer wide = ByteBuffer::blank(static_cast<std::int32_t>(units * 2));
    std::uint8_t* out = wide.data();
    const auto putUnit = [&out](char32_t u) {
        *out++ = static_cast<std::uint8_t>(u & 0xFF);
        *out++ = static_cast<std::uint8_t>(u >> 8);
    };
    for (const std::uint8_t* p = begin; p < end;) {
        if (end - p >= 8 && allAscii(p)) {
            for (int i = 0; i < 8; ++i) {
                *out++ = *p++;
                *out++ = 0;
            }
            continue;
        }
        const char32_t c = utf8::decode(p, end);
        if (c >= 0x10000) {
            putUnit(0xD800 + ((c - 0x10000) >> 10));
            putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            putUnit(c);
        }
    }
    return wide; // the terminating unit is already zero
}

Text ScriptTranscoder::utf16ToAnsi(const ByteBuffer& utf16) {
    const std::size_t units = static_cast<std::size_t>(utf16.length()) / 2;
    if (units == 0) {
        return {};
    }
    const CodePageTables& t = tables();
    // Each unit gives at most two bytes: the same bound as the output area of the
    // platform's conversion. The walk stops at the first NUL unit or the buffer's end.
    std::string out(units * 2, '\0');
    char* o = out.data();
    const std::uint8_t* p = utf16.data();
    for (std::size_t i = 0; i < units; ++i) {
        const auto u = static_cast<char32_t>(p[2 * i] | p[2 * i + 1] << 8);
        if (u == 0) {
            break;
        }
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const auto next = static_cast<char32_t>(p[2 * i + 2] | p[2 * i + 3] << 8);
            if (next >= 0xDC00 && next < 0xE000) {
                ++i; // a pair: one character the code page lacks
            }
        }
        o = putAnsi(o, u, t);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return Text(std::move(out));
}

Text ScriptTranscoder::transcodeScript(const ByteBuffer& script) {
    const std::size_t length = bytesBeforeNul(script);
    if (length == 0) {
        return {};
    }
    // No character gives more bytes in GBK than in UTF-8 (a replaced sequence gives one
    // "?" for at least one byte), so the script's length bounds the result.
    std::string out(length, '\0');
    const char* const o = transcodeBytes(script.data(), length, out.data());
    out.resize(static_cast<std::size_t>(o - out.data()));
    return Text(std::move(out));
}

Text ScriptTranscoder::transcodeInPlace(std::string&& bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Each character's bytes are written where its own or earlier characters' UTF-8
    // was, once that has been read (see transcodeScript for why they fit).
    char* const begin = bytes.data();
    const char* const o =
        transcodeBytes(reinterpret_cast<const std::uint8_t*>(begin), bytes.size(), begin);
    bytes.resize(static_cast<std::size_t>(o - begin));
    return Text(std::move(bytes));
}

std::string ansiToUtf8(std::string_view ansi) {
    const CodePageTables& t = tables();
    std::string out;
    out.reserve(ansi.size() * 3 / 2 + 1);
    const auto putUtf8 = [&out](char32_t c) { utf8::append(out, c); };
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(ansi[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if (t.singleToUnit[b] != 0) {
            putUtf8(t.singleToUnit[b]);
        } else if (i + 1 < ansi.size()) {
            const auto code =
                static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(ansi[i + 1]));
            const std::uint16_t u = t.toUnit[code];
            putUtf8(u != 0 ? u : utf8::kReplacement);
            ++i;
        } else {
            putUtf8(utf8::kReplacement);
        }
    }
    return out;
}

} // namespace quorvell
