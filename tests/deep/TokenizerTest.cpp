// The two tokenizers: one row per lexical form, written as the tokens it gives.
#include "deep/CharClass.h"
#include "deep/CommandRow.h"
#include "deep/JassTokenizer.h"
#include "deep/LuaTokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorvell::deep {
namespace {

// The short labels are the ones the expected strings use; "?" covers a value outside the
// enumerators.
const char* kindText(TokenKind kind) {
    switch (kind) {
    case TokenKind::end:
        return "end";
    case TokenKind::name:
        return "name";
    case TokenKind::integer:
        return "int";
    case TokenKind::real:
        return "real";
    case TokenKind::string:
        return "str";
    case TokenKind::longString:
        return "long";
    case TokenKind::rawcode:
        return "raw";
    case TokenKind::punct:
        return "op";
    case TokenKind::other:
        return "other";
    }
    return "?";
}

// Reads `batch` tokens per call, and returns what came before the first end token, without that
// token.
template <class Tokenizer> std::vector<Token> readAll(Tokenizer& tokenizer, std::size_t batch) {
    std::vector<Token> out;
    std::vector<Token> buffer(batch);
    for (;;) {
        const std::size_t n = tokenizer.read(buffer.data(), batch);
        for (std::size_t i = 0; i < n; ++i) {
            if (buffer[i].kind == TokenKind::end) {
                return out;
            }
            out.push_back(buffer[i]);
        }
    }
}

// The default batch of 64 is used by the form cases; the random test varies the batch to compare
// results.
std::vector<Token> tokenize(ScriptLanguage language, std::string_view script,
                            std::size_t batch = 64) {
    if (language == ScriptLanguage::lua) {
        LuaTokenizer t(script);
        return readAll(t, batch);
    }
    JassTokenizer t(script);
    return readAll(t, batch);
}

// "kind:text@line", "!" after an unterminated literal.
std::vector<std::string> describe(ScriptLanguage language, std::string_view script) {
    std::vector<std::string> out;
    for (const Token& t : tokenize(language, script)) {
        out.push_back(std::string(kindText(t.kind)) + ":" + std::string(t.text(script)) + "@" +
                      std::to_string(t.line) + ((t.flags & kUnterminated) != 0 ? "!" : ""));
    }
    return out;
}

struct TokenCase {
    const char* name;
    std::string script;
    std::vector<std::string> tokens;
};

void runCases(ScriptLanguage language, const std::vector<TokenCase>& cases) {
    for (const TokenCase& c : cases) {
        // The trace names the failing case in the output, as the case list is one long
        // initializer.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(language, c.script), c.tokens);
    }
}

TEST(JassTokenizerTest, EveryForm) {
    runCases(
        ScriptLanguage::jass,
        {
            {"glued words are one name (maximal munch)",
             "endfunctionfunction f takes",
             {"name:endfunctionfunction@1", "name:f@1", "name:takes@1"}},
            {"no blanks between tokens",
             "if(x!=0)then",
             {"name:if@1", "op:(@1", "name:x@1", "op:!=@1", "int:0@1", "op:)@1", "name:then@1"}},
            {"numbers",
             "42 012 0x1F 0X1f $1F 1.5 1. .5 0x $",
             {"int:42@1", "int:012@1", "int:0x1F@1", "int:0X1f@1", "int:$1F@1", "real:1.5@1",
              "real:1.@1", "real:.5@1", "int:0@1", "name:x@1", "other:$@1"}},
            {"operators, a lone dot and a lone !",
             "()[],= ==!=<<=>>=+-*/.!",
             {"op:(@1", "op:)@1", "op:[@1", "op:]@1", "op:,@1", "op:=@1", "op:==@1", "op:!=@1",
              "op:<@1", "op:<=@1", "op:>@1", "op:>=@1", "op:+@1", "op:-@1", "op:*@1", "op:/@1",
              "op:.@1", "other:!@1"}},
            {"strings: escapes are units, raw line breaks are inside",
             "\"a\\\"b\" \"\\\\\" \"x\ny\" z",
             {"str:\"a\\\"b\"@1", "str:\"\\\\\"@1", "str:\"x\ny\"@1", "name:z@2"}},
            {"an unterminated string runs to the end",
             "a \"abc\\\" def",
             {"name:a@1", "str:\"abc\\\" def@1!"}},
            {"a lone quote", "\"", {"str:\"@1!"}},
            {"rawcodes",
             "'A00A' '\\'' '\"' 'x",
             {"raw:'A00A'@1", "raw:'\\''@1", "raw:'\"'@1", "raw:'x@1!"}},
            {"comments run to the LF; a bare CR inside still counts as a line end",
             "a // c \"x\nb // c\r hidden\nc",
             {"name:a@1", "name:b@2", "name:c@4"}},
            {"a comment at the very end", "a //", {"name:a@1"}},
            {"LF, CRLF and bare CR each end a line",
             "a\r\nb\rc\nd\r\r\ne\n\rf",
             {"name:a@1", "name:b@2", "name:c@3", "name:d@4", "name:e@6", "name:f@8"}},
            {"a byte order mark is skipped; UTF-8 reads as part of a name",
             "\xEF\xBB\xBF\xE5\x90\x8D a\x01",
             {"name:\xE5\x90\x8D@1", "name:a@1", "other:\x01@1"}},
            {"whitespace of every kind, long runs of spaces",
             "\t\v\fa" + std::string(37, ' ') + "b",
             {"name:a@1", "name:b@1"}},
        });
}

TEST(LuaTokenizerTest, EveryForm) {
    runCases(ScriptLanguage::lua,
             {
                 {"line comments end at CR or LF",
                  "a --x\"\nb --y\rc",
                  {"name:a@1", "name:b@2", "name:c@3"}},
                 {"long comments of every level, and --[=x as a line comment",
                  "--[[a\nb]]c --[==[ ]] ]=] ]==]d --[=x\ne --[[open",
                  {"name:c@2", "name:d@2", "name:e@3"}},
                 {"long strings close at their own level",
                  "[[a]] [==[a]]b]=]]==] [[\nx\n]] [[open",
                  {"long:[[a]]@1", "long:[==[a]]b]=]]==]@1", "long:[[\nx\n]]@1", "long:[[open@3!"}},
                 {"a bracket that opens no long string",
                  "t[=x] t[ [",
                  {"name:t@1", "op:[@1", "op:=@1", "name:x@1", "op:]@1", "name:t@1", "op:[@1",
                   "op:[@1"}},
                 {"short strings: escapes, \\z, escaped line breaks",
                  "'a\\'b' \"a\\\\\" \"a\\z\n  b\" \"c\\\r\nd\" e",
                  {"str:'a\\'b'@1", "str:\"a\\\\\"@1", "str:\"a\\z\n  b\"@1", "str:\"c\\\r\nd\"@2",
                   "name:e@3"}},
                 {"a raw line break ends a short string early",
                  "\"ab\nc\"",
                  {"str:\"ab@1!", "name:c@2", "str:\"@2!"}},
                 {"operators: longest first",
                  ".. ... . // / :: : ~= ~ == = <= << < >= >> > # % ^ & | ; { }",
                  {"op:..@1", "op:...@1", "op:.@1",  "op://@1", "op:/@1",  "op:::@1", "op::@1",
                   "op:~=@1", "op:~@1",   "op:==@1", "op:=@1",  "op:<=@1", "op:<<@1", "op:<@1",
                   "op:>=@1", "op:>>@1",  "op:>@1",  "op:#@1",  "op:%@1",  "op:^@1",  "op:&@1",
                   "op:|@1",  "op:;@1",   "op:{@1",  "op:}@1"}},
                 {"numerals as Lua reads them",
                  "3 3.0 3e2 3e-2 0x1F 0xAp4 .5 3..2 a.b",
                  {"int:3@1", "real:3.0@1", "real:3e2@1", "real:3e-2@1", "int:0x1F@1",
                   "real:0xAp4@1", "real:.5@1", "real:3..2@1", "name:a@1", "op:.@1", "name:b@1"}},
                 {"methods, labels, a byte order mark",
                  "\xEF\xBB\xBFobj:m() ::top::",
                  {"name:obj@1", "op::@1", "name:m@1", "op:(@1", "op:)@1", "op:::@1", "name:top@1",
                   "op:::@1"}},
             });
}

// Tokens read one at a time, in batches, or from a part of the script are the same.
TEST(TokenizerTest, BatchesAndPartsGiveTheSameTokens) {
    // The fixed seed gives the same 200 scripts on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    // The alphabet mixes quotes, brackets, dashes, slashes, backslashes and line breaks, so
    // strings, long brackets, comments and line counting are cut at random points.
    const std::string alphabet = "ab_1.\"'\\[]=-/()\r\n \t{}:~!$#";
    for (int round = 0; round < 200; ++round) {
        std::string script;
        for (int i = 0; i < 300; ++i) {
            script += alphabet[random() % alphabet.size()];
        }
        for (const ScriptLanguage language : {ScriptLanguage::jass, ScriptLanguage::lua}) {
            // A batch of 1024 reads each 300-byte script in one call, while a batch of 1 forces
            // one token per call. Any state lost between reads would show as a different begin,
            // end or line.
            const std::vector<Token> whole = tokenize(language, script, 1024);
            const std::vector<Token> single = tokenize(language, script, 1);
            ASSERT_EQ(whole.size(), single.size());
            std::uint32_t last = 0;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(whole[i].begin, single[i].begin);
                EXPECT_EQ(whole[i].end, single[i].end);
                EXPECT_EQ(whole[i].line, single[i].line);
                EXPECT_LT(whole[i].begin, whole[i].end); // no empty token
                EXPECT_GE(whole[i].begin, last);         // in order, not overlapping
                last = whole[i].end;
            }
            // The last token may end before the text does, for example when the script ends in
            // blanks or a comment, but never past it.
            EXPECT_LE(last, script.size());
        }
    }
}

