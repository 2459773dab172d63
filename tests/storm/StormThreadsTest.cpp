// The entry points called from several threads at once, as the companion scanner's
// workers call them: each on its own maps, and several on one map and one archive
// handle. Every read must give the expected bytes; a close while another thread reads
// must leave that read safe (ASan watches).
#include "storm/StormExports.h"

#include "tests/storm/CraftedArchive.h"
#include "tests/storm/Sha256.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using quorvell::testing::bytesOf;
using quorvell::testing::CraftedArchive;
using quorvell::testing::patternBytes;
using quorvell::testing::sha256Hex;
using quorvell::testing::TempMap;
using Bytes = std::vector<std::uint8_t>;
namespace flags = storm::blockFlags;

constexpr unsigned kThreads = 6;
constexpr unsigned kRounds = 12;

// A map and the digest its script must have.
struct MapUnderTest {
    std::string path;
    std::string scriptSha256;
};

// The script through the entry points: whole in one read or in pieces of `piece`
// bytes; the empty string when any call fails.
std::string readScript(storm::Handle mpq, std::uint32_t piece) {
    storm::Handle file = 0;
    if (storm::stormOpenFile(mpq, "war3map.j", 0, &file) == 0) {
        return {};
    }
    const std::uint32_t size = storm::stormGetFileSize(file, nullptr);
    Bytes buffer(size);
    bool ok = true;
    for (std::uint32_t at = 0; ok && at < size;) {
        const std::uint32_t count = piece == 0 ? size : std::min(piece, size - at);
        std::uint32_t read = 0;
        ok = storm::stormReadFile(file, buffer.data() + at, count, &read, nullptr) != 0 &&
             read == count;
        at += count;
    }
    ok = storm::stormCloseFile(file) != 0 && ok;
    return ok ? sha256Hex(buffer.data(), buffer.size()) : std::string();
}

std::string openAndReadScript(const std::string& path, std::uint32_t piece) {
    storm::Handle mpq = 0;
    if (storm::stormOpenArchive(path.c_str(), 0, 0, &mpq) == 0) {
        return {};
    }
    const std::string digest = readScript(mpq, piece);
    return storm::stormCloseArchive(mpq) != 0 ? digest : std::string();
}

class StormThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Crafted maps of every layout the reader decodes without a decompressor,
        // each with its own script.
        const std::uint32_t layouts[] = {
            flags::kExists,
            flags::kExists | flags::kCompress,
            flags::kExists | flags::kCompress | flags::kEncrypted | flags::kFixKey,
            flags::kExists | flags::kImplode | flags::kEncrypted,
        };
        std::uint32_t seed = 1;
        for (const std::uint32_t layout : layouts) {
            const Bytes script = patternBytes(20000 + seed * 777, seed);
            const CraftedArchive a({{"war3map.j", script, layout}, {"other", bytesOf("x")}});
            crafted_.push_back(std::make_unique<TempMap>(a.bytes));
            maps_.push_back(
                {crafted_.back()->pathString(), sha256Hex(script.data(), script.size())});
            ++seed;
        }
        // Real maps with compressed (and one with encrypted) scripts, when present.
        if (const auto dir = quorvell::testing::sharedMapsDir()) {
            const MapUnderTest real[] = {
                {"10_ExampleMap203.w3x",
                 "d0a5d6315475fca2c716fee572182d55f04dd0df9c728c6e89f9cc1a97f43614"},
                {"14_JMPQ3_spazzledMap.w3x",
                 "1e26cb1b911e2a3b3c633264f1c232dee85d03838896f745a3e73b7c9ed236f5"},
                {"05_BetaROC100_LostTemple.w3m",
                 "415fddafc9a89740419ffd7c1f9041da9eb0126e39d3e7c505e096f7bff51770"},
                {"02_LegendaryResistance_v2.14.w3x",
                 "f185899abea239ae59c1dee4d514f8e3806c7e3e1f625ae6193d8dd76c45094b"},
            };
            for (const MapUnderTest& m : real) {
                maps_.push_back({(*dir / m.path).string(), m.scriptSha256});
            }
        }
    }

    std::vector<std::unique_ptr<TempMap>> crafted_;
    std::vector<MapUnderTest> maps_;
};

TEST_F(StormThreadsTest, EachThreadOnItsOwnMapsAndSeveralOnTheSameMap) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < kThreads; ++t) {
        workers.emplace_back([this, t, &wrong] {
            for (unsigned round = 0; round < kRounds; ++round) {
                // Threads t and t + 1 meet on the same map in some rounds.
                const MapUnderTest& m = maps_[(t / 2 + round) % maps_.size()];
                const std::uint32_t piece = round % 3 == 0 ? 0 : 1000u * (1 + round % 5);
                if (openAndReadScript(m.path, piece) != m.scriptSha256) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(StormThreadsTest, SeveralThreadsOnOneArchiveHandle) {
    for (const MapUnderTest& m : maps_) {
        SCOPED_TRACE(m.path);
        storm::Handle mpq = 0;
        ASSERT_NE(storm::stormOpenArchive(m.path.c_str(), 0, 0, &mpq), 0);
        std::atomic<int> wrong{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < kThreads; ++t) {
            workers.emplace_back([mpq, t, &m, &wrong] {
                for (unsigned round = 0; round < 3; ++round) {
                    if (readScript(mpq, t % 2 == 0 ? 0 : 4096) != m.scriptSha256) {
                        ++wrong;
                    }
                }
            });
        }
        for (std::thread& w : workers) {
            w.join();
        }
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(storm::stormCloseArchive(mpq), 1);
    }
}

// One thread reads a file piece by piece while another closes its archive: the reads
// either go on with the right bytes or fail, and nothing is used after it is freed.
TEST_F(StormThreadsTest, ClosingTheArchiveWhileAnotherThreadReads) {
    const MapUnderTest& m = maps_[1]; // sectored, decoded when first read
    for (int round = 0; round < 20; ++round) {
        storm::Handle mpq = 0;
        storm::Handle file = 0;
        ASSERT_NE(storm::stormOpenArchive(m.path.c_str(), 0, 0, &mpq), 0);
        ASSERT_NE(storm::stormOpenFile(mpq, "war3map.j", 0, &file), 0);
        const std::uint32_t size = storm::stormGetFileSize(file, nullptr);
        Bytes buffer(size, 0);
        std::uint32_t done = 0;
        std::thread reader([&] {
            for (std::uint32_t read = 1; done < size && read != 0;) {
                const std::uint32_t count = std::min<std::uint32_t>(512, size - done);
                storm::stormReadFile(file, buffer.data() + done, count, &read, nullptr);
                done += read;
            }
        });
        if (round % 2 == 0) {
            std::this_thread::yield();
        }
        EXPECT_EQ(storm::stormCloseArchive(mpq), 1);
        reader.join();
        if (done == size) {
            EXPECT_EQ(sha256Hex(buffer.data(), buffer.size()), m.scriptSha256);
        }
        EXPECT_EQ(storm::stormGetFileSize(file, nullptr), 0xFFFFFFFFu); // closed with it
    }
}

} // namespace
