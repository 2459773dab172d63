// The archive reader against the system's StormLib, each pair measured in the same
// run; the ratios (ours / StormLib, real time) are printed at the end. Goal: every
// ratio at most 1.0.
//   ReadScript/*     open 23_DWC_dwc65.w3x, read its 17 MB script (zlib) whole, close
//   OpenClose1000/*  1,000 opens and closes of the largest shared map: our entry points
//                    against SFileOpenArchive/SFileCloseArchive
//   BigMap/*         a map of 200 MB written by the fixture writer when the bench starts
//                    (in the temporary folder): a small war3map.j and 200 MB of stored,
//                    incompressible data. Open, read war3map.j, close. Ours also reports
//                    what it read of the file: read_open after opening, read_total after
//                    reading the script, against file_bytes
//   WholeScan/*      the largest script again, each run in a fresh process: the whole scan
//                    of the map by quorvell-scan (read, transcode, extract, rows written)
//                    against StormLib's extraction of war3map.j to /dev/null
//                    (SFileExtractFile). Goal: ours at most 0.8x. Each reports the page
//                    faults of one run (minflt) and its peak resident set (peak_mib).
//
//   storm_read_bench [--scanner=PATH] [benchmark options]
//     --scanner  the quorvell-scan to measure (default: the one of this build), so that
//                an older build can be measured against the same StormLib run
// Run it from the checkout (the maps are found beside it) or set QUORVELL_MAPS_DIR.
#include "storm/Archive.h"
#include "storm/StormExports.h"

#include "bench/ChildProcess.h"
#include "tests/support/TestPaths.h"
#include "tools/fixture/FixtureWriter.h"

#include <StormLib.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kScriptMapName = "23_DWC_dwc65.w3x";
constexpr std::size_t kBigMapFiller = 200u * 1000 * 1000;

std::string scriptMapPath() {
    const auto dir = quorvell::testing::sharedMapsDir();
    return dir ? (*dir / kScriptMapName).string() : std::string();
}

// The largest file among the shared maps.
std::string largestMapPath() {
    const auto dir = quorvell::testing::sharedMapsDir();
    if (!dir) {
        return {};
    }
    fs::path largest;
    std::uintmax_t largestSize = 0;
    for (const auto& entry : fs::directory_iterator(*dir)) {
        if (entry.path().extension() != ".tsv" && entry.file_size() > largestSize) {
            largest = entry.path();
            largestSize = entry.file_size();
        }
    }
    return largest.string();
}

// The 200 MB map, written once; removed when the bench ends.
class BigMap {
  public:
    static const BigMap& get() {
        static const BigMap map;
        return map;
    }
    ~BigMap() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

  private:
    BigMap() {
        path_ = (fs::temp_directory_path() / "quorvell-bench-200mb.w3x").string();
        quorvell::fixture::FixtureArchive archive;
        quorvell::fixture::FixtureFile script;
        script.name = "war3map.j";
        const std::string line =
            "call TriggerRegisterPlayerChatEvent(t, Player(0), \"-go\", true)\r\n";
        for (int i = 0; i < 800; ++i) {
            script.content.insert(script.content.end(), line.begin(), line.end());
        }
        quorvell::fixture::FixtureFile filler;
        filler.name = "war3mapFiller.bin";
        filler.compression = quorvell::fixture::Compression::none;
        filler.content.resize(kBigMapFiller);
        std::uint64_t s = 0x9E3779B97F4A7C15u;
        for (auto& b : filler.content) { // incompressible
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            b = static_cast<std::uint8_t>(s);
        }
        archive.files.push_back(std::move(script));
        archive.files.push_back(std::move(filler));
        error_ = quorvell::fixture::writeFixtureArchive(archive, path_);
    }
    std::string path_;
    std::string error_;
};

bool skipWithout(benchmark::State& state, const std::string& path) {
    if (path.empty()) {
        state.SkipWithError("skipped: the real maps (../shared/maps) are not present");
        return true;
    }
    return false;
}

// What our reader read of the 200 MB map, in bytes.
struct BigMapReads {
    std::uint64_t fileSize = 0;
    std::uint64_t afterOpen = 0;   // header search and both tables
    std::uint64_t total = 0;       // and then war3map.j
    std::uint64_t tables = 0;      // the two tables as declared
    std::uint64_t scriptBlock = 0; // war3map.j's block: sector table and sectors
};

BigMapReads& bigMapReads() {
    static BigMapReads reads;
    return reads;
}

