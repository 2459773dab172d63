// A Lua map script of any size, made by repeating realistic code with numbered names:
// World Editor trigger output, a TypeScript-to-Lua bundle (module wrappers, `__TS__`
// helpers, classes with methods, string splitting, `goto continue`) and hand-written
// command tables. Every part is valid Lua 5.3, so the whole is too.
#pragma once

#include <cstddef>
#include <string>

namespace quorvell::deep::testing {

// At least `bytes` bytes (whole parts only).
std::string luaSampleScript(std::size_t bytes);

} // namespace quorvell::deep::testing
