#pragma once

// What the tests of the worker pools share: a system that gives fewer threads than asked for, a
// count of the workers alive, waiting for a condition, and a made-up tree of folders.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "workflow/FolderWalk.h"
#include "workflow/WorkerSet.h"

namespace sonikor::test {

// How many worker threads a test's system gives a run.
enum class ThreadLimit {
    None,  // not one
    One,   // one, then no more
    Any,   // as many as asked for
};

constexpr ThreadLimit EveryLimit[] = {ThreadLimit::Any, ThreadLimit::One, ThreadLimit::None};

inline std::string Name(ThreadLimit limit)
{
    return limit == ThreadLimit::None ? "no thread" : limit == ThreadLimit::One ? "one thread" : "every thread";
}

// Starts threads as a system with that limit would: past it, with the error a full process table
// gives. For one run: a run starts its threads on the calling thread, one after another, and the
// count goes on from one run to the next.
inline TThreadStart LimitedStart(ThreadLimit limit)
{
    if (limit == ThreadLimit::Any) {
        return {};
    }
    const std::size_t allowed = limit == ThreadLimit::One ? 1 : 0;
    return [allowed, started = std::make_shared<std::size_t>(0)](std::function<void()> body) {
        if (*started == allowed) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
        }
        ++*started;
        return std::jthread(std::move(body));
    };
}

// Counts the objects alive that hold one, so that a test sees that every worker's callable ended.
class TAlive {
public:
    explicit TAlive(std::atomic<int>& count) noexcept : alive(&count) { ++*alive; }
    TAlive(const TAlive& other) noexcept : alive(other.alive) { ++*alive; }
    TAlive& operator=(const TAlive&) = delete;
    ~TAlive() { --*alive; }

private:
    std::atomic<int>* alive;
};

// Waits until done() holds; a test that would otherwise hang fails after a generous while.
template <class Done>
bool WaitFor(Done done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A made-up tree: folder "/r/" has three subfolders and two files; the subfolders of a folder at
// depth 5 have none. The names say where they lie.
inline TFolderListing MadeUp(const std::string& prefix)
{
    TFolderListing listing;
    const auto depth = static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '/')) - 2;
    for (int i = 0; i < 2; ++i) {
        listing.Files.push_back(prefix + "f" + std::to_string(i));
    }
    if (depth < 5) {
        for (int i = 0; i < 3; ++i) {
            listing.Subfolders.push_back(prefix + "d" + std::to_string(i) + "/");
        }
    }
    return listing;
}

// The order a search of the made-up tree must give: the folder's files, then each subfolder's.
inline void MadeUpOrder(const std::string& prefix, std::vector<std::string>& result)
{
    const TFolderListing listing = MadeUp(prefix);
    result.insert(result.end(), listing.Files.begin(), listing.Files.end());
    for (const std::string& sub : listing.Subfolders) {
        MadeUpOrder(sub, result);
    }
}

}  // namespace sonikor::test
