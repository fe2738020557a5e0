#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "workflow/ChunkHandover.h"
#include "workflow/WorkerSet.h"

namespace sonikor {

// How a run over many items is spread over worker threads.
struct TPoolShape {
    unsigned Workers = 1;          // 1: every item on the calling thread, in order
    std::size_t Chunk = 16;        // items a worker takes at once
    std::size_t WindowChunks = 0;  // chunks in flight ahead of the applied one; 0: four per worker
    // The longest the calling thread goes without calling idle() while it waits or applies.
    std::chrono::milliseconds Slice{20};
    TThreadStart Start;  // how a worker thread is started; empty: the system's threads
};

// The workers for a run: the number of hardware threads times two, at least 1 and at most 64.
// On a warm cache the extra threads cost next to nothing; on a cold one each waits for a read of
// its own, and the disk serves many at once (see docs/performance.md for the measurements).
unsigned DefaultWorkerCount() noexcept;

// Runs work over count items on a pool of threads and hands every result back on the calling
// thread in item order, so that the caller sees exactly what this loop would have shown it:
//     F work = makeWorker();
//     for (i = 0; i < count; ++i) { apply(i, work(input(i))); }
//   input(i)           -> In      on the calling thread, at most the window ahead of item i's turn
//   makeWorker()       -> F       once on each worker thread (its own analyser, buffers...);
//                                 F(In&&) -> Out then runs on that thread for each of its items
//   apply(i, Out&&)               on the calling thread, i = 0, 1, ..., count - 1
//   idle()                        on the calling thread, at most shape.Slice apart while the run
//                                 waits for a worker or applies results
// Each worker thread has a table of open files of its own (see TWorkerSet). Workers share nothing
// but what their callables reach; an item is at most the window ahead of the applied one, so
// memory stays bounded whatever count is. input() runs once for each item it reaches.
//
// A failure ends the run where the loop would have ended, with the same items applied before it
// whatever the number of workers and however the threads are timed: a set-up (makeWorker) that
// throws before any item is applied (the lowest-numbered worker's error, if several fail);
// input(i) or work on item i after items 0 to i - 1 are applied; apply(i) at once. The workers are
// stopped and joined on every path. When the system gives no thread at all, the run goes on
// on the calling thread, as with one worker.
template <class In, class MakeWorker, class Input, class Apply, class Idle>
void RunOrdered(std::size_t count, const TPoolShape& shape, Input input, MakeWorker makeWorker, Apply apply,
                Idle idle);

namespace pool_detail {

// Calls idle() when a slice has gone by since the last call.
template <class Idle>
class Pacer {
public:
    Pacer(Idle& idleCall, std::chrono::milliseconds sliceLength)
        : idle(idleCall), slice(sliceLength), last(std::chrono::steady_clock::now())
    {
    }
    void Tick()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= slice) {
            idle();
            last = std::chrono::steady_clock::now();
        }
    }
    std::chrono::steady_clock::time_point Due() const { return last + slice; }

private:
    Idle& idle;
    std::chrono::milliseconds slice;
    std::chrono::steady_clock::time_point last;
};

// Every item on the calling thread, one after the other.
template <class MakeWorker, class Input, class Apply, class Idle>
void RunHere(std::size_t count, Input& input, MakeWorker& makeWorker, Apply& apply, Pacer<Idle>& pacer)
{
    auto work = makeWorker();
    for (std::size_t i = 0; i < count; ++i) {
        apply(i, work(input(i)));
        pacer.Tick();
    }
}

// One chunk in flight. The calling thread writes Inputs and InputError before it publishes the
// chunk, the worker Outputs, Worked and WorkError before it finishes it.
template <class In, class Out>
struct Slot {
    std::vector<In> Inputs;                   // the chunk's items, up to one whose input failed
    std::vector<std::optional<Out>> Outputs;  // as many as a chunk has items, kept from run to run
    std::size_t Worked = 0;                   // results at the front of Outputs
    std::exception_ptr WorkError;             // work on item Worked threw
    std::exception_ptr InputError;            // input() of the item after the last of Inputs threw
};

template <class In, class MakeWorker, class Input, class Apply, class Idle>
class TOrderedRun {
public:
    using Worker = decltype(std::declval<MakeWorker&>()());
    using Out = decltype(std::declval<Worker&>()(std::declval<In&&>()));

    TOrderedRun(std::size_t items, std::size_t chunkItems, std::size_t window, Input& inputCall,
                MakeWorker& makeWorkerCall, Apply& applyCall, Pacer<Idle>& runPacer)
        : count(items), chunk(chunkItems), chunks((items + chunkItems - 1) / chunkItems), slots(window),
          handover(window), input(inputCall), makeWorker(makeWorkerCall), apply(applyCall), pacer(runPacer)
    {
        for (auto& slot : slots) {
            slot.Inputs.reserve(chunk);  // so that a filled input is never lost to an allocation
            slot.Outputs.resize(chunk);
        }
    }

