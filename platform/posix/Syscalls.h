#pragma once

#include <cerrno>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <time.h>

#include "platform/ScopedCalls.h"

namespace sonikor::platform {

// Every system call of this platform layer, behind one table so that tests can make any of them
// fail on purpose (a refused flag, a full disk halfway through a copy, a listing or a read that
// breaks off). The table is read on every call: an indirect call costs nothing beside the call
// into the kernel.
struct Syscalls {
    // Files.
    int (*Open)(const char* path, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void* buffer, size_t count);
    ssize_t (*Pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*Write)(int fd, const void* buffer, size_t count);
    int (*Fsync)(int fd);
    int (*Close)(int fd);
    int (*Fstat)(int fd, struct stat* info);
    int (*Fchmod)(int fd, mode_t mode);
    int (*Fchown)(int fd, uid_t owner, gid_t group);
    int (*Flock)(int fd, int operation);
    int (*Futimens)(int fd, const struct timespec times[2]);
    int (*Fadvise)(int fd, off_t offset, off_t length, int advice);  // 0, or the error number
    ssize_t (*Flistxattr)(int fd, char* names, size_t size);
    ssize_t (*Fgetxattr)(int fd, const char* name, void* value, size_t size);
    int (*Fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
    // Names.
    int (*Stat)(const char* path, struct stat* info);
    int (*Lstat)(const char* path, struct stat* info);
    int (*Statx)(int dirFd, const char* path, int flags, unsigned mask, struct statx* info);
    int (*Fstatat)(int dirFd, const char* name, struct stat* info, int flags);
    int (*Renameat2)(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned flags);
    int (*Rename)(const char* oldPath, const char* newPath);
    int (*Link)(const char* oldPath, const char* newPath);
    int (*Linkat)(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, int flags);
    int (*Unlink)(const char* path);
    ssize_t (*Readlink)(const char* path, char* buffer, size_t size);
    char* (*Getcwd)(char* buffer, size_t size);
    int (*Faccessat)(int dirFd, const char* path, int mode, int flags);
    int (*Statfs)(const char* path, struct statfs* info);
    // Folders: a listing opens the folder with Open (O_DIRECTORY) and reads its entries as the
    // kernel's dirent64 records, 0 at the end.
    ssize_t (*Getdents64)(int fd, void* buffer, size_t size);
    int (*Mkdir)(const char* path, mode_t mode);
    // The process and its sources of unique names.
    ssize_t (*Getrandom)(void* buffer, size_t size, unsigned flags);
    int (*ClockGettime)(clockid_t clock, struct timespec* now);
    pid_t (*Getpid)();
    uid_t (*Geteuid)();  // whose files the program's own are
    int (*Kill)(pid_t pid, int signal);  // with signal 0 only: whether a process is there
    // Threads.
    int (*CloseRange)(unsigned first, unsigned last, int flags);
    // The terminal and the signals of the companion.
    int (*Isatty)(int fd);
    int (*Sigaction)(int signal, const struct sigaction* action, struct sigaction* old);
    int (*Poll)(struct pollfd* fds, nfds_t count, int timeout);  // whether a pipe's reader has gone
    int (*Raise)(int signal);                                    // SIGPIPE only, to end as a filter does
};

// The table in use; the real system calls unless a test replaced them.
Syscalls& Sys() noexcept;
// The real system calls.
const Syscalls& RealSyscalls() noexcept;

// Makes call() again for as long as a signal breaks it off (-1 with EINTR), and gives what it
// returned then, with its errno. The program's own handlers restart the calls (SA_RESTART), but
// not every handler in a process is the program's.
//     const ssize_t got = RetryInterrupted([&] { return Sys().Read(fd, buffer, size); });
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

// Replaces the table for its lifetime (tests only).
using ScopedSyscalls = ScopedCalls<Syscalls, Sys>;

}  // namespace sonikor::platform
