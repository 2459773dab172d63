/*
 * Makes the program's folder the current directory; without one, it leaves it unchanged.
 */
#include "app/WorkingDirectory.h"

#include "win/ModulePath.h"

#include <windows.h>

namespace quorvell {

void enterProgramFolder() {
    if (const auto folder = programFolder()) {
        SetCurrentDirectoryW(folder->c_str());
    }
}

} // namespace quorvell
