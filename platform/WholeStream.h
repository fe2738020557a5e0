#pragma once

#include <string>

namespace sonikor::platform {

// A file read to its end whatever it is, as a list named on a command line is read: a regular
// file, a FIFO, a shell's pipe (<(find ...), /dev/fd/N), or standard input. The bytes are the
// file's own on every system: on Windows nothing is translated either (CR LF and 0x1A stay).

enum class StreamStatus { Read, CantOpen, CantRead };

struct StreamContent {
    StreamStatus Status = StreamStatus::Read;
    int Error = 0;      // errno, or GetLastError on Windows; 0 when read
    std::string Bytes;  // all of them when read, else empty
};

// The file at path (UTF-8; on Windows opened by its wide name). A FIFO waits for its writer, as
// the reader of a pipe does. Throws std::bad_alloc, with the file closed, when there is no
// memory to hold the content: that is no unreadable file.
StreamContent ReadWholeStream(const std::string& path);
// Standard input, from where it stands to its end.
StreamContent ReadWholeStandardInput();

}  // namespace sonikor::platform
