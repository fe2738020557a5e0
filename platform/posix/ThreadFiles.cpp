#include "platform/ThreadFiles.h"

#include <climits>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {

void UseOwnFileTable() noexcept
{
#if defined(CLOSE_RANGE_UNSHARE) && !defined(__SANITIZE_THREAD__)
    // A copy of the table without the process's other files: a plain copy would keep a file that
    // another thread closes open until this thread ends. On an older kernel the call fails and
    // the thread goes on with the shared table.
    Sys().CloseRange(3, UINT_MAX, CLOSE_RANGE_UNSHARE);
#endif
    // ThreadSanitizer keeps one record per descriptor number for the whole process and would take
    // the same number in two tables for one descriptor: its builds keep the shared table.
}

}  // namespace sonikor::platform