// Opens `path`, reads war3map.j whole into `buffer` and closes; false on any failure.
bool oursReadScript(const std::string& path, std::vector<std::uint8_t>& buffer) {
    storm::Handle mpq = 0;
    storm::Handle file = 0;
    if (!storm::stormOpenArchive(path.c_str(), 0, 0, &mpq)) {
        return false;
    }
    bool ok = storm::stormOpenFile(mpq, "war3map.j", 0, &file) != 0;
    if (ok) {
        const std::uint32_t size = storm::stormGetFileSize(file, nullptr);
        buffer.resize(size);
        ok = storm::stormReadFile(file, buffer.data(), size, nullptr, nullptr) != 0;
        storm::stormCloseFile(file);
    }
    storm::stormCloseArchive(mpq);
    return ok;
}

bool stormLibReadScript(const std::string& path, std::vector<std::uint8_t>& buffer) {
    HANDLE mpq = nullptr;
    HANDLE file = nullptr;
    if (!SFileOpenArchive(path.c_str(), 0, MPQ_OPEN_READ_ONLY, &mpq)) {
        return false;
    }
    bool ok = SFileOpenFileEx(mpq, "war3map.j", SFILE_OPEN_FROM_MPQ, &file);
    if (ok) {
        const DWORD size = SFileGetFileSize(file, nullptr);
        buffer.resize(size);
        DWORD read = 0;
        ok = SFileReadFile(file, buffer.data(), size, &read, nullptr) && read == size;
        SFileCloseFile(file);
    }
    SFileCloseArchive(mpq);
    return ok;
}

using ReadScriptFn = bool (*)(const std::string&, std::vector<std::uint8_t>&);

void readScriptLoop(benchmark::State& state, const std::string& path, ReadScriptFn read) {
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        if (!read(path, buffer)) {
            state.SkipWithError("the script could not be read");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(buffer.size()));
}

void BM_ReadScript(benchmark::State& state, ReadScriptFn read) {
    const std::string path = scriptMapPath();
    if (!skipWithout(state, path)) {
        readScriptLoop(state, path, read);
    }
}

void BM_OursOpenClose1000(benchmark::State& state) {
    const std::string path = largestMapPath();
    if (skipWithout(state, path)) {
        return;
    }
    state.SetLabel(fs::path(path).filename().string());
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            storm::Handle mpq = 0;
            if (!storm::stormOpenArchive(path.c_str(), 0, 0, &mpq)) {
                state.SkipWithError("our reader could not open the map");
                return;
            }
            storm::stormCloseArchive(mpq);
        }
    }
}

void BM_StormLibOpenClose1000(benchmark::State& state) {
    const std::string path = largestMapPath();
    if (skipWithout(state, path)) {
        return;
    }
    state.SetLabel(fs::path(path).filename().string());
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            HANDLE mpq = nullptr;
            if (!SFileOpenArchive(path.c_str(), 0, MPQ_OPEN_READ_ONLY, &mpq)) {
                state.SkipWithError("StormLib could not open the map");
                return;
            }
            SFileCloseArchive(mpq);
        }
    }
}

void BM_BigMap(benchmark::State& state, ReadScriptFn read) {
    const BigMap& map = BigMap::get();
    if (!map.error().empty()) {
        state.SkipWithError(("writing the 200 MB map failed: " + map.error()).c_str());
        return;
    }
    readScriptLoop(state, map.path(), read);
    if (read != oursReadScript) {
        return;
    }
    // What our reader reads of the file: once opened, once the script is read.
    const auto archive = storm::Archive::open(map.path().c_str());
    if (!archive) {
        state.SkipWithError("our reader could not open the 200 MB map");
        return;
    }
    BigMapReads& reads = bigMapReads();
    reads.afterOpen = archive->source().bytesRead();
    const auto& tables = archive->tables();
    reads.tables = 16 * (std::uint64_t{tables.hashCount()} + tables.blocks().size());
    const auto entries = archive->candidates("war3map.j", 0);
    reads.scriptBlock = entries.empty() ? 0 : tables.blocks()[entries[0]].storedSize;
    (void)archive->readFile("war3map.j", 0);
    reads.total = archive->source().bytesRead();
    reads.fileSize = archive->source().size();
    state.counters["read_open"] = static_cast<double>(reads.afterOpen);
    state.counters["read_total"] = static_cast<double>(reads.total);
    state.counters["file_bytes"] = static_cast<double>(reads.fileSize);
}

