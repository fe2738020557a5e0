// A change of letter case only, on a FAT file system that ignores case: the move steps aside to
// a temporary name and then takes the new one. Each step is refused in turn; the dry run's
// answers are checked on the same mount.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Move.h"
#include "platform/posix/Syscalls.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/Renaming.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using platform::MoveOutcome;
using platform::RealSyscalls;

class LetterCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(temp / "fat");
        std::string why;
        mount = faults::MountFatImage(images / "fat.img", temp / "fat", why);
        if (!mount) {
            GTEST_SKIP() << why;
        }
    }
    // The names in the FAT folder, each with its content.
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(temp / "fat")) {
            entries.push_back(entry.path().filename().string() + "=" + test::ReadFile(entry.path().string()));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    test::TempDir temp;
    test::TempDir images;
    std::unique_ptr<faults::ScopedMount> mount;
};

// Which step of the case change is refused (with EIO), by the names it moves between.
enum class Refuse { Aside, NewName, NewNameAndBack };
Refuse refuse = Refuse::Aside;
std::string newName;

bool IsTemporary(const char* path) { return fs::path(path).filename().string().rfind(".sonikor-", 0) == 0; }

bool Refused(const char* from, const char* to)
{
    switch (refuse) {
    case Refuse::Aside:
        return IsTemporary(to);
    case Refuse::NewName:
        return IsTemporary(from) && newName == to;
    case Refuse::NewNameAndBack:
        return IsTemporary(from);
    }
    return false;
}

// Every way the move takes a name: the no-replace rename, a link, a plain rename onto a reservation.
int Renameat2Refusing(int oldDir, const char* from, int newDir, const char* to, unsigned flags)
{
    if (Refused(from, to)) {
        errno = EIO;
        return -1;
    }
    return RealSyscalls().Renameat2(oldDir, from, newDir, to, flags);
}

int LinkRefusing(const char* from, const char* to)
{
    if (Refused(from, to)) {
        errno = EIO;
        return -1;
    }
    return RealSyscalls().Link(from, to);
}

int RenameRefusing(const char* from, const char* to)
{
    if (Refused(from, to)) {
        errno = EIO;
        return -1;
    }
    return RealSyscalls().Rename(from, to);
}

TEST_F(LetterCase, EachRefusedStepLeavesTheFileWhole)
{
    struct Case {
        const char* Name;
        Refuse Step;
        bool UnderTheOldName;  // else whole under the temporary name
    };
    const Case cases[] = {
        {"the step to the temporary name", Refuse::Aside, true},
        {"the step to the new name, then back", Refuse::NewName, true},
        {"the step to the new name and the step back", Refuse::NewNameAndBack, false},
    };
    platform::Syscalls fake = RealSyscalls();
    fake.Renameat2 = Renameat2Refusing;
    fake.Link = LinkRefusing;
    fake.Rename = RenameRefusing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& entry : fs::directory_iterator(temp / "fat")) {
            fs::remove(entry.path());
        }
        test::WriteFile(temp / "fat/song.mp3", "the song");
        refuse = c.Step;
        newName = temp / "fat/SONG.mp3";
        platform::MoveResult result;
        {
            platform::ScopedSyscalls seam(fake);
            result = platform::MoveFileNoReplace(temp / "fat/song.mp3", newName);
        }
        EXPECT_FALSE(result.Moved());
        EXPECT_EQ(result.Error, EIO);
        const std::vector<std::string> after = Folder();
        ASSERT_EQ(after.size(), 1u);  // no reservation or second copy left behind
        if (c.UnderTheOldName) {
            EXPECT_EQ(after[0], "song.mp3=the song");
        } else {
            EXPECT_EQ(after[0].substr(0, 9), ".sonikor-");
            EXPECT_EQ(after[0].substr(after[0].size() - 13), ".tmp=the song");
        }
    }
}

TEST_F(LetterCase, TheDryRunForetellsTheRealRun)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) {
        test::WriteFile(temp / (std::string("fat/") + name), name);
    }
    TFileList list;
    TRenameOptions options;
    AddFolderToList(list, temp / "fat", options);
    ASSERT_EQ(list.Count(), 4u);
    const char* suggestions[] = {"A", "C", "c", "D"};  // case only; taken in another case; own; case only
    for (std::size_t i = 0; i < list.Count(); ++i) {
        list.SetSuggestedName(i, suggestions[i]);
    }
    struct Seen {
        std::string To;
        bool Moved;
        std::string Reason;
        bool operator==(const Seen&) const = default;
    };
    const auto run = [&](IFileMover* mover) {
        std::vector<Seen> seen;
        TFileList copy = list;
        test::RecordingProgress progress;
        test::RecordingMessages messages;
        const auto report = [&](const TRenameOutcome& o) {
            seen.push_back({fs::path(o.To).filename().string(), o.Moved, o.Reason});
        };
        if (mover) {
            RenameFiles(copy, options, progress, messages, *mover, report);
        } else {
            RenameFiles(copy, options, progress, messages, report);
        }
        return seen;
    };
    TDryRunMover dryRun;
    const std::vector<Seen> foretold = run(&dryRun);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"a.mp3=a.mp3", "b.mp3=b.mp3", "c.mp3=c.mp3", "d.mp3=d.mp3"}));
    const std::vector<Seen> done = run(nullptr);
    const std::vector<Seen> expected = {
        {"D.mp3", true, ""},
        {"c.mp3", true, ""},
        {"C.mp3", false, ReasonTargetExists},
        {"A.mp3", true, ""},
    };
    EXPECT_EQ(foretold, expected);
    EXPECT_EQ(done, expected);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"A.mp3=a.mp3", "D.mp3=d.mp3", "b.mp3=b.mp3", "c.mp3=c.mp3"}));
}

}  // namespace
}  // namespace sonikor
