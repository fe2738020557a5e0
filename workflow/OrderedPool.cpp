/*
 * Sizes a worker pool: 8 hardware threads give 16, 0 gives 1.
 */
#include "workflow/OrderedPool.h"

#include <algorithm>

namespace sonikor {

unsigned DefaultWorkerCount() noexcept
{
    const unsigned threads = std::thread::hardware_concurrency();  // 0 when unknown
    return std::clamp(threads * 2, 1u, 64u);
}

}  // namespace sonikor
