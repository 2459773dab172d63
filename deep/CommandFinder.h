// The command finder: every chat command a map script answers to, JASS or Lua.
//
// The script is read as UTF-8 up to its first NUL byte, in one pass over its tokens
// (Lua: a second pass when it has wrappers, see below), in time and memory linear in its
// size. Every string of a row is valid UTF-8: malformed bytes read as U+FFFD
// (utf8::sanitized). Rows come in script order.
//
// Registered commands: every call of TriggerRegisterPlayerChatEvent(t, player, text,
// exact), wherever it stands (`call`, `set x =`, Lua without `call`). Its text counts
// when it resolves:
//   - a string literal, or literals and names joined with `+` (JASS) or `..` (Lua);
//   - a name resolves when it is a global defined once with such a value and never
//     assigned anywhere else: JASS a `string` global given its value in a globals block
//     (a `set`, or a `local` of the same name anywhere, counts as another assignment);
//     Lua an assignment or `local` in top-level code (outside every named function: the
//     anonymous functions bundlers wrap modules in count as top level; a `for` name, a
//     multiple assignment or any assignment in a function counts as another). A
//     function's parameter of that name hides the global. Names in a global's value
//     resolve the same way, at most eight levels deep.
//   - a text that is exactly "TRIGSTR_" and digits is looked up in the map's string
//     table (war3map.wts) by number; a missing entry gives no row.
// Anything else (a local, a call, a parameter) gives no row: no text is made up.
//
// Wrappers (one level): a named function that passes one of its parameters on as the
// native's text is a wrapper, and each later call of it whose argument there resolves
// is a registration, anchored at that call. A Lua method `function A:b(...)` has the
// implicit parameter `self` first; a call `obj:m(a, b)` passes obj as the first.
// A Lua call matches a wrapper by its dotted path (`A.b`), or by its last part (`m` in
// `x.y:m(...)`) when exactly one function of the script ends in that part. JASS calls a
// function only below its definition, so one pass sees every wrapper before its calls;
// Lua scripts with wrappers are read twice.
//
// Compared commands: a string literal compared (`==`, `!=`/`~=`, either side) with the
// chat message, read through
//   GetEventPlayerChatString()                    kind compared
//   SubString(s, 0, n), SubStringBJ(s, 1, n)      kind prefix (any n)
//   StringCase(s, false)                          the same kind, anyCase
// nested in any order, in brackets, or through a variable the same function set from one
// of these (`local string s = ...`, `set s = ...`, Lua `local s = ...`), until it is set
// to something else. A getter - a named function that returns one of these - counts as
// the chat message at the calls below its definition (one level, like wrappers).
// GetEventPlayerChatStringMatched() is the registered text that fired, not what the
// player typed: comparing it adds nothing, so it is not read. StringHash comparisons do
// not resolve. Literals compared with the empty string give no row (no message is empty).
// A TRIGSTR literal in a comparison is compared as written: `==` does not look it up.
//
// Script structure (also in scripts optimizers left without whitespace):
//   JASS  a function starts at `takes` when the two words before it are its name and a
//         word that is `function` or ends in it: `function f takes`, and also glued
//         `endfunctionfunction f takes` (maximal munch reads `endfunctionfunction` as
//         one word, which both ends the function before and, by this rule, starts the
//         next). It ends at `endfunction`, at a word glued to it (`endfunctionfunction`,
//         `returnendfunction`), or where the next function starts. A statement word
//         (`call`, `set`, `if`, `return`, ...) closes brackets an earlier line left open.
//   Lua   `function`, `do`, `if` and `repeat` open a block, `end` and `until` close one;
//         statements need no separator.
// Brackets are followed 1,024 deep (what lies deeper gives no rows), Lua functions 256
// deep (deeper ones count as part of the 256th).
//
// Each row:
//   player   registered: exactly `Player(<integer literal>)` gives what the window shows
//            ("玩家" and the window's reading of the number plus one); any other argument
//            its text as written, without the blanks around it. A wrapper that passes its
//            player parameter on (the argument names exactly one of its parameters:
//            `p`, `p.handle`, `users[p]`) takes the caller's argument instead.
//   match    registered: the window's flag text: the bytes after the third argument's
//            comma up to the first `)` after it, leading spaces removed, trailing kept.
//            A wrapper passing its flag parameter on takes the caller's argument as
//            written, up to the comma or bracket after it.
//   function the enclosing named function (JASS its name; Lua its header path, e.g.
//            `a.b:c`, or the assigned path for `a.b = function`); anonymous functions
//            take the nearest named one outside; top-level code gives "".
//   line     1-based; LF, CRLF and a bare CR each end one line. A registration's line is
//            its callee's, a comparison's its operator's.
// Compared rows leave player and match empty. Registered rows keep the empty text
// (a registration for every message).
#pragma once

#include "deep/CommandRow.h"
#include "deep/TriggerStrings.h"

#include <string_view>
#include <vector>

namespace quorvell::deep {

std::vector<CommandRow> findCommands(std::string_view script, ScriptLanguage language,
                                     const TriggerStrings& strings);

} // namespace quorvell::deep
