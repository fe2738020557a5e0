#include "platform/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonikor::platform {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const std::string& path) noexcept
{
    Close();
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    // A regular file only: a device or socket named *.mp3 is refused like a FIFO.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    handle = fd;
    size = static_cast<std::int64_t>(info.st_size);
    position = 0;
    bufferStart = 0;
    bufferLength = 0;
    return true;
}

bool FileReader::IsOpen() const noexcept { return handle >= 0; }

bool FileReader::Size(std::int64_t& result) noexcept
{
    if (!IsOpen()) {
        return false;
    }
    result = size;
    return true;
}

bool FileReader::Seek(std::int64_t newPosition) noexcept
{
    if (!IsOpen() || newPosition < 0) {
        return false;
    }
    position = newPosition;  // the buffer is kept: a seek inside it costs nothing
    return true;
}

bool FileReader::Fill(std::int64_t at) noexcept
{
    // One read: a short count is the end of the file, or the next call simply refills from there.
    bufferStart = at;
    bufferLength = 0;
    for (;;) {
        const ssize_t got = ::pread(Fd(handle), buffer, BufferSize, static_cast<off_t>(at));
        if (got >= 0) {
            bufferLength = static_cast<std::size_t>(got);
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

std::int64_t FileReader::Read(void* destination, std::size_t count) noexcept
{
    if (!IsOpen()) {
        return -1;
    }
    auto* out = static_cast<unsigned char*>(destination);
    std::size_t done = 0;
    while (done < count) {
        const bool inBuffer = position >= bufferStart &&
                              position < bufferStart + static_cast<std::int64_t>(bufferLength);
        if (!inBuffer) {
            const std::size_t wanted = count - done;
            if (wanted >= BufferSize) {
                // A large read goes straight to the destination.
                const ssize_t got = ::pread(Fd(handle), out + done, wanted, static_cast<off_t>(position));
                if (got < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    return -1;
                }
                if (got == 0) {
                    break;
                }
                done += static_cast<std::size_t>(got);
                position += got;
                continue;
            }
            if (!Fill(position)) {
                return -1;
            }
            if (bufferLength == 0) {
                break;  // end of file
            }
        }
        const auto offset = static_cast<std::size_t>(position - bufferStart);
        const std::size_t take = std::min(count - done, bufferLength - offset);
        std::memcpy(out + done, buffer + offset, take);
        done += take;
        position += static_cast<std::int64_t>(take);
    }
    return static_cast<std::int64_t>(done);
}

bool FileReader::Close() noexcept
{
    if (!IsOpen()) {
        return true;
    }
    const int fd = Fd(handle);
    handle = -1;
    bufferLength = 0;
    return ::close(fd) == 0;
}

}  // namespace sonikor::platform
