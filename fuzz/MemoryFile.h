#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonikor::fuzz {

// A regular file in memory (memfd) that the readers open by path like any other, refilled for
// each input: the readers' whole file path is fuzzed without touching the disk.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the content; the path stays the same.
    void Fill(const std::uint8_t* data, std::size_t size);
    const std::string& Path() const { return path; }

private:
    int fd = -1;
    std::string path;
};

// Stops the run when a property of the readers' results fails.
void Require(bool condition, const char* what);

}  // namespace sonikor::fuzz
