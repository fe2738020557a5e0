#include "platform/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sonikor::platform {

void ReturnFreeMemory() noexcept
{
#if defined(__GLIBC__)
    ::malloc_trim(0);  // every arena, free pages anywhere in them
#endif
}

}  // namespace sonikor::platform
