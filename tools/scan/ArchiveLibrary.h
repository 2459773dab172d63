// The archive library as the scanner uses it, from several threads at once.
#pragma once

#include <iosfwd>

namespace quorvell::tools {

// Makes the build's own binding of the archive library ready for every worker: on
// Windows "Storm.dll" is loaded beside the program (or by the system's search) and all
// its entry points are bound now. False, with a message on `err`, when it cannot be.
bool readyArchiveLibrary(std::ostream& err);

} // namespace quorvell::tools
