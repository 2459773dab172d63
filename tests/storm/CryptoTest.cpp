/*
 * Checks the storm crypto primitives against fixed expected values. The tests cover the crypt
 * table at sampled indices and hashName for each hash type over several names. They also cover
 * encryptBlock and decryptBlock on a known vector, including their handling of trailing bytes, and
 * the name-selection rules of fileKey with its fixKey adjustment. Each test stands alone and uses
 * only the public functions.
 */
#include "storm/Crypto.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using storm::HashType;

// Samples the first two entries, every 0x100th entry and the last index 0x4FF.
TEST(CryptTable, MatchesKnownValues) {
    const auto& t = storm::cryptTable();
    EXPECT_EQ(t[0x000], 0x55C636E2u);
    EXPECT_EQ(t[0x001], 0x02BE0170u);
    EXPECT_EQ(t[0x100], 0x76F8C1B1u);
    EXPECT_EQ(t[0x200], 0x3DF6965Du);
    EXPECT_EQ(t[0x300], 0x15F261D3u);
    EXPECT_EQ(t[0x400], 0x193AA698u);
    EXPECT_EQ(t[0x4FF], 0x7303286Cu);
}

// One row of the table-driven hash test: a name, a hash type and its expected value.
struct HashCase {
    const char* name;
    HashType type;
    std::uint32_t expected;
};

// The paired rows show that case does not change a hash, while '/' and '\' give different hashes.
TEST(HashName, KnownVectors) {
    const HashCase cases[] = {
        {"(hash table)", HashType::fileKey, 0xC3AF3770},
        {"(block table)", HashType::fileKey, 0xEC83B3A3},
        {"war3map.j", HashType::tableSlot, 0x0CCA3BE6},
        {"war3map.j", HashType::nameA, 0xC99707E7},
        {"war3map.j", HashType::nameB, 0x95B8144E},
        {"war3map.j", HashType::fileKey, 0x54556402},
        {"scripts\\war3map.j", HashType::tableSlot, 0xC6DFA0E6},
        {"scripts\\war3map.j", HashType::nameA, 0xA062C60A},
        {"scripts\\war3map.j", HashType::nameB, 0x3982F334},
        {"scripts\\war3map.j", HashType::fileKey, 0xE6AAF949},
        {"(listfile)", HashType::tableSlot, 0x5F3DE859},
        {"(listfile)", HashType::nameA, 0xFD657910},
        {"(listfile)", HashType::nameB, 0x4E9B98A7},
        {"(listfile)", HashType::fileKey, 0x2D2F0A94},
        {"war3map.wts", HashType::tableSlot, 0x7D093CD5},
        {"war3map.wts", HashType::nameA, 0x51C4C30E},
        {"war3map.wts", HashType::nameB, 0x1261CB7B},
        {"war3map.wts", HashType::fileKey, 0xC52E83DD},
        // Upper case is the same name; '/' is not '\'.
        {"SCRIPTS\\WAR3MAP.J", HashType::tableSlot, 0xC6DFA0E6},
        {"SCRIPTS\\WAR3MAP.J", HashType::fileKey, 0xE6AAF949},
        {"scripts/war3map.j", HashType::tableSlot, 0x97EC64A8},
    };
    // Each failure reports the name and the numeric hash type, so a bad row can be found.
    for (const HashCase& c : cases) {
        EXPECT_EQ(storm::hashName(c.name, c.type), c.expected)
            << c.name << " type " << static_cast<int>(c.type);
    }
}

// The test relies on the sanitizer for out-of-range reads. The inequality only checks that the
// high bytes affect the result.
TEST(HashName, HighBytesDoNotReadOutsideTheTable) {
    // Bytes from 0x80 up index the table as unsigned values (ASan would catch a
    // negative index).
    const std::string name = "\xFF\x80\xC3\xA9.j";
    EXPECT_NE(storm::hashName(name, HashType::nameA), storm::hashName("x.j", HashType::nameA));
}

// Sixteen 0xFF bytes encrypted with the hash table key must give the expected bytes, then decrypt
// back to all 0xFF.
TEST(Cipher, EncryptsTheKnownVector) {
    std::array<std::uint8_t, 16> block;
    block.fill(0xFF);
    storm::encryptBlock(block.data(), block.size(), storm::kHashTableKey);
    const std::array<std::uint8_t, 16> expected{0x33, 0x30, 0xC3, 0x79, 0x28, 0xD9, 0x32, 0x98,
                                                0xBC, 0x73, 0x6F, 0x9F, 0xB2, 0x88, 0x4E, 0xE9};
    EXPECT_EQ(block, expected);
    storm::decryptBlock(block.data(), block.size(), storm::kHashTableKey);
    for (const std::uint8_t b : block) {
        EXPECT_EQ(b, 0xFF);
    }
}

// Eleven bytes hold two whole 32-bit words, so only bytes 0..7 change and bytes 8..10 stay as they
// were.
TEST(Cipher, LeavesTrailingBytesAndRoundTrips) {
    std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto original = data;
    storm::encryptBlock(data.data(), data.size(), 0x12345678);
    EXPECT_NE(data, original);
    EXPECT_EQ(data[8], 9);
    EXPECT_EQ(data[9], 10);
    EXPECT_EQ(data[10], 11);
    storm::decryptBlock(data.data(), data.size(), 0x12345678);
    EXPECT_EQ(data, original);
    // Fewer than four bytes: nothing to do.
    std::vector<std::uint8_t> tiny{1, 2, 3};
    // Three bytes hold no whole word, so decryption leaves them untouched.
    storm::decryptBlock(tiny.data(), tiny.size(), 0x12345678);
    EXPECT_EQ(tiny, (std::vector<std::uint8_t>{1, 2, 3}));
}

// afterBackslash drops everything up to the last backslash, so "Scripts\war3map.j" keys like
// "war3map.j". fixKey gives (plain + offset) ^ size: with offset 0xFFFFFFFF and size 0, the key is
// plain + 0xFFFFFFFF, which wraps to plain - 1.
TEST(FileKey, UsesThePlainNameAndTheFixKeyAdjustment) {
    using storm::KeyName;
    const std::uint32_t plain = 0x54556402; // "war3map.j", type 3
    EXPECT_EQ(storm::fileKey("war3map.j", KeyName::afterBackslash, false, 0, 0), plain);
    EXPECT_EQ(storm::fileKey("Scripts\\war3map.j", KeyName::afterBackslash, false, 7, 9), plain);
    EXPECT_EQ(storm::fileKey("Scripts\\war3map.j", KeyName::afterBackslash, true, 0x1000, 0x55),
              (plain + 0x1000) ^ 0x55u);
    // The position wraps in 32 bits.
    EXPECT_EQ(storm::fileKey("war3map.j", KeyName::afterBackslash, true, 0xFFFFFFFF, 0), plain - 1);
    // '/' only counts with the slash rule; the whole-name rule keeps the folder.
    EXPECT_NE(storm::fileKey("dir/war3map.j", KeyName::afterBackslash, false, 0, 0), plain);
    // afterAnySlash also cuts at '/', so "dir/war3map.j" gets the plain key.
    EXPECT_EQ(storm::fileKey("dir/war3map.j", KeyName::afterAnySlash, false, 0, 0), plain);
    // wholeName hashes the full name, matching the fileKey row for "scripts\war3map.j" in the
    // HashName table.
    EXPECT_EQ(storm::fileKey("Scripts\\war3map.j", KeyName::wholeName, false, 0, 0), 0xE6AAF949u);
}

} // namespace
