#pragma once

// The least I/O one analysis can do per file: one open (read-only, non-blocking, as the program
// opens), one size, one read at offset 0 of the whole file when it fits the window or else of
// the fill, the last 128 bytes when the first read didn't bring them, one close. No decoding.
// As the program does, a file larger than the window is read without the kernel's read-ahead.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

struct WindowShape {
    std::size_t Window = 64 * 1024;  // a file up to this size is read whole
    std::size_t Fill = 16 * 1024;    // the head of a larger one
    bool Random = true;              // a larger one read without the kernel's read-ahead
};

// Takes "--read-ahead" (the kernel's, for every file), "--window BYTES" and "--fill BYTES" from
// the front of the arguments.
inline int ParseWindow(int argc, char** argv, int first, WindowShape& shape)
{
    while (first < argc && std::strcmp(argv[first], "--read-ahead") == 0) {
        shape.Random = false;
        ++first;
    }
    while (first + 1 < argc && (std::strcmp(argv[first], "--window") == 0 || std::strcmp(argv[first], "--fill") == 0)) {
        const std::size_t value = std::strtoul(argv[first + 1], nullptr, 10);
        (std::strcmp(argv[first], "--window") == 0 ? shape.Window : shape.Fill) = value;
        first += 2;
    }
    return first;
}

// Bytes read, or -1 when the file could not be read; buffer holds the window.
inline long long ReadLeast(const std::string& path, std::vector<unsigned char>& buffer, const WindowShape& shape)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    long long bytes = -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        const std::size_t first = size <= shape.Window ? static_cast<std::size_t>(size) : shape.Fill;
        if (shape.Random && size > shape.Window) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
        }
        buffer.resize(std::max(shape.Window, shape.Fill));
        const ssize_t head = ::pread(fd, buffer.data(), first, 0);
        bytes = head < 0 ? 0 : head;
        if (size > first && size >= 128) {
            const ssize_t tail = ::pread(fd, buffer.data(), 128, static_cast<off_t>(size - 128));
            bytes += tail < 0 ? 0 : tail;
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace bench
