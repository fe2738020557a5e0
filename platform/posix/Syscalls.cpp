#include "platform/posix/Syscalls.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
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
uid_t RealGeteuid() { return ::geteuid(); }

int RealCloseRange(unsigned first, unsigned last, int flags)
{
    // Called through syscall(): glibc's wrapper is missing before 2.34.
    return static_cast<int>(::syscall(SYS_close_range, first, last, flags));
}

// Named entries: C++ wants them in the order of the declaration, so two entries of one type
// can't trade places unseen.
constexpr Syscalls Real = {
    .Open = RealOpen,
    .Read = ::read,
    .Pread = ::pread,
    .Write = ::write,
    .Fsync = ::fsync,
    .Close = ::close,
    .Fstat = ::fstat,
    .Fchmod = ::fchmod,
    .Fchown = ::fchown,
    .Flock = ::flock,
    .Futimens = ::futimens,
    .Fadvise = ::posix_fadvise,
    .Flistxattr = ::flistxattr,
    .Fgetxattr = ::fgetxattr,
    .Fsetxattr = ::fsetxattr,
    .Stat = ::stat,
    .Lstat = ::lstat,
    .Statx = ::statx,
    .Fstatat = ::fstatat,
    .Renameat2 = RealRenameat2,
    .Rename = ::rename,
    .Link = ::link,
    .Linkat = ::linkat,
    .Unlink = ::unlink,
    .Readlink = ::readlink,
    .Getcwd = ::getcwd,
    .Faccessat = ::faccessat,
    .Statfs = ::statfs,
    .Getdents64 = ::getdents64,
    .Mkdir = ::mkdir,
    .Getrandom = ::getrandom,
    .ClockGettime = ::clock_gettime,
    .Getpid = RealGetpid,
    .Geteuid = RealGeteuid,
    .Kill = ::kill,
    .CloseRange = RealCloseRange,
    .Isatty = ::isatty,
    .Sigaction = ::sigaction,
    .Poll = ::poll,
    .Raise = ::raise,
};

Syscalls current = Real;

}  // namespace

Syscalls& Sys() noexcept { return current; }
const Syscalls& RealSyscalls() noexcept { return Real; }

}  // namespace sonikor::platform
