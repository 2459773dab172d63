// Where an archive's bytes come from: the map file, read piece by piece with
// positioned reads, or bytes already in memory (tests and fuzzing). Only what a read
// asks for is read, so an open archive holds its tables rather than its file. Reads
// may come from several threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace storm {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // The size in bytes, fixed when the source was made.
    std::uint64_t size() const { return size_; }
    // Reads exactly `out.size()` bytes at `offset`; false when they are not all inside
    // the source or the read fails (`out` may then hold a part of them).
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // The bytes the reads so far have delivered.
    std::uint64_t bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }

  protected:
    explicit ByteSource(std::uint64_t size) : size_(size) {}

  private:
    // Reads `out.size()` bytes at `offset`, which the caller has checked lie inside.
    virtual bool readInside(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

    std::uint64_t size_;
    mutable std::atomic<std::uint64_t> bytesRead_{0};
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::vector<std::uint8_t> bytes);

  private:
    bool readInside(std::uint64_t offset, std::span<std::uint8_t> out) const override;

    std::vector<std::uint8_t> bytes_;
};

class FileSource final : public ByteSource {
  public:
    // The regular file at `path` (NUL-ended, in the system's code page), open for
    // reading; nothing when it cannot be opened, is no regular file (a folder, a FIFO,
    // a device) or is larger than `maxSize` bytes.
    static std::unique_ptr<FileSource> open(const char* path, std::uint64_t maxSize);

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using FilePtr = std::unique_ptr<std::FILE, Closer>;

    FileSource(FilePtr file, std::uint64_t size);
    bool readInside(std::uint64_t offset, std::span<std::uint8_t> out) const override;

    FilePtr file_;
    mutable std::mutex lock_; // one seek-and-read at a time
};

} // namespace storm
