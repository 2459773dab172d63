// Our inflater against zlib's, measured in the same run; the ratios (ours / zlib,
// real time) are printed at the end. Goal: every ratio at most 1.0.
//   <input>/ours        storm::inflateZlib on each sector, into its sector size
//   <input>/zlib        zlib as the reader used it: a stream set up, inflated and
//                       ended per sector (header checked by hand, raw deflate)
//   <input>/zlib-reset  zlib's best case: one stream reset between sectors
// Inputs:
//   Script      the 17 MB script (war3map.j) of 23_DWC_dwc65.w3x, the largest shared
//               map, as it is stored: that archive's sectors are 32 MiB, so the whole
//               script is one zlib stream
//   Script4k    the same script cut into 4 KiB sectors, each compressed by zlib at its
//               default level: the sector size of most maps
//   MapSectors  every zlib sector of every shared map, as stored
// Without the maps folder, Script and Script4k use a generated script of the same size
// and MapSectors is skipped. Run it from the checkout (the maps are found beside it)
// or set QUORVELL_MAPS_DIR.
#include "storm/Archive.h"
#include "storm/Inflate.h"

#include "tests/storm/ZlibSectors.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using quorvell::testing::ZlibSector;

const char* const kScriptMapName = "23_DWC_dwc65.w3x";
constexpr std::size_t kGeneratedScriptSize = 17u * 1000 * 1000;
constexpr std::size_t kSectorSize = 4096;

// Script-like lines with repeats, as the maps' scripts are.
std::vector<std::uint8_t> generatedScript() {
    static const char* const pieces[] = {"call TriggerRegisterPlayerChatEvent(gg_trg_",
                                         "Player(",
                                         "), \"-",
                                         "\", true)\r\n",
                                         "function Trig_",
                                         "_Actions takes nothing returns nothing\r\n",
                                         "    local integer i = ",
                                         "    set udg_",
                                         " = ",
                                         "    if ( ",
                                         " ) then\r\n",
                                         "    endif\r\n",
                                         "endfunction\r\n",
                                         "GetTriggerUnit()",
                                         "GetUnitTypeId(",
                                         "0x",
                                         "'h00",
                                         "1",
                                         "25",
                                         "300",
                                         "Melee",
                                         "    call DisplayTextToPlayer(GetLocalPlayer(), 0, 0, \"",
                                         "//===========\r\n"};
    std::mt19937 rng(7);
    std::vector<std::uint8_t> script;
    script.reserve(kGeneratedScriptSize + 128);
    while (script.size() < kGeneratedScriptSize) {
        const char* piece = pieces[rng() % std::size(pieces)];
        script.insert(script.end(), piece, piece + std::strlen(piece));
        if (rng() % 4 == 0) {
            const std::string number = std::to_string(rng() % 100000);
            script.insert(script.end(), number.begin(), number.end());
        }
    }
    script.resize(kGeneratedScriptSize);
    return script;
}

ZlibSector compressed(const std::uint8_t* data, std::size_t size) {
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION);
    packed.resize(packedSize);
    return {std::move(packed), size};
}

struct Input {
    std::vector<ZlibSector> sectors;
    std::size_t bytes = 0; // inflated
    std::string label;
};

Input makeInput(std::vector<ZlibSector> sectors, std::string label) {
    Input in{std::move(sectors), 0, std::move(label)};
    for (const ZlibSector& s : in.sectors) {
        in.bytes += s.size;
    }
    in.label += ", " + std::to_string(in.sectors.size()) + " sectors";
    return in;
}

std::optional<storm::Archive> scriptMap() {
    const auto dir = quorvell::testing::sharedMapsDir();
    if (!dir) {
        return std::nullopt;
    }
    return storm::Archive::open((*dir / kScriptMapName).string().c_str());
}

// The script as one stream: as stored in the map, or the generated one compressed whole.
const Input& script() {
    static const Input in = [] {
        if (const auto archive = scriptMap()) {
            auto sectors = quorvell::testing::zlibSectorsOf(*archive, "war3map.j");
            if (!sectors.empty()) {
                return makeInput(std::move(sectors), std::string(kScriptMapName) + " war3map.j");
            }
        }
        const auto text = generatedScript();
        return makeInput({compressed(text.data(), text.size())}, "generated script");
    }();
    return in;
}

// The script in 4 KiB sectors.
const Input& script4k() {
    static const Input in = [] {
        std::vector<std::uint8_t> text;
        std::string label = "generated script";
        if (const auto archive = scriptMap()) {
            if (auto content = archive->readFile("war3map.j", 0)) {
                text = std::move(*content);
                label = std::string(kScriptMapName) + " war3map.j";
            }
        }
        if (text.empty()) {
            text = generatedScript();
        }
        std::vector<ZlibSector> sectors;
        for (std::size_t at = 0; at < text.size(); at += kSectorSize) {
            sectors.push_back(
                compressed(text.data() + at, std::min(kSectorSize, text.size() - at)));
        }
        return makeInput(std::move(sectors), label + " in 4 KiB sectors");
    }();
    return in;
}

