#include "storm/Bzip2Decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace storm {

namespace {

constexpr std::uint64_t kBlockMagic = 0x314159265359;
constexpr std::uint64_t kEndMagic = 0x177245385090;
constexpr unsigned kMaxGroups = 6;
constexpr unsigned kMinGroups = 2;
constexpr unsigned kMaxAlphabet = 258;
constexpr unsigned kMaxCodeLength = 20;
constexpr unsigned kSymbolsPerGroup = 50;
// The most selectors a 900k block can need; more are read and ignored.
constexpr unsigned kMaxSelectors = 2 + 900000 / kSymbolsPerGroup;
// Longest code looked up in one step; longer ones are found by length.
constexpr unsigned kFastBits = 10;

// The block checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit first.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) {
            c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
        }
        table[i] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// Most-significant-bit-first reader that never reads past the end of its input.
class BitReader {
  public:
    BitReader(const std::uint8_t* data, std::size_t size) : pos_(data), end_(data + size) {}

    void refill() {
        while (count_ <= 56 && pos_ != end_) {
            bits_ = (bits_ << 8) | *pos_++;
            count_ += 8;
        }
    }
    unsigned available() const { return count_; }
    // The next `n` bits (1..32), zeros past the end of the input.
    std::uint32_t peek(unsigned n) const {
        const std::uint64_t mask = (std::uint64_t{1} << n) - 1;
        if (count_ >= n) {
            return static_cast<std::uint32_t>((bits_ >> (count_ - n)) & mask);
        }
        return static_cast<std::uint32_t>((bits_ << (n - count_)) & mask);
    }
    void drop(unsigned n) { count_ -= n; }
    // Reads `n` bits (1..32); false when the input runs out first.
    bool read(unsigned n, std::uint32_t& value) {
        refill();
        if (count_ < n) {
            return false;
        }
        value = peek(n);
        drop(n);
        return true;
    }
    bool read48(std::uint64_t& value) {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        if (!read(24, high) || !read(24, low)) {
            return false;
        }
        value = (std::uint64_t{high} << 24) | low;
        return true;
    }

  private:
    const std::uint8_t* pos_;
    const std::uint8_t* end_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// One Huffman table of a block: canonical codes from lengths 1..20, most
// significant bit first; codes of lengths in the same order as the symbols.
class HuffmanTable {
  public:
    // False for a set of lengths that over-subscribes the code space.
    bool build(const std::uint8_t* lengths, unsigned alphabet) {
        std::array<unsigned, kMaxCodeLength + 2> count{};
        for (unsigned s = 0; s < alphabet; ++s) {
            ++count[lengths[s]];
        }
        unsigned code = 0;
        unsigned index = 0;
        std::array<unsigned, kMaxCodeLength + 2> nextIndex{};
        for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
            firstCode_[len] = code;
            firstIndex_[len] = index;
            count_[len] = count[len];
            nextIndex[len] = index;
            if (code + count[len] > (1u << len)) {
                return false;
            }
            code = (code + count[len]) << 1;
            index += count[len];
        }
        for (unsigned s = 0; s < alphabet; ++s) {
            perm_[nextIndex[lengths[s]]++] = static_cast<std::uint16_t>(s);
        }
        fast_.fill(0);
        for (unsigned len = 1; len <= kFastBits; ++len) {
            for (unsigned i = 0; i < count_[len]; ++i) {
                const unsigned c = firstCode_[len] + i;
                const auto entry =
                    static_cast<std::uint16_t>((unsigned{perm_[firstIndex_[len] + i]} << 5) | len);
                const unsigned from = c << (kFastBits - len);
                const unsigned to = (c + 1) << (kFastBits - len);
                for (unsigned e = from; e < to; ++e) {
                    fast_[e] = entry;
                }
            }
        }
        return true;
    }

