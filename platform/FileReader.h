#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace sonikor::platform {

// Read-only access to one existing regular file, for the tag readers and the analyser: the one
// way a reader gets the bytes of a file. Opening never blocks and refuses anything that is not a
// regular file (a FIFO, socket or device named *.mp3 is simply unreadable); the size is taken
// once, at the open. Reads are served from a window of the file's bytes: the ID3v2 frame walk
// makes many tiny reads and seeks, and a system call for each would dominate the run time. A read
// outside the window moves it: one read of the rest of the file when that fits the window,
// otherwise of the fill length from there on. No exception leaves this type; the file is closed
// at the latest by the destructor.
class FileReader {
public:
    // The window of a reader that brings none of its own, and its fill length.
    static constexpr std::size_t BufferSize = 4096;

    // Whether the system reads ahead of what is asked: a reader that reads a file at a few
    // places only (its head and its tail) asks for no read-ahead of a file larger than its window,
    // which on a cold cache would bring the bytes between them from the disk too.
    enum class ReadAhead { System, None };

    FileReader() noexcept = default;
    // A window in memory of the owner's, kept while the reader lives; fillLength is at most its
    // size. An analysis of a whole file gives a window that holds a small file whole.
    FileReader(std::span<unsigned char> window, std::size_t fillLength, ReadAhead readAhead = ReadAhead::System) noexcept;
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
    std::int64_t Read(void* destination, std::size_t count) noexcept
    {
        // Nearly every read of the frame walk lies inside the window: a copy, without a call. Only
        // an open reader has bytes in its window.
        const std::int64_t offset = position - bufferStart;
        if (bufferLength != 0 && offset >= 0 && static_cast<std::uint64_t>(offset) <= bufferLength &&
            count <= bufferLength - static_cast<std::size_t>(offset)) {
            std::memcpy(destination, buffer + offset, count);
            position += static_cast<std::int64_t>(count);
            return static_cast<std::int64_t>(count);
        }
        return ReadThroughWindow(destination, count);
    }
    // The bytes already in the window from the read position on, to look at without a read or a
    // copy; empty when the position lies outside it. Valid until the next call.
    std::span<const unsigned char> Buffered() const noexcept;
    // Closes the file; false when closing failed. Closing a closed reader succeeds.
    bool Close() noexcept;

private:
    bool Fill(std::int64_t at) noexcept;
    std::int64_t ReadThroughWindow(void* destination, std::size_t count) noexcept;

    std::intptr_t handle = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::int64_t bufferStart = 0;   // file offset of buffer[0]
    std::size_t bufferLength = 0;   // valid bytes in buffer
    unsigned char* buffer = own;
    std::size_t capacity = BufferSize;
    std::size_t fill = BufferSize;
    ReadAhead ahead = ReadAhead::System;
    unsigned char own[BufferSize];
};

}  // namespace sonikor::platform
