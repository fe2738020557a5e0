#include "platform/Interrupt.h"

#include <atomic>

namespace sonikor::platform {
namespace {

// A signal handler may only touch a lock-free atomic.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestStop() noexcept { stopRequested.store(true); }
bool StopRequested() noexcept { return stopRequested.load(std::memory_order_relaxed); }
void ClearStopRequest() noexcept { stopRequested.store(false); }

}  // namespace sonikor::platform
