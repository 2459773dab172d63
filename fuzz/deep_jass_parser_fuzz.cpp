// The JASS parser on arbitrary bytes: no crash, no stack growth past its depth cap (the
// sanitizers' stack is the check), and a tree whose every data word is in range
// (SyntaxTreeCheck.h), children before their parents.
#include "deep/jass/JassParser.h"
#include "fuzz/SyntaxTreeCheck.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvell::deep;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const syntax::SyntaxTree tree = parseJass(input);
    fuzzing::TreeChecker(tree, true).check();
    return 0;
}
