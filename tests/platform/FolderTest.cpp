/*
 * Checks what ListFolder returns for a folder, in which order and with which attribute bits, and
 * how the two existence checks treat links and special files. Each test builds its own temporary
 * folder with real entries. The listing describes a link as a link, while the existence checks
 * look at what it leads to.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

using test::TempDir;
using test::WriteFile;

// Keeps the order of the listing, so comparing the names also checks the sorting.
std::vector<std::string> NamesOf(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> names;
    for (const DirEntry& entry : entries) {
        names.push_back(entry.Name);
    }
    return names;
}

TEST(ListFolder, ListsMatchesByUpperCasedNameThenBytes)
{
    TempDir dir;
    // Created out of order, so a sorted result can't come from the order of creation. The last two
    // names must not match the mask.
    for (const char* name : {"ż.mp3", "_x.mp3", "b.MP3", "a.mp3", "Z.mp3", "A.mp3", "9.mp3", "10.mp3", "Ł.mp3",
                             "c.txt", "d.mp3x"}) {
        WriteFile(dir / name, "");
    }
    // "_" sorts after the letters as they are compared upper-cased; "A" and "a" by their bytes.
    const std::vector<std::string> expected = {"10.mp3", "9.mp3", "A.mp3", "a.mp3", "b.MP3",
                                               "Z.mp3", "_x.mp3", "Ł.mp3", "ż.mp3"};
    // Digits compare as characters and not as numbers, which puts "10" before "9".
    EXPECT_EQ(NamesOf(ListFolder(dir.Path(), "*.mp3")), expected);
}

TEST(ListFolder, NeverListsTheDotEntries)
{
    TempDir dir;
    WriteFile(dir / ".x", "");
    // Both masks would match "." and ".." as well, so these must be left out apart from the mask.
    // A hidden file is still listed.
    EXPECT_EQ(NamesOf(ListFolder(dir.Path(), "*")), std::vector<std::string>{".x"});
    EXPECT_EQ(NamesOf(ListFolder(dir.Path(), ".*")), std::vector<std::string>{".x"});
}

TEST(ListFolder, AFolderThatCantBeOpenedYieldsNothing)
{
    TempDir dir;
    WriteFile(dir / "file.mp3", "");
    EXPECT_TRUE(ListFolder(dir / "missing", "*.*").empty());
    EXPECT_TRUE(ListFolder(dir / "file.mp3", "*.*").empty());
    EXPECT_TRUE(ListFolder("", "*.*").empty());
}

// A folder with one entry of each kind. Among the links are one to the folder itself, one to a
// missing name and one to its own name, which can never be resolved.
class Attributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir / "plain.mp3", "x");
        WriteFile(dir / ".hidden.mp3", "x");
        WriteFile(dir / "ro.mp3", "x");
        ::chmod((dir / "ro.mp3").c_str(), 0444);
        ::mkdir((dir / "sub").c_str(), 0755);
        ::mkdir((dir / ".hdir").c_str(), 0755);
        ::mkdir((dir / "rodir").c_str(), 0555);
        ::mkfifo((dir / "x.mp3").c_str(), 0644);
        ::symlink("sub", (dir / "linkdir").c_str());
        ::symlink("plain.mp3", (dir / "linkfile.mp3").c_str());
        ::symlink("nowhere", (dir / "broken").c_str());
        ::symlink(".", (dir / "loop").c_str());
        ::symlink("self", (dir / "self").c_str());
    }

    std::uint32_t Of(const std::vector<DirEntry>& entries, const std::string& name)
    {
        for (const DirEntry& entry : entries) {
            if (entry.Name == name) {
                return entry.Attributes;
            }
        }
        ADD_FAILURE() << name << " not listed";
        // ADD_FAILURE doesn't stop the test, so a value is needed that no case expects.
        return 0xFFFFFFFF;
    }

    TempDir dir;
};

TEST_F(Attributes, CarryTheFolderHiddenReadOnlyAndLinkBits)
{
    // Expected bits without and with FileReadOnly::Exact. They differ only for "ro.mp3": a file's
    // read-only bit is given only when asked for, a folder's in both listings.
    struct Expected {
        const char* Name;
        std::uint32_t NotAsked;
        std::uint32_t Exact;
    };
    const Expected cases[] = {
        {"plain.mp3", 0, 0},
        {".hidden.mp3", AttrHidden, AttrHidden},
        {"ro.mp3", 0, AttrReadOnly},
        {"x.mp3", 0, 0},  // a FIFO is listed as a file
        {"sub", AttrDirectory, AttrDirectory},
        {".hdir", AttrDirectory | AttrHidden, AttrDirectory | AttrHidden},
        {"rodir", AttrDirectory | AttrReadOnly, AttrDirectory | AttrReadOnly},
        {"linkdir", AttrDirectory | AttrLink, AttrDirectory | AttrLink},
        {"loop", AttrDirectory | AttrLink, AttrDirectory | AttrLink},
        {"linkfile.mp3", AttrLink, AttrLink},
        {"broken", AttrLink, AttrLink},
        {"self", AttrLink, AttrLink},
    };
    const auto notAsked = ListFolder(dir.Path(), "*.*");
    const auto exact = ListFolder(dir.Path(), "*.*", FileReadOnly::Exact);
    // The lookups by name below would miss an entry too many, so the count is compared first.
    EXPECT_EQ(notAsked.size(), std::size(cases));
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Of(notAsked, c.Name), c.NotAsked);
        EXPECT_EQ(Of(exact, c.Name), c.Exact);
    }
}

TEST_F(Attributes, ExistenceFollowsLinks)
{
    struct Expected {
        const char* Name;
        bool Folder;
        bool File;
    };
    // A FIFO counts as an existing file here, and a link that leads nowhere is neither file nor
    // folder. A slash at the end doesn't hide a folder.
    const Expected cases[] = {
        {"plain.mp3", false, true}, {"sub", true, false},       {"linkdir", true, false},
        {"linkfile.mp3", false, true}, {"broken", false, false}, {"self", false, false},
        {"missing", false, false},  {"x.mp3", false, true},     {"sub/", true, false},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsExistingFolder(dir / c.Name), c.Folder);
        EXPECT_EQ(IsExistingFile(dir / c.Name), c.File);
    }
    EXPECT_FALSE(IsExistingFolder(""));
    EXPECT_FALSE(IsExistingFile(""));
}

}  // namespace
}  // namespace sonikor::platform
