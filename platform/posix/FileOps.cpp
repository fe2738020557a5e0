/*
 * Holds the descriptor loops and temporary-file steps that other POSIX code builds on. System
 * calls go through Sys(), and errno is taken right after the call that failed, before cleanup can
 * overwrite it. CreateTemporary draws its names from TemporaryName, whose process-wide counter is
 * atomic, so threads may call it at once.
 */
#include "platform/posix/FileOps.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <time.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform::posix {

int WriteAll(int fd, std::string_view data) noexcept
{
    while (!data.empty()) {
        const ssize_t written = RetryInterrupted([&] { return Sys().Write(fd, data.data(), data.size()); });
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        // A short write leaves the rest for the next round: 4 of 10 bytes written leaves 6. Empty
        // data makes no call at all.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int ReadAll(int fd, std::string& content)
{
    content.clear();
    struct stat info {};
    // The size is only a hint: if fstat fails or reports 0, the loop still reads to the end.
    if (Sys().Fstat(fd, &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    // Straight into the string's own room; past it (the end, or a file that grew meanwhile)
    // through a small buffer, so that the end of the file costs no larger string.
    char spill[4096];
    for (;;) {
        const std::size_t used = content.size();
        const std::size_t room = content.capacity() - used;
        ssize_t got = 0;
        int error = 0;
        if (room > 0) {
            // The string must have its full length before read may write into it; afterwards it is
            // cut back to the bytes that came. With 5000 bytes in a capacity of 5000, the next
            // round has no room and finds the end through spill.
            content.resize(content.capacity());
            got = RetryInterrupted([&] { return Sys().Read(fd, content.data() + used, room); });
            error = got < 0 ? errno : 0;
            content.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        } else {
            got = RetryInterrupted([&] { return Sys().Read(fd, spill, sizeof spill); });
            error = got < 0 ? errno : 0;
            if (got > 0) {
                content.append(spill, static_cast<std::size_t>(got));
            }
        }
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            content.clear();
            return error;
        }
    }
}

int ReadLink(const char* path, std::string& text)
{
    // readlink doesn't say whether it cut the text short, so grow until the text leaves room.
    text.assign(256, '\0');
    for (;;) {
        const ssize_t got = Sys().Readlink(path, text.data(), text.size());
        if (got < 0) {
            const int error = errno;
            text.clear();
            return error;
        }
        // A text that fills the buffer exactly counts as cut: 255 bytes fit in 256, while 256
        // bytes cause another try with 512.
        if (static_cast<std::size_t>(got) < text.size()) {
            text.resize(static_cast<std::size_t>(got));
            return 0;
        }
        text.resize(text.size() * 2);
    }
}

std::string TemporaryName()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = 0;
    if (Sys().Getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now {};
        Sys().ClockGettime(CLOCK_REALTIME, &now);
        // Nanoseconds stay below 2^30, so the shifted seconds don't overlap them.
        bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
               (static_cast<std::uint64_t>(Sys().Getpid()) << 48);
    }
    bits ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15u;
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = ".sonikor-";
    // Highest digit first, leading zeros kept, so each name is 29 characters long.
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(hex[(bits >> shift) & 0xF]);
    }
    return name + ".tmp";
}

// The name is joined straight onto folderPrefix, which therefore has to end in a slash unless it
// is empty (the current folder). Only a clash is tried again; any other error returns at once with
// open's errno.
int CreateTemporary(std::string_view folderPrefix, mode_t mode, std::string& path)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        path.assign(folderPrefix);
        path += TemporaryName();
        const int fd = Sys().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

int FlushFolder(const std::string& folder) noexcept
{
    const int fd = Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    const int error = (Sys().Fsync(fd) == 0 || errno == EINVAL) ? 0 : errno;
    Sys().Close(fd);
    return error;
}

}  // namespace sonikor::platform::posix
