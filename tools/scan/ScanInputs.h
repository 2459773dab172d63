// The inputs of one run, from its arguments: a file argument is one input as it stands;
// a folder argument is walked, and each map in it (a regular file whose name ends in
// ".w3x" or ".w3m", in any case) is one input, in the byte order of the paths. Links to
// folders are not followed, so a link loop cannot hold the walk; FIFOs, devices and
// folders named like maps are passed over without being opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvell::tools {

struct ScanInput {
    std::filesystem::path path;
    std::string display; // the path as found: the argument, or the folder argument joined
                         // with the path below it
    // Known before any reading: why the input cannot be read (a broken link, a missing
    // file, a FIFO named on the command line, a folder that cannot be listed).
    std::optional<std::string> unreadable;
};

struct ScanInputs {
    std::vector<ScanInput> inputs;
    bool anyFolder = false; // some argument named a folder
};

// Whether `name` ends in ".w3x" or ".w3m", in any case.
bool hasMapExtension(const std::filesystem::path& name);

// `walkFolders`: folder arguments are walked (maps); otherwise a folder argument is an
// input that cannot be read (scripts are named one by one).
ScanInputs collectInputs(const std::vector<std::string>& arguments, bool walkFolders);

} // namespace quorvell::tools
