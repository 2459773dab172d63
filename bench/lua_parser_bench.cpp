// The Lua parser's speed, against luac5.3 -p (which only parses) on the same files, in
// the same run:
//   Tokenize/Sample   the tokenizer alone on a generated 4 MiB bundle (the floor)
//   Parse/Sample      tokens and tree of the same script
//   Parse/SharedMap   the first Lua script of the shared maps, when there is one
//   Luac/Sample       luac5.3 -p on the generated script, process start included
//   Luac/Empty        luac5.3 -p on an empty file: the process start alone
// luac runs only where it is installed (Debian's lua5.3); its rows are skipped otherwise.
// Times are processor time (luac's: the child's user and system time), so the ratio holds
// on a machine busy with other work; the wall clock is in the table above them.
#include "deep/LuaTokenizer.h"
#include "deep/lua/LuaParser.h"
#include "map/MapArchiveReader.h"
#include "map/StormApi.h"
#include "tests/deep/LuaSampleScript.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace quorvell {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSampleBytes = 4u << 20;

const std::string& sample() {
    static const std::string script = deep::testing::luaSampleScript(kSampleBytes);
    return script;
}

const std::string& sharedMapScript() {
    static const std::string script = [] {
        const auto dir = testing::sharedMapsDir();
        if (!dir) {
            return std::string();
        }
        MapArchiveReader reader(systemStormApi());
        std::vector<fs::path> maps;
        for (const auto& entry : fs::directory_iterator(*dir)) {
            maps.push_back(entry.path());
        }
        std::sort(maps.begin(), maps.end());
        for (const fs::path& map : maps) {
            const ByteBuffer s =
                reader.readInnerFile(Text(testing::ansiPath(map)), Text("war3map.lua"));
            if (s.length() > 0) {
                return std::string(s.view());
            }
        }
        return std::string();
    }();
    return script;
}

void setBytes(benchmark::State& state, const std::string& script) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}

void TokenizeSample(benchmark::State& state) {
    const std::string& script = sample();
    std::vector<deep::Token> buffer(4096);
    for (auto _ : state) {
        deep::LuaTokenizer tokenizer(script);
        while (buffer[tokenizer.read(buffer.data(), buffer.size()) - 1].kind !=
               deep::TokenKind::end) {
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    setBytes(state, script);
}

void parse(benchmark::State& state, const std::string& script) {
    if (script.empty()) {
        state.SkipWithError("no shared map has a Lua script");
        return;
    }
    std::size_t nodes = 0;
    std::uint32_t errors = 0;
    for (auto _ : state) {
        const deep::syntax::SyntaxTree tree = deep::lua::parseLua(script);
        nodes = tree.nodeCount();
        errors = tree.syntaxErrors();
    }
    setBytes(state, script);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["errors"] = errors;
}

void ParseSample(benchmark::State& state) {
    parse(state, sample());
}
void ParseSharedMap(benchmark::State& state) {
    parse(state, sharedMapScript());
}

#ifndef _WIN32
// The user and system time of the finished child processes so far.
double childSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// luac5.3 -p on `script`, written to a file first; timed by its processor time.
void luac(benchmark::State& state, const std::string& script) {
    if (std::system("luac5.3 -v > /dev/null 2>&1") != 0) {
        state.SkipWithError("luac5.3 is not installed");
        return;
    }
    const fs::path file =
        fs::temp_directory_path() / ("lua-parser-bench-" + std::to_string(::getpid()) + ".lua");
    std::ofstream(file, std::ios::binary) << script;
    const std::string command = "luac5.3 -p '" + file.string() + "'";
    for (auto _ : state) {
        const double before = childSeconds();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("luac5.3 rejects the script");
            break;
        }
        state.SetIterationTime(childSeconds() - before);
    }
    fs::remove(file);
    setBytes(state, script);
}

void LuacSample(benchmark::State& state) {
    luac(state, sample());
}
void LuacEmpty(benchmark::State& state) {
    luac(state, std::string());
}
#endif

BENCHMARK(TokenizeSample)->Name("Tokenize/Sample")->Unit(benchmark::kMillisecond);
BENCHMARK(ParseSample)->Name("Parse/Sample")->Unit(benchmark::kMillisecond);
BENCHMARK(ParseSharedMap)->Name("Parse/SharedMap")->Unit(benchmark::kMillisecond);
#ifndef _WIN32
BENCHMARK(LuacSample)->Name("Luac/Sample")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LuacEmpty)->Name("Luac/Empty")->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// The console output, then the speeds and the ratio against luac of this run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                // A manual time (luac's) is reported as the real time.
                const std::string& name = run.run_name.function_name;
                const bool manual = name.rfind("Luac", 0) == 0;
                seconds_[name] =
                    (manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) / 1e3;
            }
        }
    }

    void printRatios() const {
        const double mb = static_cast<double>(sample().size()) / 1e6;
        std::printf("\nThis run, on the %.1f MB generated script (processor time):\n", mb);
        for (const char* name : {"Tokenize/Sample", "Parse/Sample", "Luac/Sample"}) {
            const auto it = seconds_.find(name);
            if (it != seconds_.end()) {
                std::printf("  %-16s %8.1f MB/s\n", name, mb / it->second);
            }
        }
        const auto ours = seconds_.find("Parse/Sample");
        const auto theirs = seconds_.find("Luac/Sample");
        const auto start = seconds_.find("Luac/Empty");
        if (ours != seconds_.end() && theirs != seconds_.end() && start != seconds_.end()) {
            std::printf("  Parse/Sample / Luac/Sample = %.3f (luac's process start, %.1f ms, "
                        "included; without it %.3f)\n",
                        ours->second / theirs->second, start->second * 1e3,
                        ours->second / (theirs->second - start->second));
        } else {
            std::printf("  against luac5.3: not measured (not installed)\n");
        }
    }

  private:
    std::map<std::string, double> seconds_;
};

} // namespace
} // namespace quorvell

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
    // As quorvell-scan runs: freed blocks stay in the heap for the next script, so each
    // parse is timed without the page faults of fresh memory.
    constexpr int kLargest = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargest);
    mallopt(M_TRIM_THRESHOLD, kLargest);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    quorvell::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
