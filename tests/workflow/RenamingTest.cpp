#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#ifndef _WIN32
#include <unistd.h>

#include "tests/support/FailingCall.h"
#endif
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/RecordingObserver.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/Renaming.h"

namespace sonikor {
namespace {

using test::ContentSet;
using test::Exists;
using test::ReadFile;
using test::RecordingMessages;
using test::RecordingProgress;
using test::TempDir;
using test::WriteFile;

struct Outcome {
    std::string from;  // relative to the test folder
    std::string to;
    std::optional<TStayKind> stays;  // why it stays; nothing when it moved
    bool operator==(const Outcome&) const = default;
};

const std::optional<TStayKind> Moved;

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << o.from << " -> " << o.to << (o.stays ? " stayed, kind " + std::to_string(static_cast<int>(*o.stays)) : " moved");
}

std::optional<TStayKind> KindOf(const std::optional<TStayReason>& reason)
{
    return reason ? std::optional<TStayKind>(reason->Kind) : std::nullopt;
}

// A test folder with files under in/ and a target folder out/.
class Rename : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(temp / "out/.keep", "keep"); }

    // Writes a file of its own content (its name) and lists it with a suggestion.
    void Row(const std::string& file, const std::string& suggestion)
    {
        if (!Exists(temp / file)) {
            WriteFile(temp / file, "content of " + file);
        }
        AddFileToList(list, temp / file);
        list.SetSuggestedName(list.Count() - 1, suggestion);
    }
    // Every run ends with the same contents as before, only under other names.
    TRenameResult Run(IFileMover* mover = nullptr)
    {
        const auto contentBefore = ContentSet(temp.Path());
        const auto report = [this](const TRenameOutcome& o) {
            outcomes.push_back({Relative(o.From), Relative(o.To), KindOf(o.Reason)});
            reasons.push_back(o.Reason);
        };
        const TRenameResult result = mover ? RenameFiles(list, options, progress, messages, *mover, report)
                                           : RenameFiles(list, options, progress, messages, report);
        EXPECT_EQ(ContentSet(temp.Path()), contentBefore) << "a file was lost, changed or duplicated";
        return result;
    }
    // What a dry run of the list foretells; the list is then as it was, for the real run.
    std::vector<Outcome> Foretold()
    {
        const TFileList before = list;
        TDryRunMover dryRun;
        EXPECT_EQ(Run(&dryRun), TRenameResult::Done);
        std::vector<Outcome> foretold = std::move(outcomes);
        outcomes.clear();
        list = before;
        return foretold;
    }
    std::string Relative(const std::string& path) const
    {
        const std::string prefix = temp.Path() + platform::PathSeparator;
        std::string relative = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
        std::replace(relative.begin(), relative.end(), platform::PathSeparator, '/');  // as the cases are written
        return relative;
    }
    std::vector<std::string> Left() const
    {
        std::vector<std::string> left;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            left.push_back(Relative(list.Row(i).Path));
        }
        return left;
    }
    std::string Content(const std::string& file) const { return ReadFile(temp / file); }

    TempDir temp;
    TFileList list;
    TRenameOptions options;
    RecordingProgress progress;
    RecordingMessages messages;
    std::vector<Outcome> outcomes;
    std::vector<std::optional<TStayReason>> reasons;  // in full
};

TEST_F(Rename, InPlaceUsesTheFileOwnFolder)
{
    Row("in/Folder/track01.MP3", "A - T");
    EXPECT_EQ(Run(), TRenameResult::Done);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"in/Folder/track01.MP3", "in/Folder/A - T.mp3", Moved}}));
    EXPECT_EQ(Content("in/Folder/A - T.mp3"), "content of in/Folder/track01.MP3");
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(messages.Notices.empty());
}

