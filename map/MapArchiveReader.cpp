#include "map/MapArchiveReader.h"

#include "base/Memory.h"

namespace quorvell {

namespace {
// The language identifier of English (United States).
constexpr std::uint32_t kLocaleEnglishUs = 1033;
} // namespace

template <typename Storage>
void MapArchiveReader::read(const Text& mapPath, const Text& innerName, Storage&& storage) {
    std::uint32_t archive = 0;
    std::uint32_t file = 0;

    // Both run on every call: the library may rely on them before each open.
    api_.StormPrepare();
    api_.StormSetLocale(kLocaleEnglishUs);

    if (api_.StormOpenArchive(mapPath.c_str(), 0, 0, &archive) == 0) {
        return; // nothing was opened, so nothing is closed
    }
    if (api_.StormOpenFile(archive, innerName.c_str(), 0, &file) != 0) {
        // The size is taken as signed: a size with the top bit set counts as negative,
        // and gets no storage.
        const auto size = static_cast<std::int32_t>(api_.StormGetFileSize(file, nullptr));
        // The storage is zero-filled, so a short or failed read leaves zeros behind it.
        api_.StormReadFile(file, storage(size), static_cast<std::uint32_t>(size), nullptr, nullptr);
        api_.StormCloseFile(file);
    }
    api_.StormCloseArchive(archive);
}

ByteBuffer MapArchiveReader::readInnerFile(const Text& mapPath, const Text& innerName) {
    ByteBuffer result;
    read(mapPath, innerName, [&result](std::int32_t size) {
        result = ByteBuffer::blank(size);
        return result.data();
    });
    return result;
}

void MapArchiveReader::readInnerFile(const Text& mapPath, const Text& innerName,
                                     std::string& bytes) {
    bytes.clear();
    read(mapPath, innerName, [&bytes](std::int32_t size) -> std::uint8_t* {
        if (size <= 0) {
            return nullptr;
        }
        const auto n = static_cast<std::size_t>(size);
        if (bytes.capacity() < n) {
            // A fresh block: the advice has to come before its pages are first touched.
            std::string fresh;
            fresh.reserve(n);
            adviseLargePages(fresh.data(), n);
            bytes = std::move(fresh);
        }
        bytes.resize(n);
        return reinterpret_cast<std::uint8_t*>(bytes.data());
    });
}

} // namespace quorvell
