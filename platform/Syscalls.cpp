/*
 * Holds one program-wide table of calls, at first a copy of the real one. ScopedSyscalls
 * overwrites it and restores its saved copy when destroyed, so nested replacements must end in
 * reverse order.
 */
#include "platform/Syscalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sonikor::platform {
namespace {

// ::open is variadic, so its address doesn't fit the table's three-argument pointer.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int RealOpenAt(int dirFd, const char* path, int flags, mode_t mode) { return ::openat(dirFd, path, flags, mode); }

int RealRenameat2(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned flags)
{
    // Called through syscall(): glibc's wrapper is missing on older systems.
    return static_cast<int>(::syscall(SYS_renameat2, oldDirFd, oldPath, newDirFd, newPath, flags));
}

// Filled by position: keep the order of the struct's fields, since swapping rename and link would
// still compile.
constexpr Syscalls Real = {
    RealOpen, RealOpenAt, ::read, ::write, ::fsync, ::close, RealRenameat2, ::rename, ::link, ::unlink,
    ::fstat, ::lstat, ::fchmod, ::futimens,
};

Syscalls current = Real;

}  // namespace

Syscalls& Sys() noexcept { return current; }
const Syscalls& RealSyscalls() noexcept { return Real; }

ScopedSyscalls::ScopedSyscalls(const Syscalls& replacement) noexcept : saved(current) { current = replacement; }
ScopedSyscalls::~ScopedSyscalls() { current = saved; }

}  // namespace sonikor::platform
