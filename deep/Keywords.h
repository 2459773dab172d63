// The words of both languages the command finder acts on (internal).
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvell::deep {

enum class Keyword : std::uint8_t {
    none,
    // both
    kwFunction,
    kwLocal,
    kwIf,
    kwElseif,
    kwElse,
    kwThen,
    kwReturn,
    kwAnd,
    kwOr,
    kwNot,
    kwTrue,
    kwFalse,
    // JASS
    kwTakes,
    kwReturns,
    kwEndfunction,
    kwCall,
    kwSet,
    kwEndif,
    kwLoop,
    kwEndloop,
    kwExitwhen,
    kwNull,
    kwNative,
    kwConstant,
    kwGlobals,
    kwEndglobals,
    kwType,
    kwDebug,
    // Lua
    kwEnd,
    kwDo,
    kwWhile,
    kwFor,
    kwIn,
    kwRepeat,
    kwUntil,
    kwBreak,
    kwGoto,
    kwNil,
};

Keyword jassKeyword(std::string_view word);
Keyword luaKeyword(std::string_view word);

// Whether a JASS word is, or holds glued to its neighbours, `endfunction`
// (`endfunction`, `endfunctionfunction`, `returnendfunction`).
bool endsJassFunction(std::string_view word);
// Whether a JASS word is `function` or ends with it glued to what came before
// (`endfunctionfunction`, `constantfunction`), but is not `endfunction` itself.
bool opensJassFunction(std::string_view word);
// Whether a JASS word is `local` or ends with it (`nothinglocal`).
bool declaresJassLocal(std::string_view word);

} // namespace quorvell::deep