TEST_F(Rename, AFileOfAnotherFormatKeepsItsOwnExtensionInLowerCase)
{
    for (const char* file : {"in/a.FLAC", "in/b.ogg", "in/c.Opus", "in/d.m4a"}) {
        WriteFile(temp / file, std::string("content of ") + file);
        AddFileToList(list, temp / file, TFileFormats::Every());
        list.SetSuggestedName(list.Count() - 1, std::string("New ") + file[3]);
    }
    options.TenSam = false;
    options.Katalog = temp / "out";
    const TFileList rows = list;
    TDryRunMover dryRun;
    EXPECT_EQ(Run(&dryRun), TRenameResult::Done);
    list = rows;
    EXPECT_EQ(Run(), TRenameResult::Done);
    const std::vector<Outcome> moves{{"in/d.m4a", "out/New d.m4a", Moved},
                                     {"in/c.Opus", "out/New c.opus", Moved},
                                     {"in/b.ogg", "out/New b.ogg", Moved},
                                     {"in/a.FLAC", "out/New a.flac", Moved}};
    std::vector<Outcome> both = moves;
    both.insert(both.end(), moves.begin(), moves.end());
    EXPECT_EQ(outcomes, both);
    EXPECT_EQ(Content("out/New a.flac"), "content of in/a.FLAC");
}

TEST_F(Rename, AFileNamedJustItsExtensionGetsItsNewName)
{
    Row(".mp3", "A - T");
    const TFileList rows = list;
    TDryRunMover dryRun;
    EXPECT_EQ(Run(&dryRun), TRenameResult::Done);  // which takes the row off the list, as the real run does
    list = rows;
    EXPECT_EQ(Run(), TRenameResult::Done);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{".mp3", "A - T.mp3", Moved}, {".mp3", "A - T.mp3", Moved}}));
    EXPECT_EQ(Content("A - T.mp3"), "content of .mp3");
    EXPECT_FALSE(Exists(temp / ".mp3"));
}

TEST_F(Rename, IntoTheTargetFolderWithOrWithoutAFinalSeparator)
{
    for (const char* katalog : {"out", "out/"}) {
        SCOPED_TRACE(katalog);
        outcomes.clear();
        const std::string file = std::string("in/") + (katalog[3] ? "slash" : "plain") + ".mp3";
        Row(file, "A - T");
        options.TenSam = false;
        options.Katalog = temp / katalog;
        EXPECT_EQ(Run(), TRenameResult::Done);
        EXPECT_EQ(outcomes, (std::vector<Outcome>{{file, "out/A - T.mp3", Moved}}));
        EXPECT_EQ(Content("out/A - T.mp3"), "content of " + file);
        std::filesystem::rename(temp / "out/A - T.mp3", temp / "out/done" + std::string(katalog[3] ? "2" : "1"));
    }
}

TEST_F(Rename, TheTwoMessagesInTheirOrder)
{
    struct Case {
        bool tenSam;
        std::string katalog;  // relative to the test folder; "-" for empty
        bool withSuggestion;
        std::optional<TNotice> notice;  // nothing: the run goes on
    } cases[] = {
        {false, "-", false, TNotice::NoTargetFolder},  // the target test comes first
        {false, "-", true, TNotice::NoTargetFolder},
        {false, "missing", true, TNotice::NoTargetFolder},
        {false, "in/a.mp3", true, TNotice::NoTargetFolder},  // a file is no folder
        {false, "out", false, TNotice::NoSuggestions},
        {true, "missing", false, TNotice::NoSuggestions},
        {true, "missing", true, std::nullopt},  // Katalog plays no part in place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.katalog + (c.tenSam ? " in place" : " into Katalog"));
        TFileList fresh;
        list = std::move(fresh);
        messages.Notices.clear();
        progress.Calls.clear();
        Row("in/b.mp3", "");
        Row("in/a.mp3", c.withSuggestion ? "a" : "");
        if (c.withSuggestion) {
            list.SetSuggestedName(0, "b");
        }
        options.TenSam = c.tenSam;
        options.Katalog = c.katalog == "-" ? "" : temp / c.katalog;
        const TRenameResult result = Run();
        if (!c.notice) {
            EXPECT_EQ(result, TRenameResult::Done);
            EXPECT_TRUE(messages.Notices.empty());
            continue;
        }
        EXPECT_EQ(messages.Notices, (std::vector<TNotice>{*c.notice}));
        EXPECT_EQ(result, c.notice == TNotice::NoTargetFolder ? TRenameResult::TargetMissing : TRenameResult::NoSuggestion);
        EXPECT_EQ(Left(), (std::vector<std::string>{"in/b.mp3", "in/a.mp3"}));
        EXPECT_TRUE(progress.Calls.empty());
    }
}

