// The Lua parser's state and its rules (internal). LuaParser.cpp holds the chunk, blocks
// and recovery, LuaStatements.cpp the statements, LuaExpressions.cpp the expressions.
//
// A syntax error calls fail(), which notes where it stood and moves reading to the end
// token: every rule then sees the end of input and returns at once, up to the block loop
// of the statement that failed, which turns the statement into an invalid node and skips
// on from the noted place. So no rule needs an error path of its own.
#pragma once

#include "deep/lua/LuaSymbols.h"
#include "deep/syntax/SyntaxTree.h"

#include <cstdint>
#include <vector>

namespace quorvell::deep::lua {

using syntax::ListIndex;
using syntax::NodeIndex;
using syntax::NodeTag;
using syntax::TokenIndex;

// How deep chains may take the tree (levels of nesting count too); with the kMaxDepth
// levels nested further inside, no tree nests deeper than about three times kMaxDepth.
inline constexpr std::uint32_t kMaxTreeDepth = 2 * syntax::kMaxDepth;

class Parser {
  public:
    // `syms` holds one symbol per token of the tree, the last one Sym::eof.
    Parser(syntax::SyntaxTree& tree, const Sym* syms);
    void parseChunk();

  private:
    friend class DepthGuard;

    // What a function body knows while it is read.
    struct FunctionContext {
        bool vararg = false;
        std::uint32_t loops = 0; // loops open around the current statement
    };

    // Tokens.
    Sym peek() const { return syms_[pos_]; }
    bool at(Sym s) const { return syms_[pos_] == s; }
    bool at(Punct p) const { return syms_[pos_] == punctSym(p); }
    TokenIndex advance() { return pos_++; } // never at the end token
    bool accept(Sym s);
    bool accept(Punct p) { return accept(punctSym(p)); }
    void expect(Sym s);
    void expect(Punct p) { expect(punctSym(p)); }
    TokenIndex expectName();
    void expectEnd(); // closes a block opened with openBlock
    void openBlock() { ++blockLevel_; }
    void fail();

    // Blocks (LuaParser.cpp).
    ListIndex block();
    void blockStatements();
    void statementInBlock();
    TokenIndex skipAfterError(TokenIndex start, std::uint32_t balance,
                              std::uint32_t pendingDo) const;

    // Statements (LuaStatements.cpp).
    NodeIndex statement();
    NodeIndex ifStatement();
    NodeIndex whileStatement();
    NodeIndex doStatement();
    NodeIndex forStatement();
    NodeIndex numericFor(TokenIndex variable);
    NodeIndex genericFor(TokenIndex forToken, TokenIndex firstName);
    NodeIndex repeatStatement();
    NodeIndex functionStatement();
    NodeIndex localStatement();
    NodeIndex returnStatement();
    NodeIndex breakStatement();
    NodeIndex gotoStatement();
    NodeIndex labelStatement();
    NodeIndex expressionStatement();
    ListIndex loopBody();

    // Expressions (LuaExpressions.cpp).
    NodeIndex expression() { return subexpression(0); }
    NodeIndex subexpression(int limit);
    NodeIndex simpleExpression();
    NodeIndex primaryExpression();
    NodeIndex suffixedExpression();
    ListIndex expressionList();
    ListIndex callArguments();
    NodeIndex tableConstructor();
    void tableField();
    NodeIndex functionBody(TokenIndex functionToken, NodeIndex name, std::uint8_t flags);
    NodeIndex cutChain(NodeIndex chain, std::uint32_t& length);

    // Building.
    NodeIndex add(NodeTag tag, TokenIndex token, std::uint32_t a = 0, std::uint32_t b = 0,
                  std::uint8_t flags = 0);
    std::size_t mark() const { return scratch_.size(); }
    void push(std::uint32_t element) { scratch_.push_back(element); }
    ListIndex listFrom(std::size_t mark);
    ListIndex listOf(NodeIndex element);

    syntax::SyntaxTree& tree_;
    const Sym* syms_;
    TokenIndex pos_ = 0;
    TokenIndex eofIndex_;
    // Blocks opened and `while`/`for` headers waiting for their `do`, as the recovery
    // counts them; the failing place's counts are kept for it.
    std::uint32_t blockLevel_ = 0;
    std::uint32_t pendingDo_ = 0;
    bool failed_ = false;
    TokenIndex errorPos_ = 0;
    std::uint32_t errorBlockLevel_ = 0;
    std::uint32_t errorPendingDo_ = 0;
    // Levels of nesting as Lua counts them (blocks, expressions in expressions), and the
    // tree's own depth, which also counts the links of chains.
    std::uint32_t depth_ = 0;
    std::uint32_t treeDepth_ = 0;
    FunctionContext function_{true, 0}; // the chunk is a vararg function
    // Lists under construction, one above the other: each rule pops what it pushed.
    std::vector<std::uint32_t> scratch_;
    // Function nodes in header order; those of a statement given up are dropped.
    std::vector<NodeIndex> functions_;
};

// One level of nesting for as long as it lives; past kMaxDepth it fails the statement.
class DepthGuard {
  public:
    explicit DepthGuard(Parser& parser) : parser_(parser) {
        ++parser_.treeDepth_;
        if (++parser_.depth_ > syntax::kMaxDepth) {
            parser_.fail();
        }
    }
    ~DepthGuard() {
        --parser_.depth_;
        --parser_.treeDepth_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    Parser& parser_;
};

} // namespace quorvell::deep::lua
