#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Heap.h"
#include "platform/ThreadFiles.h"

namespace sonikor {

// How a run over many items is spread over worker threads.
struct TPoolShape {
    unsigned Workers = 1;          // 1: every item on the calling thread, in order
    std::size_t Chunk = 16;        // items a worker takes at once
    std::size_t WindowChunks = 0;  // chunks in flight ahead of the applied one; 0: four per worker
    // The longest the calling thread goes without calling idle() while it waits or applies.
    std::chrono::milliseconds Slice{20};
};

// The workers for a run: the number of hardware threads times two, at least 1 and at most 64.
// On a warm cache the extra threads cost next to nothing; on a cold one each waits for a read of
// its own, and the disk serves many at once (see docs/performance.md for the measurements).
unsigned DefaultWorkerCount() noexcept;

// Runs work over count items on a pool of threads and hands every result back on the calling
// thread in item order, so that the caller sees exactly what a loop from the first item to the
// last would have shown it.
//   input(i)           -> In      on the calling thread, just before item i may be started
//   makeWorker()       -> F       once on each worker thread (its own analyser, buffers...);
//                                 F(In&&) -> Out then runs on that thread for each of its items
//   apply(i, Out&&)               on the calling thread, i = 0, 1, ..., count - 1
//   idle()                        on the calling thread, at most shape.Slice apart while the run
//                                 waits for a worker or applies results
// Each worker thread has a table of open files of its own (platform::UseOwnFileTable): work
// opens and closes its own files. Workers share nothing but what their callables reach; an item is at most the window ahead of
// the applied one, so memory stays bounded whatever count is. An exception from work is thrown
// again on the calling thread when its item's turn comes (the items before it are applied); the
// workers are stopped and joined on every path.
template <class In, class MakeWorker, class Input, class Apply, class Idle>
void RunOrdered(std::size_t count, TPoolShape shape, Input input, MakeWorker makeWorker, Apply apply, Idle idle);

namespace pool_detail {

template <class In, class Out>
struct Slot {
    std::vector<In> Inputs;
    std::vector<std::optional<Out>> Outputs;
    std::exception_ptr Error;
    std::size_t Failed = 0;  // index in the chunk of the item that threw
    bool Ready = false;
};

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

}  // namespace pool_detail

template <class In, class MakeWorker, class Input, class Apply, class Idle>
void RunOrdered(std::size_t count, TPoolShape shape, Input input, MakeWorker makeWorker, Apply apply, Idle idle)
{
    using Worker = decltype(makeWorker());
    using Out = decltype(std::declval<Worker&>()(std::declval<In&&>()));
    pool_detail::Pacer<Idle> pacer(idle, shape.Slice);
    if (count == 0) {
        return;
    }
    const std::size_t chunk = shape.Chunk == 0 ? 1 : shape.Chunk;
    const std::size_t chunks = (count + chunk - 1) / chunk;
    std::size_t workers = shape.Workers == 0 ? 1 : shape.Workers;
    if (workers > chunks) {
        workers = chunks;  // a short list needs no idle threads
    }
    // Every item on the calling thread, one after the other.
    const auto runHere = [&] {
        Worker work = makeWorker();
        for (std::size_t i = 0; i < count; ++i) {
            apply(i, work(input(i)));
            pacer.Tick();
        }
    };
    if (workers <= 1) {
        runHere();
        return;
    }
    std::size_t window = shape.WindowChunks == 0 ? 4 * workers : shape.WindowChunks;
    if (window > chunks) {
        window = chunks;
    }

    std::vector<pool_detail::Slot<In, Out>> slots(window);
    std::mutex mutex;
    std::condition_variable room;   // workers wait for a chunk to claim
    std::condition_variable ready;  // the calling thread waits for the next chunk
    std::size_t filled = 0;         // chunks whose inputs are in their slot
    std::size_t claimed = 0;        // chunks taken by a worker
    bool stop = false;

    // Only the calling thread fills slots, under the lock, so that workers never touch what the
    // caller's input() reads.
    const auto fill = [&](std::size_t c) {
        auto& slot = slots[c % window];
        const std::size_t first = c * chunk;
        const std::size_t last = std::min(count, first + chunk);
        slot.Inputs.clear();
        for (std::size_t i = first; i < last; ++i) {
            slot.Inputs.push_back(input(i));
        }
        slot.Outputs.clear();
        slot.Outputs.resize(last - first);
        slot.Error = nullptr;
        slot.Failed = 0;
        slot.Ready = false;
    };

    const auto workerLoop = [&] {
        // Workers open and close a file after another; on a table of their own they don't wait
        // for each other's opens. They use no file that another thread opened.
        platform::UseOwnFileTable();
        std::optional<Worker> work;
        std::exception_ptr setupError;
        try {
            work.emplace(makeWorker());
        } catch (...) {
            setupError = std::current_exception();
        }
        for (;;) {
            std::size_t c = 0;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return stop || claimed < filled; });
                if (stop) {
                    return;
                }
                c = claimed++;
            }
            auto& slot = slots[c % window];
            std::exception_ptr error = setupError;
            std::size_t failed = 0;
            if (!error) {
                for (; failed < slot.Inputs.size(); ++failed) {
                    try {
                        slot.Outputs[failed].emplace((*work)(std::move(slot.Inputs[failed])));
                    } catch (...) {
                        error = std::current_exception();
                        break;
                    }
                }
            }
            {
                std::lock_guard lock(mutex);
                slot.Error = error;
                slot.Failed = failed;
                slot.Ready = true;
            }
            ready.notify_one();
        }
    };

    std::vector<std::thread> threads;
    const auto stopAll = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        room.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
        threads.clear();
    };
    struct Joiner {
        decltype(stopAll)& StopAll;
        ~Joiner()
        {
            StopAll();
            platform::ReturnFreeMemory();  // what the workers allocated and freed meanwhile
        }
    } joiner{stopAll};

    {
        std::lock_guard lock(mutex);
        for (; filled < window; ++filled) {
            fill(filled);
        }
    }
    threads.reserve(workers);
    for (std::size_t t = 0; t < workers; ++t) {
        try {
            threads.emplace_back(workerLoop);
        } catch (const std::system_error&) {
            break;  // the system gave fewer threads: the ones started do the work
        }
    }
    if (threads.empty()) {
        // Not one thread: the run goes on here, as with one worker.
        runHere();
        return;
    }
    room.notify_all();

    std::vector<std::optional<Out>> outputs;
    for (std::size_t c = 0; c < chunks; ++c) {
        auto& slot = slots[c % window];
        std::exception_ptr error;
        std::size_t failed = 0;
        {
            std::unique_lock lock(mutex);
            while (!slot.Ready) {
                if (ready.wait_until(lock, pacer.Due()) == std::cv_status::timeout && !slot.Ready) {
                    lock.unlock();
                    pacer.Tick();
                    lock.lock();
                }
            }
            outputs.swap(slot.Outputs);
            error = slot.Error;
            failed = slot.Failed;
            // The slot takes the chunk one window further on.
            if (filled < chunks) {
                fill(filled++);
            }
        }
        room.notify_one();
        const std::size_t first = c * chunk;
        const std::size_t applied = error ? failed : outputs.size();
        for (std::size_t k = 0; k < applied; ++k) {
            apply(first + k, std::move(*outputs[k]));
            pacer.Tick();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

}  // namespace sonikor
