// Drops the page cache of every *.mp3 file under the folders (posix_fadvise DONTNEED), for a
// cold run where the system's caches can't be dropped as a whole. Folders and inodes stay cached.
//   evict FOLDER...

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreeWalk.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: evict FOLDER...\n");
        return 2;
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        bench::WalkMp3(argv[i], paths);
    }
    int failed = 0;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            ++failed;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (failed != 0) {
        std::fprintf(stderr, "evict: %d of %zu files not evicted\n", failed, paths.size());
        return 1;
    }
    return 0;
}
