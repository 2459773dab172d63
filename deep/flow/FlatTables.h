// FlatTables: the two hash tables of the graph and the value flow, open addressing in one
// array each, sized up front and doubled when half full: names (views into the script)
// to small numbers, and 64-bit keys to 32-bit values. No allocation per entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorvell::deep::flow {

inline std::uint64_t mix64(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return k;
}

inline std::uint64_t hashBytes(std::string_view s) {
    // FNV-1a over 8-byte words, then a final mix: names are short, so this is a few
    // multiplications per name.
    std::uint64_t h = 0xcbf29ce484222325ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    // The last bytes little-endian, as a copy into a zeroed word would give them; a loop,
    // because a copy of a variable length is a library call.
    std::uint64_t tail = 0;
    for (std::size_t k = s.size(); k > i; --k) {
        tail = (tail << 8) | static_cast<unsigned char>(s[k - 1]);
    }
    return mix64((h ^ tail) * 0x9E3779B97F4A7C15ull);
}

// Equality of two names without a library call for the short ones names are.
inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            return false;
        }
    }
    for (; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// 64-bit keys (any but kEmptyKey) to 32-bit values.
class FlatMap64 {
  public:
    static constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};
    explicit FlatMap64(std::size_t expected = 16) { rehash(capacityFor(expected)); }

    // The value of `key`, inserting `value` when absent; `added` says which.
    std::uint32_t& findOrAdd(std::uint64_t key, std::uint32_t value, bool& added) {
        if ((size_ + 1) * 2 > slots_.size()) {
            rehash(slots_.size() * 2);
        }
        auto i = static_cast<std::size_t>(mix64(key) & (slots_.size() - 1));
        while (slots_[i].key != kEmptyKey) {
            if (slots_[i].key == key) {
                added = false;
                return slots_[i].value;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = Slot{key, value};
        ++size_;
        added = true;
        return slots_[i].value;
    }
    const std::uint32_t* find(std::uint64_t key) const {
        auto i = static_cast<std::size_t>(mix64(key) & (slots_.size() - 1));
        while (slots_[i].key != kEmptyKey) {
            if (slots_[i].key == key) {
                return &slots_[i].value;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        return nullptr;
    }
    std::size_t size() const { return size_; }

  private:
    struct Slot {
        std::uint64_t key = kEmptyKey;
        std::uint32_t value = 0;
    };
    static std::size_t capacityFor(std::size_t expected) {
        std::size_t c = 16;
        while (c < expected * 2) {
            c *= 2;
        }
        return c;
    }
    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        size_ = 0;
        for (const Slot& s : old) {
            if (s.key != kEmptyKey) {
                bool added = false;
                findOrAdd(s.key, s.value, added);
            }
        }
    }
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

// Names to small numbers, first seen first. The views must outlive the table.
class Interner {
  public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
    explicit Interner(std::size_t expected = 16) {
        std::size_t c = 16;
        while (c < expected * 2) {
            c *= 2;
        }
        slots_.assign(c, Slot{});
        names_.reserve(expected);
    }

    std::uint32_t intern(std::string_view name) {
        if ((names_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::uint64_t h = hashBytes(name);
        Slot& slot = slots_[slotOf(name, h)];
        if (slot.id == kAbsent) {
            slot = Slot{static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(h >> 32)};
            names_.push_back(name);
            hashes_.push_back(h);
        }
        return slot.id;
    }
    // The number of `name`, or kAbsent.
    std::uint32_t find(std::string_view name) const {
        return slots_[slotOf(name, hashBytes(name))].id;
    }
    std::string_view name(std::uint32_t id) const { return names_[id]; }
    std::size_t size() const { return names_.size(); }

  private:
    struct Slot {
        std::uint32_t id = kAbsent;
        std::uint32_t tag = 0; // the hash's high half: most mismatches end here
    };
    // The slot that holds `name` (hash h), or the empty one where it would go.
    std::size_t slotOf(std::string_view name, std::uint64_t h) const {
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        auto i = static_cast<std::size_t>(h & (slots_.size() - 1));
        while (slots_[i].id != kAbsent &&
               (slots_[i].tag != tag || !sameName(names_[slots_[i].id], name))) {
            i = (i + 1) & (slots_.size() - 1);
        }
        return i;
    }
    void grow() {
        slots_.assign(slots_.size() * 2, Slot{});
        for (std::uint32_t id = 0; id < names_.size(); ++id) {
            auto i = static_cast<std::size_t>(hashes_[id] & (slots_.size() - 1));
            while (slots_[i].id != kAbsent) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = Slot{id, static_cast<std::uint32_t>(hashes_[id] >> 32)};
        }
    }
    std::vector<Slot> slots_;
    std::vector<std::string_view> names_;
    std::vector<std::uint64_t> hashes_;
};

} // namespace quorvell::deep::flow
