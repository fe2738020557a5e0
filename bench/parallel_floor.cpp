// The floor of many readers at once: the files of the folders walked as the search walks them,
// then, on THREADS threads, for each file an open, a read of its first 4 KiB and of its last
// 128 bytes, and a close. No decoding and no bookkeeping: what a cold cache leaves to the disk.
// Prints the number of bytes read.
//   parallel_floor THREADS FOLDER...

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TreeWalk.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: parallel_floor THREADS FOLDER...\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        bench::WalkMp3(argv[i], paths);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<long long> total{0};
    const auto work = [&] {
        char head[4096];
        char tail[128];
        long long bytes = 0;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            struct stat info {};
            if (::fstat(fd, &info) == 0) {
                bytes += std::max<ssize_t>(0, ::pread(fd, head, sizeof head, 0));
                if (info.st_size >= static_cast<off_t>(sizeof tail)) {
                    bytes += std::max<ssize_t>(0, ::pread(fd, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)));
                }
            }
            ::close(fd);
        }
        total += bytes;
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    std::printf("%lld\n", total.load());
    return 0;
}