TEST_F(Rename, AnEmptyListDoesNothing)
{
    options.TenSam = false;
    EXPECT_EQ(Run(), TRenameResult::EmptyList);
    EXPECT_TRUE(messages.Notices.empty());
    EXPECT_TRUE(progress.Calls.empty());
}

#ifndef _WIN32  // case-sensitive Exists() and "/" inside a suggestion as the folder separator
TEST_F(Rename, RowsGoFromTheBottomAndOnlyMovedRowsLeave)
{
    WriteFile(temp / "in/Taken.mp3", "not in the list");
    Row("in/1.mp3", "Same");      // the upper row finds the name taken
    Row("in/2.mp3", "Same");
    Row("in/3.mp3", "Taken");     // exists outside the list: untouched
    Row("in/4.mp3", "sub/x");     // a missing subfolder
    Row("in/5.mp3", "");          // no suggestion further down: skipped
    Row("in/6.mp3", "6");         // its own path
    Row("in/7.mp3", "Gone");
    std::filesystem::remove(temp / "in/7.mp3");
    Row("in/8.mp3", "name.mp3");  // an extension typed by hand stays
    Row("in/a.mp3", "A");         // a change of letter case only
    list.SetSelected(2, true);    // the selection plays no part

    EXPECT_EQ(Run(), TRenameResult::Done);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{
                            {"in/a.mp3", "in/A.mp3", Moved},
                            {"in/8.mp3", "in/name.mp3.mp3", Moved},
                            {"in/7.mp3", "in/Gone.mp3", TStayKind::SourceMissing},
                            {"in/6.mp3", "in/6.mp3", Moved},
                            {"in/5.mp3", "", TStayKind::NoSuggestion},
                            {"in/4.mp3", "in/sub/x.mp3", TStayKind::FolderMissing},
                            {"in/3.mp3", "in/Taken.mp3", TStayKind::TargetExists},
                            {"in/2.mp3", "in/Same.mp3", Moved},
                            {"in/1.mp3", "in/Same.mp3", TStayKind::TargetExists},
                        }));
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/1.mp3", "in/3.mp3", "in/4.mp3", "in/5.mp3", "in/7.mp3"}));
    // Each row that stays keeps its reason.
    std::vector<std::optional<TStayKind>> kept;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        kept.push_back(list.Row(i).StayReason ? std::optional<TStayKind>(list.Row(i).StayReason->Kind) : std::nullopt);
    }
    EXPECT_EQ(kept, (std::vector<std::optional<TStayKind>>{TStayKind::TargetExists, TStayKind::TargetExists,
                                                           TStayKind::FolderMissing, TStayKind::NoSuggestion,
                                                           TStayKind::SourceMissing}));
    EXPECT_EQ(list.Row(1).SuggestedName, "Taken");
    EXPECT_TRUE(list.Row(1).Selected);
    EXPECT_EQ(Content("in/Taken.mp3"), "not in the list");
    EXPECT_EQ(Content("in/Same.mp3"), "content of in/2.mp3");
    EXPECT_EQ(Content("in/1.mp3"), "content of in/1.mp3");
    EXPECT_EQ(Content("in/6.mp3"), "content of in/6.mp3");
    EXPECT_EQ(Content("in/A.mp3"), "content of in/a.mp3");
    EXPECT_FALSE(Exists(temp / "in/a.mp3"));
    EXPECT_EQ(progress.Calls, (std::vector<std::string>{"position 0", "min 0", "max 8", "position 1", "position 2",
                                                        "position 3", "position 4", "position 5", "position 6",
                                                        "position 7", "position 8", "position 9"}));
}
#endif

