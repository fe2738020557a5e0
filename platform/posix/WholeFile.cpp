#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

// As many links as the system follows in one path before it says ELOOP.
constexpr int LinkLimit = 40;

// The file that path stands for: each link followed in turn (a relative one from its own folder)
// to an entry that is no link, or that doesn't exist. False on a loop or a link that can't be read.
bool FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int step = 0; step < LinkLimit; ++step) {
        struct stat info {};
        if (Sys().Lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::string text;
        if (const int error = posix::ReadLink(target.c_str(), text)) {
            errno = error;
            return false;
        }
        target = text.starts_with('/') ? text : std::string(FolderPart(target)) + text;
    }
    errno = ELOOP;
    return false;
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

FileUpdate::~FileUpdate() { Release(); }

void FileUpdate::Release() noexcept
{
    if (file < 0) {
        return;
    }
    const int fd = Descriptor(file);
    if (created) {
        // Only while the name still is the empty file made here: another update may have replaced it.
        struct stat opened {};
        struct stat named {};
        if (Sys().Fstat(fd, &opened) == 0 && Sys().Lstat(target.c_str(), &named) == 0 &&
            posix::SameFile(opened, named) && named.st_size == 0) {
            Sys().Unlink(target.c_str());
        }
    }
    Sys().Close(fd);  // which lets the lock go
    file = -1;
    created = false;
}

bool FileUpdate::Open(const std::string& path, std::string& content) noexcept
{
    content.clear();
    if (file >= 0) {
        return false;
    }
    try {
        // Each round ends when the lock is held on the file that the name still is; another
        // update that replaced the file meanwhile (or a name that changed) means another round.
        for (int round = 0; round < posix::TemporaryNameAttempts; ++round) {
            if (!FollowLinks(path, target)) {
                return false;
            }
            // Nothing but a regular file is ever opened: a device or a FIFO in its place stays
            // untouched.
            struct stat named {};
            int fd = -1;
            bool createdNow = false;
            if (Sys().Lstat(target.c_str(), &named) == 0) {
                if (!S_ISREG(named.st_mode)) {
                    if (S_ISLNK(named.st_mode)) {
                        continue;
                    }
                    return false;
                }
                fd = Sys().Open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
            } else if (errno == ENOENT) {
                fd = Sys().Open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
                createdNow = fd >= 0;
            } else {
                return false;
            }
            if (fd < 0) {
                if (errno == ENOENT || errno == EEXIST || errno == ELOOP) {
                    continue;
                }
                return false;
            }
            file = fd;
            created = createdNow;

            struct stat opened {};
            if (Sys().Fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
                (!createdNow && (opened.st_mode & 0222) == 0)) {
                Release();
                return false;
            }
            // A file system without locks (ENOLCK, EINVAL) still gets its save.
            RetryInterrupted([&] { return Sys().Flock(fd, LOCK_EX); });
            if (Sys().Lstat(target.c_str(), &named) != 0 || !posix::SameFile(named, opened)) {
                Release();
                continue;
            }
            if (posix::ReadAll(fd, content) != 0) {
                break;
            }
            return true;
        }
    } catch (...) {
    }
    Release();
    std::string().swap(content);
    return false;
}

bool FileUpdate::Replace(std::string_view content) noexcept
{
    if (file < 0) {
        return false;
    }
    std::string temporary;
    int fd = -1;
    try {
        struct stat old {};
        if (Sys().Fstat(Descriptor(file), &old) != 0) {
            return false;
        }
        const mode_t mode = old.st_mode & 07777;
        fd = posix::CreateTemporary(FolderPart(target), mode, temporary);
        if (fd < 0) {
            return false;
        }
        // Root gives the new file the old one's owner and group; anyone else keeps a group they
        // belong to and becomes the owner. The mode comes last: the umask took bits from it, and a
        // change of owner takes the set-id bits.
        if (Sys().Fchown(fd, old.st_uid, old.st_gid) != 0) {
            Sys().Fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        Sys().Fchmod(fd, mode);
        bool ok = posix::WriteAll(fd, content) == 0 && Sys().Fsync(fd) == 0;
        // Close is never retried: the descriptor is gone whatever it reports.
        ok = (Sys().Close(fd) == 0) && ok;
        fd = -1;
        if (!ok || Sys().Rename(temporary.c_str(), target.c_str()) != 0) {
            Sys().Unlink(temporary.c_str());
            return false;
        }
        created = false;
        // The new content is in place whatever the flush says: after a crash the folder holds the
        // old file or the new one, never a shortened one, so a folder the file system can't flush
        // costs durability only and is no failure to report.
        posix::FlushFolder(ContainingFolder(target));
        return true;
    } catch (...) {
        if (fd >= 0) {
            Sys().Close(fd);
        }
        if (!temporary.empty()) {
            Sys().Unlink(temporary.c_str());
        }
        return false;
    }
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists)
{
    content.clear();
    exists = false;
    // Non-blocking, so a FIFO in the file's place can't hang the program; only regular files are read.
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return true;
        }
        exists = true;
        return false;
    }
    exists = true;
    bool ok = false;
    bool noMemory = false;
    try {
        struct stat st {};
        ok = Sys().Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && posix::ReadAll(fd, content) == 0;
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }
    Sys().Close(fd);
    if (!ok) {
        std::string().swap(content);
    }
    if (noMemory) {
        throw std::bad_alloc();
    }
    return ok;
}

}  // namespace sonikor::platform
