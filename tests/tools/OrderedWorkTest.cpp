// Work on many items by several threads, results taken in item order.
#include "tools/scan/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quorvell::tools {
namespace {

TEST(OrderedWorkTest, ResultsComeInItemOrderWhateverTheThreadCount) {
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{57}}) {
            std::vector<std::size_t> order;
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
            ASSERT_EQ(order.size(), count) << threads;
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(order[i], i);
            }
        }
    }
}

TEST(OrderedWorkTest, NoMoreItemsAreWorkedOnAtOnceThanThreadsAndFewWaitDone) {
    constexpr unsigned kThreads = 3;
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<std::size_t> started{0};
    std::size_t taken = 0;
    std::size_t mostAhead = 0;
    runInOrder<int>(
        200, kThreads,
        [&](std::size_t i) {
            const int now = ++running;
            int seen = mostRunning.load();
            while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
            }
            ++started;
            // Item 0 is slow: the others must wait for it rather than run far ahead.
            std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 50 : 0));
            --running;
            return static_cast<int>(i);
        },
        [&](std::size_t, int&) {
            mostAhead = std::max(mostAhead, started.load() - taken);
            ++taken;
        },
        [] {});
    EXPECT_LE(mostRunning.load(), static_cast<int>(kThreads));
    EXPECT_LE(mostAhead, std::size_t{4} * kThreads + 1);
    EXPECT_EQ(taken, 200u);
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
    EXPECT_GE(ticks.load(), 2);
}

} // namespace
} // namespace quorvell::tools
