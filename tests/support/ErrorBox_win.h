// Running a child program that ends in the fatal error box: the box is found, read and
// closed from outside, as a user would, and the child's exit status is taken.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quorvell::testing {

struct ErrorBoxRun {
    bool boxAppeared = false;
    std::wstring caption;
    std::wstring text; // the texts of the box's static controls, joined
    bool ended = false;
    DWORD exitCode = 0;
};

// Starts `program` with `arguments` in `folder`, waits up to 15 s for a visible dialog
// box of that process, reads it and presses OK, then waits for the process to end.
ErrorBoxRun runUntilErrorBox(const std::filesystem::path& program, const std::wstring& arguments,
                             const std::filesystem::path& folder);

// The folder of this test program, where the children are built beside it.
std::filesystem::path testProgramFolder();

} // namespace quorvell::testing
