/*
 * Keeps running counts of published and claimed chunks, plus one finished flag per ring slot, all
 * under one mutex. Workers sleep on one condition and the caller on the other, so each side wakes
 * the other after changing the state.
 */
#include "workflow/ChunkHandover.h"

#include <utility>

namespace sonikor::pool_detail {

void TChunkHandover::Publish()
{
    {
        std::lock_guard lock(mutex);
        // Clears the flag left by the slot's previous chunk: with a window of 4, chunk 5 reuses
        // slot 1, and WaitFinished(5) would otherwise return at once.
        finished[published % finished.size()] = 0;
        ++published;
    }
    room.notify_one();
}

bool TChunkHandover::WaitFinished(std::size_t chunk, TClock::time_point until)
{
    std::unique_lock lock(mutex);
    return back.wait_until(lock, until, [&] { return finished[chunk % finished.size()] != 0; });
}

bool TChunkHandover::WaitSetUps(std::size_t workers, TClock::time_point until)
{
    std::unique_lock lock(mutex);
    return back.wait_until(lock, until, [&] { return setUps >= workers; });
}

std::exception_ptr TChunkHandover::SetUpError()
{
    std::lock_guard lock(mutex);
    return setUpError;
}

void TChunkHandover::SetUp(std::size_t worker, std::exception_ptr error)
{
    {
        std::lock_guard lock(mutex);
        // Failed set-ups count too, so WaitSetUps need not run out its time for them.
        ++setUps;
        // The lowest number, not the first in time: the run reports the same failure every time.
        if (error && (!setUpError || worker < setUpErrorWorker)) {
            setUpError = std::move(error);
            setUpErrorWorker = worker;
        }
    }
    back.notify_one();
}

std::optional<std::size_t> TChunkHandover::Claim()
{
    std::unique_lock lock(mutex);
    room.wait(lock, [&] { return stopped || claimed < published; });
    // Checked before claiming, so chunks published but unclaimed at Stop are dropped.
    if (stopped) {
        return std::nullopt;
    }
    return claimed++;
}

void TChunkHandover::Stop()
{
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    room.notify_all();
}

void TChunkHandover::Finish(std::size_t chunk)
{
    {
        std::lock_guard lock(mutex);
        finished[chunk % finished.size()] = 1;
    }
    back.notify_one();
}

}  // namespace sonikor::pool_detail
