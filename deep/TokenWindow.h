// TokenWindow: a tokenizer's output seen through a small window (internal): the
// current token, the one after it, and up to kLookBehind tokens before it. Tokens are
// read in batches into a fixed buffer, so a walk over a script allocates nothing.
#pragma once

#include "deep/Token.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorvell::deep::detail {

template <class Tokenizer> class TokenWindow {
  public:
    static constexpr std::size_t kLookBehind = 64;

    explicit TokenWindow(Tokenizer& tokenizer) : tokenizer_(tokenizer) { fill(); }

    const Token& current() const { return buffer_[pos_]; }
    const Token& next() const { return buffer_[pos_ + 1]; }
    // The token k places before the current one (k >= 1); an end token before the first.
    const Token& back(std::size_t k) const { return k <= pos_ ? buffer_[pos_ - k] : none_; }

    void advance() {
        ++pos_;
        if (pos_ + 1 >= count_) {
            fill();
        }
    }

  private:
    static constexpr std::size_t kCapacity = 1024;

    // Keeps the look-behind and the unread tokens, then reads until the buffer is full
    // or the tokenizer has given its end token (which it then gives again on demand).
    void fill() {
        const std::size_t keep = std::min(pos_, kLookBehind);
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_ - keep),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(count_), buffer_.begin());
        count_ -= pos_ - keep;
        pos_ = keep;
        do {
            count_ += tokenizer_.read(&buffer_[count_], kCapacity - count_);
        } while (count_ < pos_ + 2);
    }

    Tokenizer& tokenizer_;
    std::array<Token, kCapacity> buffer_{};
    std::size_t pos_ = 0;
    std::size_t count_ = 0;
    Token none_{};
};

} // namespace quorvell::deep::detail
