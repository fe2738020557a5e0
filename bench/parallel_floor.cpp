// The floor of many readers at once, on THREADS threads: the folders walked in parallel (each
// thread lists the next queued folder, as the program's search does, in no particular order),
// then for each file the least reads of one analysis (LeastReads.h: one open, one size, the
// window, the tail, one close). No decoding and no bookkeeping: what a cold cache leaves to the
// disk. Each thread has a table of open files of its own, as the program's workers have. Prints
// the number of files and of bytes read.
//   parallel_floor THREADS [--read-ahead] [--window BYTES] [--fill BYTES] FOLDER...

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

// work() on the calling thread and threads - 1 others, each on a table of open files of its own.
template <class Work>
void OnThreads(int threads, const Work& work)
{
    const auto own = [&work] {
        OwnFileTable();
        work();
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) {
        pool.emplace_back(own);
    }
    own();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

std::vector<std::string> WalkInParallel(const std::vector<std::string>& roots, int threads)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> queue(roots.rbegin(), roots.rend());
    std::size_t busy = 0;
    std::vector<std::string> all;
    const auto work = [&] {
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
            bench::ListMp3(folder, files, folders);
            lock.lock();
            --busy;
            queue.insert(queue.end(), folders.begin(), folders.end());
            wake.notify_all();
        }
        all.insert(all.end(), files.begin(), files.end());
    };
    OnThreads(threads, work);
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: parallel_floor THREADS [--read-ahead] [--window BYTES] [--fill BYTES] FOLDER...\n");
        return 2;
    }
    const int threads = std::max(1, std::atoi(argv[1]));
    bench::WindowShape shape;
    const int first = bench::ParseWindow(argc, argv, 2, shape);
    const std::vector<std::string> paths = WalkInParallel(std::vector<std::string>(argv + first, argv + argc), threads);
    std::atomic<std::size_t> next{0};
    std::atomic<long long> total{0};
    OnThreads(threads, [&] {
        std::vector<unsigned char> window;
        long long bytes = 0;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            bytes += std::max(0LL, bench::ReadLeast(paths[i], window, shape));
        }
        total += bytes;
    });
    std::printf("%zu files, %lld bytes\n", paths.size(), total.load());
    return 0;
}
