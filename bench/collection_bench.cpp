// quorvell-scan on whole collections, against a loop over StormLib measured in the same
// run. Prints its figures and ratios; it checks nothing (speed goals live here, never in
// tests). Run it from the checkout (the maps are found beside it) or set
// QUORVELL_MAPS_DIR.
//
//   1. The shared maps folder: StormLib's loop (open each map, read its script, count
//      the registrations' marker, close) against the folder scan at -j1 and at -j equal
//      to the number of cores, in-process, output thrown away. Goals: -j1 at most 0.5
//      times the loop; -jN at most 0.7 times -j1 on 2 cores.
//   2. A generated collection of 2,000 maps in a temporary folder: the shared maps again
//      under other names (hard links: the same bytes, no disk), and one in ten a variant
//      (cut short, or with its first kilobyte garbled). Throughput in maps per second at
//      -jN, and the peak memory of the quorvell-scan program on it in a fresh process
//      against N times the largest map's working set plus 32 MiB (the working set: the
//      program's peak on that map alone, less its peak on an empty folder).
//
//   3. Ten copies of the shared maps (hard links), as programs at -j1 and -j2: sorted by
//      name, and interleaved, where the three maps with the largest scripts fall at
//      other places in each copy, among the small ones. Goals: -j2 at most 0.58 times
//      -j1 sorted, 0.6 times interleaved. With --baseline, an older scanner is measured
//      on the same folders in the same run.
//
//   collection_bench [--repeat N] [--scanner PATH] [--baseline PATH]
//                    [--only shared|collection|copies]
#include "bench/ChildProcess.h"
#include "tests/support/TestPaths.h"
#include "tools/scan/ScanCommand.h"

#include <StormLib.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kMarker = "call TriggerRegisterPlayerChatEvent(";

std::vector<fs::path> mapsIn(const fs::path& folder) {
    std::vector<fs::path> maps;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".w3x" || ext == ".w3m")) {
            maps.push_back(entry.path());
        }
    }
    std::sort(maps.begin(), maps.end());
    return maps;
}

