#include "workflow/FolderWalk.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Heap.h"
#include "platform/ThreadFiles.h"

namespace sonikor {
namespace {

struct TFolderNode {
    std::string Prefix;
    std::vector<std::string> Files;
    std::vector<std::size_t> Children;  // indexes of the subfolders' nodes, in listing order
};

// The listed tree in search order: iterative, since a tree may be as deep as the longest path.
void Collect(std::deque<TFolderNode>& nodes, std::vector<std::string>& result)
{
    std::size_t total = 0;
    for (const TFolderNode& node : nodes) {
        total += node.Files.size();
    }
    result.reserve(result.size() + total);
    std::vector<std::size_t> stack{0};
    while (!stack.empty()) {
        TFolderNode& node = nodes[stack.back()];
        stack.pop_back();
        for (std::string& file : node.Files) {
            // A copy made here rather than the worker's string: what the list keeps comes from
            // the calling thread's heap, so the workers' heaps hold nothing but what they freed,
            // which goes back to the system at the end.
            result.emplace_back(file);
            std::string().swap(file);
        }
        for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child) {
            stack.push_back(*child);
        }
    }
}

void WalkOneByOne(const std::string& prefix, const std::function<TFolderListing(const std::string&)>& list,
                  std::vector<std::string>& result)
{
    // A stack of the subfolders still to search, the next one on top.
    std::vector<std::string> stack{prefix};
    while (!stack.empty()) {
        const std::string folder = std::move(stack.back());
        stack.pop_back();
        TFolderListing listing = list(folder);
        for (std::string& file : listing.Files) {
            result.push_back(std::move(file));
        }
        for (auto sub = listing.Subfolders.rbegin(); sub != listing.Subfolders.rend(); ++sub) {
            stack.push_back(std::move(*sub));
        }
    }
}

}  // namespace

void WalkFolders(const std::string& prefix, unsigned workers,
                 const std::function<TFolderListing(const std::string&)>& list, std::vector<std::string>& result)
{
    if (workers <= 1) {
        WalkOneByOne(prefix, list, result);
        return;
    }
    // Every node is added at the end under the lock; a deque keeps the others where they are.
    std::deque<TFolderNode> nodes;
    std::vector<std::size_t> queue;  // nodes to list, the newest on top (near the last one listed)
    std::size_t unlisted = 0;        // nodes queued or being listed
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable wake;

    // The first folder on the calling thread: a folder without subfolders needs no threads.
    TFolderListing top = list(prefix);
    nodes.push_back({prefix, std::move(top.Files), {}});
    if (top.Subfolders.empty()) {
        Collect(nodes, result);
        return;
    }
    const auto addChildren = [&](std::size_t parent, std::vector<std::string>& subfolders) {
        for (std::string& sub : subfolders) {
            nodes.push_back({std::move(sub), {}, {}});
            nodes[parent].Children.push_back(nodes.size() - 1);
        }
        // Queued last to first, so that the first subfolder is taken first.
        for (std::size_t k = subfolders.size(); k > 0; --k) {
            queue.push_back(nodes[parent].Children[k - 1]);
        }
        unlisted += subfolders.size();
    };
    addChildren(0, top.Subfolders);

    const auto work = [&] {
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return !queue.empty() || unlisted == 0 || error; });
            if (unlisted == 0 || error) {
                return;
            }
            const std::size_t index = queue.back();
            queue.pop_back();
            const std::string folder = nodes[index].Prefix;
            lock.unlock();
            TFolderListing listing;
            try {
                listing = list(folder);
            } catch (...) {
                lock.lock();
                error = std::current_exception();
                wake.notify_all();
                return;
            }
            lock.lock();
            nodes[index].Files = std::move(listing.Files);
            addChildren(index, listing.Subfolders);
            --unlisted;
            if (unlisted == 0 || listing.Subfolders.size() > 1) {
                wake.notify_all();
            } else if (listing.Subfolders.size() == 1) {
                wake.notify_one();
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < workers; ++t) {
        try {
            threads.emplace_back([&] {
                platform::UseOwnFileTable();  // each listing opens and closes its folder
                work();
            });
        } catch (const std::system_error&) {
            break;  // fewer threads: the calling thread and those started do the work
        }
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    Collect(nodes, result);
    nodes.clear();
    platform::ReturnFreeMemory();  // the listings the workers made, freed by now
}

}  // namespace sonikor
