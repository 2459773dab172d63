// The deep scan's speed.
//   Tokenize/Jass, Tokenize/Lua  tokenizer throughput on generated 16 MiB scripts
//                                (goal: at least 500 MB/s each)
//   Find/Jass, Find/Lua          the whole command finder on the same scripts
//   Parse/JassMap                the JASS parser alone on the largest shared map's script
//                                (../shared/maps/23_DWC_dwc65.w3x, a 17 MB script)
//   Analyze/JassMap              parsing plus analysis (deep::findCommands) on that script
//                                (goal: at least 300 MB/s)
//   Stages/JassMap, Stages/Lua   where that time goes: milliseconds per run in each stage
//                                (parse, graph, flow: the chat uses, rows), on the map's
//                                script and on the generated Lua script compared with luac
//   Map/DefaultScan              the window's scan of the same map: ScanDriver through
//                                MapArchiveReader(systemStormApi()), rows discarded
//   Map/DeepScan                 deepScanMap of the same map through the same reader
//                                (goal: at most 2 times Map/DefaultScan)
// Then, as programs: `quorvell-scan --deep --script` on a generated Lua script of a few MB
// (bundled TypeScript-to-Lua modules) against `luac5.3 -p` (only parses) on the same file
// (goal: at most 0.5 times), the medians of their processor times (user + system).
// After the run the ratios are printed, each from figures of this same run. Run it from
// the checkout (the maps are found beside it) or set QUORVELL_MAPS_DIR;
// QUORVELL_BENCH_MAP scans another map instead. Freed memory is kept for reuse, as
// quorvell-scan keeps it.
#include "bench/ChildProcess.h"
#include "deep/CommandFinder.h"
#include "deep/DeepScan.h"
#include "deep/JassTokenizer.h"
#include "deep/LuaTokenizer.h"
#include "deep/flow/ChatUses.h"
#include "deep/flow/ProgramGraph.h"
#include "deep/jass/JassParser.h"
#include "deep/lua/LuaParser.h"
#include "deep/triggers/Rows.h"
#include "map/MapArchiveReader.h"
#include "map/StormApi.h"
#include "scan/ScanDriver.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorvell;

constexpr std::size_t kScriptBytes = std::size_t{16} << 20;
constexpr double kTokenizerGoal = 500e6; // bytes per second
constexpr double kMapGoal = 2.0;         // deep scan time / default scan time
constexpr double kAnalysisGoal = 300e6;  // bytes per second of parsing plus analysis
constexpr double kLuacGoal = 0.5;        // quorvell-scan time / luac5.3 -p time
constexpr std::size_t kLuaFileBytes = std::size_t{4} << 20;
constexpr int kProcessRuns = 7;

// World Editor and vJass output: registrations, comparisons, comments, strings,
// rawcodes, long generated names, loops.
std::string jassScript() {
    static const std::array<const char*, 14> kLines = {
        "function Trig_Commands_Actions takes nothing returns nothing\r\n",
        "    local string s = GetEventPlayerChatString()\r\n",
        "    if ( SubStringBJ(s, 1, 5) == \"-gold\" ) then\r\n",
        "        call SetPlayerStateBJ(GetTriggerPlayer(), PLAYER_STATE_RESOURCE_GOLD, "
        "S2I(SubStringBJ(s, 7, StringLength(s))))\r\n",
        "    endif\r\n",
        "    // give every player a footman at the start of the wave\r\n",
        "    call CreateNUnitsAtLoc( 1, 'hfoo', Player(0), GetRectCenter(GetPlayableMapRect()), "
        "bj_UNIT_FACING )\r\n",
        "    set s__FolderTrigger_StructRegisterEvent_iteration[this] = "
        "s__FolderTrigger_StructRegisterEvent_iteration[this] + 1\r\n",
        "    call DisplayTextToForce( GetPlayersAll(), \"TRIGSTR_0123\" + I2S(udg_Counter) )\r\n",
        "endfunction\r\n\r\n",
        "function InitTrig_Commands takes nothing returns nothing\r\n",
        "    set gg_trg_Commands = CreateTrigger(  )\r\n",
        "    call TriggerRegisterPlayerChatEvent( gg_trg_Commands, Player(0), \"-gold\", false "
        ")\r\n",
        "endfunction\r\n\r\n",
    };
    std::string s;
    s.reserve(kScriptBytes + 256);
    for (std::size_t i = 0; s.size() < kScriptBytes; ++i) {
        s += kLines[i % kLines.size()];
    }
    return s;
}

