/*
 * Reads a named file or FIFO, or standard input, to its end and returns the bytes together with a
 * status and the system's error number.
 */
#include "platform/WholeStream.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

StreamContent ReadToEnd(int fd)
{
    StreamContent content;
    if (const int error = posix::ReadAll(fd, content.Bytes)) {
        content.Status = StreamStatus::CantRead;
        content.Error = error;
    }
    return content;
}

}  // namespace

StreamContent ReadWholeStream(const std::string& path)
{
    // Blocking, unlike the readers of songs and settings: a FIFO's writer is awaited here.
    const int fd = RetryInterrupted([&] { return Sys().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0); });
    if (fd < 0) {
        return {StreamStatus::CantOpen, errno, {}};
    }
    try {
        StreamContent content = ReadToEnd(fd);
        Sys().Close(fd);
        return content;
    } catch (...) {
        // Growing the content can throw, and the descriptor has no owner that would close it.
        Sys().Close(fd);
        throw;
    }
}

// The descriptor stays open, since it belongs to the process and was not opened here.
StreamContent ReadWholeStandardInput() { return ReadToEnd(STDIN_FILENO); }

}  // namespace sonikor::platform
