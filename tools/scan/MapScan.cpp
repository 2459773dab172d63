/*
 * Scans one input of the scanner into a MapReport. A map goes through MapArchiveReader over a
 * wrapper of the archive API that notes whether an archive opened and whether a file had bytes,
 * and those notes decide between ok, "no script" and "not a map". A script file is read whole and
 * given to the chat-command extractor, or to the deep scan with --deep. scanInput is the entry
 * point: it returns the reason already known for an unreadable input and turns out-of-memory into
 * an unreadable report.
 */
#include "tools/scan/MapScan.h"

#include "base/ByteBuffer.h"
#include "base/Memory.h"
#include "deep/DeepScan.h"
#include "map/MapArchiveReader.h"
#include "map/ScriptTranscoder.h"
#include "map/StormApi.h"
#include "scan/ChatCommandExtractor.h"
#include "scan/ScanDriver.h"
#include "tools/scan/Paths.h"

#include <fstream>
#include <limits>

namespace quorvell::tools {

namespace {

// Passes every call on and notes what the scan met: whether an archive opened, and
// whether a script with bytes in it did.
class ObservedStormApi final : public StormApi {
  public:
    // Holds a reference, so `api` must outlive the wrapper.
    explicit ObservedStormApi(StormApi& api) : api_(api) {}

    // Both flags only ever turn true, so one success during a scan is enough.
    bool archiveOpened = false;
    bool scriptFound = false;

    std::int32_t StormPrepare() override { return api_.StormPrepare(); }
    std::uint32_t StormSetLocale(std::uint32_t locale) override {
        return api_.StormSetLocale(locale);
    }
    std::int32_t StormOpenArchive(const char* path, std::uint32_t priority, std::uint32_t flags,
                                  std::uint32_t* archive) override {
        const std::int32_t opened = api_.StormOpenArchive(path, priority, flags, archive);
        archiveOpened = archiveOpened || opened != 0;
        return opened;
    }
    std::int32_t StormOpenFile(std::uint32_t archive, const char* name, std::uint32_t scope,
                               std::uint32_t* file) override {
        return api_.StormOpenFile(archive, name, scope, file);
    }
    std::uint32_t StormGetFileSize(std::uint32_t file, std::uint32_t* sizeHigh) override {
        const std::uint32_t size = api_.StormGetFileSize(file, sizeHigh);
        // The size is read as signed, so a value with its top bit set, such as 0xFFFFFFFF, counts
        // as no bytes.
        scriptFound = scriptFound || static_cast<std::int32_t>(size) > 0;
        return size;
    }
    std::int32_t StormReadFile(std::uint32_t file, void* dest, std::uint32_t count,
                               std::uint32_t* bytesRead, void* overlapped) override {
        return api_.StormReadFile(file, dest, count, bytesRead, overlapped);
    }
    std::int32_t StormCloseFile(std::uint32_t file) override { return api_.StormCloseFile(file); }
    std::int32_t StormCloseArchive(std::uint32_t archive) override {
        return api_.StormCloseArchive(archive);
    }

  private:
    StormApi& api_;
};

// Writes straight into the report's vector. A clear empties it, dropping rows appended before the
// clear.
class CollectingSink final : public ResultSink {
  public:
    explicit CollectingSink(std::vector<ResultRow>& rows) : rows_(rows) {}
    void clearRows() override { rows_.clear(); }
    void appendRow(const ResultRow& row) override { rows_.push_back(row); }

