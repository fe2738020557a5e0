#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

// What the move chain and the whole-file replacement share.
namespace sonikor::platform::win32 {

// Where the name part of path starts (after the last "\" or "/").
std::size_t NameStart(std::string_view path) noexcept;
// A fresh hidden-looking name for a temporary file; the exclusive create still refuses a clash.
std::wstring TemporaryName(std::wstring_view stem);
// Writes all of data; a write that falls short (a full disk) is a failure.
bool WriteAll(HANDLE file, const char* data, std::size_t size) noexcept;
// Creates a new file that nobody else has (CREATE_NEW) in folderPrefix with a temporary name
// made from stem; its path in path, or INVALID_HANDLE_VALUE.
HANDLE CreateTemporary(const std::wstring& folderPrefix, std::wstring_view stem, std::wstring& path) noexcept;

}  // namespace sonikor::platform::win32
