#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

// The file that path stands for: a symbolic link is replaced at its target, so a linked
// settings file stays linked.
std::string ResolveTarget(const std::string& path)
{
    struct stat st {};
    if (Sys().Lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char* real = Sys().Realpath(path.c_str(), nullptr);
    if (!real) {
        return path;
    }
    std::string target(real);
    std::free(real);
    return target;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view content) noexcept
{
    try {
        const std::string target = ResolveTarget(path);
        // Keep the permissions of the file being replaced; a new file gets the usual 0666 less umask.
        mode_t mode = 0666;
        struct stat st {};
        const bool existed = Sys().Stat(target.c_str(), &st) == 0;
        if (existed) {
            mode = st.st_mode & 07777;
        }

        std::string temporary;
        const int fd = posix::CreateTemporary(FolderPart(target), mode, temporary);
        if (fd < 0) {
            return false;
        }
        if (existed) {
            Sys().Fchmod(fd, mode);  // the umask may have taken bits away
        }
        bool ok = posix::WriteAll(fd, content) == 0 && Sys().Fsync(fd) == 0;
        // Close is never retried: the descriptor is gone whatever it reports.
        ok = (Sys().Close(fd) == 0) && ok;
        if (!ok || Sys().Rename(temporary.c_str(), target.c_str()) != 0) {
            Sys().Unlink(temporary.c_str());
            return false;
        }
        // The new content is in place whatever the flush says: after a crash the folder holds the
        // old file or the new one, never a shortened one, so a folder the file system can't flush
        // costs durability only and is no failure to report.
        posix::FlushFolder(ContainingFolder(target));
        return true;
    } catch (...) {
        return false;
    }
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists) noexcept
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
    try {
        struct stat st {};
        if (Sys().Fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            content.reserve(static_cast<std::size_t>(st.st_size));
            std::vector<char> buffer(64 * 1024);
            for (;;) {
                const ssize_t got = Sys().Read(fd, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    break;
                }
                if (got == 0) {
                    ok = true;
                    break;
                }
                content.append(buffer.data(), static_cast<std::size_t>(got));
            }
        }
    } catch (...) {
        ok = false;
    }
    Sys().Close(fd);
    if (!ok) {
        content.clear();
    }
    return ok;
}

}  // namespace sonikor::platform
