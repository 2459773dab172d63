// The deep scan's speed.
//   Tokenize/Jass, Tokenize/Lua  tokenizer throughput on generated 16 MiB scripts
//                                (goal: at least 500 MB/s each)
//   Find/Jass, Find/Lua          the whole command finder on the same scripts
//   Map/DefaultScan              the window's scan of the largest shared map
//                                (../shared/maps/23_DWC_dwc65.w3x, a 17 MB script):
//                                ScanDriver through MapArchiveReader(systemStormApi()),
//                                rows discarded
//   Map/DeepScan                 deepScanMap of the same map through the same reader
//                                (goal: at most 2 times Map/DefaultScan)
// After the run the ratios are printed, each from figures of this same run. Run it from
// the checkout (the maps are found beside it) or set QUORVELL_MAPS_DIR;
// QUORVELL_BENCH_MAP scans another map instead.
#include "deep/CommandFinder.h"
#include "deep/DeepScan.h"
#include "deep/JassTokenizer.h"
#include "deep/LuaTokenizer.h"
#include "deep/jass/JassParser.h"
#include "map/MapArchiveReader.h"
#include "map/StormApi.h"
#include "scan/ScanDriver.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace quorvell;

constexpr std::size_t kScriptBytes = std::size_t{16} << 20;
constexpr double kTokenizerGoal = 500e6; // bytes per second
constexpr double kMapGoal = 2.0;         // deep scan time / default scan time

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

void ParseJassMap(benchmark::State& state) {
    const std::string& script = benchMapScript();
    if (script.empty()) {
        state.SkipWithError("skipped: the shared maps folder (../shared/maps) or the map is absent");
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

BENCHMARK(ParseJassMap)->Name("Parse/JassMap")->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizeJass)->Name("Tokenize/Jass")->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizeLua)->Name("Tokenize/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(FindJass)->Name("Find/Jass")->Unit(benchmark::kMillisecond);
BENCHMARK(FindLua)->Name("Find/Lua")->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultScan)->Name("Map/DefaultScan")->Unit(benchmark::kMillisecond);
BENCHMARK(DeepScan)->Name("Map/DeepScan")->Unit(benchmark::kMillisecond);

// The console output, plus what the ratios need: each run's time per iteration and
// bytes per second.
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
            seconds_[name] = run.GetAdjustedRealTime();
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end()) {
                bytesPerSecond_[name] = rate->second.value;
            }
        }
    }

    void printRatios() const {
        std::printf("\nRatios of this run:\n");
        for (const char* name : {"Tokenize/Jass", "Tokenize/Lua"}) {
            const auto it = bytesPerSecond_.find(name);
            if (it != bytesPerSecond_.end()) {
                std::printf("  %-14s %7.0f MB/s = %.2f x the goal of %.0f MB/s\n", name,
                            it->second / 1e6, it->second / kTokenizerGoal, kTokenizerGoal / 1e6);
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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
