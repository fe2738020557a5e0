#include "platform/RawFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform::raw {

bool Open(const std::string& path, std::intptr_t& handle, std::int64_t& size) noexcept
{
    handle = NoHandle;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) {
        return false;
    }
    // A regular file only: a device or socket named *.mp3 is refused like a FIFO.
    struct stat info {};
    if (Sys().Fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Sys().Close(fd);
        return false;
    }
    handle = fd;
    size = static_cast<std::int64_t>(info.st_size);
    return true;
}

std::int64_t ReadAt(std::intptr_t handle, void* buffer, std::size_t count, std::int64_t offset) noexcept
{
    const ssize_t got = RetryInterrupted(
        [&] { return Sys().Pread(static_cast<int>(handle), buffer, count, static_cast<off_t>(offset)); });
    return got < 0 ? -1 : got;
}

void ReadOnlyWhatIsAsked(std::intptr_t handle) noexcept
{
    // Only advice: a refusal changes nothing that is read.
    Sys().Fadvise(static_cast<int>(handle), 0, 0, POSIX_FADV_RANDOM);
}

bool Close(std::intptr_t handle) noexcept { return Sys().Close(static_cast<int>(handle)) == 0; }

}  // namespace sonikor::platform::raw
