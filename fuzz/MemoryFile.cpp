/*
 * Backs the fuzz targets with a memfd reached through its /proc path, and aborts on any failure so
 * that the fuzzer records the input.
 */
#include "fuzz/MemoryFile.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace sonikor::fuzz {

MemoryFile::MemoryFile() : fd(::memfd_create("sonikor-fuzz", MFD_CLOEXEC))
{
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    path = "/proc/self/fd/" + std::to_string(fd);
}

MemoryFile::~MemoryFile() { ::close(fd); }

void MemoryFile::Fill(const std::uint8_t* data, std::size_t size)
{
    // Emptied first, or a shorter input would keep the tail of the longer one before it.
    if (::ftruncate(fd, 0) != 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        // Zero counts as failure too, since the loop would otherwise never advance.
        if (wrote <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

}  // namespace sonikor::fuzz
