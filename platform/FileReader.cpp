/*
 * Reads one file through a movable window, so that many small reads cost few system calls. Read in
 * the header copies straight from the window and hands what it can't serve to ReadThroughWindow,
 * which calls Fill to move the window or bypasses it. Seek changes only the position; the bytes
 * are fetched by the next read. The window counts as empty while bufferLength is 0, which Open,
 * Fill and Close rely on.
 */
#include "platform/FileReader.h"

#include <algorithm>
#include <cstring>

#include "platform/RawFile.h"

namespace sonikor::platform {

// The fill length is capped at the window's size, so that Fill can't write past the end of buffer.
FileReader::FileReader(std::span<unsigned char> window, std::size_t fillLength, ReadAhead readAhead) noexcept
    : buffer(window.data()), capacity(window.size()), fill(std::min(fillLength, window.size())), ahead(readAhead)
{
}

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const std::string& path) noexcept
{
    Close();
    std::int64_t openedSize = 0;
    if (!raw::Open(path, handle, openedSize)) {
        handle = raw::NoHandle;
        return false;
    }
    size = openedSize;
    if (ahead == ReadAhead::None && static_cast<std::uint64_t>(size) > capacity) {
        raw::ReadOnlyWhatIsAsked(handle);
    }
    // The window may have belonged to another file, so nothing of it may be served for this one.
    position = 0;
    bufferStart = 0;
    bufferLength = 0;
    return true;
}

bool FileReader::IsOpen() const noexcept { return handle != raw::NoHandle; }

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
    position = newPosition;  // the window is kept: a seek inside it costs nothing
    return true;
}

bool FileReader::Fill(std::int64_t at) noexcept
{
    // The rest of the file in one read when the window holds it: a small file's tail comes with
    // its head. One read either way: a short count is the end of the file, or the next call
    // simply refills from there.
    const std::int64_t rest = size - at;
    // With a window and fill length of 4096, a file of 5000 bytes is read as 4096 at 0, then as
    // the remaining 904 at 4096.
    const std::size_t length =
        rest > 0 && static_cast<std::uint64_t>(rest) <= capacity ? static_cast<std::size_t>(rest) : fill;
    bufferStart = at;
    // Emptied before the read, which may overwrite the old bytes and then fail.
    bufferLength = 0;
    const std::int64_t got = raw::ReadAt(handle, buffer, length, at);
    if (got < 0) {
        return false;
    }
    bufferLength = static_cast<std::size_t>(got);
    return true;
}

std::int64_t FileReader::ReadThroughWindow(void* destination, std::size_t count) noexcept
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
            // With bytes 0 to 4095 in the window, a read of 10000 at 4000 copies 96 from it and
            // asks for the other 9904 here. The window keeps its bytes and its place.
            if (wanted >= capacity) {
                // A read larger than the window goes straight to the destination.
                const std::int64_t got = raw::ReadAt(handle, out + done, wanted, position);
                if (got < 0) {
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

std::span<const unsigned char> FileReader::Buffered() const noexcept
{
    if (!IsOpen() || position < bufferStart || position >= bufferStart + static_cast<std::int64_t>(bufferLength)) {
        return {};
    }
    const auto offset = static_cast<std::size_t>(position - bufferStart);
    return {buffer + offset, bufferLength - offset};
}

bool FileReader::Close() noexcept
{
    if (!IsOpen()) {
        return true;
    }
    const std::intptr_t closing = handle;
    // Cleared before closing, so that a failed close is not tried again by the destructor.
    handle = raw::NoHandle;
    // Read tests only bufferLength, not the handle, so a closed reader must have none.
    bufferLength = 0;
    return raw::Close(closing);
}

}  // namespace sonikor::platform