  private:
    std::vector<ResultRow>& rows_;
};

MapReport unreadable(std::string reason) {
    MapReport report;
    report.status = MapStatus::unreadable;
    report.error = std::move(reason);
    return report;
}

MapReport scanMap(const ScanInput& input, StormApi& api, bool deep) {
    // The archive library takes ANSI paths; a path with characters that code page lacks cannot be
    // opened at all.
    const auto libraryPath = libraryPathOf(input.path);
    if (!libraryPath) {
        return unreadable("the path cannot be written in the ANSI code page, which the archive "
                          "library takes");
    }
    MapReport report;
    ObservedStormApi observed(api);
    MapArchiveReader reader(observed);
    const Text path{std::string_view(*libraryPath)};
    bool hasScript = false;
    if (deep) {
        deep::DeepScanResult found = deep::deepScanMap(reader, path);
        report.deepRows = std::move(found.rows);
        hasScript = found.hasScript;
    } else {
        CollectingSink sink(report.rows);
        ScanDriver(reader, sink).scanMapFileInPlace(path);
        // The deep scan reports its own script flag, while the window's scan relies on the file
        // sizes the wrapper saw.
        hasScript = observed.scriptFound;
    }
    // With no archive opened, a reason from unreadableReason makes the input unreadable; without
    // one it is a file that is no map.
    if (!observed.archiveOpened) {
        // No archive: a file that cannot be read, or one that is no map.
        if (auto reason = unreadableReason(input.path)) {
            return unreadable(std::move(*reason));
        }
        report.status = MapStatus::notAMap;
    } else if (!hasScript) {
        report.status = MapStatus::noScript;
    }
    return report;
}

// The comparison is case-sensitive: "x.LUA" is read as JASS.
bool endsWithLua(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0;
}

// The whole stream into `bytes`: one read of the size the file reports, then whatever
// follows (a file that grew, or one whose size cannot be told, such as a pipe).
bool readWhole(std::ifstream& in, std::string& bytes) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg fails on a stream that cannot seek, such as a pipe, so the error state is cleared
    // before the stream is rewound.
    in.clear();
    in.seekg(0, std::ios::beg);
    std::size_t have = 0;
    // The upper bound keeps the size within what one read can take.
    if (size > 0 && size < std::numeric_limits<std::streamsize>::max()) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        have = static_cast<std::size_t>(in.gcount());
        // The fast path ends only when exactly the reported size arrived and nothing follows. A
        // file reported at 10 bytes that now has 12 goes on to the loop, which appends the last 2.
        if (have == bytes.size() && in.peek() == std::char_traits<char>::eof()) {
            return !in.bad();
        }
    }
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    // Reads 64 KiB at a time until end of file or an error, then trims the unused tail.
    while (in.good()) {
        bytes.resize(have + kChunk);
        in.read(bytes.data() + have, static_cast<std::streamsize>(kChunk));
        have += static_cast<std::size_t>(in.gcount());
    }
    bytes.resize(have);
    return !in.bad();
}

MapReport scanScriptFile(const ScanInput& input, InputKind kind, bool deep) {
    std::ifstream in(input.path, std::ios::binary);
    if (!in) {
        // unreadableReason gives the specific cause when it knows one.
        return unreadable(unreadableReason(input.path).value_or("cannot be opened"));
    }
    std::string bytes;
    if (!readWhole(in, bytes)) {
        return unreadable(unreadableReason(input.path).value_or("cannot be read"));
    }
    MapReport report;
    if (deep) {
        // The display name, not the opened path, decides between Lua and JASS.
        const auto language =
            endsWithLua(input.display) ? deep::ScriptLanguage::lua : deep::ScriptLanguage::jass;
        report.deepRows = deep::deepScanScript(bytes, language, {}).rows;
        return report;
    }
    CollectingSink sink(report.rows);
    // A UTF-8 script is first transcoded the way a script from an archive is. An --text file is
    // already in the ANSI code page and is extracted as it is.
    if (kind == InputKind::utf8Script) {
        const Text script = ScriptTranscoder::transcodeScript(ByteBuffer::fromBytes(bytes));
        ChatCommandExtractor::extractChatCommands(script, sink);
    } else {
        ChatCommandExtractor::extractChatCommands(Text(std::string_view(bytes)), sink);
    }
    return report;
}

} // namespace

const char* statusName(MapStatus status) {
    switch (status) {
    case MapStatus::ok:
        return "ok";
    case MapStatus::noScript:
        return "no script";
    case MapStatus::notAMap:
        return "not a map";
    case MapStatus::unreadable:
        return "unreadable";
    }
    // Reached only by a value outside the four statuses.
    return "unreadable";
}

MapReport scanInput(const ScanInput& input, InputKind kind, StormApi& api, bool deep) {
    // A reason found before the scan, for example while walking a folder, is reported without
    // opening anything.
    if (input.unreadable) {
        return unreadable(*input.unreadable);
    }
    try {
        return kind == InputKind::map ? scanMap(input, api, deep)
                                      : scanScriptFile(input, kind, deep);
    } catch (const OutOfMemory& e) {
        MapReport report = unreadable("out of memory (" + std::to_string(e.bytes()) + " bytes)");
        report.outOfMemory = true;
        return report;
    } catch (const std::bad_alloc&) {
        MapReport report = unreadable("out of memory");
        report.outOfMemory = true;
        return report;
    }
}

} // namespace quorvell::tools
