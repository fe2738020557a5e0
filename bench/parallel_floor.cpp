// The floor of many readers at once, on THREADS threads: the folders walked in parallel (each
// thread lists the next queued folder, as the program's search does, in no particular order),
// then for each file the least reads of one analysis (LeastReads.h: one open, one size, the
// window, the tail, one close). No decoding and no bookkeeping: what a cold cache leaves to the
// disk. Each thread has a table of open files of its own, as the program's workers have. Prints
// the number of files and of bytes read.
//   parallel_floor THREADS [--window BYTES] [--fill BYTES] FOLDER...

#include <dirent.h>
#include <linux/close_range.h>
#include <sys/syscall.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LeastReads.h"
#include "TreeWalk.h"

namespace {

// Each thread on a table of open files of its own, as the program's workers are: opens and
// closes on a shared table wait for one another's lock.
void OwnFileTable() { ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_UNSHARE); }

// Lists one folder: its "*.mp3" files into files, its subfolders into folders.
void ListOne(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            folders.push_back(prefix + name);
        } else if (bench::EndsWithMp3(name)) {
            files.push_back(prefix + name);
        }
    }
    ::closedir(dir);
}

std::vector<std::string> WalkInParallel(const std::vector<std::string>& roots, int threads)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> queue(roots.rbegin(), roots.rend());
    std::size_t busy = 0;
    std::vector<std::string> all;
    const auto work = [&] {
        OwnFileTable();
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !queue.empty() || busy == 0; });
            if (queue.empty()) {
                break;
            }
            const std::string folder = std::move(queue.back());
            queue.pop_back();
            ++busy;
            lock.unlock();
            folders.clear();
            ListOne(folder, files, folders);
            lock.lock();
            --busy;
            queue.insert(queue.end(), folders.begin(), folders.end());
            wake.notify_all();
        }
        all.insert(all.end(), files.begin(), files.end());
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: parallel_floor THREADS [--window BYTES] [--fill BYTES] FOLDER...\n");
        return 2;
    }
    const int threads = std::max(1, std::atoi(argv[1]));
    bench::WindowShape shape;
    const int first = bench::ParseWindow(argc, argv, 2, shape);
    const std::vector<std::string> paths = WalkInParallel(std::vector<std::string>(argv + first, argv + argc), threads);
    std::atomic<std::size_t> next{0};
    std::atomic<long long> total{0};
    const auto work = [&] {
        OwnFileTable();
        std::vector<unsigned char> window;
        long long bytes = 0;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            bytes += std::max(0LL, bench::ReadLeast(paths[i], window, shape));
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
    std::printf("%zu files, %lld bytes\n", paths.size(), total.load());
    return 0;
}
