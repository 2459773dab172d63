// Running a program as a child of a benchmark, its output thrown away, and reading what
// it cost: the wall time, the page faults it took (getrusage's minor faults) and its
// peak resident set. Posix only, as the benchmarks are.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quorvell::bench {

struct ChildCost {
    double ms = 0;        // from the fork to the end of the wait
    double cpuMs = 0;     // its user and system time: what it cost the processors
    long minorFaults = 0; // pages the child touched for the first time, and the like
    double peakMiB = 0;   // its largest resident set (also what it held before exec)
    int status = 0;       // its exit status
};

// Runs `program` (a path, or a name looked up on the PATH) with `args`, standard output and error
// sent to /dev/null, and waits for it; nothing when it could not be started or did not end by
// itself.
inline std::optional<ChildCost> runChild(const std::string& program,
                                         const std::vector<std::string>& args) {
    std::fflush(nullptr); // nothing buffered here is written twice by the child
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) {
        return std::nullopt;
    }
    ChildCost cost;
    cost.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    cost.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    cost.minorFaults = usage.ru_minflt;
    cost.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
    cost.status = WEXITSTATUS(status);
    return cost;
}

} // namespace quorvell::bench
