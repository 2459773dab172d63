// LuaPatterns: what a Lua pattern says about the text it matches, as far as a literal
// says it: the literal the pattern starts with (escapes undone) and how it is anchored.
#pragma once

#include "deep/flow/Values.h"

#include <string>
#include <string_view>

namespace quorvell::deep::flow {

struct PatternText {
    bool found = false; // false: the pattern gives no row
    std::string text;   // the literal every match starts with (or is, or holds)
    Shape shape = 0;    // kWhole: the match is exactly text; kStart: starts with it;
                        // kPiece: holds it somewhere
};

// `^-cam` -> start "-cam"; `^-cam$` -> whole "-cam"; `^%-gg%s` -> start "-gg"; `-x` ->
// piece "-x"; `^-c?am`, `^[-!]cam` -> nothing (the literal start would be shorter than
// any command: at least two bytes must stand before the first magic item), `a.b` ->
// nothing (an unanchored pattern counts only when it is all literal). With `plain`
// (string.find's fourth argument true) the pattern is a literal held anywhere. With
// `atStart` (a find whose result is compared with 1: the match begins at the first byte)
// the pattern is anchored as if it began with `^`, and a plain one is the start.
PatternText patternText(std::string_view pattern, bool plain, bool atStart = false);

// Whether string.match with `pattern` gives the first word of its subject (the first
// value it returns): a run of non-spaces (`%S+`, `[^%s]+`, `[^ ]+`), anchored or not,
// as the first capture (`^(%S+)%s*(.*)$`) or as the whole pattern (`^%S+`).
bool matchesFirstWord(std::string_view pattern);

// What the first value string.match returns (its first capture, or the whole match when
// there is none) holds of its subject: kStart when it begins at the subject's first byte
// (an anchored pattern with no capture or whose first capture opens at the anchor, and
// the first-word forms above: `^(%-%w+)`, `^-%a+`, `^(%S+)`), kPiece when it begins
// elsewhere (`^-(%w+)`, `(%d+)`), 0 when it is a position capture `()`, a number.
Shape matchFirstValue(std::string_view pattern);

} // namespace quorvell::deep::flow
