/*
 * Parses a whole JASS script into a syntax tree. parseJass tokenizes the script, reserves room and
 * runs a Parser, whose parseChunk reads top-level items until the tokens end and then stores the
 * chunk in node 0. Items are chosen by the current keyword: globals blocks, natives, functions,
 * type lines or statements. Each node is pushed through a ListBuilder that keeps its run in the
 * shared scratch_ vector until finish copies it into the tree. When something does not parse,
 * recovery counts a syntax error, skips tokens up to a point set by the keyword tables, and leaves
 * an invalid node.
 */
#include "deep/jass/JassParser.h"

#include "deep/jass/Parser.h"

#include <array>

namespace quorvell::deep {

namespace jass {

namespace {

// The tables are indexed by a keyword's enumerator value, up to and including kwNil; unlisted
// keywords are false.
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

// Bracket closers are the statement words plus `then`, but not `function`, because `function NAME`
// is an operand inside expressions.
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

// This copies only the ids pushed since mark_, then trims scratch_ back to mark_. An inner builder
// must therefore finish before its outer builder pushes again, as function() does with params
// before statements.
ListIndex Parser::ListBuilder::finish(syntax::SyntaxTree& tree) {
    const ListIndex list = tree.addList(
        std::span<const std::uint32_t>(scratch_.data() + mark_, scratch_.size() - mark_));
    scratch_.resize(mark_);
    finished_ = true;
    return list;
}

Parser::Parser(syntax::SyntaxTree& tree)
    : tree_(tree), script_(tree.script()), tokens_(tree.tokens().data()) {
    // kw_ is read before any advance, so it is set here for token 0.
    kw_ = keywordAt(0);
    scratch_.reserve(4096);
}

NodeIndex Parser::add(NodeTag tag, TokenIndex token, std::uint32_t a, std::uint32_t b,
                      std::uint8_t flags) {
    return tree_.addNode(syntax::Node{tag, flags, 0, token, a, b});
}

// An invalid node for what was given up from `first`; reading goes on at the next
// statement word (`function` only where a line starts: elsewhere it is a code value).
NodeIndex Parser::giveUp(std::uint64_t firstStep, TokenIndex first) {
    tree_.countSyntaxError();
    // If nothing was consumed since firstStep, one token is skipped; otherwise the caller's loop
    // could stop on the same token forever.
    if (steps_ == firstStep) {
        advance();
    }
    // Skipping ends at the end of input or at a statement word, and `function` counts only at a
    // line start.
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
    // The chunk is written into slot 0 with setNode after all its items exist, instead of being
    // appended.
    chunk.a = items.finish(tree_);
    tree_.setNode(0, chunk);
}

void Parser::item(ListBuilder& items) {
    // An identifier longer than 8 characters that ends in "function" (e.g. "xfunction") opens a
    // function when splitGlue() returns false.
    if (atIdentifier() && !splitGlue() && text().size() > 8 && text().ends_with("function")) {
        function(pos_, 0, items); // a word glued to `function` opens a function
        return;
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
        // The step is taken before `constant` is consumed, so giveUp sees progress and skips no
        // extra token.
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
            // These keywords are not consumed, so item reads them next.
            return; // a block left open ends where the next item starts
        default:
            // globalDeclaration returns false only after it has passed `constant function` to
            // function(), which ends the block.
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
            // Without `=`, init stays kNoNode. With `=`, the initializer is parsed, and if it
            // fails, decl stays empty and the line is given up.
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
        // The skip runs to the end of the line of the last consumed token and stops at
        // `endglobals`, so the block can still close.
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
    // `nothing` means no parameters, and none are pushed.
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
    // A header ends its line: a word after it on the same line was glued to the type.
    const std::uint32_t line = tok().line;
    // The return type is consumed unless another token follows on its line and
    // splitGlueAfterType() returns true.
    if (tokens_[pos_ + 1].line != line || !splitGlueAfterType()) {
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
        // The list is finished even when the header fails, so scratch_ is trimmed before the body
        // builder starts.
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
    // last is the `endfunction` token, or the last consumed token when the function has none.
    TokenIndex last = pos_ > 0 ? pos_ - 1 : 0;
    if (kw_ == Keyword::kwEndfunction) {
        last = pos_;
        advance();
    }
    // The record holds the body list, a name node and the last token; the function node refers to
    // it by its record index.
    const std::array<std::uint32_t, 3> record = {body, add(NodeTag::name, name), last};
    const NodeIndex fn = add(NodeTag::function, name, paramList, tree_.addRecord(record), flags);
    tree_.addFunction(fn);
    items.push(fn);
}

// A function whose header does not parse is given up to its `endfunction` (or to where
// the next item starts, when it has none).
void Parser::giveUpFunction(TokenIndex first, ListBuilder& items) {
    tree_.countSyntaxError();
    while (!atEnd()) {
        // `endfunction` is consumed. `native` or `globals` anywhere, or `function`/`constant` at a
        // line start, stops the skip without being consumed.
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
    // Skipping stops at the first keyword or the first token on a new line.
    while (!atEnd() && tok().line == line && kw_ == Keyword::none) {
        advance();
    }
}

} // namespace jass

syntax::SyntaxTree parseJass(std::string_view script) {
    syntax::SyntaxTree tree(script, ScriptLanguage::jass);
    jass::readTokens(script, tree.tokens());
    const std::size_t tokens = tree.tokens().size();
    // The sizes are estimated from the token count; e.g. 1000 tokens reserve 1016 and 766.
    tree.reserve(tokens + 16, tokens * 3 / 4 + 16);
    jass::Parser parser(tree);
    parser.parseChunk();
    return tree;
}

} // namespace quorvell::deep
