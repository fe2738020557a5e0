/*
 * Holds the table of system calls that the platform layer goes through. Sys hands out the mutable
 * current table, which starts as a copy of Real; a ScopedSyscalls saves it, puts its replacement
 * in and restores the saved one when destroyed.
 */
#include "platform/posix/Syscalls.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sonikor::platform {
namespace {

int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int RealRenameat2(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned flags)
{
    // Called through syscall(): glibc's wrapper is missing on older systems.
    return static_cast<int>(::syscall(SYS_renameat2, oldDirFd, oldPath, newDirFd, newPath, flags));
}

pid_t RealGetpid() { return ::getpid(); }

int RealCloseRange(unsigned first, unsigned last, int flags)
{
    // Called through syscall(): glibc's wrapper is missing before 2.34.
    return static_cast<int>(::syscall(SYS_close_range, first, last, flags));
}

// Filled by position, so the order must match the fields of Syscalls: two neighbours with the same
// signature, such as Stat and Lstat, would swap without a compile error.
constexpr Syscalls Real = {
    RealOpen, ::read, ::pread, ::write, ::fsync, ::close, ::fstat, ::fchmod, ::fchown, ::flock, ::futimens,
    ::stat, ::lstat, ::statx, ::fstatat, RealRenameat2, ::rename, ::link, ::unlink, ::readlink, ::getcwd,
    ::faccessat, ::statfs,
    ::opendir, ::readdir, ::closedir, ::mkdir,
    ::getrandom, ::clock_gettime, RealGetpid, ::kill,
    RealCloseRange,
    ::isatty, ::sigaction,
};

Syscalls current = Real;

}  // namespace

Syscalls& Sys() noexcept { return current; }
const Syscalls& RealSyscalls() noexcept { return Real; }

// Nested replacements must end in reverse order, or one of them outlives its scope.
ScopedSyscalls::ScopedSyscalls(const Syscalls& replacement) noexcept : saved(current) { current = replacement; }
ScopedSyscalls::~ScopedSyscalls() { current = saved; }

}  // namespace sonikor::platform
