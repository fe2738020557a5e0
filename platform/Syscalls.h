#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace sonikor::platform {

// The system calls that moves and file replacement make, behind one table so that tests can make
// any of them fail on purpose (a refused flag, a full disk halfway through a copy).
struct Syscalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    int (*OpenAt)(int dirFd, const char* path, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void* buffer, size_t count);
    ssize_t (*Write)(int fd, const void* buffer, size_t count);
    int (*Fsync)(int fd);
    int (*Close)(int fd);
    int (*Renameat2)(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned flags);
    int (*Rename)(const char* oldPath, const char* newPath);
    int (*Link)(const char* oldPath, const char* newPath);
    int (*Unlink)(const char* path);
    int (*Fstat)(int fd, struct stat* info);
    int (*Lstat)(const char* path, struct stat* info);
    int (*Fchmod)(int fd, mode_t mode);
    int (*Futimens)(int fd, const struct timespec times[2]);
};

// The table in use; the real system calls unless a test replaced them.
Syscalls& Sys() noexcept;
// The real system calls.
const Syscalls& RealSyscalls() noexcept;

// Replaces the table for its lifetime (tests only).
class ScopedSyscalls {
public:
    explicit ScopedSyscalls(const Syscalls& replacement) noexcept;
    ~ScopedSyscalls();
    ScopedSyscalls(const ScopedSyscalls&) = delete;
    ScopedSyscalls& operator=(const ScopedSyscalls&) = delete;

private:
    Syscalls saved;
};

}  // namespace sonikor::platform
