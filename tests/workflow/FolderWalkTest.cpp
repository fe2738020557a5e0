#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/support/TempDir.h"
#include "tests/workflow/PoolTesting.h"
#include "workflow/AddingFiles.h"
#include "workflow/FolderWalk.h"

namespace sonikor {
namespace {

using test::MadeUp;
using test::TempDir;
using test::WaitFor;
using test::WriteFile;

TEST(FolderWalk, EveryNumberOfWorkersGivesTheDepthFirstOrder)
{
    std::vector<std::string> expected;
    test::MadeUpOrder("/r/", expected);
    ASSERT_EQ(expected.size(), 2u * (1 + 3 + 9 + 27 + 81 + 243));
    for (const unsigned workers : {1u, 2u, 8u, 64u}) {
        for (const test::ThreadLimit limit : test::EveryLimit) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + test::Name(limit));
            std::vector<std::string> result{"kept"};
            WalkFolders("/r/", workers, MadeUp, result, test::LimitedStart(limit));
            ASSERT_EQ(result.size(), expected.size() + 1);
            EXPECT_EQ(result.front(), "kept");  // appended to what was there
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.begin() + 1));
        }
    }
}

// Failing listings end the search with the failure of the one first in search order, as the
// search one folder after another would end, whatever the threads' timing; the result is left as
// it was, and no listing goes on after the search has returned.
TEST(FolderWalk, TheFailingListingFirstInSearchOrderEndsTheSearch)
{
    struct Case {
        std::set<std::string> failing;
        std::string reported;
    } cases[] = {
        {{"/r/"}, "/r/"},
        {{"/r/d1/d2/"}, "/r/d1/d2/"},
        {{"/r/d2/", "/r/d0/d1/d1/"}, "/r/d0/d1/d1/"},
        {{"/r/d0/d0/d0/d0/d0/", "/r/d0/"}, "/r/d0/"},  // a folder before its subfolders
        {{"/r/d2/d2/d2/d2/d2/", "/r/d2/d2/d2/d2/d1/", "/r/d2/d2/d2/d2/"}, "/r/d2/d2/d2/d2/"},
    };
    for (const Case& c : cases) {
        for (const unsigned workers : {1u, 2u, 8u, 64u}) {
            for (const test::ThreadLimit limit : {test::ThreadLimit::Any, test::ThreadLimit::None}) {
                for (int round = 0; round < 3; ++round) {
                    SCOPED_TRACE(c.reported + ", " + std::to_string(workers) + " workers, " + test::Name(limit));
                    std::atomic<int> listing{0};
                    std::vector<std::string> result{"kept"};
                    std::string thrown;
                    try {
                        WalkFolders(
                            "/r/", workers,
                            [&](const std::string& prefix) {
                                ++listing;
                                const bool fails = c.failing.count(prefix) != 0;
                                TFolderListing made = fails ? TFolderListing{} : MadeUp(prefix);
                                --listing;
                                if (fails) {
                                    throw std::runtime_error(prefix);
                                }
                                return made;
                            },
                            result, test::LimitedStart(limit));
                    } catch (const std::runtime_error& e) {
                        thrown = e.what();
                    }
                    EXPECT_EQ(thrown, c.reported);
                    EXPECT_EQ(result, std::vector<std::string>{"kept"});
                    EXPECT_EQ(listing.load(), 0);
                }
            }
        }
    }
}

// The calling thread lists folders too: its failure is reported like a worker's, the workers
// stopped and joined.
TEST(FolderWalk, AListingThatThrowsOnTheCallingThreadIsReported)
{
    const std::thread::id caller = std::this_thread::get_id();
    for (const test::ThreadLimit limit : {test::ThreadLimit::Any, test::ThreadLimit::None}) {
        SCOPED_TRACE(test::Name(limit));
        std::atomic<bool> callerFailed{false};
        std::vector<std::string> result{"kept"};
        std::string thrown;
        try {
            WalkFolders(
                "/r/", 2,
                [&](const std::string& prefix) {
                    if (prefix != "/r/" && std::this_thread::get_id() == caller) {
                        callerFailed = true;
                        throw std::runtime_error("on the calling thread");
                    }
                    if (prefix != "/r/") {
                        // The worker waits, so that the calling thread takes a folder of its own.
                        EXPECT_TRUE(WaitFor([&] { return callerFailed.load(); }));
                    }
                    return MadeUp(prefix);
                },
                result, test::LimitedStart(limit));
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, "on the calling thread");
        EXPECT_EQ(result, std::vector<std::string>{"kept"});
    }
}

TEST(FolderWalk, ATreeOnDiskIsSearchedInTheSameOrderByEveryNumberOfJobs)
{
    TempDir temp;
    // Names whose order depends on the case-insensitive sort, hidden folders, an empty folder and
    // a deep branch.
    for (const char* name : {"b.mp3", "A.MP3", "x/c.mp3", "x/B/d.mp3", "x/a/e.Mp3", "x/a/z/y/w/v/f.mp3",
                             "Y/g.mp3", "Y/notes.txt", ".hidden/h.mp3", "x/.h/i.mp3", "Z1/Z2/Z3/j.mp3"}) {
        WriteFile(temp / name, "x");
    }
#ifndef _WIN32
    ASSERT_EQ(::mkdir((temp / "empty").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((temp / "x").c_str(), (temp / "link").c_str()), 0);  // links are not searched
#endif
    std::vector<std::string> one;
    FindFiles(temp.Path(), "*.mp3", true, one, 1);
    EXPECT_EQ(one.size(), 8u);
    for (const unsigned jobs : {2u, 8u, 64u, 0u}) {
        std::vector<std::string> many;
        FindFiles(temp.Path(), "*.mp3", true, many, jobs);
        EXPECT_EQ(many, one) << jobs << " jobs";
    }
}

}  // namespace
}  // namespace sonikor