    // False when the input runs out inside the code or the bits match no code.
    bool decode(BitReader& reader, unsigned& symbol) const {
        reader.refill();
        const std::uint16_t entry = fast_[reader.peek(kFastBits)];
        if (entry != 0) {
            const unsigned len = entry & 0x1Fu;
            if (len > reader.available()) {
                return false;
            }
            reader.drop(len);
            symbol = entry >> 5;
            return true;
        }
        const std::uint32_t bits = reader.peek(kMaxCodeLength);
        for (unsigned len = kFastBits + 1; len <= kMaxCodeLength; ++len) {
            const unsigned code = bits >> (kMaxCodeLength - len);
            if (code - firstCode_[len] < count_[len]) {
                if (len > reader.available()) {
                    return false;
                }
                reader.drop(len);
                symbol = perm_[firstIndex_[len] + code - firstCode_[len]];
                return true;
            }
        }
        return false;
    }

  private:
    std::array<unsigned, kMaxCodeLength + 1> firstCode_{};
    std::array<unsigned, kMaxCodeLength + 1> firstIndex_{};
    std::array<unsigned, kMaxCodeLength + 1> count_{};
    std::array<std::uint16_t, kMaxAlphabet> perm_{};
    // Symbol << 5 | length; 0 where no code of up to kFastBits bits matches.
    std::array<std::uint16_t, 1u << kFastBits> fast_{};
};

enum class Step { more, done, stop };

class Decoder {
  public:
    Decoder(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize)
        : reader_(in, inSize), out_(out), outSize_(outSize) {}

    DecompressResult run() {
        std::uint32_t b = 0;
        std::uint32_t z = 0;
        std::uint32_t h = 0;
        std::uint32_t level = 0;
        if (!reader_.read(8, b) || !reader_.read(8, z) || !reader_.read(8, h) ||
            !reader_.read(8, level) || b != 'B' || z != 'Z' || h != 'h' || level < '1' ||
            level > '9') {
            return corrupt();
        }
        maxBlock_ = (level - '0') * std::size_t{100000};
        std::uint32_t streamCrc = 0;
        while (written_ < outSize_) {
            std::uint64_t magic = 0;
            std::uint32_t storedCrc = 0;
            if (!reader_.read48(magic) || !reader_.read(32, storedCrc)) {
                return corrupt();
            }
            if (magic == kEndMagic) {
                if (storedCrc != streamCrc) {
                    return corrupt();
                }
                return {DecompressStatus::ok, written_};
            }
            if (magic != kBlockMagic) {
                return corrupt();
            }
            const DecompressStatus status = readBlock();
            if (status != DecompressStatus::ok) {
                return {status, written_};
            }
            std::uint32_t blockCrc = 0;
            if (!emitBlock(blockCrc)) {
                break; // the output is full
            }
            if (blockCrc != storedCrc) {
                return corrupt();
            }
            streamCrc = ((streamCrc << 1) | (streamCrc >> 31)) ^ blockCrc;
        }
        return {DecompressStatus::ok, written_};
    }

  private:
    DecompressResult corrupt() const { return {DecompressStatus::corrupt, written_}; }

    // Reads one block up to its move-to-front output in `tt_` (low byte of each word)
    // and `origin_`: the block's flags, then its stages in stream order.
    DecompressStatus readBlock() {
        std::uint32_t randomised = 0;
        std::uint32_t origin = 0;
        if (!reader_.read(1, randomised) || !reader_.read(24, origin)) {
            return DecompressStatus::corrupt;
        }
        if (randomised != 0) {
            return DecompressStatus::unsupported;
        }
        origin_ = origin;
        std::uint32_t groups = 0;
        if (!readSymbolMap() || !readSelectors(groups) || !readCodeLengths(groups) ||
            !readSymbols()) {
            return DecompressStatus::corrupt;
        }
        if (origin_ >= tt_.size()) {
            return DecompressStatus::corrupt;
        }
        return DecompressStatus::ok;
    }

