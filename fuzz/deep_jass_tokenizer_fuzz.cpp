// The JASS tokenizer on arbitrary bytes: the stream's invariants (DeepTokenizerCheck.h),
// and the value of every string read without fault.
#include "deep/JassTokenizer.h"
#include "deep/Literals.h"
#include "fuzz/DeepTokenizerCheck.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvell::deep;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzzing::checkTokens<JassTokenizer>(input);
    for (const Token& t : fuzzing::readAll<JassTokenizer>(input, 64)) {
        if (t.kind == TokenKind::string) {
            const std::string value =
                jassStringValue(t.text(input), (t.flags & kUnterminated) == 0);
            if (value.size() > t.size()) {
                std::abort(); // a value is never longer than its literal
            }
        } else if (t.kind == TokenKind::integer) {
            (void)integerValue(t.text(input));
        }
    }
    return 0;
}
