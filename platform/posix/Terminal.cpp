#include "platform/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {

bool IsTerminal(StandardStream stream) noexcept { return Sys().Isatty(static_cast<int>(stream)) == 1; }

bool IsReaderGone(StandardStream stream) noexcept
{
    const int fd = static_cast<int>(stream);
    struct stat info {};
    if (Sys().Fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        return false;  // a file, a terminal or the null device has no reader to lose
    }
    // The writing end of a pipe without a reader polls as an error; a socket shut by its peer as
    // hung up.
    pollfd end{fd, POLLOUT, 0};
    return Sys().Poll(&end, 1, 0) == 1 && (end.revents & (POLLERR | POLLHUP)) != 0;
}

unsigned ReserveStandardStreams() noexcept
{
    // An open takes the lowest free number: each one below 3 was a closed standard stream.
    unsigned closed = 0;
    for (;;) {
        const int fd = Sys().Open("/dev/null", O_RDWR, 0);
        if (fd < 0) {
            return closed;
        }
        if (fd > STDERR_FILENO) {
            Sys().Close(fd);
            return closed;
        }
        closed |= 1u << static_cast<unsigned>(fd);
    }
}

}  // namespace sonikor::platform