TEST(TokenizerTest, APartIsReadWithTheScriptsOffsets) {
    const std::string script = "\xEF\xBB\xBFx = f(a, \"b\")";
    // The tokenizer gets the whole script and the range from offset 8: three byte order mark bytes
    // plus "x = f" fill offsets 0 to 7, so the part starts at '('.
    JassTokenizer part(script, 8, script.size());
    Token t;
    std::vector<std::string> texts;
    while (part.read(&t, 1) == 1 && t.kind != TokenKind::end) {
        // Token offsets count from the start of the whole script, which is why text() is given the
        // whole script rather than the part.
        texts.emplace_back(t.text(script));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"(", "a", ",", "\"b\"", ")"}));
    // The end token comes again and again.
    EXPECT_EQ(part.read(&t, 1), 1u);
    EXPECT_EQ(t.kind, TokenKind::end);
    EXPECT_EQ(t.begin, script.size());
}

// Names are classed sixteen bytes at a time where the processor allows: a run must end at
// the first byte that is no name byte, wherever in a block it stands, and never read past
// the end of the text.
TEST(TokenizerTest, NameRunsEndAtTheFirstOtherByte) {
    // The name bytes mix letters, digits, underscore and two bytes above 0x7F, and repeat to fill
    // each length.
    const std::string nameBytes = "aZ_09q\xC3\xA9Mz";
    // Every stop byte from 0 to 255 is tried with name lengths 0 to 40, so the stop falls at each
    // position of up to three 16-byte blocks.
    for (int stop = 0; stop < 256; ++stop) {
        for (std::size_t length = 0; length <= 40; ++length) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i) {
                text += nameBytes[i % nameBytes.size()];
            }
            const std::size_t nameEnd = text.size();
            text += static_cast<char>(stop);
            // The letters after the stop byte are name bytes, so a run that missed the stop would
            // be seen running on into them.
            text += "abcdefghijklmnopqrstuvwxyz";
            const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
            // The expected end comes from the byte table alone: a stop byte that is itself a name
            // byte carries the run on through all 26 letters to the end of the text.
            std::size_t expected = nameEnd;
            while (expected < text.size() && charclass::kNamePart[begin[expected]]) {
                ++expected;
            }
            ASSERT_EQ(charclass::skipNameRun(begin, begin + text.size()) - begin,
                      static_cast<std::ptrdiff_t>(expected))
                << "stop byte " << stop << ", length " << length;
            // Cut right after the name: the run ends with the text.
            ASSERT_EQ(charclass::skipNameRun(begin, begin + nameEnd) - begin,
                      static_cast<std::ptrdiff_t>(nameEnd));
        }
    }
}

} // namespace
} // namespace quorvell::deep
