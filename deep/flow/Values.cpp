/*
 * Implements the shape algebra and the text store behind flow values. Each shape function rewrites
 * the kept and the folded four bits separately through bothHalves, and composed builds on
 * substringOf, wordsOf and foldedOf to push an input shape through the way a parameter is used.
 * TextStore interns each text once and keeps every set as a sorted run of ids in one flat array,
 * with setBegin_ giving offsets and singles_ caching one-text sets. join, concat and folded build
 * their results through add, which turns an oversized set into top.
 */
#include "deep/flow/Values.h"

#include <algorithm>

namespace quorvell::deep::flow {

namespace {

// Applies `half` (a function of the four low bits) to both halves of a shape.
template <class Half> Shape bothHalves(Shape s, Half half) {
    // The folded half is shifted down so `half` always sees a value from 0 to 15, and its result
    // is shifted back up; e.g. s = 0x21 yields half(1) in the low bits and half(2) << 4 in the
    // high bits.
    return static_cast<Shape>(half(s & kKept) | (half((s & kFolded) >> 4) << 4));
}

} // namespace

Shape substringOf(Shape s, bool atStart) {
    return bothHalves(s, [atStart](unsigned n) -> unsigned {
        if (atStart) {
            // A start of the whole message or of its start is still a start, a substring of a
            // piece stays a piece, and a word list alone yields nothing; e.g. n = kWhole|kPiece
            // (5) gives kStart|kPiece (6).
            return ((n & (kWhole | kStart)) != 0 ? kStart : 0u) | ((n & kPiece) != 0 ? kPiece : 0u);
        }
        // A substring that is not anchored at the start is a piece of whatever form held text.
        return (n & (kWhole | kStart | kPiece)) != 0 ? kPiece : 0u;
    });
}

Shape foldedOf(Shape s) {
    // Folding moves every kept form into the folded half and leaves folded forms there; e.g. 0x12
    // (folded whole, kept start) becomes 0x30.
    return static_cast<Shape>(((s & kKept) | ((s & kFolded) >> 4)) << 4);
}

Shape wordsOf(Shape s) {
    return bothHalves(s, [](unsigned n) -> unsigned {
        // The whole message or its start becomes a word list, a list stays a list, and a piece
        // keeps its kPiece bit.
        return ((n & (kWhole | kStart | kWords)) != 0 ? kWords : 0u) | (n & kPiece);
    });
}

Shape elementsOf(Shape s, int index) {
    return bothHalves(s, [index](unsigned n) -> unsigned {
        unsigned out = n & kWhole;
        const bool words = (n & kWords) != 0;
        const bool pieces = (n & (kStart | kPiece)) != 0;
        // For an unknown index, a word list gives both a first and a later element, and existing
        // start and piece bits are kept. A known index gives kStart for 0 and kPiece otherwise,
        // from any word, start or piece form; e.g. kWords with index 1 gives kPiece. kWhole always
        // passes through.
        if (index < 0) {
            out |= (words ? kStart | kPiece : 0u) | (n & (kStart | kPiece));
        } else if (words || pieces) {
            out |= index == 0 ? kStart : kPiece;
        }
        return out;
    });
}

// Each set bit of `through` selects one transform of the input, and the results are ORed; results
// from the folded half of `through` are folded. E.g. input kWhole through 0x12 gives kStart from
// the low half and foldedOf(kWhole) = 0x10 from the high half, so 0x12.
Shape composed(Shape input, Shape through) {
    Shape out = 0;
    for (int half = 0; half < 2; ++half) {
        const unsigned bits = half == 0 ? (through & kKept) : ((through & kFolded) >> 4);
        Shape part = 0;
        if ((bits & kWhole) != 0) {
            part |= input;
        }
        if ((bits & kStart) != 0) {
            part |= substringOf(input, true);
        }
        if ((bits & kPiece) != 0) {
            part |= substringOf(input, false);
        }
        if ((bits & kWords) != 0) {
            part |= wordsOf(input);
        }
        out |= half == 0 ? part : foldedOf(part);
    }
    return out;
}

TextStore::TextStore() {
    // Set 0 spans offsets [0, 0), so ids(kNoTexts) is empty and bytes(kNoTexts) is 0; each later
    // set appends its end offset.
    setBegin_ = {0, 0}; // set 0: the empty set
    setBytes_ = {0};
}

std::uint32_t TextStore::intern(std::string&& text) {
    const std::uint32_t found = ids_.find(text);
    if (found != Interner::kAbsent) {
        return found;
    }
    // The string is held by pointer so the views that ids_ keeps stay valid when texts_
    // reallocates.
    texts_.push_back(std::make_unique<std::string>(std::move(text)));
    return ids_.intern(*texts_.back()); // ids count texts_ in the same order
}

// The ids must be sorted and free of duplicates. An empty list is the empty set, and more than
// kMaxSetTexts ids or kMaxSetBytes of text gives top, which is not stored. A new set's id is its
// index in setBytes_.
TextSetId TextStore::add(std::vector<std::uint32_t>& sortedIds) {
    if (sortedIds.empty()) {
        return kNoTexts;
    }
    std::size_t bytes = 0;
    for (const std::uint32_t id : sortedIds) {
        bytes += texts_[id]->size();
    }
    if (sortedIds.size() > kMaxSetTexts || bytes > kMaxSetBytes) {
        return kTopTexts;
    }
    setIds_.insert(setIds_.end(), sortedIds.begin(), sortedIds.end());
    setBegin_.push_back(static_cast<std::uint32_t>(setIds_.size()));
    setBytes_.push_back(static_cast<std::uint32_t>(bytes));
    return static_cast<TextSetId>(setBytes_.size() - 1);
}

TextSetId TextStore::single(std::string_view text) {
    if (text.size() > kMaxTextBytes) {
        return kTopTexts;
    }
    const std::uint32_t found = ids_.find(text);
    const std::uint32_t id = found != Interner::kAbsent ? found : intern(std::string(text));
    if (id >= singles_.size()) {
        // Growth at least doubles the size, so ids arriving one by one do not resize every time;
        // new slots mean the set is not made yet.
        singles_.resize(std::max<std::size_t>(id + 1u, singles_.size() * 2), kNoTexts);
    }
    if (singles_[id] == kNoTexts) {
        // scratch_ serves as the one-id list because add takes a mutable vector.
        scratch_.assign(1, id);
        singles_[id] = add(scratch_);
    }
    return singles_[id];
}

std::span<const std::uint32_t> TextStore::ids(TextSetId set) const {
    // Top and any id past the stored sets read as an empty run.
    if (set == kTopTexts || set + 1 >= setBegin_.size()) {
        return {};
    }
    return {setIds_.data() + setBegin_[set], setBegin_[set + 1] - setBegin_[set]};
}

std::size_t TextStore::bytes(TextSetId set) const {
    return set == kTopTexts || set >= setBytes_.size() ? 0 : setBytes_[set];
}

TextSetId TextStore::join(TextSetId a, TextSetId b) {
    if (a == kTopTexts || b == kTopTexts) {
        return kTopTexts;
    }
    if (a == b || b == kNoTexts) {
        return a;
    }
    if (a == kNoTexts) {
        return b;
    }
    const auto x = ids(a);
    const auto y = ids(b);
    scratch_.clear();
    std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(scratch_));
    // When the union adds nothing to one side, that side's id is returned and no new set is
    // stored; e.g. {1,3} joined with {3} returns a.
    if (scratch_.size() == x.size()) {
        return a;
    }
    if (scratch_.size() == y.size()) {
        return b;
    }
    return add(scratch_);
}

