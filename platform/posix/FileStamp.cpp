/*
 * Takes a file's identity, size and modification time from one lstat, so a link is stamped itself,
 * not its target; on failure the stamp stays untouched.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {

bool ReadFileStamp(const std::string& path, FileStamp& stamp) noexcept
{
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) != 0) {
        return false;
    }
    stamp.Device = static_cast<std::uint64_t>(info.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.Size = static_cast<std::uint64_t>(info.st_size);
    // 2 s and 5 ns become 2000000005.
    stamp.ModifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return true;
}

}  // namespace sonikor::platform
