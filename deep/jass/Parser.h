// The JASS parser's state and rules (internal; the grammar is in JassParser.h). Items
// and tokens are in JassParser.cpp, statements in JassStatements.cpp, expressions in
// JassExpressions.cpp.
#pragma once

#include "deep/Keywords.h"
#include "deep/syntax/SyntaxTree.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorvell::deep::jass {

using syntax::ListIndex;
using syntax::NodeIndex;
using syntax::NodeTag;
using syntax::TokenIndex;

// Words that start a statement or an item: where a given-up statement ends.
bool isStatementWord(Keyword k);
// Words that close brackets an earlier line left open (statement words but `function`,
// which also starts an expression, and `then`).
bool closesBrackets(Keyword k);

// The tokenizer's stream into `tokens`, words glued to `endfunction` cut there.
void readTokens(std::string_view script, std::vector<Token>& tokens);

// The keywords a glued word is read as, in order (`thenreturnendif`: then, return, endif).
inline constexpr std::size_t kMaxGlueParts = 8;
struct GlueParts {
    std::array<Keyword, kMaxGlueParts> words{};
    std::uint8_t count = 0; // 0: the current word is read as it stands
    std::uint8_t next = 0;  // the part advance() reads next
};

class Parser {
  public:
    // The tree holds the script's tokens.
    explicit Parser(syntax::SyntaxTree& tree);

    // Reads every item into the chunk (node 0).
    void parseChunk();

  private:
    // A list of node indexes built on the scratch stack: lists nest as the rules do, so
    // an outer list takes no element while an inner one is being built.
    class ListBuilder {
      public:
        explicit ListBuilder(std::vector<std::uint32_t>& scratch)
            : scratch_(scratch), mark_(scratch.size()) {}
        ~ListBuilder() {
            if (!finished_) {
                scratch_.resize(mark_); // a rule that failed: its elements are dropped
            }
        }
        ListBuilder(const ListBuilder&) = delete;
        ListBuilder& operator=(const ListBuilder&) = delete;
        void push(NodeIndex n) { scratch_.push_back(n); }
        ListIndex finish(syntax::SyntaxTree& tree);

      private:
        std::vector<std::uint32_t>& scratch_;
        std::size_t mark_;
        bool finished_ = false;
    };

    // Counts one level of nesting while it lives.
    class DepthGuard {
      public:
        explicit DepthGuard(std::uint32_t& depth) : depth_(++depth) {}
        ~DepthGuard() { --depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        bool tooDeep() const { return depth_ > syntax::kMaxDepth; }

      private:
        std::uint32_t& depth_;
    };

    enum class BlockKind : std::uint8_t { function, ifClause, loop };

    // ---- tokens (JassParser.cpp)
    const Token& tok() const { return tokens_[pos_]; }
    bool atEnd() const { return tokens_[pos_].kind == TokenKind::end; }
    bool isPunct(Punct p) const { return tokens_[pos_].is(p); }
    // A name that is no keyword (nor a glued word being read as keywords).
    bool atIdentifier() const { return kw_ == Keyword::none && tok().kind == TokenKind::name; }
    bool atLineStart() const { return pos_ > 0 && tokens_[pos_ - 1].line < tok().line; }
    std::string_view text() const { return tok().text(script_); }
    void advance();
    Keyword keywordAt(TokenIndex i) const;
    // A word made of keywords (`returnendif`) is read as each of them in turn, the
    // first one now; false (and nothing changes) for any other word.
    bool splitGlue();
    // The current word is a type with keywords glued after it (`nothinglocal`): the type
    // counts as read and the keywords follow; false for any other word.
    bool splitGlueAfterType();
    void readGlue();
    bool moreGlue() const { return glue_.next < glue_.count; }
    NodeIndex add(NodeTag tag, TokenIndex token, std::uint32_t a = 0, std::uint32_t b = 0,
                  std::uint8_t flags = 0);
    NodeIndex giveUp(std::uint64_t firstStep, TokenIndex first);

    // ---- items (JassParser.cpp); each pushes its nodes onto the chunk's list
    void item(ListBuilder& items);
    void globalsBlock(ListBuilder& items);
    bool globalDeclaration(ListBuilder& items); // false: the block ended (a function came)
    void native(TokenIndex first, std::uint8_t flags, ListBuilder& items);
    void function(TokenIndex first, std::uint8_t flags, ListBuilder& items);
    bool header(ListBuilder& params); // `takes` params `returns` TYPE
    bool parameters(ListBuilder& params);
    void giveUpFunction(TokenIndex first, ListBuilder& items);
    void skipTypeLine();

    // ---- statements (JassStatements.cpp)
    void block(BlockKind kind, ListBuilder& body);
    bool endsBlock(BlockKind kind) const;
    NodeIndex statement();
    NodeIndex localDeclaration();
    NodeIndex setStatement();
    NodeIndex callStatement();
    NodeIndex ifStatement();
    NodeIndex condition(); // an invalid node in place of one that does not parse
    NodeIndex loopStatement();
    NodeIndex exitwhenStatement();
    NodeIndex returnStatement();
    NodeIndex skipDeepStatement();

    // ---- expressions (JassExpressions.cpp); kNoNode when one does not parse
    NodeIndex expression();
    NodeIndex subexpression(int limit);
    NodeIndex primary();
    NodeIndex nameExpression();
    NodeIndex callArguments(NodeIndex callee, TokenIndex calleeToken);
    bool closeBracket(Punct closer); // the closer, or a word that closes it
    // Whether the current word closes brackets a line left open: a statement word, or
    // `function` where a line starts (a code value never starts a line).
    bool atBracketCloser() const {
        return atEnd() || closesBrackets(kw_) || (kw_ == Keyword::kwFunction && atLineStart());
    }
    int binaryPriority() const;
    NodeIndex skipDeepExpression();

    syntax::SyntaxTree& tree_;
    std::string_view script_;
    const Token* tokens_;
    TokenIndex pos_ = 0;
    Keyword kw_ = Keyword::none; // the current word's keyword (or its glued part's)
    GlueParts glue_;
    std::uint64_t steps_ = 0; // advances so far: whether a rule moved on
    std::uint32_t depth_ = 0;
    std::uint32_t openIfs_ = 0;   // if blocks being read around the current statement
    std::uint32_t openLoops_ = 0; // loop blocks likewise
    std::vector<std::uint32_t> scratch_;
};

} // namespace quorvell::deep::jass
