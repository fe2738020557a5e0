#include "platform/RawFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform::raw {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool Open(const std::string& path, std::intptr_t& handle, std::int64_t& size) noexcept
{
    handle = NoHandle;
    try {
        // Read and write sharing: a player or tagger may have the file open meanwhile.
        const HANDLE file = Sys().CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        // A file on a disk only: a device ("nul.mp3", "con.mp3") or a pipe is refused.
        BY_HANDLE_FILE_INFORMATION info {};
        LARGE_INTEGER fileSize {};
        if (Sys().GetFileType(file) != FILE_TYPE_DISK || !Sys().GetFileInformationByHandle(file, &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !Sys().GetFileSizeEx(file, &fileSize)) {
            Sys().CloseHandle(file);
            return false;
        }
        handle = reinterpret_cast<std::intptr_t>(file);
        size = fileSize.QuadPart;
        return true;
    } catch (...) {
        return false;
    }
}

std::int64_t ReadAt(std::intptr_t handle, void* buffer, std::size_t count, std::int64_t offset) noexcept
{
    // ReadFile takes a 32-bit count; a shorter read than asked is fine for the caller.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (Sys().ReadFile(AsHandle(handle), buffer, wanted, &got, &at)) {
        return static_cast<std::int64_t>(got);
    }
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

void ReadOnlyWhatIsAsked(std::intptr_t) noexcept {}

bool Close(std::intptr_t handle) noexcept { return Sys().CloseHandle(AsHandle(handle)) != 0; }

}  // namespace sonikor::platform::raw
