#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace sonikor::pool_detail {

// The hand-over of an ordered run's chunks between the calling thread and the workers, through a
// ring of slots. The caller fills the next chunk's slot and then publishes it; a worker claims
// the oldest published chunk, works it and finishes it; the caller takes the chunks back in
// order and refills a slot only after it took the chunk before. The lock orders every access to
// a slot: what the caller wrote before Publish, the claiming worker reads; what the worker wrote
// before Finish, the caller reads once WaitFinished returns true.
class TChunkHandover {
public:
    using TClock = std::chrono::steady_clock;

    explicit TChunkHandover(std::size_t window) : finished(window, 0) {}

    // The calling thread's side.
    void Publish();
    // True once the chunk is finished; false when until came first.
    bool WaitFinished(std::size_t chunk, TClock::time_point until);
    // True once the first workers workers have reported their set-up; false when until came first.
    bool WaitSetUps(std::size_t workers, TClock::time_point until);
    // After WaitSetUps: the failure of the lowest-numbered worker whose set-up failed, or null.
    std::exception_ptr SetUpError();

    // A worker's side.
    void SetUp(std::size_t worker, std::exception_ptr error);
    // The next published chunk, or nothing once Stop() was called.
    std::optional<std::size_t> Claim();
    void Finish(std::size_t chunk);
    // Wakes every waiting worker and lets none claim a chunk any more.
    void Stop();

private:
    std::mutex mutex;
    // A plain condition, not one that waits on a stop token too: that one takes a second lock on
    // every wait, and the workers' claims then cost a tenth of a warm run.
    std::condition_variable room;  // workers wait for a chunk to claim
    std::condition_variable back;  // the caller waits for a chunk or a set-up
    bool stopped = false;
    std::size_t published = 0;
    std::size_t claimed = 0;
    std::vector<char> finished;  // per slot: its chunk is worked
    std::size_t setUps = 0;
    std::exception_ptr setUpError;
    std::size_t setUpErrorWorker = 0;
};

}  // namespace sonikor::pool_detail
