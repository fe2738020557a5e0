// The pools when memory runs out: this program replaces the allocation functions, so that one
// allocation of a run fails on purpose, on the calling thread or on whichever thread makes it.
// Wherever that falls (in a step, in the pool's own bookkeeping, in starting a thread), the run
// ends with std::bad_alloc or not at all; it never ends the process, never applies an item twice
// or out of order, and joins every worker.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/workflow/PoolTesting.h"
#include "workflow/FolderWalk.h"
#include "workflow/OrderedPool.h"

namespace {

std::atomic<long> anyThreadCountdown{0};  // the allocation (counting down to 1) that fails
thread_local long thisThreadCountdown = 0;
std::atomic<bool> failed{false};

bool FailsNow() noexcept
{
    if (thisThreadCountdown > 0 && --thisThreadCountdown == 0) {
        failed = true;
        return true;
    }
    for (long n = anyThreadCountdown.load(); n > 0;) {
        if (anyThreadCountdown.compare_exchange_weak(n, n - 1)) {
            if (n == 1) {
                failed = true;
                return true;
            }
            break;
        }
    }
    return false;
}

}  // namespace

void* operator new(std::size_t size)
{
    if (!FailsNow()) {
        if (void* memory = std::malloc(size == 0 ? 1 : size)) {
            return memory;
        }
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace sonikor {
namespace {

enum class Where { CallingThread, AnyThread };

// Arms the n-th allocation from now to fail, where it says.
void FailAllocation(Where where, long n)
{
    failed = false;
    if (where == Where::CallingThread) {
        thisThreadCountdown = n;
    } else {
        anyThreadCountdown = n;
    }
}

void Disarm()
{
    thisThreadCountdown = 0;
    anyThreadCountdown = 0;
}

// Runs one case for the n-th allocation, n = 1, 2, ... (more sparsely further on) until a run
// no longer reaches it.
template <class Run>
void ForEveryAllocation(Run run)
{
    for (const Where where : {Where::CallingThread, Where::AnyThread}) {
        for (long n = 1;; n += 1 + n / 16) {
            SCOPED_TRACE(std::string(where == Where::CallingThread ? "the calling thread's" : "any thread's") +
                         " allocation " + std::to_string(n) + " fails");
            if (!run(where, n)) {
                break;
            }
        }
    }
}

TEST(PoolMemory, AFolderSearchThatRunsOutOfMemoryEndsWithTheFailure)
{
    std::vector<std::string> expected{"kept"};
    test::MadeUpOrder("/r/", expected);
    for (const unsigned workers : {2u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ForEveryAllocation([&](Where where, long n) {
            std::vector<std::string> result{"kept"};
            result.reserve(expected.size());  // the result's own growth is not the search's
            bool threw = false;
            FailAllocation(where, n);
            try {
                WalkFolders("/r/", workers, test::MadeUp, result);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            Disarm();
            EXPECT_EQ(threw, failed.load());
            EXPECT_EQ(result, threw ? std::vector<std::string>{"kept"} : expected);
            return failed.load();
        });
    }
}

TEST(PoolMemory, AnOrderedRunThatRunsOutOfMemoryEndsWithTheFailure)
{
    constexpr std::size_t Count = 300;
    TPoolShape shape;
    shape.Workers = 8;
    shape.Chunk = 4;
    shape.WindowChunks = 6;
    ForEveryAllocation([&](Where where, long n) {
        std::vector<std::atomic<int>> inputs(Count);
        std::atomic<int> alive{0};
        std::vector<std::string> applied;
        applied.reserve(Count);
        bool threw = false;
        FailAllocation(where, n);
        try {
            RunOrdered<std::size_t>(
                Count, shape,
                [&](std::size_t i) {
                    ++inputs[i];
                    return i;
                },
                [&] {
                    // A set-up that allocates, and results that do.
                    return [buffer = std::vector<char>(64), counted = test::TAlive(alive)](std::size_t&& i) {
                        return std::string(32, 'a') + std::to_string(i + buffer.size());
                    };
                },
                [&](std::size_t i, std::string&& result) {
                    EXPECT_EQ(i, applied.size());
                    applied.push_back(std::move(result));
                },
                [] {});
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        Disarm();
        EXPECT_EQ(threw, failed.load());
        if (!threw) {
            EXPECT_EQ(applied.size(), Count);
        }
        for (std::size_t i = 0; i < Count; ++i) {
            EXPECT_LE(inputs[i].load(), 1) << "input " << i << " read twice";
        }
        EXPECT_EQ(alive.load(), 0) << "a worker outlived the run";
        return failed.load();
    });
}

}  // namespace
}  // namespace sonikor
