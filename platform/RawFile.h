#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The system's side of FileReader: one file opened for reading, read at given offsets. Each
// system has its own (posix/RawFile.cpp, win32/RawFile.cpp); the buffering is shared.
namespace sonikor::platform::raw {

inline constexpr std::intptr_t NoHandle = -1;

// Opens an existing regular file for reading only, never blocking, with read and write sharing;
// its size is taken at open. False (and handle NoHandle) for anything else.
bool Open(const std::string& path, std::intptr_t& handle, std::int64_t& size) noexcept;
// Reads up to count bytes at offset: the number read, 0 at the end of the file, -1 on an error.
std::int64_t ReadAt(std::intptr_t handle, void* buffer, std::size_t count, std::int64_t offset) noexcept;
// Tells the system that the file is read at a few places only: no read-ahead around them. Nothing
// where the system has no such advice.
void ReadOnlyWhatIsAsked(std::intptr_t handle) noexcept;
bool Close(std::intptr_t handle) noexcept;

}  // namespace sonikor::platform::raw
