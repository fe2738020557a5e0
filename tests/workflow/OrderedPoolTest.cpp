/*
 * Runs RunOrdered with small callables and checks the order of results, the reading ahead, the
 * errors and the threads. A run takes an index-to-item function, a maker of worker functions, a
 * receiver of each index with its result, and an idle function. Counters that workers and the
 * receiver both touch are atomic, while the vectors the receiver fills are plain, so these tests
 * depend on its calls not overlapping. Totals are checked once RunOrdered has returned or thrown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "workflow/OrderedPool.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sonikor {
namespace {

// Waits until done() holds; a test that would otherwise hang fails after a generous while.
template <class Done>
bool WaitFor(Done done)
{
    // A steady clock keeps the limit at 20 seconds even if the system time is changed during the
    // wait.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        // Gives the processor to the threads that must make done() true, which matters when there
        // are fewer cores than threads.
        std::this_thread::yield();
    }
    return true;
}

// A window of 0 asks for the default, which the first test takes to be 4 chunks per worker.
TPoolShape Shape(unsigned workers, std::size_t chunk, std::size_t window = 0)
{
    TPoolShape shape;
    shape.Workers = workers;
    shape.Chunk = chunk;
    shape.WindowChunks = window;
    shape.Slice = std::chrono::milliseconds(1);
    return shape;
}

TEST(OrderedPool, AppliesEveryResultInItemOrderWithinTheWindow)
{
    // The counts reach the edges: no items, fewer items than workers, and a short last chunk. 1001
    // items in chunks of 16 make 62 full chunks and one of 9, so 64 workers outnumber the chunks;
    // 257 items leave a last chunk of 1.
    struct Case {
        std::size_t count;
        unsigned workers;
        std::size_t chunk;
        std::size_t window;
    } cases[] = {
        {0, 8, 4, 0}, {1, 64, 16, 0}, {5, 1, 16, 0}, {5, 8, 1, 0},       {1000, 2, 16, 0},
        {1000, 8, 3, 2}, {1000, 64, 1, 0}, {1001, 64, 16, 0}, {257, 8, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.workers) + " workers, chunk " +
                     std::to_string(c.chunk) + ", window " + std::to_string(c.window));
        std::atomic<std::size_t> applied{0};
        std::atomic<std::size_t> aheadMost{0};
        std::atomic<int> made{0};
        std::vector<std::string> results;
        const TPoolShape shape = Shape(c.workers, c.chunk, c.window);
        RunOrdered<std::size_t>(
            c.count, shape, [](std::size_t i) { return i; },
            [&] {
                ++made;
                // Taken in the maker and captured by value, because this local is gone when the
                // returned function runs. The check inside then also proves that the maker ran on
                // the worker's own thread.
                const std::thread::id home = std::this_thread::get_id();
                return [&, home](std::size_t&& i) {
                    EXPECT_EQ(std::this_thread::get_id(), home);  // a worker's callable stays on its thread
                    // The distance from the items applied so far: item 40 with 25 applied is 15
                    // ahead. The min keeps the unsigned subtraction from wrapping if applied is
                    // ever past i.
                    const std::size_t ahead = i - std::min(i, applied.load());
                    // An atomic maximum. A failed exchange reloads most, so the loop ends once
                    // this value is stored or another worker has stored one at least as large.
                    for (std::size_t most = aheadMost.load(); ahead > most && !aheadMost.compare_exchange_weak(most, ahead);) {
                    }
                    return "item " + std::to_string(i);
                };
            },
            [&](std::size_t i, std::string&& result) {
                // The number of results so far is the index due next, so a gap, a repeat or a swap
                // fails here.
                EXPECT_EQ(i, results.size());
                EXPECT_EQ(result, "item " + std::to_string(i));
                results.push_back(std::move(result));
                applied = results.size();
            },
            [] {});
        EXPECT_EQ(results.size(), c.count);
        EXPECT_LE(made.load(), static_cast<int>(std::max(1u, c.workers)));
        if (c.workers > 1) {
            // Never more than the window of chunks beyond the chunk being applied.
            const std::size_t window = c.window == 0 ? 4 * static_cast<std::size_t>(c.workers) : c.window;
            // With a window of 2 and chunks of 3, the limit is 9: when nothing of the current
            // chunk is applied yet, its 3 items and the 6 after it may be in work, and the last of
            // these is 8 ahead.
            EXPECT_LT(aheadMost.load(), (window + 1) * c.chunk);
        }
    }
}

TEST(OrderedPool, WorkersReadAheadOfASlowItemAndIdleRunsMeanwhile)
{
    // Item 0 is held until the items after it are done and the caller has idled: neither could
    // happen if the pool waited for items one by one, or never let the caller's events run.
    constexpr std::size_t Count = 200;
    std::atomic<std::size_t> doneAfterFirst{0};
    std::atomic<int> idles{0};
    // Needs no atomic: only the worker holding item 0 writes it, and the test reads it after the
    // run.
    bool released = false;
    std::vector<std::size_t> order;
    RunOrdered<std::size_t>(
        Count, Shape(4, 1, 16), [](std::size_t i) { return i; },
        [&] {
            return [&](std::size_t&& i) {
                if (i == 0) {
                    // Item 0 blocks one of the 4 workers, so the other three must finish 12 later
                    // items, which fits in the window of 16 chunks of one item. If the wait times
                    // out, the run still ends and released stays false.
                    released = WaitFor([&] { return doneAfterFirst.load() >= 12 && idles.load() >= 3; });
                } else {
                    ++doneAfterFirst;
                }
                return i;
            };
        },
        [&](std::size_t i, std::size_t&& result) {
            EXPECT_EQ(i, result);
            order.push_back(i);
        },
        [&] { ++idles; });
    EXPECT_TRUE(released);
    // Stops the test on a wrong size, since the loop below indexes order up to Count.
    ASSERT_EQ(order.size(), Count);
    for (std::size_t i = 0; i < Count; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(OrderedPool, AFailureIsThrownAtItsTurnAfterTheItemsBeforeIt)
{
    // Item 137 is the fifth of its chunk of 7 (133 to 139). The four results before it in that
    // chunk must still be applied, and later items that other workers may have finished must not
    // be.
    for (const unsigned workers : {1u, 2u, 8u, 64u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        std::vector<std::size_t> applied;
        EXPECT_THROW(RunOrdered<std::size_t>(
                         500, Shape(workers, 7), [](std::size_t i) { return i; },
                         [] {
                             return [](std::size_t&& i) {
                                 if (i == 137) {
                                     throw std::runtime_error("item 137");
                                 }
                                 return i;
                             };
                         },
                         [&](std::size_t i, std::size_t&&) { applied.push_back(i); }, [] {}),
                     std::runtime_error);
        // Must hold before back() is called, which is undefined on an empty vector.
        ASSERT_EQ(applied.size(), 137u);
        EXPECT_EQ(applied.back(), 136u);
    }
}

TEST(OrderedPool, AFailureOfTheCallerStopsTheWorkers)
{
    std::atomic<std::size_t> worked{0};
    EXPECT_THROW(RunOrdered<std::size_t>(
                     100000, Shape(8, 4), [](std::size_t i) { return i; },
                     [&] { return [&](std::size_t&& i) { return ++worked, i; }; },
                     [](std::size_t i, std::size_t&&) {
                         // Item 10 lies in the third chunk of 4, so the run has barely begun when
                         // the receiver throws.
                         if (i == 10) {
                             throw std::logic_error("applying 10");
                         }
                     },
                     [] {}),
                 std::logic_error);
    EXPECT_LT(worked.load(), 100000u);  // the run ended with the caller, not after every item
}

#ifndef _WIN32
TEST(OrderedPool, WorkersHaveTablesOfOpenFilesOfTheirOwn)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a ThreadSanitizer build keeps one table of open files for all threads";
#endif
    // A descriptor of the calling thread means nothing to a worker, and the worker's own are its own.
    const std::vector<int> callerFds = [] {
        // Opened before the run, so a worker sharing the caller's table would find these numbers
        // open.
        std::vector<int> fds;
        for (int i = 0; i < 4; ++i) {
            fds.push_back(::dup(2));
        }
        return fds;
    }();
    std::set<int> seenInWorkers;
    std::mutex seen;
    RunOrdered<int>(
        64, Shape(4, 1), [&](std::size_t i) { return callerFds[i % callerFds.size()]; },
        [&] {
            return [&](int&& fd) {
                // F_GETFD only reads the descriptor's flags and fails if the number is not open,
                // so it tests without changing anything.
                const bool open = ::fcntl(fd, F_GETFD) != -1;
                // Several workers may insert into the set at once.
                std::lock_guard lock(seen);
                if (open) {
                    seenInWorkers.insert(fd);
                }
                return fd;
            };
        },
        [](std::size_t, int&&) {}, [] {});
    EXPECT_TRUE(seenInWorkers.empty());
    for (const int fd : callerFds) {
        EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the caller's descriptor " << fd << " stays open";
        ::close(fd);
    }
}
#endif

// Many short runs of every shape, each thread with buffers of its own: for ThreadSanitizer, which
// sees any access of two threads to one place without an order between them.
TEST(OrderedPool, StressOfManyShortRuns)
{
    for (unsigned round = 0; round < 120; ++round) {
        const std::size_t count = (round * 37) % 300;
        // Workers go from 2 to 64, chunks from 1 to 5 and windows from 0 to 3; 120 rounds are
        // enough to reach each of these values.
        const TPoolShape shape = Shape(2 + round % 63, 1 + round % 5, round % 4);
        std::size_t sum = 0;
        RunOrdered<std::size_t>(
            count, shape, [](std::size_t i) { return i; },
            [] {
                return [buffer = std::vector<std::size_t>(64)](std::size_t&& i) mutable {
                    // A write to the worker's own buffer on every item, which would be a data race
                    // if two workers shared one.
                    buffer[i % buffer.size()] += i;
                    // The two buffer reads cancel out, so the result is i * 3 whatever the buffer
                    // holds.
                    return i * 3 + buffer[i % buffer.size()] - buffer[i % buffer.size()];
                };
            },
            [&](std::size_t i, std::size_t&& result) {
                EXPECT_EQ(result, i * 3);
                sum += result;
            },
            [] {});
        // Three times the sum of 0 to count - 1: round 1 has 37 items and gives 3 * 37 * 36 / 2 =
        // 1998. The condition keeps count - 1 from wrapping when the run is empty.
        EXPECT_EQ(sum, 3 * (count * (count - (count > 0 ? 1 : 0))) / 2);
    }
}

TEST(OrderedPool, DefaultWorkerCountIsWithinItsBounds)
{
    const unsigned workers = DefaultWorkerCount();
    EXPECT_GE(workers, 1u);
    EXPECT_LE(workers, 64u);
}

}  // namespace
}  // namespace sonikor
