/*
 * Takes the stamp of the entry itself, so a link gives its own; on failure stamp stays as it was.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {

bool ReadFileStamp(const std::string& path, FileStamp& stamp) noexcept
{
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) != 0) {
        return false;
    }
    stamp = posix::StampOf(info);
    return true;
}

}  // namespace sonikor::platform