TEST_F(Rename, ASuggestionNamingAnExistingSubfolderMovesThere)
{
    WriteFile(temp / "in/sub/.keep", "");
    Row("in/1.mp3", "sub/x");
    Run();
    EXPECT_EQ(Content("in/sub/x.mp3"), "content of in/1.mp3");
    EXPECT_TRUE(list.Empty());
}

TEST_F(Rename, AFailedRunCanBeRepeated)
{
    Row("in/1.mp3", "sub/x");
    Run();
    ASSERT_EQ(list.Count(), 1u);
    WriteFile(temp / "in/sub/.keep", "");
    outcomes.clear();
    Run();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"in/1.mp3", "in/sub/x.mp3", Moved}}));
}

TEST_F(Rename, MovedRowsLeaveInOneNotification)
{
    Row("in/1.mp3", "x1");
    Row("in/2.mp3", "x2");
    Row("in/3.mp3", "x3");
    test::RecordingObserver observer(list);
    list.SetObserver(&observer);
    Run();
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"remove 0-2", "end remove 0"}));
}

TEST_F(Rename, ANameWithAZeroByteIsNeverMoved)
{
    // The system call would end the name at the zero byte and give the file another name.
    Row("in/1.mp3", std::string("cut\0rest", 8));
    EXPECT_EQ(Run(), TRenameResult::Done);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].stays, TStayKind::InvalidName);
    EXPECT_FALSE(Exists(temp / "in/cut"));
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/1.mp3"}));
}

TEST_F(Rename, MovedRowsLeaveEvenWhenTheRunIsBrokenOff)
{
    Row("in/1.mp3", "x1");
    Row("in/2.mp3", "x2");
    int reported = 0;
    EXPECT_THROW(RenameFiles(list, options, progress, messages,
                             [&](const TRenameOutcome&) {
                                 if (++reported == 1) {
                                     throw std::runtime_error("output failed");
                                 }
                             }),
                 std::runtime_error);
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/1.mp3"}));  // 2.mp3 is gone, and so is its row
    EXPECT_TRUE(Exists(temp / "in/x2.mp3"));
}

#ifndef _WIN32  // /dev/shm is a separate file system on Linux only
// A folder on another file system than the test folder.
class ShmDir {
public:
    ShmDir()
    {
        char pattern[] = "/dev/shm/sonikor-test-XXXXXX";
        if (::mkdtemp(pattern)) {
            path = pattern;
        }
    }
    ~ShmDir()
    {
        std::error_code ec;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ec);
        }
    }
    ShmDir(const ShmDir&) = delete;
    ShmDir& operator=(const ShmDir&) = delete;
    std::string path;
};
#endif

bool SameFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

#ifndef _WIN32  // /dev/shm is a separate file system on Linux only
TEST_F(Rename, AcrossFileSystems)
{
    ShmDir target;
    if (target.path.empty() || SameFileSystem(target.path, temp.Path())) {
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as " << temp.Path();
    }
    Row("in/1.mp3", "x");
    Row("in/2.mp3", "y");
    WriteFile(target.path + "/y.mp3", "already there");
    const auto contents = [&] {
        auto all = ContentSet(temp.Path());
        const auto there = ContentSet(target.path);
        all.insert(all.end(), there.begin(), there.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = contents();
    options.TenSam = false;
    options.Katalog = target.path;
    RenameFiles(list, options, progress, messages, [&](const TRenameOutcome& o) {
        outcomes.push_back({Relative(o.From), o.To.substr(target.path.size()), KindOf(o.Reason)});
    });
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"in/2.mp3", "/y.mp3", TStayKind::TargetExists},
                                              {"in/1.mp3", "/x.mp3", Moved}}));
    EXPECT_EQ(ReadFile(target.path + "/x.mp3"), "content of in/1.mp3");
    EXPECT_EQ(ReadFile(target.path + "/y.mp3"), "already there");
    EXPECT_FALSE(Exists(temp / "in/1.mp3"));
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/2.mp3"}));
    EXPECT_EQ(contents(), before);  // no file lost or left half copied
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.path), {}), 2);
}
#endif

