#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sonikor::platform {

// A file that only grows: each Append is handed to the system at once, so what was appended
// survives the program being killed right after. Closed by the destructor at the latest.
class AppendFile {
public:
    AppendFile() noexcept = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Creates a new file (never opening one that exists, nor following a link), readable and
    // writable by its owner alone.
    bool Create(const std::string& path) noexcept;
    // Opens an existing regular file to append to (not through a link).
    bool Open(const std::string& path) noexcept;
    bool IsOpen() const noexcept { return handle != NoHandle; }
    // Writes all of bytes at the end of the file.
    bool Append(std::string_view bytes) noexcept;
    bool Close() noexcept;
    // Takes an exclusive lock of the open file, without waiting, that only others who ask for it
    // heed; it goes with the file (and with the process). False when another holds it; true where
    // the file system keeps no locks, and on Windows, where it is not kept.
    bool TryLock() noexcept;
    // The system's error number of the last failure, 0 if none.
    int Error() const noexcept { return error; }

private:
    static constexpr std::intptr_t NoHandle = -1;
    std::intptr_t handle = NoHandle;
    int error = 0;
};

// Removes one file (not a folder); false with nothing changed when it can't.
bool RemoveFile(const std::string& path) noexcept;

}  // namespace sonikor::platform
