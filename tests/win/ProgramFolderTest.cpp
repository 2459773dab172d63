// The program's folder as the program and the library binding find it.
#include "win/ProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quorvell {
namespace {

TEST(ProgramFolderTest, CutsBeforeTheLastBackslash) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\Games\\Quorvell\\quorvell.exe", L"C:\\Games\\Quorvell"},
        {L"C:\\Games\\Tools\\v1.2\\quorvell.exe", L"C:\\Games\\Tools\\v1.2"},
        {L"\\\\server\\share\\quorvell.exe", L"\\\\server\\share"},
        {L"Z:\\tmp\\地图工具\\quorvell.exe", L"Z:\\tmp\\地图工具"},
        // In a drive's root the folder is the root, not the drive's current directory.
        {L"C:\\quorvell.exe", L"C:\\"},
    };
    for (const auto& [path, folder] : cases) {
        const auto got = programFolder(path);
        ASSERT_TRUE(got.has_value()) << ::testing::PrintToString(std::wstring(path));
        EXPECT_EQ(*got, folder);
    }
}

TEST(ProgramFolderTest, LeavesTheDirectoryAloneWithoutABackslash) {
    EXPECT_FALSE(programFolder(L"quorvell.exe").has_value());
    EXPECT_FALSE(programFolder(L"").has_value());
    EXPECT_FALSE(programFolder(L"C:/games/quorvell.exe").has_value());
}

} // namespace
} // namespace quorvell
