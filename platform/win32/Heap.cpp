#include "platform/Heap.h"

namespace sonikor::platform {

// The process heap serves every thread; nothing is held back per thread.
void ReturnFreeMemory() noexcept {}

}  // namespace sonikor::platform
