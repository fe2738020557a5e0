#include "workflow/WorkerSet.h"

#include <system_error>
#include <utility>

#include "platform/Heap.h"
#include "platform/ThreadFiles.h"

namespace sonikor {

TWorkerSet::TWorkerSet(std::size_t count, TBody runBody, const TThreadStart& start) : body(std::move(runBody))
{
    threads.reserve(count);
    for (std::size_t worker = 0; worker < count; ++worker) {
        auto run = [this, worker](std::stop_token stop) {
            platform::UseOwnFileTable();
            body(std::move(stop), worker);
        };
        try {
            threads.push_back(start ? start(std::move(run)) : std::jthread(std::move(run)));
        } catch (const std::system_error&) {
            break;  // the system gave fewer threads: the ones started do the work
        }
    }
    started = threads.size();
}

void TWorkerSet::Join() noexcept
{
    // All asked first, so that none goes on working while another is joined.
    for (std::jthread& thread : threads) {
        thread.request_stop();
    }
    threads.clear();
}

TWorkerSet::~TWorkerSet()
{
    Join();
    if (started > 0) {
        platform::ReturnFreeMemory();  // what the workers allocated and freed meanwhile
    }
}

}  // namespace sonikor
