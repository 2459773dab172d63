// quorvell-scan: the companion command-line scanner.
#include "tools/scan/Console.h"
#include "tools/scan/ScanCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace quorvell::tools;
    useBinaryStandardOutput();
    // Unties the C++ streams from C stdio, so std::cout and std::cerr buffer on their own.
    std::ios::sync_with_stdio(false);
    // The exit status is runScanCommand's: 0, 1 or 2.
    return runScanCommand(programArguments(argc, argv), std::cout, std::cerr,
                          Terminal{stderrIsTerminal()});
}
