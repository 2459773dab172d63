// What the scanner needs of the console it runs in.
#pragma once

#include <string>
#include <vector>

namespace quorvell::tools {

// The arguments after the program's name: on Windows taken in UTF-16, so that any path
// can be named, and passed on in UTF-8; elsewhere the bytes as they are.
std::vector<std::string> programArguments(int argc, char** argv);

// Whether standard error is a terminal, where a progress line may be drawn.
bool stderrIsTerminal();

// Standard output carries bytes as they are: no newline translation on Windows.
void useBinaryStandardOutput();

} // namespace quorvell::tools