TextSetId TextStore::concat(TextSetId a, TextSetId b) {
    if (a == kTopTexts || b == kTopTexts) {
        return kTopTexts;
    }
    const auto x = ids(a);
    const auto y = ids(b);
    if (x.empty() || y.empty()) {
        return kNoTexts;
    }
    // The bounds are checked before any text is built: there are x.size()*y.size() results, and
    // each text of a appears y.size() times. So 3 texts of 30 bytes with 2 texts of 10 bytes give
    // 6 texts and 30*2 + 10*3 = 90 bytes.
    if (x.size() * y.size() > kMaxSetTexts ||
        bytes(a) * y.size() + bytes(b) * x.size() > kMaxSetBytes) {
        return kTopTexts;
    }
    std::vector<std::uint32_t> out;
    out.reserve(x.size() * y.size());
    for (const std::uint32_t i : x) {
        for (const std::uint32_t j : y) {
            std::string joined = *texts_[i];
            joined += *texts_[j];
            // One overlong joined text makes the whole result top; texts interned earlier in the
            // loop remain in the store.
            if (joined.size() > kMaxTextBytes) {
                return kTopTexts;
            }
            out.push_back(intern(std::move(joined)));
        }
    }
    // Results can repeat (e.g. "a"+"bc" and "ab"+"c"), so sorting and unique restore add's
    // precondition.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return add(out);
}

TextSetId TextStore::folded(TextSetId a, bool upper) {
    if (a == kTopTexts || a == kNoTexts) {
        return a;
    }
    std::vector<std::uint32_t> out;
    for (const std::uint32_t i : ids(a)) {
        std::string text = *texts_[i];
        for (char& c : text) {
            if (upper && c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            } else if (!upper && c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        out.push_back(intern(std::move(text)));
    }
    // Folding can merge texts, e.g. "Hi" and "HI" both upper to "HI".
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return add(out);
}

Value TextStore::join(const Value& a, const Value& b) {
    Value out;
    out.texts = join(a.texts, b.texts);
    out.shape = a.shape | b.shape;
    // If the params are equal or one side has none, the other side's param is taken; two different
    // params become kMixedParam, which then absorbs.
    if (a.param == kNoParam || a.param == b.param) {
        out.param = b.param;
    } else if (b.param == kNoParam) {
        out.param = a.param;
    } else {
        out.param = kMixedParam;
    }
    out.paramShape = a.paramShape | b.paramShape;
    return out;
}

} // namespace quorvell::deep::flow
