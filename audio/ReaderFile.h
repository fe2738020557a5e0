#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "audio/TagValues.h"
#include "platform/FileReader.h"

// How the readers of FLAC, Ogg and MP4 files begin and end a read of a file: each reads from a
// file open already and leaves it open; by a name they open it themselves.
namespace sonikor {

// Leaves a reader as a file it could not read leaves it: reset, FileUnreadable; false.
template <class Reader>
bool Unreadable(Reader& reader) noexcept
{
    reader.Reset();
    reader.Outcome = TReadOutcome::FileUnreadable;
    return false;
}

// The start of every read: the file's size as it was opened and its first bytes (fewer of a
// shorter file; the rest stays as it was); false when the file can't be read.
inline bool ReadHead(platform::FileReader& file, std::int64_t& size, std::span<std::uint8_t> head) noexcept
{
    return file.Size(size) && file.Seek(0) && file.Read(head.data(), head.size()) >= 0;
}

// Opens the file at path with file, has the reader read it and closes it: a file that can't be
// opened, read or closed is unreadable.
template <class Reader>
bool AnalyzeFile(Reader& reader, platform::FileReader& file, const std::string& path) noexcept
{
    const bool read = file.Open(path) && reader.Analyze(file);
    return file.Close() && read ? true : Unreadable(reader);
}

}  // namespace sonikor