// StormLib's side: the script read whole ("war3map.j", else "scripts\war3map.j") and its
// markers counted.
std::size_t stormLibCount(const fs::path& map) {
    HANDLE archive = nullptr;
    if (!SFileOpenArchive(map.c_str(), 0, STREAM_FLAG_READ_ONLY, &archive)) {
        return 0;
    }
    std::size_t count = 0;
    for (const char* name : {"war3map.j", "scripts\\war3map.j"}) {
        HANDLE file = nullptr;
        if (!SFileOpenFileEx(archive, name, 0, &file)) {
            continue;
        }
        std::string bytes(SFileGetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        SFileReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        SFileCloseFile(file);
        if (read == 0) {
            continue;
        }
        for (std::size_t at = bytes.find(kMarker); at != std::string::npos;
             at = bytes.find(kMarker, at + 1)) {
            ++count;
        }
        break;
    }
    SFileCloseArchive(archive);
    return count;
}

// The median time of `repeat` runs of `run`, in milliseconds.
double medianMs(int repeat, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int scanInProcess(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    return quorvell::tools::runScanCommand(args, out, err);
}

// Runs `program` with `args`, output thrown away, and waits for it: its cost, or
// nothing when it did not run to a status of 0 or 1.
std::optional<quorvell::bench::ChildCost> runChild(const std::string& program,
                                                   const std::vector<std::string>& args) {
    auto cost = quorvell::bench::runChild(program, args);
    if (!cost || cost->status > 1) {
        return std::nullopt;
    }
    return cost;
}

// The peak resident set, in MiB, of the scanner program run on `args`. A child's peak
// also counts what it held before its exec, so the scanner is started from a fresh,
// small copy of this program (--peak-of), which reports the figure on its status line.
double peakMiBOfScanner(const std::string& scanner, const std::vector<std::string>& args) {
    std::vector<std::string> relayed{"--peak-of", scanner};
    relayed.insert(relayed.end(), args.begin(), args.end());
    std::fflush(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv{const_cast<char*>("collection_bench")};
        for (const std::string& arg : relayed) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(fds[1]);
    char text[64] = {};
    const ssize_t n = read(fds[0], text, sizeof text - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double mib = -1;
    if (n <= 0 || std::sscanf(text, "%lf", &mib) != 1) {
        return -1;
    }
    return mib;
}

// The relay's side of peakMiBOfScanner.
int reportPeakOf(int argc, char** argv) {
    const std::vector<std::string> args(argv + 3, argv + argc);
    const auto cost = runChild(argv[2], args);
    if (!cost) {
        return 1;
    }
    std::printf("%.1f\n", cost->peakMiB);
    return 0;
}

// One StormLib extraction in a process of its own (--stormlib-count MAP), as a loop in a
// shell would run an extraction tool map by map.
int reportStormLibCount(const char* map) {
    std::printf("%zu\n", stormLibCount(map));
    return 0;
}

// 2,000 maps: the shared ones under other names, one in ten a variant of its own.
void makeCollection(const std::vector<fs::path>& maps, const fs::path& folder, int count) {
    fs::remove_all(folder);
    for (int i = 0; i < count; ++i) {
        const fs::path& source = maps[static_cast<std::size_t>(i) % maps.size()];
        const fs::path sub = folder / ("set" + std::to_string(i % 20));
        fs::create_directories(sub);
        const fs::path target = sub / ("map" + std::to_string(i) + source.extension().string());
        if (i % 10 != 9) {
            fs::create_hard_link(source, target);
            continue;
        }
        std::ifstream in(source, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (i % 20 == 9) {
            bytes.resize(bytes.size() / 2); // cut short
        } else {
            for (std::size_t k = 0; k < std::min<std::size_t>(1024, bytes.size()); ++k) {
                bytes[k] = static_cast<char>(bytes[k] ^ 0x5A); // the header garbled
            }
        }
        std::ofstream(target, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// The size of a map's script as StormLib reports it (war3map.j, else
// scripts\war3map.j); 0 without one.
std::uint64_t scriptSize(const fs::path& map) {
    HANDLE archive = nullptr;
    if (!SFileOpenArchive(map.c_str(), 0, STREAM_FLAG_READ_ONLY, &archive)) {
        return 0;
    }
    std::uint64_t size = 0;
    for (const char* name : {"war3map.j", "scripts\\war3map.j"}) {
        HANDLE file = nullptr;
        if (size == 0 && SFileOpenFileEx(archive, name, 0, &file)) {
            size = SFileGetFileSize(file, nullptr);
            SFileCloseFile(file);
        }
    }
    SFileCloseArchive(archive);
    return size;
}

// Ten copies of `maps` under `folder` (copy0 ... copy9), hard links named so that the
// walk takes each copy in the order wanted: by name, or with the three maps of the
// largest scripts put at other places in each copy, among the small ones.
void makeTenCopies(const std::vector<fs::path>& maps, const fs::path& folder, bool interleave) {
    std::vector<fs::path> bySize = maps;
    std::stable_sort(bySize.begin(), bySize.end(), [](const fs::path& a, const fs::path& b) {
        return scriptSize(a) > scriptSize(b);
    });
    const std::vector<fs::path> large(
        bySize.begin(), bySize.begin() + std::min<std::ptrdiff_t>(3, std::ssize(bySize)));
    fs::remove_all(folder);
    for (int copy = 0; copy < 10; ++copy) {
        std::vector<fs::path> order;
        if (!interleave) {
            order = maps;
        } else {
            for (const fs::path& map : maps) {
                if (std::find(large.begin(), large.end(), map) == large.end()) {
                    order.push_back(map);
                }
            }
            for (std::size_t j = 0; j < large.size(); ++j) {
                const std::size_t at =
                    (static_cast<std::size_t>(copy) * 5 + j * 7) % (order.size() + 1);
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), large[j]);
            }
        }
        const fs::path sub = folder / ("copy" + std::to_string(copy));
        fs::create_directories(sub);
        for (std::size_t i = 0; i < order.size(); ++i) {
            char prefix[24];
            std::snprintf(prefix, sizeof prefix, "%03zu_", i);
            fs::create_hard_link(order[i], sub / (prefix + order[i].filename().string()));
        }
    }
}

// -j1 and -j2 of each scanner on `folder`, as programs: medians and their ratio.
void measureJobs(const char* label, const fs::path& folder,
                 const std::vector<std::pair<std::string, std::string>>& scanners, int repeat) {
    std::printf("%s\n", label);
    for (const auto& [name, scanner] : scanners) {
        const double one = medianMs(repeat, [&] {
            runChild(scanner, {"-j1", "--quiet", folder.string()});
        });
        const double two = medianMs(repeat, [&] {
            runChild(scanner, {"-j2", "--quiet", folder.string()});
        });
        std::printf("  %-9s -j1 %8.1f ms   -j2 %8.1f ms   %.2fx -j1\n", name.c_str(), one, two,
                    two / one);
    }
}

std::string defaultScanner() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "tools" / "quorvell-scan").string();
}

struct Settings {
    int repeat = 7;
    std::string scanner;  // the quorvell-scan program measured
    std::string baseline; // an older one measured beside it, or empty
    std::string only;     // one section ("shared", "collection", "copies"), or empty for all
};

// 1. The shared maps.
void sharedMapsSection(const Settings& settings, const std::vector<fs::path>& maps,
                       const std::string& folder, unsigned cores) {
    const int repeat = settings.repeat;
    const std::string& scanner = settings.scanner;
    const std::string jobs = std::to_string(cores);
    std::size_t markers = 0;
    const double loop = medianMs(repeat, [&] {
        markers = 0;
        for (const fs::path& map : maps) {
            markers += stormLibCount(map);
        }
    });
    const double one = medianMs(repeat, [&] { scanInProcess({"-j1", "--quiet", folder}); });
    const double many = medianMs(repeat, [&] { scanInProcess({"-j", jobs, "--quiet", folder}); });
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const double processLoop = medianMs(repeat, [&] {
        for (const fs::path& map : maps) {
            runChild(self, {"--stormlib-count", map.string()});
        }
    });
    const double processOne = medianMs(repeat, [&] {
        runChild(scanner, {"-j1", "--quiet", folder});
    });
    const double processMany = medianMs(repeat, [&] {
        runChild(scanner, {"-j", jobs, "--quiet", folder});
    });
    std::printf("shared maps: %zu maps, %zu markers (repeat %d, medians)\n", maps.size(), markers,
                repeat);
    std::printf(" in one process:\n");
    std::printf("  StormLib loop          %8.1f ms\n", loop);
    std::printf("  folder scan -j1        %8.1f ms   %.2fx the loop\n", one, one / loop);
    std::printf("  folder scan -j%-2u       %8.1f ms   %.2fx -j1   (goal <= 0.70x on 2 cores)\n",
                cores, many, many / one);
    std::printf(
        " as programs (a StormLib extraction per map; one quorvell-scan for the folder):\n");
    std::printf("  StormLib loop          %8.1f ms\n", processLoop);
    std::printf("  quorvell-scan -j1      %8.1f ms   %.2fx the loop   (goal <= 0.50x)\n",
                processOne, processOne / processLoop);
    std::printf("  quorvell-scan -j%-2u     %8.1f ms   %.2fx -j1   (goal <= 0.70x on 2 cores)\n",
                cores, processMany, processMany / processOne);
}

// 2. The generated collection.
void collectionSection(const Settings& settings, const std::vector<fs::path>& maps,
                       unsigned cores) {
    const std::string& scanner = settings.scanner;
    const std::string jobs = std::to_string(cores);
    const fs::path collection =
        fs::temp_directory_path() / ("quorvell-collection-" + std::to_string(getpid()));
    constexpr int kMaps = 2000;
    makeCollection(maps, collection, kMaps);
    const double whole = medianMs(std::max(1, settings.repeat / 3), [&] {
        scanInProcess({"-j", jobs, "--quiet", "--format", "jsonl", collection.string()});
    });
    std::printf("collection: %d maps (hard links of the shared maps, one in ten a variant)\n",
                kMaps);
    std::printf("  quorvell-scan -j%-2u     %8.1f ms   %.0f maps/s\n", cores, whole,
                kMaps / (whole / 1000.0));

    const fs::path empty = collection / "empty-folder";
    fs::create_directories(empty);
    const double base = peakMiBOfScanner(scanner, {"--quiet", empty.string()});
    double alone = 0;
    for (const fs::path& map : maps) { // the working set of the hungriest map, not the largest file
        alone = std::max(alone, peakMiBOfScanner(scanner, {"-j1", "--quiet", map.string()}));
    }
    const double peak = peakMiBOfScanner(
        scanner, {"-j", jobs, "--quiet", "--format", "jsonl", collection.string()});
    const double workingSet = alone - base;
    const double limit = cores * workingSet + 32.0;
    if (base < 0 || peak < 0) {
        std::printf("  peak memory: the scanner %s could not be run\n", scanner.c_str());
    } else {
        std::printf("  peak memory -j%-2u       %8.1f MiB  (a map's largest working set %.1f MiB "
                    "over the program's %.1f MiB; limit %u x %.1f + 32 = %.1f MiB: %s)\n",
                    cores, peak, workingSet, base, cores, workingSet, limit,
                    peak <= limit ? "within" : "OVER");
    }
    fs::remove_all(collection);
}

// 3. Ten copies, sorted and interleaved.
void copiesSection(const Settings& settings, const std::vector<fs::path>& maps) {
    std::vector<std::pair<std::string, std::string>> scanners{{"this", settings.scanner}};
    if (!settings.baseline.empty()) {
        scanners.emplace_back("baseline", settings.baseline);
    }
    const fs::path copies =
        fs::temp_directory_path() / ("quorvell-copies-" + std::to_string(getpid()));
    makeTenCopies(maps, copies, false);
    measureJobs("ten copies sorted by name (goal: -j2 <= 0.58x -j1)", copies, scanners,
                settings.repeat);
    makeTenCopies(maps, copies, true);
    measureJobs("ten copies, the three largest scripts interleaved (goal: -j2 <= 0.60x -j1)",
                copies, scanners, settings.repeat);
    fs::remove_all(copies);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--peak-of") == 0) {
        return reportPeakOf(argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "--stormlib-count") == 0) {
        return reportStormLibCount(argv[2]);
    }
    Settings settings;
    settings.scanner = defaultScanner();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--repeat") == 0) {
            settings.repeat = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--scanner") == 0) {
            settings.scanner = argv[i + 1];
        } else if (std::strcmp(argv[i], "--baseline") == 0) {
            settings.baseline = argv[i + 1];
        } else if (std::strcmp(argv[i], "--only") == 0) {
            settings.only = argv[i + 1];
        }
    }
    const auto mapsDir = quorvell::testing::sharedMapsDir();
    if (!mapsDir) {
        std::cerr << "collection_bench: the shared maps folder is absent (QUORVELL_MAPS_DIR)\n";
        return 1;
    }
    const std::vector<fs::path> maps = mapsIn(*mapsDir);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto wanted = [&settings](const char* section) {
        return settings.only.empty() || settings.only == section;
    };
    if (wanted("shared")) {
        sharedMapsSection(settings, maps, mapsDir->string(), cores);
    }
    if (wanted("collection")) {
        collectionSection(settings, maps, cores);
    }
    if (wanted("copies")) {
        copiesSection(settings, maps);
    }
    return 0;
}
