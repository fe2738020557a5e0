/*
 * Describes the volume that holds an existing folder: the folder's path leads to the volume's
 * root, and the root to its file system name, limits, flags and serial number. Those calls must
 * succeed before anything is written to the result. Free space and cluster size are extras: when
 * either can't be had, its field keeps its default and the answer is still true.
 */
#include "platform/Volume.h"

#include <windows.h>

#include <vector>

#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {

bool LookUpVolume(const std::string& folder, VolumeInfo& volume) noexcept
{
    try {
        const std::wstring wide = win32::Widen(folder);
        const DWORD attributes = Sys().GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return false;
        }
        std::vector<wchar_t> root(wide.size() + MAX_PATH + 2);
        if (!Sys().GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
            return false;
        }
        wchar_t name[MAX_PATH + 1] = {};
        DWORD serial = 0;
        DWORD maxComponent = 0;
        DWORD flags = 0;
        if (!Sys().GetVolumeInformationW(root.data(), nullptr, 0, &serial, &maxComponent, &flags, name, MAX_PATH + 1)) {
            return false;
        }
        volume = {};
        volume.Name = win32::Narrow(name);
        // Windows itself refuses what the rules refuse, on every file system, and ignores case.
        volume.Rules = NameRules::Windows;
        volume.IgnoresCase = true;
        // A UTF-16 unit takes at most three bytes in UTF-8, so 255 units give 765 bytes.
        volume.NameMax = maxComponent > 0 ? maxComponent * 3ull : 255 * 3ull;  // UTF-16 units as UTF-8 bytes
        volume.ReadOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
        ULARGE_INTEGER available {};
        // Asked for the folder itself, and for the bytes available to the caller, which a quota
        // can make fewer than the volume has free.
        if (Sys().GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) {
            volume.FreeBytes = available.QuadPart;
        }
        DWORD sectorsPerCluster = 0;
        DWORD bytesPerSector = 0;
        DWORD freeClusters = 0;
        DWORD clusters = 0;
        if (Sys().GetDiskFreeSpaceW(root.data(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
            sectorsPerCluster * bytesPerSector > 0) {
            volume.BlockSize = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
        }
        volume.Device = serial;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