// Every zlib sector of the shared maps; none without them.
const Input& mapSectors() {
    static const Input in = [] {
        std::vector<ZlibSector> sectors;
        if (const auto dir = quorvell::testing::sharedMapsDir()) {
            for (const auto& entry : std::filesystem::directory_iterator(*dir)) {
                auto found = quorvell::testing::zlibSectorsOfMap(entry.path());
                std::move(found.begin(), found.end(), std::back_inserter(sectors));
            }
        }
        return makeInput(std::move(sectors), "the shared maps");
    }();
    return in;
}

bool ours(const ZlibSector& sector, std::uint8_t* out) {
    return storm::inflateZlib(sector.stream.data(), sector.stream.size(), out, sector.size)
               .status == storm::DecompressStatus::ok;
}

// What the reader did before it had its own inflater.
bool zlibPerSector(const ZlibSector& sector, std::uint8_t* out) {
    if (sector.stream.size() < 2) {
        return false;
    }
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        return false;
    }
    // zlib's interface is not const-correct; it never writes through next_in.
    z.next_in = const_cast<Bytef*>(sector.stream.data() + 2);
    z.avail_in = static_cast<uInt>(sector.stream.size() - 2);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(sector.size);
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END || z.avail_out == 0;
}

bool zlibReset(const ZlibSector& sector, std::uint8_t* out) {
    static z_stream z = [] {
        z_stream s{};
        inflateInit2(&s, -15);
        return s;
    }();
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(sector.stream.data() + 2);
    z.avail_in = static_cast<uInt>(sector.stream.size() - 2);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(sector.size);
    const int rc = inflate(&z, Z_FINISH);
    return rc == Z_STREAM_END || z.avail_out == 0;
}

using InflateFn = bool (*)(const ZlibSector&, std::uint8_t*);

// Ours gives zlib's bytes on every sector.
bool sameOutput(const Input& in) {
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    for (const ZlibSector& s : in.sectors) {
        a.assign(s.size, 0);
        b.assign(s.size, 0);
        if (ours(s, a.data()) != zlibPerSector(s, b.data()) || a != b) {
            return false;
        }
    }
    return true;
}

using InputFn = const Input& (*)();

void BM_Inflate(benchmark::State& state, InputFn inputOf, InflateFn inflateSector) {
    const Input& in = inputOf();
    if (in.sectors.empty()) {
        state.SkipWithError("skipped: the real maps (../shared/maps) are not present");
        return;
    }
    // Checked once per input, before it is timed.
    static std::map<const Input*, bool> checked;
    if (!checked.contains(&in)) {
        checked[&in] = sameOutput(in);
    }
    if (!checked[&in]) {
        state.SkipWithError("our output differs from zlib's");
        return;
    }
    state.SetLabel(in.label);
    std::vector<std::uint8_t> out(1u << 16);
    for (auto _ : state) {
        for (const ZlibSector& s : in.sectors) {
            if (s.size > out.size()) {
                out.resize(s.size);
            }
            benchmark::DoNotOptimize(inflateSector(s, out.data()));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.bytes));
}

// Prints each run as usual, then the ratio of "<input>/ours" to every other run of the
// same input, in real time and in CPU time (on a busy machine the CPU time is steadier).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                times_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                      run.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        std::printf("\nours / zlib, same run:           real time   CPU time\n");
        for (const auto& [name, time] : times_) {
            const auto slash = name.find('/');
            const auto mine = times_.find(name.substr(0, slash) + "/ours");
            if (name.substr(slash + 1) == "ours" || mine == times_.end() || time.real <= 0 ||
                time.cpu <= 0) {
                continue;
            }
            std::printf("  %-28s %9.2f %10.2f\n", name.c_str(), mine->second.real / time.real,
                        mine->second.cpu / time.cpu);
        }
    }

  private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::pair<const char*, InputFn> inputs[] = {
        {"Script", script}, {"Script4k", script4k}, {"MapSectors", mapSectors}};
    const std::pair<const char*, InflateFn> inflaters[] = {
        {"ours", ours}, {"zlib", zlibPerSector}, {"zlib-reset", zlibReset}};
    for (const auto& [inputName, inputOf] : inputs) {
        for (const auto& [inflaterName, inflateSector] : inflaters) {
            benchmark::RegisterBenchmark((std::string(inputName) + "/" + inflaterName).c_str(),
                                         BM_Inflate, inputOf, inflateSector)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
