#include "platform/FileSystem.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

// The name of the lock that every update of one file takes: a digest of the file's full path in
// upper case, as the file system compares names. The replacement renames another file over the
// old one, which Windows refuses while the old one is open, so the lock can't live on the file.
std::wstring LockName(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            Sys().GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            full = path;
            break;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    std::uint64_t digest = 0xCBF29CE484222325u;  // FNV-1a
    for (const wchar_t c : full) {
        digest = (digest ^ static_cast<std::uint16_t>(c)) * 0x100000001B3u;
    }
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    std::wstring name = L"Local\\sonikor-update-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(hex[(digest >> shift) & 0xF]);
    }
    return name;
}

// The path of the open file itself, links followed; empty when the system can't tell it.
std::wstring FinalPath(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = Sys().GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::wstring();
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace

FileUpdate::~FileUpdate() { Release(); }

void FileUpdate::Release() noexcept
{
    if (file != -1) {
        Sys().CloseHandle(AsHandle(file));
        file = -1;
    }
    if (created) {
        // The empty file made by Open; the lock is still held, so it is nobody else's yet.
        try {
            WIN32_FILE_ATTRIBUTE_DATA data {};
            const std::wstring wide = win32::Widen(target);
            if (Sys().GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
                data.nFileSizeLow == 0) {
                Sys().DeleteFileW(wide.c_str());
            }
        } catch (...) {
        }
        created = false;
    }
    if (lock != -1) {
        Sys().ReleaseMutex(AsHandle(lock));
        Sys().CloseHandle(AsHandle(lock));
        lock = -1;
    }
}

bool FileUpdate::Open(const std::string& path, std::string& content) noexcept
{
    content.clear();
    if (lock != -1) {
        return false;
    }
    try {
        const std::wstring wide = win32::Widen(path);
        const HANDLE mutex = Sys().CreateMutexW(nullptr, FALSE, LockName(wide).c_str());
        if (!mutex) {
            return false;
        }
        lock = FromHandle(mutex);
        // A copy of the program that ended while it held the lock leaves it abandoned: taken all the same.
        const DWORD waited = Sys().WaitForSingleObject(mutex, INFINITE);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            Sys().CloseHandle(mutex);
            lock = -1;
            return false;
        }
        // Opening for writing refuses a read-only file, whoever runs the program (the attribute is
        // asked as well: wine run by root lets it be opened).
        const HANDLE opened = Sys().CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            Release();
            return false;
        }
        created = ::GetLastError() != ERROR_ALREADY_EXISTS;
        file = FromHandle(opened);
        const std::wstring final = FinalPath(opened);
        target = final.empty() ? path : win32::Narrow(final);
        BY_HANDLE_FILE_INFORMATION info {};
        if (Sys().GetFileType(opened) != FILE_TYPE_DISK || !Sys().GetFileInformationByHandle(opened, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ||
            win32::ReadAll(opened, content) != 0) {
            Release();
            return false;
        }
        return true;
    } catch (...) {
        Release();
        std::string().swap(content);
        return false;
    }
}

bool FileUpdate::Replace(std::string_view content) noexcept
{
    if (lock == -1 || file == -1) {
        return false;
    }
    try {
        const std::wstring wideTarget = win32::Widen(target);
        // Windows replaces no file that is open; the lock still keeps every other update out.
        Sys().CloseHandle(AsHandle(file));
        file = -1;
        std::wstring temporary;
        win32::Handle out(win32::CreateTemporary(win32::Widen(FolderPart(target)), temporary));
        if (!out.IsValid()) {
            return false;
        }
        bool ok = win32::WriteAll(out.Get(), content) == 0 && Sys().FlushFileBuffers(out.Get());
        ok = out.Close() && ok;
        // Replacing is right for this one file: it is the file locked and read, rewritten whole.
        if (!ok || !Sys().MoveFileExW(temporary.c_str(), wideTarget.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Sys().DeleteFileW(temporary.c_str());
            return false;
        }
        created = false;
        return true;
    } catch (...) {
        return false;
    }
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists)
{
    content.clear();
    exists = false;
    const std::wstring wide = win32::Widen(path);
    win32::Handle file(Sys().CreateFileW(wide.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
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
    if (Sys().GetFileType(file.Get()) != FILE_TYPE_DISK || !Sys().GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    try {
        return win32::ReadAll(file.Get(), content) == 0;
    } catch (...) {
        std::string().swap(content);
        file.Close();
        throw;
    }
}

}  // namespace sonikor::platform
