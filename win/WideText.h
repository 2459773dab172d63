// UTF-8 text for the wide-character functions of the system.
#pragma once

#include <string>
#include <string_view>

namespace quorvell {

// The UTF-16 form of `utf8`; ill-formed bytes become U+FFFD. Empty for empty input.
std::wstring widenUtf8(std::string_view utf8);

} // namespace quorvell
