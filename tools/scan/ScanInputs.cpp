/*
 * Turns command-line arguments into an ordered list of scan inputs. collectInputs checks each
 * argument with a status call that follows links. A file becomes one input. A folder is walked by
 * walkFolder with an explicit stack, and what it finds is sorted by display before being appended.
 * Anything else becomes an input already marked unreadable. Problems found before any reading (a
 * missing path, a folder that cannot be listed, a broken link) are recorded on the input instead
 * of stopping the run, so each argument keeps its place.
 */
#include "tools/scan/ScanInputs.h"

#include "tools/scan/Paths.h"

#include <algorithm>
#include <system_error>

namespace quorvell::tools {

namespace fs = std::filesystem;

namespace {

// Compares the last ending.size() characters of name with ending, folding only ASCII A-Z to lower
// case; e.g. "Map.W3X" against ".w3x" compares ".W3X" and matches.
bool endsWithInAnyCase(const std::string& name, std::string_view ending) {
    // Without this guard the start iterator would fall before name.begin().
    if (name.size() < ending.size()) {
        return false;
    }
    return std::equal(ending.begin(), ending.end(),
                      name.end() - static_cast<std::ptrdiff_t>(ending.size()), [](char a, char b) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

ScanInput unreadableInput(const fs::path& path, const std::string& display, std::string reason) {
    return ScanInput{path, display, std::move(reason)};
}

// Every map below `root`, its display built on `rootDisplay`, in no particular order.
void walkFolder(const fs::path& root, std::vector<ScanInput>& found) {
    // An explicit stack instead of recursion, so a deep tree cannot exhaust the call stack; the
    // visit order is therefore arbitrary.
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) {
            found.push_back(unreadableInput(folder, displayOf(folder), ec.message()));
            continue;
        }
        // An error while advancing stays in ec and is reported for the whole folder after the
        // loop, alongside what was already found.
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            std::error_code typeError;
            // symlink_status describes the entry itself, so a link to a folder is never
            // is_directory here and is not pushed, which keeps link loops out of the walk.
            const fs::file_status own = entry.symlink_status(typeError);
            if (typeError) {
                continue; // gone since the folder was listed
            }
            if (fs::is_directory(own)) {
                pending.push_back(entry.path()); // walked whatever its name
                continue;
            }
            if (!hasMapExtension(entry.path().filename())) {
                continue;
            }
            if (fs::is_symlink(own)) {
                std::error_code targetError;
                const fs::file_status target = fs::status(entry.path(), targetError);
                if (targetError || !fs::exists(target)) {
                    found.push_back(
                        unreadableInput(entry.path(), displayOf(entry.path()), "broken link"));
                    continue;
                }
                if (!fs::is_regular_file(target)) {
                    continue; // a link to a folder is not followed, nor one to a device
                }
            } else if (!fs::is_regular_file(own)) {
                continue; // FIFOs, devices, sockets
            }
            found.push_back(ScanInput{entry.path(), displayOf(entry.path()), std::nullopt});
        }
        if (ec) {
            found.push_back(unreadableInput(folder, displayOf(folder), ec.message()));
        }
    }
}

} // namespace

bool hasMapExtension(const fs::path& name) {
    const std::string text = displayOf(name);
    return endsWithInAnyCase(text, ".w3x") || endsWithInAnyCase(text, ".w3m");
}

ScanInputs collectInputs(const std::vector<std::string>& arguments, bool walkFolders) {
    ScanInputs result;
    for (const std::string& argument : arguments) {
        const fs::path path = pathOf(argument);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec); // an argument's link is followed
        // Only a failure that leaves no existing status is unreadable here; a status that exists
        // but has an unknown type falls through to the not-a-regular-file case.
        if (ec && !fs::exists(status)) {
            result.inputs.push_back(unreadableInput(path, argument, ec.message()));
            continue;
        }
        if (fs::is_directory(status)) {
            if (!walkFolders) {
                result.inputs.push_back(unreadableInput(path, argument, "is a folder"));
                continue;
            }
            result.anyFolder = true;
            std::vector<ScanInput> found;
            walkFolder(path, found);
            // The walk order is arbitrary, so sorting by display gives each folder's maps and
            // unreadable entries a fixed order; the arguments themselves keep their command-line
            // order.
            std::sort(found.begin(), found.end(),
                      [](const ScanInput& a, const ScanInput& b) { return a.display < b.display; });
            std::move(found.begin(), found.end(), std::back_inserter(result.inputs));
            continue;
        }
        if (!fs::is_regular_file(status)) {
            result.inputs.push_back(unreadableInput(path, argument, "not a regular file"));
            continue;
        }
        result.inputs.push_back(ScanInput{path, argument, std::nullopt});
    }
    return result;
}

} // namespace quorvell::tools
