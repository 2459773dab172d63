// Work on many items by several threads, with the results taken in item order: worker
// threads each take the next item, one at a time, and the calling thread receives each
// result as soon as it and all results before it are done. Workers stay at most a
// window of items ahead of the results taken, so that finished results waiting for an
// earlier one stay few.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvell::tools {

// Runs `work(i)` for every i below `count` on `threads` threads (at least one). `take(i,
// result)` runs on the calling thread for i = 0, 1, 2, ... in order; `tick()` runs there
// too, about every `tickEvery` while it waits. `work` must not throw.
template <typename Result>
void runInOrder(std::size_t count, unsigned threads, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& take,
                const std::function<void()>& tick,
                std::chrono::milliseconds tickEvery = std::chrono::milliseconds(100)) {
    threads = std::max(1u, threads);
    const std::size_t window = std::size_t{4} * threads;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::optional<Result>> done(count);
    std::size_t claimed = 0; // the next item a worker takes
    std::size_t taken = 0;   // the next result the caller takes

    const auto worker = [&] {
        for (;;) {
            std::size_t item = 0;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return claimed >= count || claimed < taken + window; });
                if (claimed >= count) {
                    return;
                }
                item = claimed++;
            }
            Result result = work(item);
            {
                const std::lock_guard guard(lock);
                done[item].emplace(std::move(result));
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    const std::size_t started = std::min<std::size_t>(threads, count);
    pool.reserve(started);
    for (std::size_t i = 0; i < started; ++i) {
        pool.emplace_back(worker);
    }
    while (taken < count) {
        std::optional<Result> next;
        {
            std::unique_lock guard(lock);
            if (!changed.wait_for(guard, tickEvery, [&] { return done[taken].has_value(); })) {
                guard.unlock();
                tick();
                continue;
            }
            next = std::move(done[taken]);
            done[taken].reset();
        }
        take(taken, *next);
        {
            const std::lock_guard guard(lock);
            ++taken;
        }
        changed.notify_all();
        tick();
    }
    for (std::thread& t : pool) {
        t.join();
    }
}

} // namespace quorvell::tools