    // The bytes in use, as 16 groups of 16, into `seqToByte_` and `inUse_`.
    bool readSymbolMap() {
        inUse_ = 0;
        std::uint32_t groupsUsed = 0;
        if (!reader_.read(16, groupsUsed)) {
            return false;
        }
        for (unsigned g = 0; g < 16; ++g) {
            if ((groupsUsed & (0x8000u >> g)) == 0) {
                continue;
            }
            std::uint32_t used = 0;
            if (!reader_.read(16, used)) {
                return false;
            }
            for (unsigned k = 0; k < 16; ++k) {
                if ((used & (0x8000u >> k)) != 0) {
                    seqToByte_[inUse_++] = static_cast<std::uint8_t>(g * 16 + k);
                }
            }
        }
        return inUse_ != 0;
    }

    // The number of tables and the selectors, move-to-front coded as unary numbers;
    // selectors beyond what a block can use are read and dropped.
    bool readSelectors(std::uint32_t& groups) {
        std::uint32_t selectorCount = 0;
        if (!reader_.read(3, groups) || groups < kMinGroups || groups > kMaxGroups ||
            !reader_.read(15, selectorCount) || selectorCount == 0) {
            return false;
        }
        std::array<std::uint8_t, kMaxGroups> groupOrder{};
        for (unsigned g = 0; g < kMaxGroups; ++g) {
            groupOrder[g] = static_cast<std::uint8_t>(g);
        }
        const unsigned kept = std::min<unsigned>(selectorCount, kMaxSelectors);
        selectors_.resize(kept);
        for (unsigned i = 0; i < selectorCount; ++i) {
            unsigned j = 0;
            for (;;) {
                std::uint32_t bit = 0;
                if (!reader_.read(1, bit)) {
                    return false;
                }
                if (bit == 0) {
                    break;
                }
                if (++j >= groups) {
                    return false;
                }
            }
            const std::uint8_t group = groupOrder[j];
            std::memmove(&groupOrder[1], &groupOrder[0], j);
            groupOrder[0] = group;
            if (i < kept) {
                selectors_[i] = group;
            }
        }
        return true;
    }

    // The code lengths of each table, delta coded from a 5-bit start, and the tables
    // built from them.
    bool readCodeLengths(std::uint32_t groups) {
        const unsigned alphabet = inUse_ + 2;
        for (unsigned t = 0; t < groups; ++t) {
            std::array<std::uint8_t, kMaxAlphabet> lengths{};
            std::uint32_t current = 0;
            if (!reader_.read(5, current)) {
                return false;
            }
            for (unsigned s = 0; s < alphabet; ++s) {
                for (;;) {
                    if (current < 1 || current > kMaxCodeLength) {
                        return false;
                    }
                    std::uint32_t bit = 0;
                    if (!reader_.read(1, bit)) {
                        return false;
                    }
                    if (bit == 0) {
                        break;
                    }
                    if (!reader_.read(1, bit)) {
                        return false;
                    }
                    current = bit == 0 ? current + 1 : current - 1;
                }
                lengths[s] = static_cast<std::uint8_t>(current);
            }
            if (!tables_[t].build(lengths.data(), alphabet)) {
                return false;
            }
        }
        return true;
    }

