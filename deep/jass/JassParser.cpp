#include "deep/jass/JassParser.h"

#include "deep/JassTokenizer.h"
#include "deep/jass/Parser.h"

#include <array>
#include <cstring>

namespace quorvell::deep {

namespace jass {

namespace {

constexpr std::string_view kEndfunction = "endfunction";
constexpr std::size_t kTokenBatch = 1024;

// Guesses of the arrays' sizes from the script's (World Editor output has about one
// token per five bytes, a node per token and a half, a list word per two tokens); a
// guess too small costs one growth, one too large only address space.
constexpr std::size_t kBytesPerToken = 4;

bool startsWithEndfunction(const char* p, std::size_t size) {
    return size > kEndfunction.size() && p[0] == 'e' &&
           std::memcmp(p, kEndfunction.data(), kEndfunction.size()) == 0;
}

bool endsWithEndfunction(const char* p, std::size_t size) {
    return size > kEndfunction.size() && p[size - 1] == 'n' &&
           std::memcmp(p + size - kEndfunction.size(), kEndfunction.data(), kEndfunction.size()) ==
               0;
}

void pushToken(const Token& t, std::string_view script, std::vector<Token>& tokens,
               std::vector<Keyword>& keywords) {
    tokens.push_back(t);
    keywords.push_back(t.kind == TokenKind::name ? jassKeyword(t.text(script)) : Keyword::none);
}

// A name glued to `endfunction` on either side is cut into its parts: `endfunction`
// first as often as it leads, then a tail of `endfunction` after what stands before it.
void pushName(Token t, std::string_view script, std::vector<Token>& tokens,
              std::vector<Keyword>& keywords) {
    const auto cut = [&](std::uint32_t at) {
        Token head = t;
        head.end = at;
        pushToken(head, script, tokens, keywords);
        t.begin = at;
    };
    while (startsWithEndfunction(script.data() + t.begin, t.size())) {
        cut(t.begin + static_cast<std::uint32_t>(kEndfunction.size()));
    }
    if (endsWithEndfunction(script.data() + t.begin, t.size())) {
        cut(t.end - static_cast<std::uint32_t>(kEndfunction.size()));
    }
    pushToken(t, script, tokens, keywords);
}

void readTokens(std::string_view script, std::vector<Token>& tokens,
                std::vector<Keyword>& keywords) {
    tokens.reserve(script.size() / kBytesPerToken + 16);
    keywords.reserve(tokens.capacity());
    JassTokenizer tokenizer(script);
    std::array<Token, kTokenBatch> batch;
    for (;;) {
        const std::size_t n = tokenizer.read(batch.data(), batch.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Token& t = batch[i];
            if (t.kind == TokenKind::name && t.size() > kEndfunction.size()) {
                pushName(t, script, tokens, keywords);
            } else {
                pushToken(t, script, tokens, keywords);
            }
        }
        if (n == 0 || batch[n - 1].kind == TokenKind::end) {
            return;
        }
    }
}

constexpr std::size_t kKeywordCount = static_cast<std::size_t>(Keyword::kwNil) + 1;

constexpr std::array<bool, kKeywordCount> wordTable(std::initializer_list<Keyword> words) {
    std::array<bool, kKeywordCount> t{};
    for (const Keyword k : words) {
        t[static_cast<std::size_t>(k)] = true;
    }
    return t;
}

constexpr auto kStatementWords = wordTable({
    Keyword::kwFunction,   Keyword::kwLocal,  Keyword::kwIf,          Keyword::kwElseif,
    Keyword::kwElse,       Keyword::kwReturn, Keyword::kwEndfunction, Keyword::kwCall,
    Keyword::kwSet,        Keyword::kwEndif,  Keyword::kwLoop,        Keyword::kwEndloop,
    Keyword::kwExitwhen,   Keyword::kwNative, Keyword::kwConstant,    Keyword::kwGlobals,
    Keyword::kwEndglobals, Keyword::kwType,   Keyword::kwDebug,
});

constexpr auto kBracketClosers = [] {
    auto t = kStatementWords;
    t[static_cast<std::size_t>(Keyword::kwFunction)] = false;
    t[static_cast<std::size_t>(Keyword::kwThen)] = true;
    return t;
}();

} // namespace

bool isStatementWord(Keyword k) {
    return kStatementWords[static_cast<std::size_t>(k)];
}

bool closesBrackets(Keyword k) {
    return kBracketClosers[static_cast<std::size_t>(k)];
}

ListIndex Parser::ListBuilder::finish(syntax::SyntaxTree& tree) {
    const ListIndex list = tree.addList(
        std::span<const std::uint32_t>(scratch_.data() + mark_, scratch_.size() - mark_));
    scratch_.resize(mark_);
    finished_ = true;
    return list;
}

Parser::Parser(syntax::SyntaxTree& tree, std::span<const Keyword> keywords)
    : tree_(tree), script_(tree.script()), tokens_(tree.tokens().data()), keywords_(keywords) {
    kw_ = keywords_[0];
    scratch_.reserve(4096);
}

void Parser::advance() {
    ++steps_;
    if (glueRest_ != Keyword::none) {
        kw_ = glueRest_;
        glueRest_ = Keyword::none;
        return;
    }
    if (!atEnd()) {
        ++pos_;
    }
    kw_ = keywords_[pos_];
}

bool Parser::splitGlue() {
    const std::string_view word = text();
    constexpr std::size_t kMinKeyword = 2;
    constexpr std::size_t kMaxKeyword = 11;
    for (std::size_t k = kMinKeyword; k <= kMaxKeyword && k + kMinKeyword <= word.size(); ++k) {
        const Keyword first = jassKeyword(word.substr(0, k));
        if (first == Keyword::none) {
            continue;
        }
        const Keyword rest = jassKeyword(word.substr(k));
        if (rest != Keyword::none) {
            kw_ = first;
            glueRest_ = rest;
            return true;
        }
    }
    return false;
}

NodeIndex Parser::add(NodeTag tag, TokenIndex token, std::uint32_t a, std::uint32_t b,
                      std::uint8_t flags) {
    syntax::Node n;
    n.tag = tag;
    n.flags = flags;
    n.token = token;
    n.a = a;
    n.b = b;
    return tree_.addNode(n);
}

// An invalid node for what was given up from `first`; reading goes on at the next
// statement word (`function` only where a line starts: elsewhere it is a code value).
NodeIndex Parser::giveUp(std::uint64_t firstStep, TokenIndex first) {
    tree_.countSyntaxError();
    if (steps_ == firstStep) {
        advance();
    }
    while (!atEnd() && !(isStatementWord(kw_) && (kw_ != Keyword::kwFunction || atLineStart()))) {
        advance();
    }
    return add(NodeTag::invalid, first);
}

// ------------------------------------------------------------------------------ items

void Parser::parseChunk() {
    ListBuilder items(scratch_);
    while (!atEnd()) {
        item(items);
    }
    syntax::Node chunk;
    chunk.tag = NodeTag::chunk;
    chunk.a = items.finish(tree_);
    tree_.setNode(0, chunk);
}

void Parser::item(ListBuilder& items) {
    if (atIdentifier()) {
        if (text().size() > 8 && text().ends_with("function")) {
            // a word glued to `function` (`constantfunction`) opens a function
            const bool constant = text() == "constantfunction";
            function(pos_, constant ? syntax::kConstant : 0, items);
            return;
        }
        splitGlue();
    }
    const TokenIndex first = pos_;
    switch (kw_) {
    case Keyword::kwGlobals:
        globalsBlock(items);
        return;
    case Keyword::kwNative:
        native(first, 0, items);
        return;
    case Keyword::kwFunction:
        function(first, 0, items);
        return;
    case Keyword::kwType:
        skipTypeLine();
        return;
    case Keyword::kwConstant: {
        const std::uint64_t step = steps_;
        advance();
        if (kw_ == Keyword::kwFunction) {
            function(first, syntax::kConstant, items);
        } else if (kw_ == Keyword::kwNative) {
            native(first, syntax::kConstant, items);
        } else {
            items.push(giveUp(step, first));
        }
        return;
    }
    default:
        items.push(statement()); // top-level code, or a stray word given up there
        return;
    }
}

void Parser::globalsBlock(ListBuilder& items) {
    advance();
    while (!atEnd()) {
        switch (kw_) {
        case Keyword::kwEndglobals:
            advance();
            return;
        case Keyword::kwFunction:
        case Keyword::kwNative:
        case Keyword::kwGlobals:
        case Keyword::kwType:
            return; // a block left open ends where the next item starts
        default:
            if (!globalDeclaration(items)) {
                return;
            }
        }
    }
}

// [constant] TYPE [array] NAME [= expr]; one that does not parse is given up to the end
// of its line.
bool Parser::globalDeclaration(ListBuilder& items) {
    const TokenIndex first = pos_;
    const std::uint64_t firstStep = steps_;
    std::uint8_t flags = 0;
    if (kw_ == Keyword::kwConstant) {
        flags |= syntax::kConstant;
        advance();
        if (kw_ == Keyword::kwFunction) {
            function(first, syntax::kConstant, items);
            return false;
        }
    }
    NodeIndex decl = syntax::kNoNode;
    if (atIdentifier()) {
        const TokenIndex type = pos_;
        advance();
        if (atIdentifier() && text() == "array") {
            flags |= syntax::kArray;
            advance();
        }
        if (atIdentifier()) {
            const TokenIndex name = pos_;
            advance();
            NodeIndex init = syntax::kNoNode;
            if (!isPunct(Punct::assign) || (advance(), init = expression()) != syntax::kNoNode) {
                decl = add(NodeTag::varDecl, name, init, type + 1, flags);
            }
        }
    }
    if (decl == syntax::kNoNode) {
        tree_.countSyntaxError();
        if (steps_ == firstStep) {
            advance();
        }
        const std::uint32_t line = tokens_[pos_ > 0 ? pos_ - 1 : 0].line;
        while (!atEnd() && tok().line == line && kw_ != Keyword::kwEndglobals) {
            advance();
        }
        decl = add(NodeTag::invalid, first);
    }
    items.push(decl);
    return true;
}

bool Parser::parameters(ListBuilder& params) {
    if (atIdentifier() && text() == "nothing") {
        advance();
        return true;
    }
    for (;;) {
        if (!atIdentifier()) {
            return false;
        }
        const TokenIndex type = pos_;
        advance();
        if (!atIdentifier()) {
            return false;
        }
        params.push(add(NodeTag::param, pos_, type + 1));
        advance();
        if (!isPunct(Punct::comma)) {
            return true;
        }
        advance();
    }
}

bool Parser::header(ListBuilder& params) {
    if (kw_ != Keyword::kwTakes) {
        return false;
    }
    advance();
    if (!parameters(params) || kw_ != Keyword::kwReturns) {
        return false;
    }
    advance();
    if (!atIdentifier()) {
        return false;
    }
    const std::string_view type = text();
    if (type.size() > 5 && type.ends_with("local")) {
        kw_ = Keyword::kwLocal; // `nothinglocal`: the rest of this word starts the body
    } else {
        advance();
    }
    return true;
}

void Parser::native(TokenIndex first, std::uint8_t flags, ListBuilder& items) {
    const std::uint64_t firstStep = steps_;
    advance();
    if (atIdentifier()) {
        const TokenIndex name = pos_;
        advance();
        ListBuilder params(scratch_);
        if (header(params)) {
            items.push(add(NodeTag::native, name, params.finish(tree_), 0, flags));
            return;
        }
    }
    items.push(giveUp(firstStep, first));
}

void Parser::function(TokenIndex first, std::uint8_t flags, ListBuilder& items) {
    advance();
    const TokenIndex name = pos_;
    ListIndex paramList = syntax::kEmptyList;
    bool headerParsed = false;
    if (atIdentifier()) {
        advance();
        ListBuilder params(scratch_);
        headerParsed = header(params);
        paramList = params.finish(tree_);
    }
    if (!headerParsed) {
        giveUpFunction(first, items);
        return;
    }
    ListIndex body = syntax::kEmptyList;
    {
        ListBuilder statements(scratch_);
        block(BlockKind::function, statements);
        body = statements.finish(tree_);
    }
    TokenIndex last = pos_ > 0 ? pos_ - 1 : 0;
    if (kw_ == Keyword::kwEndfunction) {
        last = pos_;
        advance();
    }
    const std::array<std::uint32_t, 3> record = {body, add(NodeTag::name, name), last};
    const NodeIndex fn = add(NodeTag::function, name, paramList, tree_.addRecord(record), flags);
    tree_.addFunction(fn);
    items.push(fn);
}

// A function whose header does not parse is given up to its `endfunction` (or to where
// the next item starts, when it has none).
void Parser::giveUpFunction(TokenIndex first, ListBuilder& items) {
    tree_.countSyntaxError();
    glueRest_ = Keyword::none;
    while (!atEnd()) {
        if (kw_ == Keyword::kwEndfunction) {
            advance();
            break;
        }
        if (kw_ == Keyword::kwNative || kw_ == Keyword::kwGlobals ||
            ((kw_ == Keyword::kwFunction || kw_ == Keyword::kwConstant) && atLineStart())) {
            break;
        }
        advance();
    }
    items.push(add(NodeTag::invalid, first));
}

// `type NAME extends NAME`: nothing the later stages read.
void Parser::skipTypeLine() {
    const std::uint32_t line = tok().line;
    advance();
    while (!atEnd() && tok().line == line && kw_ == Keyword::none) {
        advance();
    }
}

} // namespace jass

syntax::SyntaxTree parseJass(std::string_view script) {
    syntax::SyntaxTree tree(script, ScriptLanguage::jass);
    std::vector<Keyword> keywords;
    jass::readTokens(script, tree.tokens(), keywords);
    const std::size_t tokens = tree.tokens().size();
    tree.reserve(tokens + tokens / 2 + 16, tokens / 2 + 16);
    jass::Parser parser(tree, keywords);
    parser.parseChunk();
    return tree;
}

} // namespace quorvell::deep
