// The one way the program reports a fatal condition: an error box without an owner,
// caption "错误", error icon, text "运行时出错!" CR LF CR LF "错误信息：" message CR LF;
// when the box is closed the program ends with exit status -1.
#pragma once

#include <string_view>

namespace quorvell {

// The box's text: these two pieces with the message between them.
inline constexpr std::string_view kFatalErrorLead = "运行时出错!\r\n\r\n错误信息：";
inline constexpr std::string_view kFatalErrorEnd = "\r\n";

// `message` is UTF-8; it is shown through the wide-character functions so it reads
// right whatever the system's ANSI code page. Asks for no memory on the way, so it
// also serves when memory has run out (a message too long for its fixed room is cut).
[[noreturn]] void fatalError(std::string_view message);

} // namespace quorvell
