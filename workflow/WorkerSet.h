#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace sonikor {

// Starts a thread that runs body with the thread's stop token; throws std::system_error when the
// system gives no more threads. Empty: the system's threads. Tests put one that fails in its place.
using TThreadStart = std::function<std::jthread(std::function<void(std::stop_token)>)>;

// The worker threads of one run. Each runs body(stop, its number from 0) on a table of open files
// of its own (platform::UseOwnFileTable), so it opens and closes its own files without waiting for
// the other threads' and can't use a file that another thread opened. body catches its own errors
// and returns once stop is requested. The set asks every thread to stop and joins them all when it
// is destroyed, whichever way the run ends, and then gives the system back the free pages of the
// workers' heaps: an owner whose results still hold memory of those heaps keeps the set until it
// has copied them, and joins it first with Join().
class TWorkerSet {
public:
    using TBody = std::function<void(std::stop_token, std::size_t)>;

    // Starts up to count threads; fewer when the system gives fewer (Started() says how many, maybe 0).
    TWorkerSet(std::size_t count, TBody body, const TThreadStart& start = {});
    ~TWorkerSet();
    TWorkerSet(const TWorkerSet&) = delete;
    TWorkerSet& operator=(const TWorkerSet&) = delete;

    std::size_t Started() const noexcept { return started; }
    // Asks every thread to stop and waits until all have returned.
    void Join() noexcept;

private:
    TBody body;  // declared first: the threads use it until they are joined
    std::vector<std::jthread> threads;
    std::size_t started = 0;
};

}  // namespace sonikor