// Bundled TypeScript-to-Lua output: modules in anonymous functions, methods, comments,
// and a wrapper method (so the finder reads the script twice, as it does such scripts).
std::string luaScript() {
    static const std::array<const char*, 13> kLines = {
        "[\"src.systems.camera\"] = function() require(\"lualib_bundle\");\n",
        "local ____exports = {}\n",
        "local chatMessageTrigger = \"-cam\"\n",
        "function CameraSystem.prototype.____constructor(self)\n",
        "    self.trg = __TS__New(Trigger) -- one trigger for every player\n",
        "    self.trg:registerPlayerChatEvent(Players[i + 1], chatMessageTrigger, false)\n",
        "    self.trg:registerPlayerChatEvent(PlayerOne, \"-swap\", true)\n",
        "    self.trg:addAction(function()\n",
        "        local message = __TS__StringTrim(GetEventPlayerChatString())\n",
        "        if message == \"-lock\" then self.settings[speaker.id + 1].locked = true end\n",
        "    end)\n",
        "end\n",
        "return ____exports\nend,\n",
    };
    std::string s = "function Trigger.prototype.registerPlayerChatEvent(self, whichPlayer, msg, "
                    "exact)\n    return TriggerRegisterPlayerChatEvent(self.handle, "
                    "whichPlayer.handle, msg, exact)\nend\n";
    s.reserve(kScriptBytes + 256);
    for (std::size_t i = 0; s.size() < kScriptBytes; ++i) {
        s += kLines[i % kLines.size()];
    }
    return s;
}

