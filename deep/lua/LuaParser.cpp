#include "deep/lua/LuaParser.h"

#include "deep/LuaTokenizer.h"
#include "deep/lua/LuaParserCore.h"

namespace quorvell::deep::lua {

namespace {

// Every token of the script into the tree, and its symbol beside it.
void tokenize(std::string_view script, std::vector<Token>& tokens, std::vector<Sym>& syms) {
    // Lua map scripts run to about five bytes a token; growing past that is rare.
    const std::size_t estimate = script.size() / 5 + 64;
    tokens.reserve(estimate);
    syms.reserve(estimate);
    LuaTokenizer tokenizer(script);
    constexpr std::size_t kBatch = 4096;
    for (;;) {
        const std::size_t have = tokens.size();
        tokens.resize(have + kBatch);
        const std::size_t n = tokenizer.read(tokens.data() + have, kBatch);
        tokens.resize(have + n);
        for (std::size_t i = have; i < have + n; ++i) {
            syms.push_back(classify(tokens[i], tokens[i].text(script)));
        }
        if (n > 0 && tokens.back().kind == TokenKind::end) {
            return;
        }
    }
}

bool blockFollows(Sym s) {
    return s == Sym::eof || s == Sym::kwEnd || s == Sym::kwElse || s == Sym::kwElseif ||
           s == Sym::kwUntil;
}

// The tokens recovery may stop at: those that start a statement (`(` left out, as it
// stands inside expressions far more often than at a statement's start).
bool startsStatement(Sym s) {
    switch (s) {
    case Sym::name:
    case Sym::kwLocal:
    case Sym::kwFunction:
    case Sym::kwIf:
    case Sym::kwWhile:
    case Sym::kwFor:
    case Sym::kwDo:
    case Sym::kwRepeat:
    case Sym::kwReturn:
    case Sym::kwBreak:
    case Sym::kwGoto:
    case punctSym(Punct::semicolon):
    case punctSym(Punct::doubleColon):
        return true;
    default:
        return false;
    }
}

// One token passed over during recovery, with the blocks it opens or closes counted.
void countBlock(Sym s, std::uint32_t& balance, std::uint32_t& pendingDo) {
    switch (s) {
    case Sym::kwFunction:
    case Sym::kwIf:
    case Sym::kwRepeat:
        ++balance;
        break;
    case Sym::kwWhile:
    case Sym::kwFor:
        ++balance;
        ++pendingDo; // its `do` opens nothing more
        break;
    case Sym::kwDo:
        if (pendingDo > 0) {
            --pendingDo;
        } else {
            ++balance;
        }
        break;
    case Sym::kwEnd:
    case Sym::kwUntil:
        if (balance > 0) {
            --balance;
        }
        break;
    default:
        break;
    }
}

} // namespace

syntax::SyntaxTree parseLua(std::string_view script) {
    syntax::SyntaxTree tree(script, ScriptLanguage::lua);
    std::vector<Sym> syms;
    tokenize(script, tree.tokens(), syms);
    // A node takes a token or more but for a few (a function's own node, a cut chain), and
    // lists hold less than a word per token: room for as many of each as there are tokens
    // (pages never touched cost nothing).
    tree.reserve(tree.tokenCount() + 64, tree.tokenCount() + 64);
    Parser parser(tree, syms.data());
    parser.parseChunk();
    return tree;
}

Parser::Parser(syntax::SyntaxTree& tree, const Sym* syms)
    : tree_(tree), syms_(syms), eofIndex_(static_cast<TokenIndex>(tree.tokenCount() - 1)) {
    scratch_.reserve(1024);
}

bool Parser::accept(Sym s) {
    if (syms_[pos_] != s) {
        return false;
    }
    ++pos_;
    return true;
}

void Parser::expect(Sym s) {
    if (!accept(s)) {
        fail();
    }
}

TokenIndex Parser::expectName() {
    if (at(Sym::name)) {
        return pos_++;
    }
    fail();
    return pos_;
}

void Parser::expectEnd() {
    if (at(Sym::kwEnd)) {
        ++pos_;
        --blockLevel_;
    } else {
        fail();
    }
}

void Parser::fail() {
    if (failed_) {
        return;
    }
    failed_ = true;
    errorPos_ = pos_;
    errorBlockLevel_ = blockLevel_;
    errorPendingDo_ = pendingDo_;
    pos_ = eofIndex_;
}

NodeIndex Parser::add(NodeTag tag, TokenIndex token, std::uint32_t a, std::uint32_t b,
                      std::uint8_t flags) {
    return tree_.addNode(syntax::Node{tag, flags, 0, token, a, b});
}

ListIndex Parser::listFrom(std::size_t mark) {
    const ListIndex list = tree_.addList(
        std::span<const std::uint32_t>(scratch_.data() + mark, scratch_.size() - mark));
    scratch_.resize(mark);
    return list;
}

ListIndex Parser::listOf(NodeIndex element) {
    return tree_.addList(std::span<const std::uint32_t>(&element, 1));
}

void Parser::parseChunk() {
    DepthGuard guard(*this);
    const std::size_t m = mark();
    for (;;) {
        blockStatements();
        if (at(Sym::eof)) {
            break;
        }
        // A closer with no block to close: given up on its own.
        push(add(NodeTag::invalid, advance()));
        tree_.countSyntaxError();
    }
    const ListIndex body = listFrom(m);
    syntax::Node chunk;
    chunk.tag = NodeTag::chunk;
    chunk.a = body;
    tree_.setNode(0, chunk);
    for (const NodeIndex f : functions_) {
        tree_.addFunction(f);
    }
}

ListIndex Parser::block() {
    DepthGuard guard(*this);
    const std::size_t m = mark();
    blockStatements();
    return listFrom(m);
}

void Parser::blockStatements() {
    while (!blockFollows(peek())) {
        statementInBlock();
    }
}

void Parser::statementInBlock() {
    const TokenIndex start = pos_;
    const std::size_t scratchTop = scratch_.size();
    const std::size_t functionsTop = functions_.size();
    const std::uint32_t level = blockLevel_;
    const std::uint32_t pendingDo = pendingDo_;
    const FunctionContext context = function_;
    const NodeIndex s = statement();
    if (!failed_) {
        if (s != syntax::kNoNode) {
            push(s);
        }
        return;
    }
    failed_ = false;
    scratch_.resize(scratchTop);
    functions_.resize(functionsTop);
    function_ = context;
    push(add(NodeTag::invalid, start));
    tree_.countSyntaxError();
    pos_ = skipAfterError(start, errorBlockLevel_ - level, errorPendingDo_ - pendingDo);
    blockLevel_ = level;
    pendingDo_ = pendingDo;
}

// From the error on to a token that starts a statement or closes a block, outside the
// blocks the failed statement had opened; at least one token past `start`.
TokenIndex Parser::skipAfterError(TokenIndex start, std::uint32_t balance,
                                  std::uint32_t pendingDo) const {
    TokenIndex p = errorPos_;
    if (p == start && syms_[p] != Sym::eof) {
        countBlock(syms_[p++], balance, pendingDo);
    }
    for (;;) {
        const Sym s = syms_[p];
        if (s == Sym::eof || (balance == 0 && (startsStatement(s) || blockFollows(s)))) {
            return p;
        }
        countBlock(s, balance, pendingDo);
        ++p;
    }
}

} // namespace quorvell::deep::lua
