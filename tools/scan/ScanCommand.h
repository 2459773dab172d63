// The companion scanner's command: parses its arguments, gathers the inputs (walking
// folders), scans them on worker threads and prints what each gives, in input order.
// Kept apart from main() so tests can run it in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvell {
class StormApi;
}

namespace quorvell::tools {

struct Terminal {
    bool stderrIsTerminal = false; // a progress line may be shown on standard error
};

// Exit statuses: 0 done (also when no row is found, and for maps that are no archive or
// hold no script), 1 an input could not be read (or its scan ran out of memory), 2 usage
// error or an archive library that cannot be used. Maps are read through `api`, which
// must serve several threads (one map each) when more than one job runs; by default the
// build's own binding.
int runScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   Terminal terminal = {});
int runScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   StormApi& api, Terminal terminal = {});

} // namespace quorvell::tools
