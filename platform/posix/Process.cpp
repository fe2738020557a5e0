#include "platform/Process.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <signal.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

// So that a process number from an earlier start is never taken for a process of this one.
const std::string& BootId()
{
    static const std::string id = [] {
        std::string text;
        const int fd = Sys().Open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC, 0);
        if (fd >= 0) {
            char buffer[64] = {};
            const ssize_t got = Sys().Read(fd, buffer, sizeof buffer);
            Sys().Close(fd);
            if (got > 0) {
                text.assign(buffer, static_cast<std::size_t>(got));
            }
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text.find('\n') == std::string::npos ? text : std::string();
    }();
    return id;
}

}  // namespace

ProcessMark ThisProcess() noexcept
{
    try {
        return {BootId(), static_cast<std::uint64_t>(Sys().Getpid())};
    } catch (...) {
        return {{}, static_cast<std::uint64_t>(Sys().Getpid())};
    }
}

bool HasEnded(const ProcessMark& mark) noexcept
{
    const ProcessMark self = ThisProcess();
    if (mark.Boot != self.Boot) {
        return true;  // made before the machine last started, or on another machine
    }
    if (mark.Pid == 0 || mark.Pid == self.Pid) {
        return false;  // no number at all, or this very run's
    }
    if (mark.Pid > static_cast<std::uint64_t>(INT32_MAX)) {
        return true;  // no process has such a number
    }
    return Sys().Kill(static_cast<pid_t>(mark.Pid), 0) != 0 && errno == ESRCH;
}

}  // namespace sonikor::platform
