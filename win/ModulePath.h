// Where the running program's files are.
#pragma once

#include "win/ProgramFolder.h"

#include <windows.h>

#include <optional>
#include <string>

namespace quorvell {

// The full path of `module` (the program file itself for null); empty when the system
// gives none. Paths of any length are taken whole.
std::wstring modulePath(HMODULE module = nullptr);

// The folder holding the program file (see programFolder(path)); nothing when unknown.
std::optional<std::wstring> programFolder();

} // namespace quorvell
