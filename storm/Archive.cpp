/*
 * Builds an Archive by finding a header in a byte source and loading its tables, then hands
 * inner-file reads to the archive-file reader with the block entry picked by index. fromBytes and
 * open wrap their input as a source and share fromSource.
 */
#include "storm/Archive.h"

#include "storm/ArchiveFile.h"

namespace storm {

// tables_ is built from *source_ and header_, which works because members are set in declaration
// order: source_, header_, then tables_.
Archive::Archive(std::unique_ptr<ByteSource> source, const ArchiveHeader& header)
    : source_(std::move(source)), header_(header), tables_(*source_, header_) {}

std::optional<Archive> Archive::fromSource(std::unique_ptr<ByteSource> source) {
    const auto header = findArchiveHeader(*source);
    if (!header) {
        return std::nullopt;
    }
    return Archive(std::move(source), *header);
}

std::optional<Archive> Archive::fromBytes(std::vector<std::uint8_t> bytes) {
    return fromSource(std::make_unique<MemorySource>(std::move(bytes)));
}

std::optional<Archive> Archive::open(const char* path) {
    auto file = FileSource::open(path, kMaxArchiveFileSize);
    if (!file) {
        return std::nullopt;
    }
    return fromSource(std::move(file));
}

std::optional<std::vector<std::uint8_t>> Archive::readFile(std::string_view name,
                                                           std::uint16_t locale) const {
    // An entry that fails to locate or decode falls through to the next candidate; the first
    // success wins.
    for (const std::uint32_t index : tables_.candidates(name, locale)) {
        if (auto content = readArchiveFile(*source_, header_, tables_.blocks()[index], name)) {
            return content;
        }
    }
    return std::nullopt;
}

bool Archive::locatable(std::uint32_t index, std::string_view name) const {
    // `index` is expected to come from candidates(), as blocks() is indexed directly.
    return archiveFileLocatable(*source_, header_, tables_.blocks()[index], name);
}

bool Archive::decode(std::uint32_t index, std::string_view name,
                     std::span<std::uint8_t> out) const {
    return decodeArchiveFile(*source_, header_, tables_.blocks()[index], name, out);
}

} // namespace storm
