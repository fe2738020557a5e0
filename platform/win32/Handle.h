#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/Syscalls.h"

namespace sonikor::platform::win32 {

// Closes its handle at the end of the scope unless released.
class Handle {
public:
    explicit Handle(HANDLE handle) noexcept : value(handle) {}
    ~Handle()
    {
        if (IsValid()) {
            Sys().CloseHandle(value);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsValid() const noexcept { return value != INVALID_HANDLE_VALUE && value != nullptr; }
    HANDLE Get() const noexcept { return value; }
    // Closes now; false when closing failed (for a written file: the data may be lost).
    bool Close() noexcept
    {
        const HANDLE closing = value;
        value = INVALID_HANDLE_VALUE;
        return closing == INVALID_HANDLE_VALUE || Sys().CloseHandle(closing) != 0;
    }

private:
    HANDLE value;
};

// Volume and file index: the same file under any of its names.
struct FileId {
    DWORD Volume = 0;
    DWORD IndexHigh = 0;
    DWORD IndexLow = 0;
    bool operator==(const FileId&) const = default;
};

// The identity of what path names. The entry itself when noFollow (a link is not followed).
bool IdentityOf(const std::wstring& path, bool noFollow, FileId& id, DWORD* attributes = nullptr) noexcept;

}  // namespace sonikor::platform::win32