#ifndef _WIN32  // case-sensitive Exists() and "/" inside a suggestion as the folder separator
// The dry run simulates the same run as the real one, and changes nothing.
TEST_F(Rename, ALeftoverOfTheProgramIsNeverMovedNorForetoldToBe)
{
    Row("in/1.mp3", "One");
    // Found by a search before recovery took them away: a search reads no file, so it may list a
    // reservation, and anyone may list a temporary name by hand.
    const std::pair<const char*, const char*> leftovers[] = {
        {"in/a.sonikor-copy.mp3", "the first bytes of a song"},
        {"in/b.sonikor-move-3.mp3", "a whole song, stepped aside"},
        {"in/Taken.mp3", "sonikor reservation\nboot x\npid 1\n"},
    };
    for (const auto& [file, content] : leftovers) {
        WriteFile(temp / file, content);
        TFileRow row;
        row.Path = temp / file;
        row.SuggestedName = "Leftover";
        list.Append(row);
    }
    const TFileList rows = list;
    const auto manifest = test::Manifest(temp.Path());
    const std::vector<Outcome> expected = {
        {"in/Taken.mp3", "in/Leftover.mp3", TStayKind::ProgramLeftover},
        {"in/b.sonikor-move-3.mp3", "in/Leftover.mp3", TStayKind::ProgramLeftover},
        {"in/a.sonikor-copy.mp3", "in/Leftover.mp3", TStayKind::ProgramLeftover},
        {"in/1.mp3", "in/One.mp3", Moved},
    };
    options.TenSam = true;
    TDryRunMover dryRun;
    Run(&dryRun);
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(test::Manifest(temp.Path()), manifest);
    outcomes.clear();
    list = rows;
    Run();
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/a.sonikor-copy.mp3", "in/b.sonikor-move-3.mp3", "in/Taken.mp3"}));
    EXPECT_EQ(Content("in/Taken.mp3"), "sonikor reservation\nboot x\npid 1\n");
}

TEST_F(Rename, TheDryRunForetellsTheRealRun)
{
    WriteFile(temp / "in/Taken.mp3", "not in the list");
    Row("in/1.mp3", "Same");
    Row("in/2.mp3", "Same");  // the second with the same target finds it taken
    Row("in/3.mp3", "Taken");
    Row("in/4.mp3", "sub/x");
    Row("in/5.mp3", "");
    Row("in/6.mp3", "6");
    Row("in/b.mp3", "c");     // a chain: "c" is freed by the row below
    Row("in/c.mp3", "d");
    Row("in/7.mp3", "Gone");
    std::filesystem::remove(temp / "in/7.mp3");
    Row("in/a.mp3", "A");
    Row("in/a.mp3", "again");  // the same file twice: gone when the upper row comes

    const auto manifest = test::Manifest(temp.Path());
    TFileList copy = list;
    TDryRunMover dryRun;
    EXPECT_EQ(Run(&dryRun), TRenameResult::Done);
    EXPECT_EQ(test::Manifest(temp.Path()), manifest) << "the dry run changed a file";
    const auto simulated = outcomes;
    const auto simulatedLeft = Left();

    outcomes.clear();
    list = copy;
    Run();
    EXPECT_EQ(simulated, outcomes);
    EXPECT_EQ(simulatedLeft, Left());
    EXPECT_EQ(outcomes, (std::vector<Outcome>{
                            {"in/a.mp3", "in/again.mp3", Moved},
                            {"in/a.mp3", "in/A.mp3", TStayKind::SourceMissing},
                            {"in/7.mp3", "in/Gone.mp3", TStayKind::SourceMissing},
                            {"in/c.mp3", "in/d.mp3", Moved},
                            {"in/b.mp3", "in/c.mp3", Moved},
                            {"in/6.mp3", "in/6.mp3", Moved},
                            {"in/5.mp3", "", TStayKind::NoSuggestion},
                            {"in/4.mp3", "in/sub/x.mp3", TStayKind::FolderMissing},
                            {"in/3.mp3", "in/Taken.mp3", TStayKind::TargetExists},
                            {"in/2.mp3", "in/Same.mp3", Moved},
                            {"in/1.mp3", "in/Same.mp3", TStayKind::TargetExists},
                        }));
}
#endif

