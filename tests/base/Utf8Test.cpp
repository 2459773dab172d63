#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvell {
namespace {

using namespace std::string_literals;

TEST(Utf8Test, SanitizedReplacesEachMaximalIllFormedSubsequence) {
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"ascii", "-ap 12", "-ap 12"},
        {"two Chinese characters", "\xE7\x8E\xA9\xE5\xAE\xB6", "\xE7\x8E\xA9\xE5\xAE\xB6"},
        {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a real U+FFFD stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"stray continuation", "a\x80z", "a\xEF\xBF\xBDz"},
        {"cut three-byte sequence is one replacement", "\xE7\x8E!", "\xEF\xBF\xBD!"},
        {"overlong two-byte form is two", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate half", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"lone lead byte at the end", "ab\xE5", "ab\xEF\xBF\xBD"},
        {"NUL stays", "a\0b"s, "a\0b"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::sanitized(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8Test, AppendWritesEachLength) {
    const struct {
        char32_t c;
        std::string expected;
    } cases[] = {
        {U'A', "A"}, {0x7FF, "\xDF\xBF"}, {0x73A9, "\xE7\x8E\xA9"}, {0x1F600, "\xF0\x9F\x98\x80"}};
    for (const auto& c : cases) {
        std::string out;
        utf8::append(out, c.c);
        EXPECT_EQ(out, c.expected) << static_cast<unsigned>(c.c);
    }
}

} // namespace
} // namespace quorvell
