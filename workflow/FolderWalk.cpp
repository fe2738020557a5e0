#include "workflow/FolderWalk.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "workflow/WorkerSet.h"

namespace sonikor {
namespace {

using TList = std::function<TFolderListing(const std::string&)>;

struct TFolderNode {
    std::string Prefix;
    std::vector<std::string> Files;
    std::vector<std::size_t> Children;  // indexes of the subfolders' nodes, in listing order
    std::size_t Parent = 0;
    std::size_t Rank = 0;  // its place among the parent's subfolders
    std::size_t Depth = 0;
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

void WalkOneByOne(const std::string& prefix, const TList& list, std::vector<std::string>& result)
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

// The folders below the first one, listed by the calling thread and the workers, each taking the
// next queued folder. A failure ends the search as the search one folder after another would
// end: with the failure of the folder first in search order. Every folder before that one is
// listed, none after it is started once the failure is known, so the same failure comes whatever
// the threads' timing.
class TParallelWalk {
public:
    TParallelWalk(const TList& listCall, std::string prefix, TFolderListing top) : list(listCall)
    {
        nodes.push_back({std::move(prefix), std::move(top.Files), {}, 0, 0, 0});
        AddChildren(0, top.Subfolders);
    }

    void Run(std::size_t threads, const TThreadStart& start, std::vector<std::string>& result)
    {
        TWorkerSet workers(threads, [this](std::size_t) { Work(); }, [this] { Stop(); }, start);
        Work();
        workers.Join();
        if (error) {
            std::rethrow_exception(error);
        }
        Collect(nodes, result);
        nodes.clear();  // the folders' names the workers made, before their free pages go back
    }

private:
    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !queue.empty() || unlisted == 0 || stopped; });
            if (unlisted == 0 || stopped) {
                return;
            }
            const std::size_t index = queue.back();
            queue.pop_back();
            // A folder after a failed one: the search one folder after another never gets there.
            const std::size_t added = failed && !Precedes(index, *failed) ? 0 : List(index, lock);
            --unlisted;
            if (unlisted == 0 || added > 1) {
                wake.notify_all();
            } else if (added == 1) {
                wake.notify_one();
            }
        }
    }

    // Lists a folder, the lock let go meanwhile, and queues its subfolders; gives how many. Its
    // failure is kept when it is the first in search order so far.
    std::size_t List(std::size_t index, std::unique_lock<std::mutex>& lock)
    {
        // The node stays where it is while others are added, and its prefix unchanged.
        const std::string& folder = nodes[index].Prefix;
        lock.unlock();
        TFolderListing listing;
        std::exception_ptr failure;
        try {
            listing = list(folder);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (!failure) {
            try {
                nodes[index].Files = std::move(listing.Files);
                return AddChildren(index, listing.Subfolders);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (!failed || Precedes(index, *failed)) {
            failed = index;
            error = failure;
        }
        return 0;
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        wake.notify_all();
    }

    // Queues the subfolders, the first on top; all of them or, when memory runs out, none.
    std::size_t AddChildren(std::size_t parent, std::vector<std::string>& subfolders)
    {
        const std::size_t depth = nodes[parent].Depth + 1;
        for (std::size_t k = 0; k < subfolders.size(); ++k) {
            nodes.push_back({std::move(subfolders[k]), {}, {}, parent, k, depth});
            nodes[parent].Children.push_back(nodes.size() - 1);
        }
        const std::size_t queued = queue.size();
        try {
            for (std::size_t k = subfolders.size(); k > 0; --k) {
                queue.push_back(nodes[parent].Children[k - 1]);
            }
        } catch (...) {
            queue.resize(queued);
            throw;
        }
        unlisted += subfolders.size();
        return subfolders.size();
    }

    // Whether the search one folder after another lists folder a before folder b.
    bool Precedes(std::size_t a, std::size_t b) const
    {
        while (nodes[a].Depth > nodes[b].Depth) {
            a = nodes[a].Parent;
            if (a == b) {
                return false;  // b holds a
            }
        }
        while (nodes[b].Depth > nodes[a].Depth) {
            b = nodes[b].Parent;
            if (a == b) {
                return true;  // a holds b
            }
        }
        if (a == b) {
            return false;
        }
        while (nodes[a].Parent != nodes[b].Parent) {
            a = nodes[a].Parent;
            b = nodes[b].Parent;
        }
        return nodes[a].Rank < nodes[b].Rank;
    }

    const TList& list;
    std::mutex mutex;
    std::condition_variable wake;  // a plain one: see TChunkHandover
    std::deque<TFolderNode> nodes;   // added at the end only, so that the others stay where they are
    std::vector<std::size_t> queue;  // nodes to list, the newest on top (near the last one listed)
    std::size_t unlisted = 0;        // nodes queued or being listed
    std::optional<std::size_t> failed;  // of the folders that failed, the first in search order
    std::exception_ptr error;           // its failure
    bool stopped = false;               // the search is over, or given up: workers return at once
};

}  // namespace

void WalkFolders(const std::string& prefix, unsigned workers, const TList& list, std::vector<std::string>& result,
                 const TThreadStart& start)
{
    // Whatever fails, the result is left as it was.
    const std::size_t before = result.size();
    try {
        if (workers <= 1) {
            WalkOneByOne(prefix, list, result);
            return;
        }
        // The first folder on the calling thread: a folder without subfolders needs no threads.
        TFolderListing top = list(prefix);
        if (top.Subfolders.empty()) {
            result.insert(result.end(), std::make_move_iterator(top.Files.begin()),
                          std::make_move_iterator(top.Files.end()));
            return;
        }
        TParallelWalk(list, prefix, std::move(top)).Run(workers - 1, start, result);
    } catch (...) {
        result.resize(before);
        throw;
    }
}

}  // namespace sonikor
