/*
 * On Windows, argv is ignored. The UTF-16 command line is split again and each argument after the
 * program name is converted to UTF-8. Standard error's terminal check uses the C runtime's
 * _isatty, and standard output is put in binary mode so LF is written unchanged.
 */
#include "tools/scan/Console.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace quorvell::tools {

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // With a length of -1 the count includes the NUL, so "a" needs 2 bytes. At least one byte
        // is kept, so the resize below drops the NUL, or leaves an empty argument when the
        // conversion fails.
        std::string arg(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
        if (bytes > 0) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
        }
        arg.resize(arg.size() - 1);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}

bool stderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void useBinaryStandardOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace quorvell::tools
