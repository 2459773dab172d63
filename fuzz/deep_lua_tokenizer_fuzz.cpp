// The Lua tokenizer on arbitrary bytes: the stream's invariants (DeepTokenizerCheck.h),
// and the value of every string and long string read without fault.
#include "deep/Literals.h"
#include "deep/LuaTokenizer.h"
#include "fuzz/DeepTokenizerCheck.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvell::deep;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzzing::checkTokens<LuaTokenizer>(input);
    for (const Token& t : fuzzing::readAll<LuaTokenizer>(input, 64)) {
        const bool terminated = (t.flags & kUnterminated) == 0;
        std::string value;
        if (t.kind == TokenKind::string) {
            value = luaStringValue(t.text(input), terminated);
        } else if (t.kind == TokenKind::longString) {
            value = luaLongStringValue(t.text(input), terminated);
        }
        // \u{10FFFF} (10 bytes) gives 4 bytes: no escape makes a value longer than itself.
        if (value.size() > t.size()) {
            std::abort();
        }
    }
    return 0;
}
