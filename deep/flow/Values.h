// Values: the lattice of the value flow. A value says what a string expression can hold:
//
//   texts    a bounded set of texts (literals, string table references as written, joins
//            of them and their case-folded forms), or unknown (top) once a set outgrows
//            the bounds of Bounds.h. The empty set is bottom.
//   shape    which forms of the chat message it can be: the whole message, its start (a
//            prefix of known start, or its first word), a piece (at another or an unknown
//            offset, or a later word), or the list of its words (a split, a gmatch); each
//            with its case kept or folded. Eight bits: the low four case kept, the high
//            four the same forms case-folded.
//   param    for values inside one function: which of its parameters the value is made
//            of (and through which forms, `paramShape`, as `shape` counts them): how a
//            function's summary ("param i is compared with param j") is found. Mixed
//            parameters count as none.
//
// The join is the union of each part; a text set past its bounds is top, which absorbs.
// Values only grow, so a location changes at most kMaxSetTexts + 16 times.
#pragma once

#include "deep/flow/Bounds.h"
#include "deep/flow/FlatTables.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvell::deep::flow {

using Shape = std::uint8_t;
inline constexpr Shape kWhole = 1;
inline constexpr Shape kStart = 2;
inline constexpr Shape kPiece = 4;
inline constexpr Shape kWords = 8;
inline constexpr Shape kKept = 0x0F;   // the forms with their case kept
inline constexpr Shape kFolded = 0xF0; // the same forms case-folded (shifted by 4)

// Shape operations (each applies to the kept and the folded half alike).
Shape substringOf(Shape s, bool atStart); // SubString & co.: the start, or a piece
Shape foldedOf(Shape s);                  // StringCase, lower, upper
Shape wordsOf(Shape s);                   // split / gmatch: the list of words
Shape elementsOf(Shape s, int index);     // an element of a word list: -1 any, 0 the first,
                                          // 1 a later one; also a first-word reading of
                                          // pieces kept in an array (see ValueFlow.h)
// What a value of shape `input` becomes after the transform `through` (a parameter's
// shape as its function uses it: kWhole = as it is, kStart = its start, ...).
Shape composed(Shape input, Shape through);

using TextSetId = std::uint32_t;
inline constexpr TextSetId kNoTexts = 0;                // the empty set
inline constexpr TextSetId kTopTexts = 0xFFFFFFFFu;     // unknown
inline constexpr std::uint8_t kNoParam = 0;             // param: none
inline constexpr std::uint8_t kMixedParam = 0xFF;       // param: made of several
inline constexpr std::uint32_t kMaxTrackedParams = 254; // params past this are not tracked

struct Value {
    TextSetId texts = kNoTexts;
    Shape shape = 0;
    std::uint8_t param = kNoParam; // 1 + the parameter's position
    Shape paramShape = 0;

    bool isBottom() const { return texts == kNoTexts && shape == 0 && param == kNoParam; }
    bool hasTexts() const { return texts != kNoTexts && texts != kTopTexts; }
    int paramIndex() const { return param == kNoParam || param == kMixedParam ? -1 : param - 1; }
    friend bool operator==(const Value&, const Value&) = default;
};

inline Value topValue() {
    return Value{kTopTexts, 0, kNoParam, 0};
}
inline Value messageValue(Shape s) {
    return Value{kNoTexts, s, kNoParam, 0};
}
inline Value paramValue(std::uint32_t index) {
    return index < kMaxTrackedParams
               ? Value{kNoTexts, 0, static_cast<std::uint8_t>(index + 1), kWhole}
               : Value{};
}

// The texts of every value and the sets they form. Texts are interned (one id each, in the
// order first seen); a set is a sorted run of ids, so it lists texts in first-found order.
class TextStore {
  public:
    TextStore();

    TextSetId single(std::string_view text); // top when the text is too long
    TextSetId join(TextSetId a, TextSetId b);
    TextSetId concat(TextSetId a, TextSetId b); // every a + b, within the bounds
    TextSetId folded(TextSetId a, bool upper);  // ASCII lower- or upper-cased
    std::span<const std::uint32_t> ids(TextSetId set) const;
    std::string_view text(std::uint32_t id) const { return *texts_[id]; }
    std::size_t bytes(TextSetId set) const;

    Value join(const Value& a, const Value& b);

  private:
    TextSetId add(std::vector<std::uint32_t>& sortedIds);
    std::uint32_t intern(std::string&& text);

    Interner ids_{4096}; // views into texts_
    std::vector<std::unique_ptr<std::string>> texts_;
    std::vector<std::uint32_t> setBegin_; // set k: setIds_[setBegin_[k] .. setBegin_[k+1])
    std::vector<std::uint32_t> setIds_;
    std::vector<std::uint32_t> setBytes_;
    std::vector<TextSetId> singles_; // by text id: the set of that text alone, once made
    std::vector<std::uint32_t> scratch_;
};

} // namespace quorvell::deep::flow