std::string& scannerPath() {
    static std::string path;
    return path;
}

// The quorvell-scan of this build, beside the benchmarks' folder.
std::string defaultScanner() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "tools" / "quorvell-scan").string();
}

// One child per iteration; the time is the child's, from fork to wait.
void BM_WholeScan(benchmark::State& state, bool ours) {
    const std::string map = scriptMapPath();
    if (skipWithout(state, map)) {
        return;
    }
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    const std::string program = ours ? scannerPath() : self;
    const std::vector<std::string> args =
        ours ? std::vector<std::string>{map} : std::vector<std::string>{"--extract", map};
    double faults = 0;
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        const auto cost = quorvell::bench::runChild(program, args);
        if (!cost || cost->status != 0) {
            state.SkipWithError(("could not run " + program).c_str());
            return;
        }
        state.SetIterationTime(cost->ms / 1000.0);
        faults += static_cast<double>(cost->minorFaults);
        cpu += cost->cpuMs;
        peak = std::max(peak, cost->peakMiB);
    }
    state.counters["minflt"] = faults / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["peak_mib"] = peak;
}

// The StormLib side of WholeScan, in the child: war3map.j extracted to /dev/null.
int extractWithStormLib(const char* map) {
    HANDLE mpq = nullptr;
    if (!SFileOpenArchive(map, 0, MPQ_OPEN_READ_ONLY, &mpq)) {
        return 1;
    }
    const bool ok = SFileExtractFile(mpq, "war3map.j", "/dev/null", SFILE_OPEN_FROM_MPQ);
    SFileCloseArchive(mpq);
    return ok ? 0 : 1;
}

// Prints each run as usual, then the ratio of every "<name>/ours" to its
// "<name>/stormlib".
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                realTime_[run.benchmark_name()] = run.GetAdjustedRealTime();
                if (const auto cpu = run.counters.find("cpu_ms"); cpu != run.counters.end()) {
                    cpuTime_[run.benchmark_name()] = cpu->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        std::printf("\nours / StormLib (real time):\n");
        printRatiosOf(realTime_);
        std::printf("ours / StormLib (the child processes' processor time, cpu_ms):\n");
        printRatiosOf(cpuTime_);
    }

  private:
    static void printRatiosOf(const std::map<std::string, double>& times) {
        for (const auto& [name, time] : times) {
            const auto slash = name.find("/ours");
            if (slash == std::string::npos) {
                continue;
            }
            const auto baseline =
                times.find(name.substr(0, slash) + "/stormlib" + name.substr(slash + 5));
            if (baseline != times.end() && baseline->second > 0) {
                std::printf("  %-24s %.2f\n", name.substr(0, slash).c_str(),
                            time / baseline->second);
            }
        }
    }

    std::map<std::string, double> realTime_;
    std::map<std::string, double> cpuTime_; // runs of child processes only
};

} // namespace

BENCHMARK_CAPTURE(BM_ReadScript, ours, oursReadScript)
    ->Name("ReadScript/ours")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReadScript, stormlib, stormLibReadScript)
    ->Name("ReadScript/stormlib")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_OursOpenClose1000)->Name("OpenClose1000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StormLibOpenClose1000)->Name("OpenClose1000/stormlib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeScan, ours, true)
    ->Name("WholeScan/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_WholeScan, stormlib, false)
    ->Name("WholeScan/stormlib")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_BigMap, ours, oursReadScript)
    ->Name("BigMap/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BigMap, stormlib, stormLibReadScript)
    ->Name("BigMap/stormlib")
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--extract") == 0) {
        return extractWithStormLib(argv[2]);
    }
    scannerPath() = defaultScanner();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scanner=", 10) == 0) {
            scannerPath() = argv[i] + 10;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    const BigMapReads& reads = bigMapReads();
    if (reads.fileSize != 0) {
        std::printf("\nBigMap, bytes our reader read of the %llu-byte file:\n"
                    "  after opening            %llu (header search %llu, tables %llu)\n"
                    "  after reading the script %llu (its block holds %llu)\n",
                    static_cast<unsigned long long>(reads.fileSize),
                    static_cast<unsigned long long>(reads.afterOpen),
                    static_cast<unsigned long long>(reads.afterOpen - reads.tables),
                    static_cast<unsigned long long>(reads.tables),
                    static_cast<unsigned long long>(reads.total),
                    static_cast<unsigned long long>(reads.scriptBlock));
    }
    benchmark::Shutdown();
    return 0;
}
