#include "platform/FileSystem.h"

#include <windows.h>

#include <vector>

#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {

bool ReplaceFileContents(const std::string& path, std::string_view content) noexcept
{
    try {
        const std::wstring target = win32::Widen(path);
        std::wstring temporary;
        win32::Handle file(win32::CreateTemporary(win32::Widen(FolderPart(path)), temporary));
        if (!file.IsValid()) {
            return false;
        }
        bool ok = win32::WriteAll(file.Get(), content) == 0 && ::FlushFileBuffers(file.Get());
        ok = file.Close() && ok;
        // Replacing is right for this one file: it is our own settings file, rewritten whole.
        if (!ok || !::MoveFileExW(temporary.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists) noexcept
{
    content.clear();
    exists = false;
    try {
        win32::Handle file(::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                return true;
            }
            exists = true;
            return false;
        }
        exists = true;
        BY_HANDLE_FILE_INFORMATION info {};
        if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return false;
        }
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
                content.clear();
                return false;
            }
            if (got == 0) {
                return true;
            }
            content.append(buffer.data(), got);
        }
    } catch (...) {
        content.clear();
        return false;
    }
}

}  // namespace sonikor::platform
