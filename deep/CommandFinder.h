// The command finder: every chat command a map script answers to, JASS or Lua.
//
// The script is read as UTF-8 up to its first NUL byte. A script that names neither
// TriggerRegisterPlayerChatEvent nor GetEventPlayerChatString has no rows and is not
// parsed. Otherwise it goes through the stages, each in its own folder:
//   parse          deep/jass, deep/lua: one syntax tree (deep/syntax/SyntaxTree.h);
//   graph, flow    deep/flow: functions, calls and references, and the values every
//                  string expression can hold; what meets the chat (flow/ChatUses.h);
//   triggers, rows deep/triggers: handlers, players, reachability, the rows.
// Every stage is bounded (each names its limits): past a bound a value is unknown and
// gives no row, and time and memory stay near linear in the script's size. Every string
// of a row is valid UTF-8 (malformed bytes read as U+FFFD, utf8::sanitized). Rows come in
// script order of their anchors, one per text.
//
// Texts. A command is always a text of the script or of its string table, or a join of
// them (also case-changed by StringCase / string.lower / string.upper): literals,
// constants, globals, locals (with or without an initial value), array elements and Lua
// table fields (any index: a registration in a loop over an array counts every text the
// array can hold), values passed as arguments and returned, and a text that is exactly
// "TRIGSTR_" and digits, looked up in the map's string table (war3map.wts; a missing
// entry gives no row; a TRIGSTR literal in a comparison is compared as written). Anything
// the flow cannot bound gives no row: no text is made up. A variable holds every value it
// is given, except that a local read after an assignment that surely ran last (none
// inside a block between them, none in a loop around the read) holds that one's value:
// `set s = SubString(s, 1, StringLength(s))` then `s == "kick"` compares a piece.
//
// Kinds:
//   registered  a text a chat event is registered for (TriggerRegisterPlayerChatEvent,
//               directly or through wrappers at any depth; anchored at the outermost call).
//   dispatch    a registration of "" (every message), or one whose trigger's handlers go
//               on to compare the message (as a whole or its start; pieces further in only
//               for a catch-all text of no letters or digits, like "-"): where commands
//               enter, not a command of its own. A command whose handler only reads its
//               arguments (`-cam 2000 lock`) stays registered.
//   compared    a text the whole message is compared with (==, !=, ~=, either side; a
//               helper predicate called with the message; a handler table looked up with it,
//               `t[m]`, or a map's `m:get(k)` / `m:has(k)` whose keys `m:set(k, v)` gave).
//   prefix      a text the start of the message (or its first word) is compared with:
//               SubString(m, 0, n), SubStringBJ(m, 1, n), m:sub(1, n), string.find(m, "^..."),
//               string.find(m, "...", 1, true) == 1, m:match("^(%S+)"), m:match("^-%a+"),
//               m:match("^(%-%w+)"), the first of its words (gmatch, a split, a table the
//               words were put in with table.insert, or that a split helper returns),
//               __TS__StringStartsWith, and the like.
//   part        a text compared with a piece of the message that does not start at its
//               start (a later word, SubString at another or an unknown offset, a capture
//               that opens further in: m:match("^-(%w+)"), a plain string.find).
// GetEventPlayerChatStringMatched() is the registered text that fired, not what the player
// typed: it adds nothing. StringHash comparisons, comparisons with the empty text and
// comparisons with anything that is not the message give no row.
//
// Script structure (also in scripts optimizers left without whitespace):
//   JASS  a function starts at `takes` when the two words before it are its name and a
//         word that is `function` or ends in it: `function f takes`, and also glued
//         `endfunctionfunction f takes` (maximal munch reads `endfunctionfunction` as
//         one word, which both ends the function before and, by this rule, starts the
//         next). It ends at `endfunction`, at a word glued to it (`endfunctionfunction`,
//         `returnendfunction`), or where the next function starts. A statement word
//         (`call`, `set`, `if`, `return`, ...) closes brackets an earlier line left open.
//         A bare CR separates statements as a line break does.
//   Lua   Lua 5.3 (`//`, bitwise operators, `goto`); statements need no separator.
// A statement that does not parse is given up and the next one is read; nesting deeper
// than syntax::kMaxDepth is given up as a whole.
//
// Each row:
//   player    registration rows: the player argument (a wrapper's: the argument given
//             at the outermost call that supplies it) as written, each run of whitespace
//             and line breaks made one space. Exactly `Player(<integer literal>)` gives
//             what the window shows instead: "玩家" and the window's reading of the number
//             plus one. Empty for comparison rows.
//   match     registration rows: the exact-match argument as written, whitespace made one
//             space like the player's. When the player is `Player(<integer literal>)` and
//             the flag is the native's own argument, the window's flag text: the bytes
//             after the third argument's comma up to the first `)` after it, leading
//             spaces removed, trailing kept. So every row the window shows is among the
//             registered and dispatch rows as it is. Empty for comparison rows.
//   function  the enclosing function (JASS its name; Lua its header path, e.g. `a.b:c`,
//             or the assigned path for `a.b = function`); anonymous functions take the
//             nearest named one outside; top-level code gives "".
//   line      1-based; LF, CRLF and a bare CR each end one line. A registration's line
//             is its (outermost) callee's, a comparison's its operator's or call's.
//   handler   the function the registration's trigger runs (its first action, else its
//             first condition: TriggerAddAction, TriggerAddCondition with Condition or
//             Filter, their Lua forms and wrappers); for a comparison, the handler of the
//             first registration that leads to it. Empty when unknown.
//   players   1-based, ascending: Player(3) is {4}; Player(i) or ConvertedPlayer(i) in a
//             loop whose bounds are known (JASS `set i = 0` ... `exitwhen i > 11`, Lua
//             `for i = 0, 11`) gives each, as does an element ps[i] of a table every
//             store to which is `ps[k] = Player(k)` (or apart by a constant); a
//             comparison takes the union of the players of
//             the registrations that lead to it (deep/triggers/Players.h). Empty when
//             unknown (also when any leading registration's are).
//   reachable false when the code holding the row runs from no entry point: JASS `main`
//             and `config`, Lua top-level code (and `main`, `config`), and what they reach
//             through calls, functions named as values, triggers run (TriggerExecute, ...)
//             and ExecuteFunc (a name made while the map runs reaches every function it
//             can start with: deep/triggers/Reachability.h). A function
//             nothing calls or names, and a handler never attached to a trigger, are not
//             reachable; a registration whose trigger has no handler still is a row.
//   anyCase   the message is case-folded before the comparison (StringCase(m, false),
//             string.lower, m:lower()).
#pragma once

#include "deep/CommandRow.h"
#include "deep/TriggerStrings.h"

#include <string_view>
#include <vector>

namespace quorvell::deep {

std::vector<CommandRow> findCommands(std::string_view script, ScriptLanguage language,
                                     const TriggerStrings& strings);

} // namespace quorvell::deep