template <class Tokenizer> void tokenize(benchmark::State& state, const std::string& script) {
    std::vector<deep::Token> buffer(1024);
    std::size_t tokens = 0;
    for (auto _ : state) {
        Tokenizer tokenizer(script);
        tokens = 0;
        for (;;) {
            const std::size_t n = tokenizer.read(buffer.data(), buffer.size());
            tokens += n;
            if (buffer[n - 1].kind == deep::TokenKind::end) {
                break;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}

void TokenizeJass(benchmark::State& state) {
    static const std::string script = jassScript();
    tokenize<deep::JassTokenizer>(state, script);
}

void TokenizeLua(benchmark::State& state) {
    static const std::string script = luaScript();
    tokenize<deep::LuaTokenizer>(state, script);
}

void find(benchmark::State& state, const std::string& script, deep::ScriptLanguage language) {
    const deep::TriggerStrings none;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = deep::findCommands(script, language, none).size();
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
    state.counters["rows"] = static_cast<double>(rows);
}

void FindJass(benchmark::State& state) {
    static const std::string script = jassScript();
    find(state, script, deep::ScriptLanguage::jass);
}

void FindLua(benchmark::State& state) {
    static const std::string script = luaScript();
    find(state, script, deep::ScriptLanguage::lua);
}

class DiscardingSink : public ResultSink {
  public:
    void clearRows() override {}
    void appendRow(const ResultRow& row) override { benchmark::DoNotOptimize(row.command.data()); }
};

std::string benchMap() {
    if (const char* map = std::getenv("QUORVELL_BENCH_MAP")) {
        return map;
    }
    const auto dir = testing::sharedMapsDir();
    return dir ? (*dir / "23_DWC_dwc65.w3x").string() : std::string();
}

bool haveMap(benchmark::State& state, const std::string& map) {
    if (map.empty() || access(map.c_str(), R_OK) != 0) {
        state.SkipWithError(
            "skipped: the shared maps folder (../shared/maps) or the map is absent");
        return false;
    }
    return true;
}

void DefaultScan(benchmark::State& state) {
    const std::string map = benchMap();
    if (!haveMap(state, map)) {
        return;
    }
    MapArchiveReader reader(systemStormApi());
    DiscardingSink sink;
    for (auto _ : state) {
        ScanDriver(reader, sink).scanMapFile(Text(map));
    }
}

void DeepScan(benchmark::State& state) {
    const std::string map = benchMap();
    if (!haveMap(state, map)) {
        return;
    }
    MapArchiveReader reader(systemStormApi());
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = deep::deepScanMap(reader, Text(map)).rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The map's script, read once through the same reader.
const std::string& benchMapScript() {
    static const std::string script = [] {
        const std::string map = benchMap();
        if (map.empty() || access(map.c_str(), R_OK) != 0) {
            return std::string();
        }
        MapArchiveReader reader(systemStormApi());
        return std::string(reader.readInnerFile(Text(map), Text("war3map.j")).view());
    }();
    return script;
}

bool haveScript(benchmark::State& state, const std::string& script) {
    if (script.empty()) {
        state.SkipWithError(
            "skipped: the shared maps folder (../shared/maps) or the map is absent");
        return false;
    }
    return true;
}

void ParseJassMap(benchmark::State& state) {
    const std::string& script = benchMapScript();
    if (!haveScript(state, script)) {
        return;
    }
    std::size_t nodes = 0;
    for (auto _ : state) {
        nodes = deep::parseJass(script).nodeCount();
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
    state.counters["nodes"] = static_cast<double>(nodes);
}

void AnalyzeJassMap(benchmark::State& state) {
    const std::string& script = benchMapScript();
    if (!haveScript(state, script)) {
        return;
    }
    find(state, script, deep::ScriptLanguage::jass);
}

// The command finder's stages one by one, each timed on its own.
void stages(benchmark::State& state, const std::string& script, deep::ScriptLanguage language) {
    using Clock = std::chrono::steady_clock;
    const deep::TriggerStrings none;
    std::array<double, 4> seconds{};
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const deep::syntax::SyntaxTree tree = language == deep::ScriptLanguage::lua
                                                  ? deep::lua::parseLua(script)
                                                  : deep::parseJass(script);
        const auto t1 = Clock::now();
        const deep::flow::ProgramGraph graph(tree);
        const auto t2 = Clock::now();
        const deep::flow::ChatUses uses = deep::flow::findChatUses(graph, none);
        const auto t3 = Clock::now();
        rows = deep::triggers::makeRows(graph, uses).size();
        const auto t4 = Clock::now();
        const std::array<Clock::time_point, 5> marks = {t0, t1, t2, t3, t4};
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            seconds[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
        }
    }
    const std::array<const char*, 4> names = {"parse_ms", "graph_ms", "flow_ms", "rows_ms"};
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        state.counters[names[i]] =
            benchmark::Counter(seconds[i] * 1e3, benchmark::Counter::kAvgIterations);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
    state.counters["rows"] = static_cast<double>(rows);
}

void StagesJassMap(benchmark::State& state) {
    const std::string& script = benchMapScript();
    if (haveScript(state, script)) {
        stages(state, script, deep::ScriptLanguage::jass);
    }
}

std::string luaModules(std::size_t bytes);

void StagesLua(benchmark::State& state) {
    static const std::string script = luaModules(kLuaFileBytes);
    stages(state, script, deep::ScriptLanguage::lua);
}

BENCHMARK(ParseJassMap)->Name("Parse/JassMap")->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyzeJassMap)->Name("Analyze/JassMap")->Unit(benchmark::kMillisecond);
BENCHMARK(StagesJassMap)->Name("Stages/JassMap")->Unit(benchmark::kMillisecond);
BENCHMARK(StagesLua)->Name("Stages/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizeJass)->Name("Tokenize/Jass")->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizeLua)->Name("Tokenize/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(FindJass)->Name("Find/Jass")->Unit(benchmark::kMillisecond);
BENCHMARK(FindLua)->Name("Find/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultScan)->Name("Map/DefaultScan")->Unit(benchmark::kMillisecond);
BENCHMARK(DeepScan)->Name("Map/DeepScan")->Unit(benchmark::kMillisecond);

// The console output, plus what the ratios need: each run's processor time per
// iteration (steadier than the wall clock on a busy machine) and bytes per second.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the mean stands for the benchmark (it is reported last).
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !mean)) {
                continue;
            }
            const std::string& name = run.run_name.function_name;
            seconds_[name] = run.GetAdjustedCPUTime();
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end()) {
                bytesPerSecond_[name] = rate->second.value;
            }
        }
    }

    void printRatios() const {
        std::printf("\nRatios of this run (processor time):\n");
        for (const auto& [name, goal] :
             {std::pair{"Tokenize/Jass", kTokenizerGoal}, std::pair{"Tokenize/Lua", kTokenizerGoal},
              std::pair{"Parse/JassMap", kAnalysisGoal},
              std::pair{"Analyze/JassMap", kAnalysisGoal}}) {
            const auto it = bytesPerSecond_.find(name);
            if (it != bytesPerSecond_.end()) {
                std::printf("  %-15s %7.0f MB/s = %.2f x the goal of %.0f MB/s\n", name,
                            it->second / 1e6, it->second / goal, goal / 1e6);
            }
        }
        const auto deepScan = seconds_.find("Map/DeepScan");
        const auto defaultScan = seconds_.find("Map/DefaultScan");
        if (deepScan != seconds_.end() && defaultScan != seconds_.end()) {
            std::printf("  Map/DeepScan / Map/DefaultScan = %.2f (goal: at most %.2f)\n",
                        deepScan->second / defaultScan->second, kMapGoal);
        } else {
            std::printf("  Map/DeepScan / Map/DefaultScan: not measured (no map)\n");
        }
    }

  private:
    std::map<std::string, double> seconds_;
    std::map<std::string, double> bytesPerSecond_;
};

