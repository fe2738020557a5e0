#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace sonikor {

// Starts a thread that runs body; throws std::system_error when the system gives no more threads.
// Empty: the system's threads. Tests put one that fails in its place.
using TThreadStart = std::function<std::jthread(std::function<void()>)>;

// The worker threads of one run. Each runs body(its number from 0) on a table of open files of
// its own (platform::UseOwnFileTable), so it opens and closes its own files without waiting for
// the other threads' and can't use a file that another thread opened. body catches its own errors
// and returns soon after wake() is called. The set calls wake() and joins every thread when it is
// destroyed, whichever way the run ends, and then gives the system back the free pages of the
// workers' heaps: an owner whose results still hold memory of those heaps keeps the set until it
// has copied them, and joins it first with Join().
//
// wake() is the owner's, not a stop callback on the threads' stop tokens: with the Windows
// compiler's library a thread that drops its callback while another thread runs it can wait
// forever (seen under wine, 3 runs in 10 of the pool's stress test).
class TWorkerSet {
public:
    using TBody = std::function<void(std::size_t)>;
    using TWake = std::function<void()>;

    // Starts up to count threads; fewer when the system gives fewer (Started() says how many, maybe 0).
    TWorkerSet(std::size_t count, TBody body, TWake wake, const TThreadStart& start = {});
    ~TWorkerSet();
    TWorkerSet(const TWorkerSet&) = delete;
    TWorkerSet& operator=(const TWorkerSet&) = delete;

    std::size_t Started() const noexcept { return started; }
    // Calls wake() and waits until every thread has returned.
    void Join() noexcept;

private:
    TBody body;  // declared first: the threads use it until they are joined
    TWake wake;
    std::vector<std::jthread> threads;
    std::size_t started = 0;
};

}  // namespace sonikor
