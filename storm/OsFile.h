// The few file calls the C library leaves to each system: whether a path names a
// regular file (checked before opening it, so that a FIFO cannot block the open),
// the size of an open file, and 64-bit positioning.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace storm {

// Whether `path` (NUL-ended, in the system's code page) names a regular file.
bool isRegularFile(const char* path);
// The size of the open `file`, or nothing when it is no regular file.
std::optional<std::uint64_t> regularFileSize(std::FILE* file);
// Moves `file` to `offset` bytes from its start.
bool seekTo(std::FILE* file, std::uint64_t offset);

} // namespace storm
