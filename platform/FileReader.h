#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace sonikor::platform {

// Read-only access to one existing regular file, for the tag readers and the analyser.
// Opening never blocks and refuses anything that is not a regular file (a FIFO, socket or device
// named *.mp3 is simply unreadable). Reads are served from one fixed buffer: the ID3v2 frame walk
// makes many tiny reads and seeks, and a system call for each would dominate the run time.
// No exception leaves this type; the file is closed at the latest by the destructor.
class FileReader {
public:
    static constexpr std::size_t BufferSize = 4096;

    FileReader() noexcept = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens the file for reading only, letting other programs read and write it meanwhile.
    bool Open(const std::string& path) noexcept;
    bool IsOpen() const noexcept;
    // The file's size in bytes when it was opened.
    bool Size(std::int64_t& result) noexcept;
    // Sets the read position (from the start of the file); a position beyond the end is allowed
    // and makes the next read return 0 bytes. A negative position fails.
    bool Seek(std::int64_t position) noexcept;
    std::int64_t Position() const noexcept { return position; }
    // Reads up to count bytes at the read position and advances it; returns the number of bytes
    // read (fewer only at the end of the file), or -1 on an error.
    std::int64_t Read(void* buffer, std::size_t count) noexcept;
    // The bytes already in the buffer from the read position on, to look at without a read or a
    // copy; empty when the position lies outside the buffer. Valid until the next call.
    std::span<const unsigned char> Buffered() const noexcept;
    // Closes the file; false when closing failed. Closing a closed reader succeeds.
    bool Close() noexcept;

private:
    bool Fill(std::int64_t at) noexcept;
    void ReleaseBuffer() noexcept;

    std::intptr_t handle = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::int64_t bufferStart = 0;   // file offset of buffer[0]
    std::size_t bufferLength = 0;   // valid bytes in buffer
    // The readers open a file one after the other, each with a reader of its own: while the
    // thread's shared buffer is free an open file uses it, so that the same memory (still in the
    // processor's cache) serves them all; a reader opened meanwhile uses its own.
    unsigned char* buffer = own;
    bool sharing = false;
    unsigned char own[BufferSize];
};

}  // namespace sonikor::platform
