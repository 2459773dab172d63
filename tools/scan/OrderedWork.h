// Work on many items by several threads, with the results taken in item order: worker
// threads each take the next item, one at a time, and the calling thread receives each
// result as soon as it and all results before it are done.
//
// Results that are done while an earlier one is still being worked on are held back.
// What bounds how far workers run ahead is the memory those held results take (their
// weight), not a count of items: a worker on one long item never stops the others, who
// go on with the items after it until the results they hold back reach the bound.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvell::tools {

// The default bound on the results held back for order, in bytes.
inline constexpr std::size_t kHeldBackBytes = std::size_t{16} << 20;

// How much a held result weighs, and how much may be held at once. Each held result
// also counts sizeof(Result), so that even weightless results are bounded in number.
template <typename Result> struct HoldBack {
    std::function<std::size_t(const Result&)> weigh; // empty: nothing beyond sizeof
    std::size_t maxBytes = kHeldBackBytes;
};

// Runs `work(i)` for every i below `count` on `threads` threads (at least one). `take(i,
// result)` runs on the calling thread for i = 0, 1, 2, ... in order; `tick()` runs there
// too, about every `tickEvery` while it waits. A worker starts a new item only while the
// results held back weigh less than `holdBack.maxBytes`; the item the caller waits for is
// always being worked on, so the bound never stops the work as a whole. `work` must not
// throw.
template <typename Result>
void runInOrder(std::size_t count, unsigned threads, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& take,
                const std::function<void()>& tick,
                std::chrono::milliseconds tickEvery = std::chrono::milliseconds(100),
                const HoldBack<Result>& holdBack = {}) {
    threads = std::max(1u, threads);
    const auto weightOf = [&holdBack](const Result& result) {
        return sizeof(Result) + (holdBack.weigh ? holdBack.weigh(result) : 0);
    };
    std::mutex lock;
    std::condition_variable frontDone; // the caller's result may be ready
    std::condition_variable roomMade;  // the held weight went down
    struct Slot {
        std::optional<Result> result;
        std::size_t weight = 0;
    };
    // Slot k holds the result of item taken + k once it is done.
    std::deque<Slot> pending;
    std::size_t claimed = 0; // the next item a worker takes
    std::size_t taken = 0;   // the next result the caller takes
    std::size_t held = 0;    // the weight of the results done and not yet taken

    const auto worker = [&] {
        for (;;) {
            std::size_t item = 0;
            {
                std::unique_lock guard(lock);
                roomMade.wait(guard, [&] { return claimed >= count || held < holdBack.maxBytes; });
                if (claimed >= count) {
                    return;
                }
                item = claimed++;
                pending.emplace_back();
            }
            Result result = work(item);
            const std::size_t weight = weightOf(result);
            bool front = false;
            {
                const std::lock_guard guard(lock);
                Slot& slot = pending[item - taken];
                slot.result.emplace(std::move(result));
                slot.weight = weight;
                held += weight;
                front = item == taken;
            }
            if (front) {
                frontDone.notify_one();
            }
        }
    };
    std::vector<std::thread> pool;
    const std::size_t started = std::min<std::size_t>(threads, count);
    pool.reserve(started);
    for (std::size_t i = 0; i < started; ++i) {
        pool.emplace_back(worker);
    }
    for (std::size_t item = 0; item < count; ++item) {
        std::optional<Result> next;
        for (;;) {
            std::unique_lock guard(lock);
            const bool ready = frontDone.wait_for(guard, tickEvery, [&] {
                return !pending.empty() && pending.front().result.has_value();
            });
            if (ready) {
                next = std::move(pending.front().result);
                held -= pending.front().weight;
                pending.pop_front();
                ++taken;
                break;
            }
            guard.unlock();
            tick();
        }
        roomMade.notify_all();
        take(item, *next);
        tick();
    }
    for (std::thread& t : pool) {
        t.join();
    }
}

} // namespace quorvell::tools