#ifndef _WIN32  // the system calls made to fail are the POSIX ones
TEST_F(Rename, TheReasonSaysWhatTheMoveMet)
{
    struct Case {
        int Error;
        TStayKind Kind;
    };
    const Case cases[] = {
        {ENAMETOOLONG, TStayKind::NameTooLong},
        {EACCES, TStayKind::PermissionDenied},
        {EROFS, TStayKind::PermissionDenied},
        {ENOSPC, TStayKind::NoSpace},
        {EILSEQ, TStayKind::InvalidName},
        {EIO, TStayKind::MoveFailed},
    };
    Row("in/1.mp3", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        outcomes.clear();
        reasons.clear();
        test::FailingCall<&platform::Syscalls::Renameat2> refused(1, c.Error);
        Run();
        EXPECT_EQ(outcomes, (std::vector<Outcome>{{"in/1.mp3", "in/x.mp3", c.Kind}}));
        // The system's error number comes along, and the row keeps the whole reason.
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_EQ(reasons[0], StayReason(c.Kind, c.Error));
        EXPECT_EQ(Left(), (std::vector<std::string>{"in/1.mp3"}));
        EXPECT_EQ(list.Row(0).StayReason, TOptionalStayReason(StayReason(c.Kind, c.Error)));
    }
}
#endif

// The real move, with a stop requested while the given move (counting from 1) is made.
class TStoppingMover : public IFileMover {
public:
    explicit TStoppingMover(int stopAt) : stopAt(stopAt) {}
    std::optional<TStayReason> Move(const std::string& from, const std::string& to) override
    {
        if (++moves == stopAt) {
            platform::RequestStop();
        }
        return real.Move(from, to);
    }

private:
    TSystemMover real;
    int stopAt;
    int moves = 0;
};

TEST_F(Rename, AStopEndsTheRunBeforeTheNextRow)
{
    Row("in/1.mp3", "a");
    Row("in/2.mp3", "b");
    Row("in/3.mp3", "c");
    Row("in/4.mp3", "d");
    TStoppingMover mover(2);
    EXPECT_EQ(Run(&mover), TRenameResult::Interrupted);
    platform::ClearStopRequest();
    // The row being moved when the stop came is finished and reported; the rows above it are not
    // reached, stay in the list and are not reported.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"in/4.mp3", "in/d.mp3", Moved}, {"in/3.mp3", "in/c.mp3", Moved}}));
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/1.mp3", "in/2.mp3"}));
    EXPECT_EQ(Content("in/c.mp3"), "content of in/3.mp3");
    EXPECT_TRUE(Exists(temp / "in/1.mp3"));

    // A stop requested before the run: nothing is moved at all.
    platform::RequestStop();
    outcomes.clear();
    EXPECT_EQ(Run(), TRenameResult::Interrupted);
    platform::ClearStopRequest();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(Left(), (std::vector<std::string>{"in/1.mp3", "in/2.mp3"}));
}

TEST_F(Rename, TheDryRunForetellsChainsAndSharedTargetsAmongManyMovesWhateverTheFolderIsCalled)
{
    // The dry run keeps a name a move freed or took only where another move may ask for it:
    // among hundreds of moves that ask for no other's names, a chain and a shared target whose
    // folder is spelled two ways.
    for (int i = 0; i < 500; ++i) {
        Row("in/f" + std::to_string(i) + ".mp3", "g" + std::to_string(i));
    }
    Row("in/b.mp3", "c");
    Row("in/./c.mp3", "d");  // frees "c" for the row above
    Row("in/1.mp3", "Same");
    Row("in/./2.mp3", "Same");  // takes "Same" from the row above
    Row("in/./e.mp3", "e2");
    Row("in/e2.mp3", "e3");    // frees "e2", spelled the other way, for the row above
    const auto simulated = Foretold();
    Run();
    EXPECT_EQ(simulated, outcomes);
    EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.stays; }), 505);
}

