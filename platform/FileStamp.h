#pragma once

#include <cstdint>
#include <string>

namespace sonikor::platform {

// What tells one file apart from another and from its own later versions: where it lies (device
// or volume, inode or file index), its size and when its content last changed.
struct FileStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;  // nanoseconds since 1970-01-01 UTC

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the entry at path itself (a link is not followed); false when there is none.
bool ReadFileStamp(const std::string& path, FileStamp& stamp) noexcept;

}  // namespace sonikor::platform
