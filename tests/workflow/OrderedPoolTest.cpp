#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/workflow/PoolTesting.h"
#include "workflow/OrderedPool.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace sonikor {
namespace {

using test::WaitFor;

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

enum class Step { Input, Work, Apply, SetUp };

std::string Name(Step step)
{
    const char* names[] = {"input", "work", "apply", "set-up"};
    return names[static_cast<int>(step)];
}

// A worker's callable, counted while it lives, whose work on one item throws.
struct TCountedWorker {
    test::TAlive Counted;
    std::size_t FailAt;
    std::size_t operator()(std::size_t&& i) const
    {
        if (i == FailAt) {
            throw std::runtime_error("work " + std::to_string(i));
        }
        return i;
    }
};

// A step that throws ends the run where a loop over the items would end, with the same error and
// the same items applied whatever the number of workers, the threads the system gives and the
// threads' timing; every input is read once, and no worker outlives the run.
TEST(OrderedPool, AFailureOfAnyStepEndsTheRunWhereTheLoopWouldEnd)
{
    constexpr std::size_t Count = 500;
    constexpr std::size_t NoItem = Count;
    struct Case {
        Step step;
        std::size_t item;  // the item whose step throws; for a set-up, the set-up (counting from 0)
    } cases[] = {
        // 137 is inside a chunk of 7, 140 the first of one, so that its slot holds no item when
        // its input fails; 499 is the last item.
        {Step::Input, 0},   {Step::Input, 137}, {Step::Input, 140}, {Step::Input, 499},
        {Step::Work, 0},    {Step::Work, 137},  {Step::Work, 499},  {Step::Apply, 0},
        {Step::Apply, 137}, {Step::Apply, 499}, {Step::SetUp, 0},   {Step::SetUp, 1},
    };
    for (const Case& c : cases) {
        for (const unsigned workers : {1u, 2u, 8u, 64u}) {
            for (const test::ThreadLimit limit : test::EveryLimit) {
                SCOPED_TRACE(Name(c.step) + " " + std::to_string(c.item) + " throws, " + std::to_string(workers) +
                             " workers, " + test::Name(limit));
                // The set-ups the run makes: one on each thread it gets, or one on the calling thread.
                const std::size_t setUps = limit == test::ThreadLimit::Any ? workers : 1;
                std::size_t expected = Count;
                std::string error;
                if (c.step == Step::SetUp && c.item < setUps) {
                    expected = 0;
                    error = "set-up";
                } else if (c.step != Step::SetUp) {
                    expected = c.item;
                    error = Name(c.step) + " " + std::to_string(c.item);
                }
                for (int round = 0; round < 2; ++round) {
                    TPoolShape shape = Shape(workers, 7);
                    shape.Start = test::LimitedStart(limit);
                    std::vector<std::atomic<int>> inputs(Count);
                    std::atomic<std::size_t> made{0};
                    std::atomic<int> alive{0};
                    std::vector<std::size_t> applied;
                    std::string thrown;
                    try {
                        RunOrdered<std::size_t>(
                            Count, shape,
                            [&](std::size_t i) {
                                ++inputs[i];
                                if (c.step == Step::Input && i == c.item) {
                                    throw std::runtime_error("input " + std::to_string(i));
                                }
                                return i;
                            },
                            [&] {
                                if (c.step == Step::SetUp && made++ == c.item) {
                                    throw std::runtime_error("set-up");
                                }
                                return TCountedWorker{test::TAlive(alive), c.step == Step::Work ? c.item : NoItem};
                            },
                            [&](std::size_t i, std::size_t&& result) {
                                if (c.step == Step::Apply && i == c.item) {
                                    throw std::runtime_error("apply " + std::to_string(i));
                                }
                                EXPECT_EQ(result, i);
                                applied.push_back(i);
                            },
                            [] {});
                    } catch (const std::runtime_error& e) {
                        thrown = e.what();
                    }
                    EXPECT_EQ(thrown, error);
                    ASSERT_EQ(applied.size(), expected);
                    for (std::size_t i = 0; i < applied.size(); ++i) {
                        ASSERT_EQ(applied[i], i);
                    }
                    for (std::size_t i = 0; i < Count; ++i) {
                        ASSERT_LE(inputs[i].load(), 1) << "input " << i << " read twice";
                    }
                    EXPECT_EQ(alive.load(), 0) << "a worker outlived the run";
                }
            }
        }
    }
}

// A result that takes a while to be destroyed widens every gap in which a slot is touched by two
// threads: an input that fails in a refill must leave no worker writing into a slot half made.
TEST(OrderedPool, AFailingInputWithResultsSlowToDestroy)
{
    struct TSlowToDestroy {
        std::size_t Item = 0;
        ~TSlowToDestroy() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
    };
    // Chunks of 2, a window of 3: item 7 is the second of the first refill.
    for (const std::size_t failAt : {std::size_t{1}, std::size_t{6}, std::size_t{7}, std::size_t{20}}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE("input " + std::to_string(failAt) + " throws, round " + std::to_string(round));
            std::vector<std::size_t> applied;
            EXPECT_THROW(RunOrdered<std::size_t>(
                             40, Shape(8, 2, 3),
                             [&](std::size_t i) {
                                 if (i == failAt) {
                                     throw std::runtime_error("input");
                                 }
                                 return i;
                             },
                             [] { return [](std::size_t&& i) { return TSlowToDestroy{i}; }; },
                             [&](std::size_t i, TSlowToDestroy&& result) {
                                 EXPECT_EQ(result.Item, i);
                                 applied.push_back(i);
                             },
                             [] {}),
                         std::runtime_error);
            EXPECT_EQ(applied.size(), failAt);
        }
    }
}

