#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/support/TempDir.h"
#include "workflow/AddingFiles.h"
#include "workflow/FolderWalk.h"

namespace sonikor {
namespace {

using test::TempDir;
using test::WriteFile;

// A made-up tree: folder "/r/" has three subfolders and two files; the subfolders of a folder at
// depth 5 have none. The names say where they lie.
TFolderListing MadeUp(const std::string& prefix)
{
    TFolderListing listing;
    const auto depth = static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '/')) - 2;
    for (int i = 0; i < 2; ++i) {
        listing.Files.push_back(prefix + "f" + std::to_string(i));
    }
    if (depth < 5) {
        for (int i = 0; i < 3; ++i) {
            listing.Subfolders.push_back(prefix + "d" + std::to_string(i) + "/");
        }
    }
    return listing;
}

// The order the search must give: the folder's files, then each subfolder's, recursively.
void Reference(const std::string& prefix, std::vector<std::string>& result)
{
    const TFolderListing listing = MadeUp(prefix);
    result.insert(result.end(), listing.Files.begin(), listing.Files.end());
    for (const std::string& sub : listing.Subfolders) {
        Reference(sub, result);
    }
}

TEST(FolderWalk, EveryNumberOfWorkersGivesTheDepthFirstOrder)
{
    std::vector<std::string> expected;
    Reference("/r/", expected);
    ASSERT_EQ(expected.size(), 2u * (1 + 3 + 9 + 27 + 81 + 243));
    for (const unsigned workers : {1u, 2u, 8u, 64u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        std::vector<std::string> result{"kept"};
        WalkFolders("/r/", workers, MadeUp, result);
        ASSERT_EQ(result.size(), expected.size() + 1);
        EXPECT_EQ(result.front(), "kept");  // appended to what was there
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.begin() + 1));
    }
}

TEST(FolderWalk, AFailingListingIsThrownOnTheCallingThread)
{
    for (const unsigned workers : {1u, 8u}) {
        std::vector<std::string> result;
        EXPECT_THROW(WalkFolders("/r/", workers,
                                 [](const std::string& prefix) {
                                     if (prefix == "/r/d1/d2/") {
                                         throw std::runtime_error("listing");
                                     }
                                     return MadeUp(prefix);
                                 },
                                 result),
                     std::runtime_error);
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
