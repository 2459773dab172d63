// Paths as the scanner meets them: arguments, the folders it walks, the names it prints
// and the name it hands the archive library. Arguments and printed names are UTF-8 on
// Windows (the console build takes its arguments in UTF-16) and bytes as they are
// elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvell::tools {

// The path an argument (or a name built from one) names.
std::filesystem::path pathOf(const std::string& argument);

// The path as the scanner prints it.
std::string displayOf(const std::filesystem::path& path);

// The path as the archive library takes it: the ANSI code page on Windows, the bytes as
// they are elsewhere. Nothing when the code page cannot hold the path.
std::optional<std::string> libraryPathOf(const std::filesystem::path& path);

// Why a file cannot be read, in the system's words, or nothing when its first byte
// can be read (an empty file counts as readable).
std::optional<std::string> unreadableReason(const std::filesystem::path& path);

// The name printed in place of a path in the ANSI code page's bytes (the prefix of
// today's TSV rows without --utf8): that form on Windows, the display form elsewhere.
std::string ansiDisplayOf(const std::filesystem::path& path);

} // namespace quorvell::tools
