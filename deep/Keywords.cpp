/*
 * Maps a name to its JASS or Lua keyword, and tests JASS words that hold `function`, `endfunction`
 * or `local` glued to other text. Each KeywordTable is built at compile time: every entry's text
 * is packed into two 64-bit words, and its index plus one is stored in the slot for its length and
 * first letter. find rejects words outside 2 to 11 bytes or not starting with a lower-case letter,
 * then compares the packed word with at most three packed entries of its slot.
 */
#include "deep/Keywords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quorvell::deep {

namespace {

using Entry = std::pair<std::string_view, Keyword>;

constexpr std::array kJass = {
    Entry{"function", Keyword::kwFunction},
    Entry{"local", Keyword::kwLocal},
    Entry{"if", Keyword::kwIf},
    Entry{"elseif", Keyword::kwElseif},
    Entry{"else", Keyword::kwElse},
    Entry{"then", Keyword::kwThen},
    Entry{"return", Keyword::kwReturn},
    Entry{"and", Keyword::kwAnd},
    Entry{"or", Keyword::kwOr},
    Entry{"not", Keyword::kwNot},
    Entry{"true", Keyword::kwTrue},
    Entry{"false", Keyword::kwFalse},
    Entry{"takes", Keyword::kwTakes},
    Entry{"returns", Keyword::kwReturns},
    Entry{"endfunction", Keyword::kwEndfunction},
    Entry{"call", Keyword::kwCall},
    Entry{"set", Keyword::kwSet},
    Entry{"endif", Keyword::kwEndif},
    Entry{"loop", Keyword::kwLoop},
    Entry{"endloop", Keyword::kwEndloop},
    Entry{"exitwhen", Keyword::kwExitwhen},
    Entry{"null", Keyword::kwNull},
    Entry{"native", Keyword::kwNative},
    Entry{"constant", Keyword::kwConstant},
    Entry{"globals", Keyword::kwGlobals},
    Entry{"endglobals", Keyword::kwEndglobals},
    Entry{"type", Keyword::kwType},
    Entry{"debug", Keyword::kwDebug},
};

constexpr std::array kLua = {
    Entry{"function", Keyword::kwFunction},
    Entry{"local", Keyword::kwLocal},
    Entry{"if", Keyword::kwIf},
    Entry{"elseif", Keyword::kwElseif},
    Entry{"else", Keyword::kwElse},
    Entry{"then", Keyword::kwThen},
    Entry{"return", Keyword::kwReturn},
    Entry{"and", Keyword::kwAnd},
    Entry{"or", Keyword::kwOr},
    Entry{"not", Keyword::kwNot},
    Entry{"true", Keyword::kwTrue},
    Entry{"false", Keyword::kwFalse},
    Entry{"end", Keyword::kwEnd},
    Entry{"do", Keyword::kwDo},
    Entry{"while", Keyword::kwWhile},
    Entry{"for", Keyword::kwFor},
    Entry{"in", Keyword::kwIn},
    Entry{"repeat", Keyword::kwRepeat},
    Entry{"until", Keyword::kwUntil},
    Entry{"break", Keyword::kwBreak},
    Entry{"goto", Keyword::kwGoto},
    Entry{"nil", Keyword::kwNil},
};

// Keywords are 2 to 11 lower-case letters. Each (length, first letter) slot lists the
// few entries that share it, so a name costs a table look and at most three compares.
constexpr std::size_t kMinLength = 2;
constexpr std::size_t kMaxLength = 11;
constexpr std::size_t kPerSlot = 3;

// A word of up to 16 bytes packed into two machine words as memcpy lays them out,
// zero-padded: two integer compares instead of a memcmp call.
struct Packed {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend constexpr bool operator==(const Packed&, const Packed&) = default;
};

// Compile-time twin of packWord: memcpy cannot run in constant evaluation, so bytes are placed
// with shifts chosen by byte order, giving the same two words memcpy would.
constexpr Packed pack(std::string_view word) {
    Packed p;
    for (std::size_t i = 0; i < word.size() && i < 16; ++i) {
        const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(word[i]));
        // The order memcpy gives on this machine.
        const std::size_t shift = std::endian::native == std::endian::little ? i % 8 : 7 - i % 8;
        (i < 8 ? p.low : p.high) |= byte << (8 * shift);
    }
    return p;
}

inline Packed packWord(std::string_view word) {
    Packed p;
    // Bytes past the word stay zero; find has already capped the size at 11, so both copies stay
    // inside the 16 bytes.
    const std::size_t first = word.size() < 8 ? word.size() : 8;
    std::memcpy(&p.low, word.data(), first);
    std::memcpy(&p.high, word.data() + first, word.size() - first);
    return p;
}

template <std::size_t N> class KeywordTable {
  public:
    constexpr explicit KeywordTable(const std::array<Entry, N>& entries) : entries_(entries) {
        for (std::size_t i = 0; i < N; ++i) {
            packed_[i] = pack(entries[i].first);
            auto& slot = slots_[slotOf(entries[i].first)];
            std::size_t k = 0;
            while (slot[k] != 0) {
                ++k; // a fourth entry in one slot would not compile: index out of range
            }
            // Indexes are stored plus one so that 0 marks a free place, letting the scan above and
            // find stop at the first 0.
            slot[k] = static_cast<std::uint8_t>(i + 1);
        }
    }

    Keyword find(std::string_view word) const {
        if (word.size() < kMinLength || word.size() > kMaxLength || word[0] < 'a' ||
            word[0] > 'z') {
            return Keyword::none;
        }
        const auto& slot = slots_[slotOf(word)];
        if (slot[0] == 0) {
            return Keyword::none;
        }
        // Entries of a slot have the word's length: equal packed bytes are equal words.
        const Packed packed = packWord(word);
        for (const std::uint8_t index : slot) {
            if (index == 0) {
                break;
            }
            if (packed_[index - 1u] == packed) {
                return entries_[index - 1u].second;
            }
        }
        return Keyword::none;
    }

  private:
    static constexpr std::size_t slotOf(std::string_view word) {
        // Example: "if" has length 2 and first letter 'i', giving slot (2 - 2) * 26 + 8 = 8;
        // "endfunction" gives (11 - 2) * 26 + 4 = 238, inside the 10 * 26 slots.
        return (word.size() - kMinLength) * 26 + static_cast<std::size_t>(word[0] - 'a');
    }

    std::array<Entry, N> entries_;
    std::array<Packed, N> packed_{};
    std::array<std::array<std::uint8_t, kPerSlot>, (kMaxLength - kMinLength + 1) * 26> slots_{};
};

constexpr KeywordTable kJassTable(kJass);
constexpr KeywordTable kLuaTable(kLua);

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

Keyword jassKeyword(std::string_view word) {
    return kJassTable.find(word);
}

Keyword luaKeyword(std::string_view word) {
    return kLuaTable.find(word);
}

bool endsJassFunction(std::string_view word) {
    // Checking both ends catches "endfunctionfunction" and "returnendfunction"; a word holding
    // `endfunction` only in its middle is not matched.
    return startsWith(word, "endfunction") || endsWith(word, "endfunction");
}

bool opensJassFunction(std::string_view word) {
    // "endfunctionfunction" passes both this test and endsJassFunction, so one glued word answers
    // yes to both.
    return endsWith(word, "function") && word != "endfunction";
}

bool declaresJassLocal(std::string_view word) {
    // Any word ending in `local` matches, a plain name such as "nonlocal" included.
    return endsWith(word, "local");
}

} // namespace quorvell::deep
