#include "base/Memory.h"

namespace quorvell {

// Large pages on Windows need a privilege the program does not hold: small pages stay.
void adviseLargePages(void*, std::size_t) {}

} // namespace quorvell
