#include "tools/scan/ArchiveLibrary.h"

namespace quorvell::tools {

// The native builds read maps in-process with our own reader: nothing to load.
bool readyArchiveLibrary(std::ostream&) {
    return true;
}

} // namespace quorvell::tools
