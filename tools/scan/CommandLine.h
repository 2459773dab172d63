// The scanner's command line.
#pragma once

#include "tools/scan/MapScan.h"
#include "tools/scan/RowFormat.h"

#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace quorvell::tools {

struct ScanOptions {
    InputKind kind = InputKind::map;
    OutputFormat format = OutputFormat::tsv;
    bool utf8 = false;
    bool quiet = false;
    unsigned jobs = 0; // 0: one per processor
    std::vector<std::string> paths;
};

// The options of `args` (the arguments after the program's name), or the exit status
// when the command line ends the run: 0 after --help (written to `out`), 2 after a usage
// error (told on `err`).
std::variant<ScanOptions, int> parseCommandLine(const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err);

} // namespace quorvell::tools
