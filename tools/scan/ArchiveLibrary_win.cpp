/*
 * Binds the Windows archive library and all its entry points before any worker uses it. When that
 * fails, one message on `err` tells a library that did not load apart from one that lacks an entry
 * point.
 */
#include "tools/scan/ArchiveLibrary.h"

#include "map/StormDllBinding_win.h"

#include <ostream>

namespace quorvell::tools {

bool readyArchiveLibrary(std::ostream& err) {
    // The cast relies on systemStormApi() being the DLL binding in Windows builds.
    auto& binding = static_cast<StormDllBinding&>(systemStormApi());
    const auto missing = binding.bindAll();
    if (!missing) {
        return true;
    }
    // A missing value of 0 means the library itself did not load. Any other value is the number of
    // the absent entry point.
    if (*missing == 0) {
        err << "quorvell-scan: Storm.dll cannot be loaded (it is looked for beside "
               "quorvell-scan.exe, then on the system's search path)\n";
    } else {
        err << "quorvell-scan: Storm.dll has no entry point #" << *missing << "\n";
    }
    return false;
}

} // namespace quorvell::tools
