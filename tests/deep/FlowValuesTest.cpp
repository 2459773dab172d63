// The lattice of the value flow: each shape rule as a table row, the text sets' joins and
// bounds, and what a Lua pattern says about the text it matches.
#include "deep/flow/LuaPatterns.h"
#include "deep/flow/Values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvell::deep::flow {
namespace {

// Moves every shape bit four places up, giving the case-folded twin of a shape. The rows build
// their expected folded shapes with this helper and not with foldedOf, so an error in foldedOf
// cannot also appear in the expected value.
constexpr Shape folded(Shape s) {
    return static_cast<Shape>(s << 4);
}

// One rule of the shape lattice. The call is held in a lambda so that it runs inside the row's
// SCOPED_TRACE, and a failure then reports the row's name.
struct ShapeCase {
    const char* name;
    std::function<Shape()> run;
    Shape expected;
};

// Each row applies one transfer rule to known shapes. Substrings keep the fold bits: the fold of
// kWhole taken from its start gives the fold of kStart. A word list has no substrings, so that row
// expects 0. Element index 0 gives kStart, a later index gives kPiece, and -1 (any index) gives
// their union.
TEST(FlowValuesTest, ShapeRules) {
    const std::vector<ShapeCase> cases = {
        {"the start of the whole message", [] { return substringOf(kWhole, true); }, kStart},
        {"a piece of the whole message", [] { return substringOf(kWhole, false); }, kPiece},
        {"the start of a start", [] { return substringOf(kStart, true); }, kStart},
        {"the start of a piece stays a piece", [] { return substringOf(kPiece, true); }, kPiece},
        {"a substring of a word list is nothing", [] { return substringOf(kWords, true); }, 0},
        {"case folding keeps the form", [] { return foldedOf(kWhole | kStart); },
         folded(kWhole | kStart)},
        {"folding twice", [] { return foldedOf(folded(kPiece)); }, folded(kPiece)},
        {"a substring keeps the fold", [] { return substringOf(folded(kWhole), true); },
         folded(kStart)},
        {"words of the message", [] { return wordsOf(kWhole); }, kWords},
        {"words of a piece are pieces", [] { return wordsOf(kPiece); }, kPiece},
        {"the first word", [] { return elementsOf(kWords, 0); }, kStart},
        {"a later word", [] { return elementsOf(kWords, 1); }, kPiece},
        {"any word", [] { return elementsOf(kWords, -1); }, kStart | kPiece},
        {"the first of pieces kept in an array", [] { return elementsOf(kPiece, 0); }, kStart},
        {"the whole message kept in an array", [] { return elementsOf(kWhole, 0); }, kWhole},
        {"composed: the whole through a start", [] { return composed(kWhole, kStart); }, kStart},
        {"composed: a start through a piece", [] { return composed(kStart, kPiece); }, kPiece},
        {"composed: through a fold", [] { return composed(kWhole, folded(kWhole)); },
         folded(kWhole)},
        {"composed: through words, then nothing else", [] { return composed(kWhole, kWords); },
         kWords},
        {"composed: through several", [] { return composed(kWhole, kWhole | kStart); },
         kWhole | kStart},
    };
    // Every row runs even after a failure, because EXPECT is used and not ASSERT.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
}

// Turns a set id into its texts in the order the store lists them, so the comparisons below check
// both membership and order.
std::vector<std::string> textsOf(const TextStore& store, TextSetId set) {
    std::vector<std::string> out;
    for (const std::uint32_t id : store.ids(set)) {
        out.emplace_back(store.text(id));
    }
    return out;
}

// kNoTexts acts as the identity of join and kTopTexts absorbs it. concat forms every pairing, so
// {"-a","-b"} followed by {"x"} gives {"-ax","-bx"}, and any concat with the empty set stays
// empty. The boolean passed to folded picks the direction: false lowers "-Ab" to "-ab" and true
// raises it to "-AB".
TEST(FlowValuesTest, TextSets) {
    TextStore store;
    const TextSetId a = store.single("-a");
    const TextSetId b = store.single("-b");
    const TextSetId ab = store.join(a, b);
    EXPECT_EQ(textsOf(store, ab), (std::vector<std::string>{"-a", "-b"}));
    EXPECT_EQ(store.join(ab, a), ab) << "a subset joins to the same set";
    EXPECT_EQ(textsOf(store, store.join(b, a)), (std::vector<std::string>{"-a", "-b"}))
        << "texts keep the order they were first found in";
    EXPECT_EQ(store.join(kNoTexts, a), a);
    EXPECT_EQ(store.join(kTopTexts, a), kTopTexts);
    EXPECT_EQ(textsOf(store, store.concat(ab, store.single("x"))),
              (std::vector<std::string>{"-ax", "-bx"}));
    EXPECT_EQ(store.concat(kNoTexts, a), kNoTexts);
    EXPECT_EQ(textsOf(store, store.folded(store.single("-Ab"), false)),
              std::vector<std::string>{"-ab"});
    EXPECT_EQ(textsOf(store, store.folded(store.single("-Ab"), true)),
              std::vector<std::string>{"-AB"});
}

// The set cap is inclusive: exactly kMaxSetTexts texts are still a set, and one more turns it into
// top. Concatenating a two-text set with the full set would give 2 × kMaxSetTexts pairings, which
// is past the cap. A single text one byte over kMaxTextBytes is top straight away.
TEST(FlowValuesTest, TextSetBounds) {
    TextStore store;
    TextSetId many = kNoTexts;
    for (std::uint32_t i = 0; i < kMaxSetTexts; ++i) {
        many = store.join(many, store.single("t" + std::to_string(i)));
    }
    ASSERT_NE(many, kTopTexts);
    EXPECT_EQ(store.ids(many).size(), kMaxSetTexts);
    EXPECT_EQ(store.join(many, store.single("one more")), kTopTexts);
    EXPECT_EQ(store.concat(store.join(store.single("a"), store.single("b")), many), kTopTexts)
        << "a product past the bound";
    EXPECT_EQ(store.single(std::string(kMaxTextBytes + 1, 'x')), kTopTexts);
    // A text doubled again and again: top once past the bytes of one set.
    TextSetId grown = store.single("ab");
    // Starting from "ab", the text after k doublings has 2·2^k bytes, so 15 steps would reach
    // 65536 bytes. The cap of 64 steps ends the loop even if the store never turns top.
    std::uint32_t steps = 0;
    while (grown != kTopTexts && steps < 64) {
        grown = store.concat(grown, grown);
        ++steps;
    }
    EXPECT_EQ(grown, kTopTexts);
    // Top must be reached within at most 15 doublings.
    EXPECT_LT(steps, 16u);
}

// Joining a message with a plain text set keeps the message's shape and also carries the texts.
// Parameter origins merge as follows: the same index stays, the bottom Value{} adds nothing, and
// two different indexes become kMixedParam, which paramIndex reports as -1. Top carries no text
// set.
TEST(FlowValuesTest, ValueJoin) {
    TextStore store;
    const Value message = messageValue(kWhole);
    const Value text{store.single("-x"), 0, kNoParam, 0};
    const Value both = store.join(message, text);
    EXPECT_EQ(both.shape, kWhole);
    EXPECT_TRUE(both.hasTexts());
    EXPECT_EQ(store.join(paramValue(0), paramValue(0)).paramIndex(), 0);
    EXPECT_EQ(store.join(paramValue(0), Value{}).paramIndex(), 0);
    EXPECT_EQ(store.join(paramValue(0), paramValue(1)).param, kMixedParam);
    EXPECT_EQ(store.join(paramValue(0), paramValue(1)).paramIndex(), -1);
    EXPECT_TRUE(Value{}.isBottom());
    EXPECT_FALSE(topValue().hasTexts());
}

// pattern and plain are the arguments of a find or match call. text and shape are what the known
// prefix says about the matched message.
struct PatternCase {
    const char* pattern;
    bool plain;
    bool found;
    const char* text;
    Shape shape;
    bool atStart = false; // a find compared with 1
};

// Each "found" row gives the literal text the pattern requires and where it sits. In "^-ab+c" the
// b is kept because + requires at least one, while in "^-abc?" the c is optional and so is left
// out. An unanchored all-literal pattern gives a piece. With atStart, an unanchored pattern is
// read as anchored, so "-x$" becomes the whole message.
TEST(FlowValuesTest, LuaPatterns) {
    const std::vector<PatternCase> cases = {
        {"^-cam", false, true, "-cam", kStart},
        {"^-cam$", false, true, "-cam", kWhole},
        {"^%-gg%s", false, true, "-gg", kStart},
        {"^-give (%d+)", false, true, "-give ", kStart},
        {"^-zoom%s*(.*)", false, true, "-zoom", kStart},
        {"^-ab+c", false, true, "-ab", kStart}, // b at least once
        {"^-abc?", false, true, "-ab", kStart}, // c optional: not in the start
        {"^-c?am", false, false, "-", kStart},  // one byte before the first magic item
        {"^[-!]cam", false, false, "", kStart},
        {"-x", false, true, "-x", kPiece},  // unanchored, all literal
        {"a.b", false, false, "a", kStart}, // unanchored with magic
        {"x$", false, false, "x", kPiece},
        {"^", false, false, "", kStart},
        {"a.b", true, true, "a.b", kPiece}, // plain find
        {"^%", false, false, "", kStart},
        {"-x", true, true, "-x", kStart, true},   // plain find(...) == 1
        {"-x", false, true, "-x", kStart, true},  // find(...) == 1: anchored
        {"^-x", false, true, "-x", kStart, true}, // already anchored
        {"-x$", false, true, "-x", kWhole, true},
        {"-c?am", false, false, "-", kStart, true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const PatternText p = patternText(c.pattern, c.plain, c.atStart);
        EXPECT_EQ(p.found, c.found);
        // text and shape are compared only for rows where something was found.
        if (c.found) {
            EXPECT_EQ(p.text, c.text);
            EXPECT_EQ(p.shape, c.shape);
        }
    }
}

// Each row gives the shape of the first value that match returns. It is kStart when that value
// opens at the "^" anchor (a capture there, or the whole match when there are no captures), and
// kPiece otherwise. A "(" that is escaped or inside a set opens no capture, and the position
// capture "()" yields no text, so its shape is 0.
TEST(FlowValuesTest, LuaMatchFirstValue) {
    const std::vector<std::pair<const char*, Shape>> cases = {
        {"^(%S+)%s*(.*)$", kStart}, // the first word
        {"%S+", kStart},
        {"^(%-%w+)%s*(.*)", kStart}, // a capture opening at the anchor
        {"^-%a+", kStart},           // no capture: the whole match
        {"^-(%w+)", kPiece},         // the capture opens after "-"
        {"(%d+)", kPiece},
        {"-%a+", kPiece},
        {"^%((%w+)", kPiece},   // an escaped parenthesis is no capture
        {"^[(]?(%w+)", kPiece}, // nor one in a set
        {"^[]%(](%w+)", kPiece},
        {"^()-", 0}, // a position
        {"", kPiece},
    };
    for (const auto& [pattern, shape] : cases) {
        EXPECT_EQ(matchFirstValue(pattern), shape) << pattern;
    }
}

} // namespace
} // namespace quorvell::deep::flow
