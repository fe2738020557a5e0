#include "platform/FileStamp.h"

#include <windows.h>

#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01.
constexpr std::int64_t FileTimeAt1970 = 116'444'736'000'000'000;

}  // namespace

bool ReadFileStamp(const std::string& path, FileStamp& stamp) noexcept
{
    try {
        win32::Handle file(Sys().CreateFileW(win32::Widen(path).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                             nullptr));
        BY_HANDLE_FILE_INFORMATION info {};
        if (!file.IsValid() || !Sys().GetFileInformationByHandle(file.Get(), &info)) {
            return false;
        }
        stamp.Device = info.dwVolumeSerialNumber;
        stamp.Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        stamp.Size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        const std::int64_t ticks = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                                             info.ftLastWriteTime.dwLowDateTime);
        stamp.ModifiedNs = (ticks - FileTimeAt1970) * 100;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