    // False when not one thread could be started; then no input has been read and nothing applied.
    bool Run(std::size_t workers, const TThreadStart& start)
    {
        TWorkerSet set(
            workers, [this](std::size_t worker) { Work(worker); }, [this] { handover.Stop(); }, start);
        if (set.Started() == 0) {
            return false;
        }
        while (filled < slots.size() && Fill()) {
        }
        while (!handover.WaitSetUps(set.Started(), pacer.Due())) {
            pacer.Tick();
        }
        if (const std::exception_ptr error = handover.SetUpError()) {
            std::rethrow_exception(error);
        }
        for (std::size_t c = 0; c < filled; ++c) {
            Deliver(c);
        }
        return true;
    }

private:
    // Fills the next chunk's slot and publishes it, with the items before the first input that
    // failed; false when that happened or every chunk is published.
    bool Fill()
    {
        if (filled == chunks || inputFailed) {
            return false;
        }
        auto& slot = slots[filled % slots.size()];
        slot.Inputs.clear();
        for (std::size_t k = 0; k < slot.Worked; ++k) {
            slot.Outputs[k].reset();
        }
        slot.Worked = 0;
        slot.WorkError = nullptr;
        slot.InputError = nullptr;
        const std::size_t first = filled * chunk;
        const std::size_t last = std::min(count, first + chunk);
        for (std::size_t i = first; i < last; ++i) {
            try {
                slot.Inputs.push_back(input(i));
            } catch (...) {
                slot.InputError = std::current_exception();
                inputFailed = true;
                break;
            }
        }
        ++filled;
        handover.Publish();
        return !inputFailed;
    }

    // Waits for chunk c, applies its results, throws its failure, or refills its slot.
    void Deliver(std::size_t c)
    {
        while (!handover.WaitFinished(c, pacer.Due())) {
            pacer.Tick();
        }
        auto& slot = slots[c % slots.size()];
        const std::size_t first = c * chunk;
        for (std::size_t k = 0; k < slot.Worked; ++k) {
            apply(first + k, std::move(*slot.Outputs[k]));
            pacer.Tick();
        }
        if (slot.WorkError) {
            std::rethrow_exception(slot.WorkError);
        }
        if (slot.InputError) {
            std::rethrow_exception(slot.InputError);
        }
        Fill();
    }

    // A worker thread's whole run: its set-up, then one claimed chunk after another.
    void Work(std::size_t worker)
    {
        std::optional<Worker> work;
        try {
            work.emplace(makeWorker());
        } catch (...) {
            handover.SetUp(worker, std::current_exception());
            return;
        }
        handover.SetUp(worker, nullptr);
        while (const std::optional<std::size_t> c = handover.Claim()) {
            auto& slot = slots[*c % slots.size()];
            try {
                for (; slot.Worked < slot.Inputs.size(); ++slot.Worked) {
                    slot.Outputs[slot.Worked].emplace((*work)(std::move(slot.Inputs[slot.Worked])));
                }
            } catch (...) {
                slot.WorkError = std::current_exception();
            }
            handover.Finish(*c);
        }
    }

    const std::size_t count;
    const std::size_t chunk;
    const std::size_t chunks;
    std::vector<Slot<In, Out>> slots;
    TChunkHandover handover;
    Input& input;
    MakeWorker& makeWorker;
    Apply& apply;
    Pacer<Idle>& pacer;
    std::size_t filled = 0;  // chunks published; only the calling thread counts them
    bool inputFailed = false;
};

}  // namespace pool_detail

template <class In, class MakeWorker, class Input, class Apply, class Idle>
void RunOrdered(std::size_t count, const TPoolShape& shape, Input input, MakeWorker makeWorker, Apply apply,
                Idle idle)
{
    pool_detail::Pacer<Idle> pacer(idle, shape.Slice);
    if (count == 0) {
        return;
    }
    const std::size_t chunk = std::max<std::size_t>(shape.Chunk, 1);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    // A short list needs no idle threads.
    const std::size_t workers = std::min<std::size_t>(std::max(shape.Workers, 1u), chunks);
    if (workers > 1) {
        const std::size_t window = std::min(shape.WindowChunks == 0 ? 4 * workers : shape.WindowChunks, chunks);
        pool_detail::TOrderedRun<In, MakeWorker, Input, Apply, Idle> run(count, chunk, window, input, makeWorker,
                                                                         apply, pacer);
        if (run.Run(workers, shape.Start)) {
            return;
        }
        // Not one thread: the run goes on here, as with one worker.
    }
    pool_detail::RunHere(count, input, makeWorker, apply, pacer);
}

}  // namespace sonikor
