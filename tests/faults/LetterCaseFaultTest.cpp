// A change of letter case only, on a FAT file system that ignores case: the move steps aside to
// a temporary name and then takes the new one. Each step is refused in turn; the dry run's
// answers are checked on the same mount.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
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

bool IsTemporary(const char* path) { return faults::IsTemporaryName(fs::path(path).filename().string()); }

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
        MoveOutcome Outcome;
        bool UnderTheOldName;  // else whole under the temporary name, which the result names
    };
    const Case cases[] = {
        {"the step to the temporary name", Refuse::Aside, MoveOutcome::Failed, true},
        {"the step to the new name, then back", Refuse::NewName, MoveOutcome::Failed, true},
        {"the step to the new name and the step back", Refuse::NewNameAndBack, MoveOutcome::UnderTemporaryName, false},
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
        EXPECT_TRUE(result.Outcome == c.Outcome) << static_cast<int>(result.Outcome);
        EXPECT_EQ(result.Error, EIO);
        const std::vector<std::string> after = Folder();
        ASSERT_EQ(after.size(), 1u);  // no reservation or second copy left behind
        if (c.UnderTheOldName) {
            EXPECT_EQ(after[0], "song.mp3=the song");
            EXPECT_EQ(result.Where, "");
        } else {
            // Visible, named after the file, still an MP3, and named in the result.
            EXPECT_EQ(after[0], "song.sonikor-move.mp3=the song");
            EXPECT_EQ(result.Where, temp / "fat/song.sonikor-move.mp3");
        }
    }
}

// ---- Killed halfway (a real SIGKILL, at a chosen step) ----

// Where the child kills itself: right before the second step of a letter-case change, or right
// before the rename onto the reservation of the new name (its exclusive create made).
enum class KillAt { SecondStep, RenameOntoReservation };
KillAt killAt = KillAt::SecondStep;
std::string killOnto;

void KillIf(bool now)
{
    if (now) {
        ::raise(SIGKILL);
    }
}

int Renameat2Killing(int oldDir, const char* from, int newDir, const char* to, unsigned flags)
{
    KillIf(killAt == KillAt::SecondStep && IsTemporary(from));
    return RealSyscalls().Renameat2(oldDir, from, newDir, to, flags);
}

int LinkKilling(const char* from, const char* to)
{
    KillIf(killAt == KillAt::SecondStep && IsTemporary(from));
    return RealSyscalls().Link(from, to);
}

int RenameKilling(const char* from, const char* to)
{
    KillIf((killAt == KillAt::SecondStep && IsTemporary(from)) ||
           (killAt == KillAt::RenameOntoReservation && killOnto == to));
    return RealSyscalls().Rename(from, to);
}

// Makes the move in a child process that is killed at the step; whether it was.
bool KilledMove(const std::string& from, const std::string& to, KillAt at)
{
    killAt = at;
    killOnto = to;
    const pid_t child = ::fork();
    if (child == 0) {
        platform::Syscalls killing = RealSyscalls();
        killing.Renameat2 = Renameat2Killing;
        killing.Link = LinkKilling;
        killing.Rename = RenameKilling;
        platform::ScopedSyscalls seam(killing);
        platform::MoveFileNoReplace(from, to);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(LetterCase, KilledBetweenItsTwoStepsTheFileIsWholeUnderAVisibleName)
{
    test::WriteFile(temp / "fat/TRACK01.MP3", "the song");
    test::WriteFile(temp / "fat/other.mp3", "another song");
    const std::vector<faults::Entry> before = faults::Listing(temp.Path());
    ASSERT_TRUE(KilledMove(temp / "fat/TRACK01.MP3", temp / "fat/TRACK01.mp3", KillAt::SecondStep));
    // Named after the file, still an MP3, not hidden: nothing else is left.
    EXPECT_EQ(faults::Listing(temp.Path()), faults::AfterMoves(before, {{"fat/TRACK01.MP3", "fat/TRACK01.sonikor-move.mp3"}}));
}

TEST_F(LetterCase, AReservationLeftByAKillIsTakenOverByTheNextMoveAndNoOtherFileIs)
{
    test::WriteFile(temp / "fat/a.mp3", "the song");
    const std::vector<faults::Entry> before = faults::Listing(temp.Path());
    ASSERT_TRUE(KilledMove(temp / "fat/a.mp3", temp / "fat/b.mp3", KillAt::RenameOntoReservation));
    const std::string left = test::ReadFile(temp / "fat/b.mp3");
    ASSERT_EQ(left.rfind("sonikor reservation\n", 0), 0u) << "the reservation says whose it is: " << left;
    ASSERT_EQ(test::ReadFile(temp / "fat/a.mp3"), "the song");

    // What may lie under the new name, and whether the next move takes the name over.
    const std::string thisBoot = left.substr(left.find("boot "), left.find("\npid ") - left.find("boot "));
    struct Case {
        const char* Name;
        std::string Content;
        bool TakenOver;
    };
    const Case cases[] = {
        {"an empty file of the user's", "", false},
        {"a reservation of a process that runs", "sonikor reservation\n" + thisBoot + "\npid 1\n", false},
        {"a file that only begins like one", left + "and more", false},
        {"a reservation from an earlier boot", "sonikor reservation\nboot 0-earlier\npid 1\n", true},
        {"the reservation of the killed move", left, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(temp / "fat/b.mp3");  // fusefat doesn't shorten a file that is opened to be rewritten
        test::WriteFile(temp / "fat/b.mp3", c.Content);
        const std::vector<faults::Entry> planted = faults::Listing(temp.Path());
        TDryRunMover dryRun;
        const std::optional<TStayReason> foretold = dryRun.Move(temp / "fat/a.mp3", temp / "fat/b.mp3");
        const platform::MoveResult result = platform::MoveFileNoReplace(temp / "fat/a.mp3", temp / "fat/b.mp3");
        EXPECT_EQ(!foretold, c.TakenOver);
        if (c.TakenOver) {
            EXPECT_TRUE(result.Moved());
            EXPECT_EQ(faults::Listing(temp.Path()), faults::AfterMoves(before, {{"fat/a.mp3", "fat/b.mp3"}}));
            ASSERT_TRUE(platform::MoveFileNoReplace(temp / "fat/b.mp3", temp / "fat/a.mp3").Moved());
        } else {
            EXPECT_TRUE(result.Outcome == MoveOutcome::TargetExists) << static_cast<int>(result.Outcome);
            EXPECT_EQ(foretold, StayReason(TStayKind::TargetExists));
            EXPECT_EQ(faults::Listing(temp.Path()), planted);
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
        std::optional<TStayKind> Stays;  // nothing when it moved
        bool operator==(const Seen&) const = default;
    };
    const auto run = [&](IFileMover* mover) {
        std::vector<Seen> seen;
        TFileList copy = list;
        test::RecordingProgress progress;
        test::RecordingMessages messages;
        const auto report = [&](const TRenameOutcome& o) {
            seen.push_back({fs::path(o.To).filename().string(),
                            o.Reason ? std::optional<TStayKind>(o.Reason->Kind) : std::nullopt});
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
        {"D.mp3", std::nullopt},
        {"c.mp3", std::nullopt},
        {"C.mp3", TStayKind::TargetExists},
        {"A.mp3", std::nullopt},
    };
    EXPECT_EQ(foretold, expected);
    EXPECT_EQ(done, expected);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"A.mp3=a.mp3", "D.mp3=d.mp3", "b.mp3=b.mp3", "c.mp3=c.mp3"}));
}

}  // namespace
}  // namespace sonikor
