/*
 * Keeps one file open for appending, and deletes files by name. Create and Open differ only in the
 * disposition they hand to OpenForAppending, which fills in the handle and the error code; Append
 * and Close then work on that handle and leave their own failures in the same error field.
 * Exceptions from widening a path end here as a false result.
 */
#include "platform/AppendFile.h"

#include <windows.h>

#include "platform/win32/FileOps.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Opens path for appending only (every write goes to the end), never through a link.
bool OpenForAppending(const std::string& path, DWORD disposition, std::intptr_t& handle, int& error) noexcept
{
    try {
        const HANDLE file =
            Sys().CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = static_cast<int>(::GetLastError());
            return false;
        }
        // Devices and pipes can be opened by name too; only a disk file is accepted, and handle is
        // set only after this check.
        if (Sys().GetFileType(file) != FILE_TYPE_DISK) {
            Sys().CloseHandle(file);
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        handle = reinterpret_cast<std::intptr_t>(file);
        error = 0;
        return true;
    } catch (...) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
}

}  // namespace

// A new file inherits the rights of its folder, which lies in the user's own profile.
bool AppendFile::Create(const std::string& path) noexcept
{
    // A file still open from before is closed first, so its handle isn't lost when the new one
    // overwrites it. CREATE_NEW then fails if the name is taken.
    Close();
    return OpenForAppending(path, CREATE_NEW, handle, error);
}

bool AppendFile::Open(const std::string& path) noexcept
{
    Close();
    return OpenForAppending(path, OPEN_EXISTING, handle, error);
}

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Append(std::string_view bytes) noexcept
{
    if (!IsOpen()) {
        error = ERROR_INVALID_HANDLE;
        return false;
    }
    error = static_cast<int>(win32::WriteAll(AsHandle(handle), bytes));
    return error == 0;
}

// There is no separate lock to take: the file was opened with FILE_SHARE_READ alone, so no one
// else can open it for writing while this handle lives.
bool AppendFile::TryLock() noexcept { return IsOpen(); }

bool AppendFile::Close() noexcept
{
    if (!IsOpen()) {
        return true;
    }
    const HANDLE file = AsHandle(handle);
    // Forgotten before the close, so a failed close is not tried again by the destructor.
    handle = NoHandle;
    if (!Sys().CloseHandle(file)) {
        error = static_cast<int>(::GetLastError());
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) noexcept
{
    try {
        return Sys().DeleteFileW(win32::Widen(path).c_str()) != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