#ifndef _WIN32  // a folder's rights as POSIX modes
TEST_F(Rename, TheDryRunForetellsAFolderItLookedAtLongBefore)
{
    // The forecaster keeps what it looked up of folders only for the latest ones. The rows are
    // foretold from the bottom up: the first folder's last two rows take "Same" and free "f",
    // then well over a thousand other folders come, then its first two rows meet those names
    // taken and freed; and a folder that may not change is met before and after them.
    Row("in/d0/x.mp3", "Same");  // stays: the row at the bottom took the name
    Row("in/d0/e.mp3", "f");     // moves: the row above the bottom freed the name
    Row("in/locked/a.mp3", "b");
    for (int i = 1; i <= 1200; ++i) {
        Row("in/d" + std::to_string(i) + "/a.mp3", "b");
    }
    Row("in/locked/c.mp3", "d");
    Row("in/d0/f.mp3", "g");
    Row("in/d0/y.mp3", "Same");
    ASSERT_EQ(::chmod((temp / "in/locked").c_str(), 0555), 0);
    const auto simulated = Foretold();
    Run();
    ASSERT_EQ(::chmod((temp / "in/locked").c_str(), 0755), 0);
    EXPECT_EQ(simulated, outcomes);
    const auto stays = [&](const std::string& from) {
        return std::any_of(outcomes.begin(), outcomes.end(),
                           [&](const Outcome& o) { return o.from == from && o.stays.has_value(); });
    };
    EXPECT_TRUE(stays("in/d0/x.mp3"));
    EXPECT_FALSE(stays("in/d0/e.mp3"));
    if (::geteuid() != 0) {  // root may change any folder
        EXPECT_TRUE(stays("in/locked/a.mp3"));
        EXPECT_TRUE(stays("in/locked/c.mp3"));
    }
}
#endif

#ifndef _WIN32  // the listing is counted through the POSIX system-call seam
TEST_F(Rename, TheDryRunListsAFolderAtMostOnceARun)
{
    // Tag-less files whose suggestions change only the letter case of ".MP3", and a hard link of
    // one under its new name: only that asks for a listing (to tell a link from the file itself).
    for (int i = 0; i < 200; ++i) {
        const std::string name = "in/TRACK" + std::to_string(i);
        Row(name + ".MP3", "TRACK" + std::to_string(i));
    }
    ASSERT_EQ(::link((temp / "in/TRACK7.MP3").c_str(), (temp / "in/TRACK7.mp3").c_str()), 0);
    const test::FailingCall<&platform::Syscalls::Getdents64> listingReads(0, 0);
    TDryRunMover dryRun;
    Run(&dryRun);
    EXPECT_EQ(listingReads.Calls(), 2);  // one listing: its entries, then the empty read at its end
    EXPECT_EQ(outcomes.size(), 200u);
    EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.stays; }), 199);
}
#endif

#ifndef _WIN32  // a case-sensitive file system holds both names
TEST(DryRun, ACaseOnlyMoveIsFreeUnlessThatExactNameExists)
{
    TempDir temp;
    WriteFile(temp / "a.mp3", "a");
    WriteFile(temp / "b.mp3", "b");
    WriteFile(temp / "B.mp3", "B");  // another file on a case-sensitive file system
    TDryRunMover dryRun;
    EXPECT_EQ(dryRun.Move(temp / "a.mp3", temp / "A.mp3"), std::nullopt);
    EXPECT_EQ(dryRun.Move(temp / "b.mp3", temp / "B.mp3"), StayReason(TStayKind::TargetExists));
    EXPECT_EQ(dryRun.Move(temp / "b.mp3", std::string("x\0y", 3)), StayReason(TStayKind::InvalidName));
}
#endif

}  // namespace
}  // namespace sonikor
