// Where tests find the shared real maps and the source tree, how they name a path as the
// window's drop target does, and how much memory a test's process has held at most.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvell::testing {

// The folder of real maps beside the checkout (../shared/maps), or nothing when it is
// absent; QUORVELL_MAPS_DIR overrides it.
std::optional<std::filesystem::path> sharedMapsDir();
// The source tree (QUORVELL_SOURCE_DIR, set by CTest).
std::filesystem::path sourceDir();

// The path as the window's drop target delivers it: in the ANSI code page on Windows,
// the bytes as they are elsewhere.
std::string ansiPath(const std::filesystem::path& path);

// The peak resident set of this process image so far (VmHWM), in KiB: unlike getrusage's
// ru_maxrss it starts afresh at exec. -1 where it cannot be read (not Linux).
long peakRssKiB();

} // namespace quorvell::testing
