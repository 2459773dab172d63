// quorvell.exe: start-up and shutdown.
#include "app/MainWindow.h"
#include "app/MessageLoop.h"
#include "app/WorkingDirectory.h"
#include "base/FatalError.h"
#include "base/Memory.h"
#include "win/Handles.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Any allocation that fails from here on ends in the fatal error box.
    quorvell::setMemoryFailurePolicy(&quorvell::fatalMemoryError);
    quorvell::enterProgramFolder();
    const quorvell::OleSession ole;
    int exitCode = 0;
    {
        quorvell::MainWindow window;
        if (!window.create(instance)) {
            quorvell::fatalError("载入启动窗口失败");
        }
        window.show();
        exitCode = quorvell::runMessageLoop(window.handle());
    }
    return exitCode;
}
