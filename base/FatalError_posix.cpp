#include "base/FatalError.h"

#include <cstdio>
#include <cstdlib>

namespace quorvell {

// The native builds have no error box: the text goes to standard error, written piece by
// piece so that nothing asks for memory.
void fatalError(std::string_view message) {
    for (const std::string_view piece :
         {std::string_view("错误: "), kFatalErrorLead, message, kFatalErrorEnd}) {
        std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
    std::fflush(stderr);
    std::_Exit(-1);
}

} // namespace quorvell
