// The running program's own path and folder, and UTF-8 widened for the system.
#include "win/ModulePath.h"
#include "win/WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvell {
namespace {

// modulePath() must match GetModuleFileNameW. The folder must be a prefix of that path, with no
// backslash after the one that ends the folder: for "C:\a\b.exe" the folder "C:\a" has size 4, and
// the search from index 5 finds none.
TEST(ModulePathTest, ThePathOfTheProgramAndOfALoadedLibrary) {
    wchar_t expected[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, expected, MAX_PATH * 2);
    EXPECT_EQ(modulePath(), expected);
    const std::wstring kernel = modulePath(GetModuleHandleW(L"kernel32.dll"));
    EXPECT_NE(kernel.find(L"kernel32"), std::wstring::npos) << kernel.size();

    const auto folder = programFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(std::wstring(expected).rfind(*folder, 0), 0u);
    EXPECT_EQ(std::wstring(expected).find(L'\\', folder->size() + 1), std::wstring::npos);
}

// An invalid byte becomes U+FFFD between its neighbours, and a four-byte sequence becomes two
// UTF-16 units.
TEST(WideTextTest, WidenUtf8) {
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"Storm.dll", L"Storm.dll"},
        {"\xE7\x8E\xA9\xE5\xAE\xB6", L"\u73A9\u5BB6"},
        {"a\xFF"
         "b",
         L"a\uFFFDb"},
        {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widenUtf8(c.utf8), c.wide) << c.utf8;
    }
}

} // namespace
} // namespace quorvell
