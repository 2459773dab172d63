#include "storm/ByteSource.h"

#include "storm/OsFile.h"

#include <cstring>

namespace storm {

bool ByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        return false;
    }
    if (out.empty()) {
        return true;
    }
    if (!readInside(offset, out)) {
        return false;
    }
    bytesRead_.fetch_add(out.size(), std::memory_order_relaxed);
    return true;
}

MemorySource::MemorySource(std::vector<std::uint8_t> bytes)
    : ByteSource(bytes.size()), bytes_(std::move(bytes)) {}

bool MemorySource::readInside(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::memcpy(out.data(), bytes_.data() + static_cast<std::size_t>(offset), out.size());
    return true;
}

std::unique_ptr<FileSource> FileSource::open(const char* path, std::uint64_t maxSize) {
    // Checked before the open, which would wait for a writer on a FIFO.
    if (path == nullptr || !isRegularFile(path)) {
        return nullptr;
    }
    // fopen takes the path in the system's code page on Windows, as the callers give it.
    FilePtr file(std::fopen(path, "rb"));
    if (!file) {
        return nullptr;
    }
    const auto size = regularFileSize(file.get());
    if (!size || *size > maxSize) {
        return nullptr;
    }
    // Unbuffered: every read goes straight into the caller's buffer, and no more of the
    // file is read than was asked for.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return std::unique_ptr<FileSource>(new FileSource(std::move(file), *size));
}

FileSource::FileSource(FilePtr file, std::uint64_t size)
    : ByteSource(size), file_(std::move(file)) {}

bool FileSource::readInside(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::lock_guard guard(lock_);
    std::clearerr(file_.get()); // a failed read before does not fail this one
    if (!seekTo(file_.get(), offset)) {
        return false;
    }
    return std::fread(out.data(), 1, out.size(), file_.get()) == out.size();
}

} // namespace storm
