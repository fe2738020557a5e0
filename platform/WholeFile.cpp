#include "platform/FileSystem.h"
#include "platform/Syscalls.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sonikor::platform {
namespace {

// Writes all of content, retrying short writes and interruptions; a write that makes no progress
// (a full disk reports ENOSPC or 0) is a failure.
bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = Sys().Write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The folder part of path without its final "/" ("." when path has no folder part).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A hidden name beside path that no other writer picks: process id, a counter and the clock.
std::string TemporaryName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos
        ? "." + path
        : path.substr(0, slash + 1) + "." + path.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long mix = (static_cast<unsigned long long>(now.tv_nsec) << 20)
        ^ (static_cast<unsigned long long>(::getpid()) << 8) ^ counter.fetch_add(1);
    return prefix + ".tmp-" + std::to_string(mix % 0xFFFFFFFFFFull);
}

// Flushes the folder's entry list so that the rename itself survives a crash. Only durability
// is at stake here, never wholeness: after a crash the folder holds the old file or the new one.
// So a folder that can't be flushed (some file systems refuse) doesn't make the write fail.
void FlushFolder(const std::string& folder)
{
    const int fd = Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        Sys().Fsync(fd);
        Sys().Close(fd);
    }
}

// The file that path stands for: a symbolic link is replaced at its target, so a linked
// settings file stays linked.
std::string ResolveTarget(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char* real = ::realpath(path.c_str(), nullptr);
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
        struct stat st{};
        const bool existed = ::stat(target.c_str(), &st) == 0;
        if (existed) {
            mode = st.st_mode & 07777;
        }

        std::string temporary;
        int fd = -1;
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            temporary = TemporaryName(target);
            fd = Sys().Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) {
                return false;
            }
        }
        if (fd < 0) {
            return false;
        }
        if (existed) {
            ::fchmod(fd, mode);
        }

        bool ok = WriteAll(fd, content) && Sys().Fsync(fd) == 0;
        // Close is never retried: the descriptor is gone whatever it reports.
        ok = (Sys().Close(fd) == 0) && ok;
        if (!ok || Sys().Rename(temporary.c_str(), target.c_str()) != 0) {
            Sys().Unlink(temporary.c_str());
            return false;
        }
        FlushFolder(FolderOf(target));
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
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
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

std::string ExecutablePath()
{
    // readlink doesn't say whether it truncated, so grow until the result leaves room.
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace sonikor::platform
