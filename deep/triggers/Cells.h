// The player and match cells of a registration row, read from the script's bytes.
//
// An argument's text is what is written from its first token to its last (the closing
// brackets it opened included, so a call a later statement cut short stops at its own
// last token), with each run of whitespace and line breaks made one space. A player argument that
// is exactly `Player(<integer literal>)` gives the window's label instead: "玩家" and the window's
// reading of the text between the brackets plus one; its registration's match cell is then the
// window's flag text: the bytes after the third argument's comma up to the first `)` after it,
// leading spaces (U+0020, U+3000) removed, trailing kept. So each row the window shows is among the
// deep rows as it is.
#pragma once

#include "deep/triggers/SyntaxQueries.h"

#include <optional>
#include <string>

namespace quorvell::deep::triggers {

// Nodes read to find where an argument ends; a longer argument is cut to its first token.
inline constexpr std::uint32_t kMaxArgumentTokens = 4096;

std::string writtenText(const SyntaxTree& tree, NodeIndex argument);

// The window's label for exactly `Player(<integer literal>)`.
std::optional<std::string> windowPlayerLabel(const SyntaxTree& tree, NodeIndex argument);

// The window's flag text of the native's call.
std::string windowMatchText(const SyntaxTree& tree, NodeIndex nativeCall);

} // namespace quorvell::deep::triggers
