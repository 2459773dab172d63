// Memory that runs out anywhere on the road of a drop or in the list ends in the fatal
// error box with the byte count asked for, and the program then ends with status -1.
#include "tests/support/ErrorBox_win.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace quorvell {
namespace {

TEST(MemoryFailureTest, EveryRoadEndsInTheBoxWithTheCountAskedFor) {
    const struct {
        const wchar_t* road;
        const wchar_t* bytes;
    } cases[] = {
        {L"to-text", L"3001"},   {L"utf16-buffer", L"6002"}, {L"ansi-area", L"6004"},
        {L"cell-text", L"1025"}, {L"drop-names", L"2509"},
    };
    const auto folder = testing::testProgramFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.road, c.road + std::wcslen(c.road)));
        const testing::ErrorBoxRun run =
            testing::runUntilErrorBox(folder / "memory_failure_child.exe", c.road, folder);
        ASSERT_TRUE(run.boxAppeared) << "no error box; exit status " << run.exitCode;
        EXPECT_EQ(run.caption, L"错误");
        EXPECT_EQ(run.text, std::wstring(L"运行时出错!\r\n\r\n错误信息：分配 ") + c.bytes +
                                L" 字节内存失败!\r\n");
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
    }
}

} // namespace
} // namespace quorvell
