/*
 * Starts a child process and polls the desktop for a visible standard dialog box it owns. It reads
 * that box's caption and static texts, presses OK and then collects the exit code. findDialogOf
 * walks the top-level windows with matchDialog, and appendStaticText gathers the box's child texts
 * into the run's text.
 */
#include "tests/support/ErrorBox_win.h"

#include <chrono>
#include <thread>

namespace quorvell::testing {

namespace {

// The class match ignores case; texts beyond 1023 characters are cut, and returning TRUE keeps the
// enumeration going over every child.
BOOL CALLBACK appendStaticText(HWND child, LPARAM param) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") == 0) {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        *reinterpret_cast<std::wstring*>(param) += text;
    }
    return TRUE;
}

struct FoundBox {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<FoundBox*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    // #32770 is the system dialog class; returning FALSE stops EnumWindows at the first match.
    if (owner == f->processId && lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(window)) {
        f->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND findDialogOf(DWORD processId) {
    FoundBox found{processId, nullptr};
    EnumWindows(&matchDialog, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

} // namespace

std::filesystem::path testProgramFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::filesystem::path(path).parent_path();
}

ErrorBoxRun runUntilErrorBox(const std::filesystem::path& program, const std::wstring& arguments,
                             const std::filesystem::path& folder) {
    ErrorBoxRun run;
    // The program is quoted so that a path with spaces stays one argument; CreateProcessW needs
    // this buffer to be writable.
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.wstring().c_str(), &startup, &process)) {
        // A failed start gives the default run: no box, not ended, exit code 0.
        return run;
    }
    HWND box = nullptr;
    // Up to 300 polls 50 ms apart, about 15 s, ending early if the child exits without a box.
    for (int i = 0; i < 300 && box == nullptr; ++i) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
        box = findDialogOf(process.dwProcessId);
        if (box == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (box != nullptr) {
        run.boxAppeared = true;
        wchar_t caption[256] = {};
        GetWindowTextW(box, caption, 256);
        run.caption = caption;
        EnumChildWindows(box, &appendStaticText, reinterpret_cast<LPARAM>(&run.text));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    run.ended = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
    if (!run.ended) {
        // A child still running after 10 s is ended with exit code 3.
        TerminateProcess(process.hProcess, 3);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

} // namespace quorvell::testing
