/*
 * Appends to a file through one descriptor, kept in handle between calls, with failures told as
 * errno values in error. Create and Open close the old file first and store a new descriptor only
 * when they succeed, so their failure leaves the object closed.
 */
#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

// O_NONBLOCK keeps the open from waiting on a FIFO that has no reader.
constexpr int AppendFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

}  // namespace

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Create(const std::string& path) noexcept
{
    Close();
    const int fd = Sys().Open(path.c_str(), AppendFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = errno;
        return false;
    }
    handle = fd;
    error = 0;
    return true;
}

bool AppendFile::Open(const std::string& path) noexcept
{
    Close();
    const int fd = Sys().Open(path.c_str(), AppendFlags, 0);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat info {};
    if (Sys().Fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = EINVAL;
        Sys().Close(fd);
        return false;
    }
    handle = fd;
    error = 0;
    return true;
}

bool AppendFile::Append(std::string_view bytes) noexcept
{
    if (!IsOpen()) {
        error = EBADF;
        return false;
    }
    error = posix::WriteAll(static_cast<int>(handle), bytes);
    return error == 0;
}

bool AppendFile::TryLock() noexcept
{
    if (!IsOpen()) {
        return false;
    }
    if (Sys().Flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    error = errno;
    // Only a lock held elsewhere or an interruption is a refusal; after other errors the result is
    // true with error still set.
    return error != EWOULDBLOCK && error != EINTR;  // none to take where there are no locks
}

bool AppendFile::Close() noexcept
{
    if (!IsOpen()) {
        return true;
    }
    const int fd = static_cast<int>(handle);
    // Cleared before the close, so that a failed close isn't repeated on a number that may by then
    // be another file's.
    handle = NoHandle;
    if (Sys().Close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) noexcept { return Sys().Unlink(path.c_str()) == 0; }

}  // namespace sonikor::platform
