// The two sources of an archive's bytes: reads inside them deliver exactly those
// bytes, reads reaching outside fail without touching memory past the source, and a
// file's reads from several threads at once each get their own bytes.
#include "storm/ByteSource.h"

#include "tests/storm/CraftedArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using quorvell::testing::patternBytes;
using quorvell::testing::TempMap;
using Bytes = std::vector<std::uint8_t>;

const Bytes kContent = patternBytes(70000, 5);

struct Sources {
    TempMap map{kContent};
    std::unique_ptr<storm::ByteSource> memory = std::make_unique<storm::MemorySource>(kContent);
    std::unique_ptr<storm::ByteSource> file =
        storm::FileSource::open(map.pathString().c_str(), kContent.size());
};

struct ReadCase {
    const char* what;
    std::uint64_t offset;
    std::size_t length;
    bool inside;
};

TEST(ByteSource, ReadsInsideGiveTheBytesAndReadsOutsideFail) {
    const std::uint64_t size = kContent.size();
    const ReadCase cases[] = {
        {"from the start", 0, 100, true},
        {"up to the last byte", size - 10, 10, true},
        {"everything", 0, kContent.size(), true},
        {"nothing, at the end", size, 0, true},
        {"one byte past the end", size - 10, 11, false},
        {"starting past the end", size + 1, 0, false},
        {"offset near 2^64", ~std::uint64_t{0} - 4, 8, false},
        {"offset beyond 2^32", std::uint64_t{1} << 32, 4, false},
    };
    Sources sources;
    ASSERT_NE(sources.file, nullptr);
    for (const storm::ByteSource* source : {sources.memory.get(), sources.file.get()}) {
        EXPECT_EQ(source->size(), size);
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.what);
            const std::uint64_t before = source->bytesRead();
            Bytes out(c.length, 0xEE);
            EXPECT_EQ(source->readAt(c.offset, out), c.inside);
            if (c.inside) {
                const auto from = kContent.begin() + static_cast<std::ptrdiff_t>(c.offset);
                EXPECT_TRUE(std::equal(out.begin(), out.end(), from));
                EXPECT_EQ(source->bytesRead(), before + c.length);
            } else {
                EXPECT_EQ(source->bytesRead(), before);
            }
        }
    }
}

TEST(ByteSource, AFileLargerThanAllowedDoesNotOpen) {
    const TempMap map(kContent);
    EXPECT_EQ(storm::FileSource::open(map.pathString().c_str(), kContent.size() - 1), nullptr);
    EXPECT_NE(storm::FileSource::open(map.pathString().c_str(), kContent.size()), nullptr);
}

// Many small reads at scattered offsets from several threads on one open file: a
// seek of one thread between another's seek and read would show as wrong bytes.
TEST(ByteSource, ReadsOfOneFileFromSeveralThreads) {
    Sources sources;
    ASSERT_NE(sources.file, nullptr);
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (std::uint32_t t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            std::uint32_t s = t + 1;
            Bytes out(61);
            for (int i = 0; i < 3000; ++i) {
                s = s * 1103515245u + 12345u;
                const std::uint64_t offset = (s >> 8) % (kContent.size() - out.size());
                const auto from = kContent.begin() + static_cast<std::ptrdiff_t>(offset);
                if (!sources.file->readAt(offset, out) ||
                    !std::equal(out.begin(), out.end(), from)) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& r : readers) {
        r.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(sources.file->bytesRead(), 4u * 3000 * 61);
}

} // namespace
