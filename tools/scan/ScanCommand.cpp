/*
 * Runs the scan command: parses the arguments, makes sure the archive library is ready when maps
 * are read through the system API, then scans every input on worker threads. Each input is scanned
 * and formatted on a worker, and its text is written on the calling thread in input order, with a
 * progress line on standard error kept up between writes. The result is 1 when any input was
 * unreadable.
 */
#include "tools/scan/ScanCommand.h"

#include "map/StormApi.h"
#include "tools/scan/ArchiveLibrary.h"
#include "tools/scan/CommandLine.h"
#include "tools/scan/OrderedWork.h"
#include "tools/scan/Progress.h"

#include <algorithm>
#include <ostream>
#include <thread>

namespace quorvell::tools {

namespace {

struct Outcome {
    FormattedReport text;
    MapStatus status = MapStatus::ok;
};

unsigned jobCount(const ScanOptions& options) {
    // A positive jobs count is used as given; otherwise hardware_concurrency, which may be 0, with
    // at least one thread.
    if (options.jobs > 0) {
        return options.jobs;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

int scanAll(const ScanOptions& options, std::ostream& out, std::ostream& err, StormApi& api,
            Terminal terminal) {
    const ScanInputs collected = collectInputs(options.paths, options.kind == InputKind::map);
    const std::vector<ScanInput>& inputs = collected.inputs;
    // Lines are prefixed when there are several inputs or a folder was given, so a folder holding
    // one map still gets prefixed lines.
    const OutputSettings settings{options.format, options.utf8,
                                  inputs.size() > 1 || collected.anyFolder, options.deep};

    out << formatHeader(settings);
    ProgressLine progress(err, terminal.stderrIsTerminal && !options.quiet && inputs.size() > 1,
                          inputs.size());
    int status = 0;
    // Runs on worker threads, which only read the shared inputs and settings; formatting happens
    // here so the calling thread only writes.
    const std::function<Outcome(std::size_t)> work = [&](std::size_t i) {
        const MapReport report = scanInput(inputs[i], options.kind, api, options.deep);
        return Outcome{formatReport(inputs[i], report, settings), report.status};
    };
    // Runs on the calling thread in input order, so status and progress are touched by one thread
    // and need no lock.
    const std::function<void(std::size_t, Outcome&)> take = [&](std::size_t, Outcome& outcome) {
        out << outcome.text.out;
        if (!outcome.text.err.empty()) {
            progress.clear();
            out.flush(); // what came before the message is out before it
            err << outcome.text.err;
        }
        // Only unreadable inputs set exit status 1; noScript and notAMap leave it at 0.
        if (outcome.status == MapStatus::unreadable) {
            status = 1;
        }
        // An input without a script still counts as read; notAMap and unreadable count as not
        // read.
        progress.count(outcome.status == MapStatus::ok || outcome.status == MapStatus::noScript);
        progress.update();
    };
    // What waits for order is a map's text: workers go on past a long map until that much
    // text is held back, far more than any realistic run of maps gives.
    HoldBack<Outcome> holdBack;
    holdBack.weigh = [](const Outcome& outcome) {
        // Capacity rather than size, since that is the memory a held result keeps.
        return outcome.text.out.capacity() + outcome.text.err.capacity();
    };
    runInOrder<Outcome>(
        inputs.size(), jobCount(options), work, take, [&] { progress.update(); },
        std::chrono::milliseconds(100), holdBack);
    progress.clear();
    out.flush();
    return status;
}

} // namespace

int runScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   Terminal terminal) {
    return runScanCommand(args, out, err, systemStormApi(), terminal);
}

int runScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   StormApi& api, Terminal terminal) {
    auto parsed = parseCommandLine(args, out, err);
    // An int means parsing already ended the command with that status.
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const ScanOptions& options = std::get<ScanOptions>(parsed);
    // The library is readied only for maps read through the system API; another api skips the
    // check, and a failure gives status 2.
    if (options.kind == InputKind::map && &api == &systemStormApi() && !readyArchiveLibrary(err)) {
        return 2;
    }
    return scanAll(options, out, err, api, terminal);
}

} // namespace quorvell::tools
