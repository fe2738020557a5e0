#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/FileStamp.h"

// What the move, the whole-file replacement and the other Windows files share: one rule each for
// writing, reading and naming a temporary file. A folder needs no flush of its own here: the renames are written through
// (MOVEFILE_WRITE_THROUGH).
namespace sonikor::platform::win32 {

// What tells the file of info apart from another and from its later versions.
FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) noexcept;

// A fresh hidden-looking name, ".sonikor-" and 16 hex digits ".tmp", with a counter mixed in so
// that no two names of one process are alike; the exclusive create still refuses a clash.
std::wstring TemporaryName();
inline constexpr int TemporaryNameAttempts = 100;
// Writes all of data; a write that falls short (a full disk) is a failure. 0 or the system's
// error number.
DWORD WriteAll(HANDLE file, std::string_view data) noexcept;
// Reads from the handle's position to the end into content (replacing what it held); room for
// the whole file is taken at once when it has a size. A pipe whose writer is gone has come to its
// end. 0 or the system's error number; on a failure content is empty. May throw std::bad_alloc.
DWORD ReadAll(HANDLE file, std::string& content);
// Creates a new file that nobody else has (CREATE_NEW) under a temporary name in folderPrefix
// (a folder part, ready for a name); its path in path, or INVALID_HANDLE_VALUE with the error
// in GetLastError.
HANDLE CreateTemporary(const std::wstring& folderPrefix, std::wstring& path) noexcept;

}  // namespace sonikor::platform::win32
