// Work on many items by several threads, results taken in item order.
#include "tools/scan/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quorvell::tools {
namespace {

TEST(OrderedWorkTest, ResultsComeInItemOrderWhateverTheThreadCount) {
    // Each thread count runs with no items, one item and many, so the empty and single cases pass
    // through every pool size.
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{57}}) {
            std::vector<std::size_t> order;
            // Item i sleeps (i * 7919) % 500 µs: item 1 sleeps 419 µs while item 0 does not sleep,
            // so the finish order differs from the item order.
            runInOrder<std::string>(
                count, threads,
                [](std::size_t i) {
                    // Uneven work, so later items often finish first.
                    std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 500));
                    return std::to_string(i);
                },
                [&](std::size_t i, std::string& result) {
                    EXPECT_EQ(result, std::to_string(i));
                    order.push_back(i);
                },
                [] {});
            // The thread count is printed on failure.
            ASSERT_EQ(order.size(), count) << threads;
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(order[i], i);
            }
        }
    }
}

// Waits until `reached()` holds, for at most ten seconds; whether it came to hold.
bool waitUntil(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Polls every 200 µs; the deadline keeps a stuck run from hanging the test.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(OrderedWorkTest, ALongFirstItemStopsNoWorkerAndNoMoreItemsRunThanThreads) {
    constexpr unsigned kThreads = 3;
    constexpr std::size_t kCount = 200;
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<std::size_t> finished{0};
    bool othersFinishedFirst = false;
    std::size_t taken = 0;
    runInOrder<int>(
        kCount, kThreads,
        [&](std::size_t i) {
            const int now = ++running;
            int seen = mostRunning.load();
            // Raises mostRunning to at least now: a failed compare_exchange_weak reloads seen, and
            // the loop ends once an equal or larger value is stored.
            while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
            }
            if (i == 0) {
                // Held until every other item is done: a window of items would stop
                // the other workers long before.
                othersFinishedFirst = waitUntil([&] { return finished.load() == kCount - 1; });
            }
            // running drops before finished rises, so item 0 waits only for items that have left
            // the running count.
            --running;
            ++finished;
            return static_cast<int>(i);
        },
        [&](std::size_t i, int& result) {
            EXPECT_EQ(result, static_cast<int>(i));
            ++taken;
        },
        [] {});
    // This holds only if the other 199 items finished while item 0 held its worker, so no worker
    // was stopped by the unfinished first result.
    EXPECT_TRUE(othersFinishedFirst);
    EXPECT_LE(mostRunning.load(), static_cast<int>(kThreads));
    EXPECT_EQ(taken, kCount);
}

TEST(OrderedWorkTest, TheResultsHeldBackStayWithinTheirWeight) {
    constexpr unsigned kThreads = 2;
    constexpr std::size_t kResultBytes = 1000;
    constexpr std::size_t kWeight = sizeof(std::string) + kResultBytes;
    HoldBack<std::string> holdBack;
    holdBack.weigh = [](const std::string& s) { return s.size(); };
    holdBack.maxBytes = 20 * kWeight;
    std::atomic<std::size_t> finished{0};
    std::size_t taken = 0;
    std::size_t mostAhead = 0;
    bool filled = false;
    runInOrder<std::string>(
        100, kThreads,
        [&](std::size_t i) {
            if (i == 0) {
                // The others fill the bound and then wait.
                filled = waitUntil([&] { return finished.load() >= 20; });
                // A pause after the bound is reached lets any worker that would overrun it do so
                // before item 0 releases the results.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ++finished;
            return std::string(kResultBytes, 'r');
        },
        [&](std::size_t, std::string&) {
            // Counts the results finished but not yet taken, including the one being taken now.
            mostAhead = std::max(mostAhead, finished.load() - taken);
            ++taken;
        },
        [] {}, std::chrono::milliseconds(100), holdBack);
    EXPECT_TRUE(filled);
    // Workers stop once 20 results are held; each may have one more under way.
    EXPECT_GE(mostAhead, 20u);
    EXPECT_LE(mostAhead, 20u + kThreads);
    EXPECT_EQ(taken, 100u);
}

TEST(OrderedWorkTest, TheWaitingCallerTicks) {
    std::atomic<int> ticks{0};
    runInOrder<int>(
        1, 1,
        [](std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            return 0;
        },
        [](std::size_t, int&) {}, [&] { ++ticks; }, std::chrono::milliseconds(5));
    // Ticking every 5 ms through a 60 ms item allows about 12 ticks; requiring at least 2 leaves
    // room for slow scheduling.
    EXPECT_GE(ticks.load(), 2);
}

} // namespace
} // namespace quorvell::tools