    // The symbols: RUNA/RUNB zero runs, move-to-front indices, end of block; their
    // bytes go to `tt_`, their counts to `counts_`.
    bool readSymbols() {
        const unsigned endOfBlock = inUse_ + 1;
        std::array<std::uint8_t, 256> mtf{};
        for (unsigned i = 0; i < 256; ++i) {
            mtf[i] = static_cast<std::uint8_t>(i);
        }
        counts_.fill(0);
        tt_.clear();
        std::size_t run = 0;
        std::size_t runWeight = 1;
        unsigned groupIndex = 0;
        unsigned leftInGroup = 0;
        const HuffmanTable* table = nullptr;
        for (;;) {
            if (leftInGroup == 0) {
                if (groupIndex >= selectors_.size()) {
                    return false;
                }
                table = &tables_[selectors_[groupIndex++]];
                leftInGroup = kSymbolsPerGroup;
            }
            --leftInGroup;
            unsigned symbol = 0;
            if (!table->decode(reader_, symbol)) {
                return false;
            }
            if (symbol <= 1) { // RUNA adds 1 x weight, RUNB 2 x weight
                run += runWeight << symbol;
                runWeight <<= 1;
                if (run > maxBlock_) {
                    return false;
                }
                continue;
            }
            if (run != 0) {
                if (!appendRun(seqToByte_[mtf[0]], run)) {
                    return false;
                }
                run = 0;
                runWeight = 1;
            }
            if (symbol == endOfBlock) {
                return true;
            }
            const unsigned index = symbol - 1;
            const std::uint8_t seq = mtf[index];
            std::memmove(&mtf[1], &mtf[0], index);
            mtf[0] = seq;
            if (!appendRun(seqToByte_[seq], 1)) {
                return false;
            }
        }
    }

    bool appendRun(std::uint8_t byte, std::size_t count) {
        if (count > maxBlock_ - tt_.size()) {
            return false;
        }
        tt_.insert(tt_.end(), count, byte);
        counts_[byte] += count;
        return true;
    }

    // Inverse Burrows-Wheeler transform and run expansion into the output. False when
    // the output filled up before the block's end; `crc` is the block's checksum.
    bool emitBlock(std::uint32_t& crc) {
        std::array<std::size_t, 256> next{};
        std::size_t sum = 0;
        for (unsigned c = 0; c < 256; ++c) {
            next[c] = sum;
            sum += counts_[c];
        }
        const std::size_t n = tt_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t c = static_cast<std::uint8_t>(tt_[i] & 0xFFu);
            tt_[next[c]++] |= static_cast<std::uint32_t>(i) << 8;
        }
        std::uint32_t c32 = 0xFFFFFFFFu;
        std::uint32_t pos = tt_[origin_] >> 8;
        int last = -1;
        unsigned same = 0;
        for (std::size_t i = 0; i < n; ++i) {
            pos = tt_[pos];
            const auto byte = static_cast<std::uint8_t>(pos & 0xFFu);
            pos >>= 8;
            if (same == 4) {
                // A count of further copies of the run's byte follows four equal bytes.
                for (unsigned k = 0; k < byte; ++k) {
                    if (written_ == outSize_) {
                        return false;
                    }
                    out_[written_++] = static_cast<std::uint8_t>(last);
                    c32 = (c32 << 8) ^ kCrcTable[(c32 >> 24) ^ static_cast<std::uint32_t>(last)];
                }
                same = 0;
                last = -1;
                continue;
            }
            if (written_ == outSize_) {
                return false;
            }
            out_[written_++] = byte;
            c32 = (c32 << 8) ^ kCrcTable[(c32 >> 24) ^ byte];
            if (byte == last) {
                ++same;
            } else {
                last = byte;
                same = 1;
            }
        }
        crc = ~c32;
        return true;
    }

    BitReader reader_;
    std::uint8_t* out_;
    std::size_t outSize_;
    std::size_t written_ = 0;
    std::size_t maxBlock_ = 0;
    std::uint32_t origin_ = 0;
    std::array<std::uint8_t, 256> seqToByte_{}; // the bytes in use, in order
    unsigned inUse_ = 0;
    std::vector<std::uint8_t> selectors_;
    std::array<HuffmanTable, kMaxGroups> tables_;
    std::array<std::size_t, 256> counts_{};
    // Per position: the block's byte in the low 8 bits, the inverse transform's link
    // above them (a block holds at most 900000 < 2^24 bytes).
    std::vector<std::uint32_t> tt_;
};

} // namespace

DecompressResult decodeBzip2(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                             std::size_t outSize) {
    if (outSize == 0) {
        return {DecompressStatus::ok, 0};
    }
    Decoder decoder(in, inSize, out, outSize);
    return decoder.run();
}

} // namespace storm