TEST(OrderedPool, AFailureOfTheCallerStopsTheWorkers)
{
    std::atomic<std::size_t> worked{0};
    EXPECT_THROW(RunOrdered<std::size_t>(
                     100000, Shape(8, 4), [](std::size_t i) { return i; },
                     [&] { return [&](std::size_t&& i) { return ++worked, i; }; },
                     [](std::size_t i, std::size_t&&) {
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
                const bool open = ::fcntl(fd, F_GETFD) != -1;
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

// A real system that gives no thread: a child process as user nobody, allowed one process. The
// run goes on on the calling thread and reads every input once.
TEST(OrderedPool, ASystemThatGivesNoThreadRunsEveryItemOnceOnTheCallingThread)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run a child as user nobody with a limit of one process";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user nobody";
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    enum : int { Passed = 0, NoUser = 10, ThreadStarted = 11, Threw = 12, Wrong = 13 };
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit one{1, 1};
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
            ::setrlimit(RLIMIT_NPROC, &one) != 0) {
            ::_exit(NoUser);
        }
        try {
            std::thread([] {}).join();
            ::_exit(ThreadStarted);
        } catch (const std::system_error&) {
        }
        constexpr std::size_t Count = 64;
        std::vector<int> inputs(Count);
        std::size_t applied = 0;
        bool inOrder = true;
        try {
            RunOrdered<std::size_t>(
                Count, Shape(8, 4),
                [&](std::size_t i) {
                    ++inputs[i];
                    return i;
                },
                [] { return [](std::size_t&& i) { return i; }; },
                [&](std::size_t i, std::size_t&& result) {
                    inOrder = inOrder && i == applied && result == i;
                    ++applied;
                },
                [] {});
        } catch (...) {
            ::_exit(Threw);
        }
        const bool once = std::all_of(inputs.begin(), inputs.end(), [](int n) { return n == 1; });
        ::_exit(applied == Count && inOrder && once ? Passed : Wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == ThreadStarted) {
        GTEST_SKIP() << "the system started a thread past the limit of one process";
    }
    EXPECT_EQ(WEXITSTATUS(status), Passed)
        << "10: no user nobody, 12: the run threw, 13: an item missing, read twice or out of order";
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
