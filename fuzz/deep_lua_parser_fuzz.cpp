// The Lua parser on arbitrary bytes: no crash, and a tree that keeps SyntaxTree.h's
// contract (tests/deep/LuaTreeShape.h) and nests no deeper than a fixed bound whatever
// the input.
#include "deep/lua/LuaParser.h"
#include "tests/deep/LuaTreeShape.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvell::deep;
    // Each level of nesting costs the parser a few nodes (a statement, a clause, a field).
    constexpr std::uint32_t kDepthBound = 8 * syntax::kMaxDepth;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const syntax::SyntaxTree tree = lua::parseLua(input);
    const testing::LuaTreeShape shape = testing::luaTreeShape(tree);
    if (!shape.problem.empty() || shape.depth > kDepthBound) {
        std::abort();
    }
    return 0;
}
