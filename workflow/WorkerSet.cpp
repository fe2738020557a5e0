#include "workflow/WorkerSet.h"

#include <system_error>
#include <utility>

#include "platform/Heap.h"
#include "platform/ThreadFiles.h"

namespace sonikor {

TWorkerSet::TWorkerSet(std::size_t count, TBody runBody, TWake runWake, const TThreadStart& start)
    : body(std::move(runBody)), wake(std::move(runWake))
{
    try {
        threads.reserve(count);
        for (std::size_t worker = 0; worker < count; ++worker) {
            auto run = [this, worker] {
                platform::UseOwnFileTable();
                body(worker);
            };
            try {
                threads.push_back(start ? start(std::move(run)) : std::jthread(std::move(run)));
            } catch (const std::system_error&) {
                break;  // the system gave fewer threads: the ones started do the work
            }
        }
    } catch (...) {
        Join();  // no memory for the next thread: those started are waiting for work
        throw;
    }
    started = threads.size();
}

void TWorkerSet::Join() noexcept
{
    if (!threads.empty()) {
        wake();
        threads.clear();
    }
}

TWorkerSet::~TWorkerSet()
{
    Join();
    if (started > 0) {
        platform::ReturnFreeMemory();  // what the workers allocated and freed meanwhile
    }
}

}  // namespace sonikor