// ------------------------------------------------------- quorvell-scan against luac5.3

// Bundled TypeScript-to-Lua output of `bytes` bytes: one module after another, each a
// class whose constructor registers a chat command and whose action splits the message
// into words and compares them; every module's names are its own.
std::string luaModules(std::size_t bytes) {
    std::string s = "local ____modules = {}\n"
                    "function Trigger.prototype.registerPlayerChatEvent(self, whichPlayer, msg, "
                    "exact)\n    return TriggerRegisterPlayerChatEvent(self.handle, "
                    "whichPlayer.handle, msg, exact)\nend\n";
    s.reserve(bytes + 2048);
    for (int i = 0; s.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        s += "____modules[\"src.systems.camera" + n +
             "\"] = function(...)\n"
             "local ____exports = {}\n"
             "local chatMessage" +
             n + " = \"-cam" + n +
             "\"\n"
             "local CameraSystem" +
             n +
             " = __TS__Class()\n"
             "CameraSystem" +
             n + ".name = \"CameraSystem" + n +
             "\"\n"
             "function CameraSystem" +
             n +
             ".prototype.____constructor(self)\n"
             "    self.trg = __TS__New(Trigger) -- one trigger for every player\n"
             "    for i = 0, 11 do\n"
             "        self.trg:registerPlayerChatEvent(Players[i + 1], chatMessage" +
             n +
             ", false)\n"
             "    end\n"
             "    self.trg:addAction(function()\n"
             "        local message = __TS__StringTrim(GetEventPlayerChatString())\n"
             "        local args = __TS__StringSplit(message, \" \")\n"
             "        if args[1] == \"-zoom" +
             n +
             "\" then\n"
             "            local distance = tonumber(args[2]) or 1650\n"
             "            SetCameraFieldForPlayer(GetTriggerPlayer(), "
             "CAMERA_FIELD_TARGET_DISTANCE, distance, 0.5)\n"
             "        elseif message:sub(1, 5) == \"-lock\" then\n"
             "            self.settings[GetPlayerId(GetTriggerPlayer()) + 1].locked = true\n"
             "        end\n"
             "    end)\n"
             "end\n"
             "____exports.CameraSystem" +
             n + " = CameraSystem" + n +
             "\n"
             "return ____exports\n"
             "end\n";
    }
    return s;
}

// The processor time (user + system, ms) of `program` run with `args` (looked up on the
// PATH), its output thrown away; nothing when it did not run to a status of 0.
std::optional<double> childProcessorMs(const std::string& program,
                                       const std::vector<std::string>& args) {
    const auto cost = quorvell::bench::runChild(program, args);
    if (!cost || cost->status != 0) {
        return std::nullopt;
    }
    return cost->cpuMs;
}

std::optional<double> medianProcessorMs(const std::string& program,
                                        const std::vector<std::string>& args) {
    std::vector<double> times;
    for (int i = 0; i < kProcessRuns; ++i) {
        const auto ms = childProcessorMs(program, args);
        if (!ms) {
            return std::nullopt;
        }
        times.push_back(*ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void compareWithLuac() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path scanner = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
                             "tools" / "quorvell-scan";
    const fs::path file =
        fs::temp_directory_path(ec) / ("deep_bench-" + std::to_string(getpid()) + ".lua");
    const std::string script = luaModules(kLuaFileBytes);
    std::ofstream(file, std::ios::binary)
        .write(script.data(), static_cast<std::streamsize>(script.size()));
    const auto luac = medianProcessorMs("luac5.3", {"-p", file.string()});
    const auto scan =
        medianProcessorMs(scanner.string(), {"--deep", "--script", "--quiet", file.string()});
    fs::remove(file, ec);
    std::printf("\nA generated Lua script of %.1f MB, as programs (median of %d runs):\n",
                static_cast<double>(script.size()) / 1e6, kProcessRuns);
    if (!luac || !scan) {
        std::printf("  not measured: %s did not run\n",
                    !luac ? "luac5.3 (scripts/setup.sh installs lua5.3)" : "quorvell-scan");
        return;
    }
    std::printf("  luac5.3 -p                   %7.1f ms\n", *luac);
    std::printf("  quorvell-scan --deep --script %6.1f ms = %.2f x luac5.3 -p (goal: at most "
                "%.2f)\n",
                *scan, *scan / *luac, kLuacGoal);
}

} // namespace

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20); // freed memory kept for reuse, as quorvell-scan does
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    compareWithLuac();
    benchmark::Shutdown();
    return 0;
}
