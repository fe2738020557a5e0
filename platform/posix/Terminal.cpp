#include "platform/Terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {

bool IsTerminal(StandardStream stream) noexcept { return Sys().Isatty(static_cast<int>(stream)) == 1; }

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
