/*
 * On POSIX, argv is passed on as raw bytes after the program name, standard error counts as a
 * terminal when isatty says so, and standard output needs no mode change.
 */
#include "tools/scan/Console.h"

#include <unistd.h>

namespace quorvell::tools {

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool stderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

void useBinaryStandardOutput() {}

} // namespace quorvell::tools
