/*
 * Renames small files in temporary folders, then checks what the journal of those renames says and
 * what can be taken back from it. Moves go through a TJournalingMover, which wraps a TSystemMover
 * and a TRunJournal; ReadRun turns the journal file into a TRunRecord, and UndoRun works from that
 * record through a mover of the test's choice. The run name and the journal folder are what tie
 * these steps together. Other tests write journal text by hand, to reach states such as a line cut
 * short or an undo half done. The tests on rights, owners and failing system calls are built for
 * POSIX systems alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "history/RunHistory.h"
#include "history/RunJournal.h"
#include "history/SettledJournals.h"
#include "history/Undo.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Path.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "workflow/DryRun.h"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"
#include "tests/support/FailingCall.h"
#endif
#include "workflow/Feedback.h"
#include "workflow/Renaming.h"

namespace sonikor {
namespace {

using namespace std::chrono;
using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The run name 20250131-142233-123 comes from this time, and so do the ages in the pruning tests.
// Many expected texts spell it out, so a change here has to be carried into them.
const TJournalClock::time_point Started = sys_days(year{2025} / 1 / 31) + hours(14) + minutes(22) + seconds(33) +
                                          milliseconds(123);

// A mover that moves for real and says so, with the journal behind it.
struct JournaledRun {
    // The order of the members matters: folder is built from temp, and mover takes system and
    // journal, so each has to exist before the next. Destruction runs the other way, and the
    // temporary folder goes last.
    TempDir temp;
    std::string folder = temp / "state/sonikor/runs";
    TRunJournal journal{"sonikor-cli", folder, Started};
    TSystemMover system;
    TJournalingMover mover{system, journal};

    // The mover returns the reason why a file stays, and an empty optional when it moved. The
    // negation turns that into true for a move that needs no reason, which includes a file already
    // at its name.
    bool Move(const std::string& from, const std::string& to)
    {
        return !mover.Move(temp / from, temp / to);
    }
};

TEST(RunJournal, OneLinePerMoveFromTheFirstMoveOn)
{
    JournaledRun run;
    WriteFile(run.temp / "a.mp3", "A");
    WriteFile(run.temp / "b.mp3", "B");
    WriteFile(run.temp / "taken.mp3", "T");
    EXPECT_FALSE(std::filesystem::exists(run.folder)) << "nothing is written before a move";
    EXPECT_TRUE(run.Move("b.mp3", "b.mp3"));  // already at its name: nothing to record
    EXPECT_FALSE(std::filesystem::exists(run.folder));
    // The target exists, so the file stays. The record read below must hold neither a third move
    // nor a pending one because of this attempt.
    EXPECT_FALSE(run.Move("b.mp3", "taken.mp3"));  // refused: begun, and ended without a move
    EXPECT_TRUE(run.Move("a.mp3", "A - T.mp3"));
    EXPECT_TRUE(run.Move("b.mp3", "sub-less B.mp3"));
    EXPECT_EQ(run.journal.Run(), "20250131-142233-123");
    EXPECT_EQ(run.journal.Problem(), "");

    TRunRecord record;
    // The journal object is still alive here, so the lines must have reached the file as the moves
    // were made, not when the journal is destroyed.
    ASSERT_TRUE(ReadRun(run.folder, run.journal.Run(), record));
    EXPECT_EQ(record.Program, "sonikor-cli");
    EXPECT_EQ(record.Started, "2025-01-31T14:22:33.123Z");
    ASSERT_EQ(record.Moves.size(), 2u);
    EXPECT_EQ(record.Moves[0].From, run.temp / "a.mp3");
    EXPECT_EQ(record.Moves[0].To, run.temp / "A - T.mp3");
    EXPECT_EQ(record.Moves[1].To, run.temp / "sub-less B.mp3");
    platform::FileStamp stamp;
    // The stamp is read from the file under its new name. The journal's stamp must equal it,
    // because an undo tells by the stamp whether the file is still the one that was renamed.
    ASSERT_TRUE(platform::ReadFileStamp(run.temp / "A - T.mp3", stamp));
    EXPECT_EQ(record.Moves[0].Stamp, stamp);
    EXPECT_EQ(record.Moves[0].Stamp.Size, 1u);
    EXPECT_FALSE(record.UndoBegun);
    EXPECT_TRUE(record.Pending.empty()) << "every move begun has ended";
#ifndef _WIN32  // there a new folder and file take the rights of the user's profile
    // The mask leaves the plain rights and the special bits and drops everything else, so the
    // comparison is for exactly these rights: the folder open to its owner alone, and below, the
    // journal readable and writable by its owner alone.
    EXPECT_EQ(std::filesystem::status(run.folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(JournalPath(run.folder, record.Run)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST(RunJournal, RelativePathsAreKeptWithTheCurrentFolder)
{
    JournaledRun run;
    WriteFile(run.temp / "a.mp3", "A");
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder is removed and before other tests run.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(run.temp.Path());
    // The expected prefix is asked of the platform after the change of folder and not built from
    // temp, since the two may spell the same folder differently.
    const std::string folder = platform::WithSeparator(platform::CurrentFolder());
    // An EXPECT lets the test go on after a failed move, so that the next line still restores the
    // current folder. An ASSERT would return before it.
    EXPECT_EQ(run.mover.Move("a.mp3", "b.mp3"), std::nullopt);
    std::filesystem::current_path(saved);
    TRunRecord record;
    ASSERT_TRUE(ReadRun(run.folder, run.journal.Run(), record));
    ASSERT_EQ(record.Moves.size(), 1u);
    EXPECT_EQ(record.Moves[0].From, folder + "a.mp3");
    EXPECT_EQ(record.Moves[0].To, folder + "b.mp3");
}

TEST(RunJournal, OneThatCantBeWrittenNeverStopsAMove)
{
    TempDir temp;
    // A plain file called state makes it impossible to create state/sonikor/runs below it,
    // whatever rights the user has.
    WriteFile(temp / "state", "a file where the folder would be");
    WriteFile(temp / "a.mp3", "A");
    TRunJournal journal("sonikor", temp / "state/sonikor/runs", Started);
    TSystemMover system;
    TJournalingMover mover(system, journal);
    EXPECT_EQ(mover.Move(temp / "a.mp3", temp / "b.mp3"), std::nullopt);
    EXPECT_TRUE(Exists(temp / "b.mp3"));
    EXPECT_EQ(journal.Problem(), "the journal folder " + temp / "state/sonikor/runs" + " can't be made");
    // The second move meets a journal that has already failed. It must succeed just the same, and
    // the run still has no name afterwards, because no journal was made.
    EXPECT_EQ(mover.Move(temp / "b.mp3", temp / "c.mp3"), std::nullopt);
    EXPECT_EQ(journal.Run(), "");
}

#ifndef _WIN32
TEST(RunJournal, AJournalThatCantBeMadeOrWrittenSaysWhyAndTheMovesGoOn)
{
    struct Case {
        const char* Name;
        bool FailOpen;    // the journal's exclusive create fails
        int FailWrite;    // this write fails (1: the run's line, 2: the first move's)
        // The errno the failing call reports. Its system text must stand at the end of the
        // problem, so that the user learns the cause.
        int Error;
        const char* Problem;
    };
    const Case cases[] = {
        {"the journal can't be made", true, 0, EACCES, " can't be made: "},
        {"its first line can't be written", false, 1, ENOSPC, " can't be written: "},
        {"a move's line can't be written", false, 2, EIO, " can't be written: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        JournaledRun run;
        WriteFile(run.temp / "a.mp3", "A");
        WriteFile(run.temp / "b.mp3", "B");
        // The first argument is the number of the call that fails, and 0 lets them all through.
        // Both objects stand in every case, but only one of them breaks something.
        test::FailingCall<&platform::Syscalls::Open> open(c.FailOpen ? 1 : 0, c.Error);
        test::FailingCall<&platform::Syscalls::Write> write(c.FailWrite, c.Error);
        // In the third case the run's line is written and the line for this move is not. The file
        // must move even so, and the next one too.
        EXPECT_TRUE(run.Move("a.mp3", "A.mp3"));
        EXPECT_TRUE(run.Move("b.mp3", "B.mp3"));
        EXPECT_TRUE(Exists(run.temp / "A.mp3"));
        EXPECT_TRUE(Exists(run.temp / "B.mp3"));
        EXPECT_EQ(run.journal.Problem(), "the journal " + JournalPath(run.folder, "20250131-142233-123") + c.Problem +
                                             platform::SystemErrorText(c.Error));
        // Intend returns false when nothing could be recorded. Once a journal has failed it stays
        // failed, so a later move can't leave a record with a gap in it.
        EXPECT_FALSE(run.journal.Intend(run.temp / "B.mp3", run.temp / "C.mp3")) << "not tried again";
    }
}
#endif

TEST(RunJournal, TwoRunsOfOneMillisecondGetTwoJournals)
{
    JournaledRun first;
    TRunJournal second("sonikor", first.folder, Started);
    WriteFile(first.temp / "a.mp3", "A");
    ASSERT_TRUE(first.Move("a.mp3", "b.mp3"));
    // Intend is enough to bring the journal into being; no file has to move. The name made from
    // the start time is taken by the first run, so this one gets the ending -2.
    ASSERT_TRUE(second.Intend(first.temp / "b.mp3", first.temp / "c.mp3"));
    EXPECT_EQ(second.Run(), "20250131-142233-123-2");
    // JournalRuns lists the newest first, and the run with the ending counts as newer than the one
    // without.
    EXPECT_EQ(JournalRuns(first.folder), (std::vector<std::string>{"20250131-142233-123-2", "20250131-142233-123"}));
}

TEST(RunJournal, OldJournalsAndThoseBeyondTheNewestHundredGo)
{
    TempDir temp;
    // By age: 91 days before the new run goes, 89 days stays; files that aren't journals stay.
    const std::string byAge = temp / "age";
    // From 1 November 2024 to 31 January 2025 is 30 + 31 + 30 = 91 days, at the same time of day.
    // The journal on the next line is two days younger, which makes 89.
    WriteFile(JournalPath(byAge, "20241101-142233-123"), "{}\n");
    WriteFile(JournalPath(byAge, "20241103-142233-123"), "{}\n");
    // This name isn't a run name, and the next file has a run name but another ending. Both would
    // be old enough to go if either half of the check were missing.
    WriteFile(byAge + "/notes.jsonl", "mine");
    WriteFile(byAge + "/20200101-000000-000.txt", "mine");
    WriteFile(SettledJournalsPath(byAge), "{\"Settled\": 1}\n");
    TRunJournal aged("sonikor-cli", byAge, Started);
    // By the time the new run's first intent is written, the old journals must be gone. The new
    // run itself is in the list that follows.
    ASSERT_TRUE(aged.Intend(temp / "a.mp3", temp / "b.mp3"));
    EXPECT_EQ(JournalRuns(byAge), (std::vector<std::string>{aged.Run(), "20241103-142233-123"}));
    EXPECT_TRUE(Exists(byAge + "/notes.jsonl"));
    EXPECT_TRUE(Exists(byAge + "/20200101-000000-000.txt"));
    EXPECT_TRUE(Exists(SettledJournalsPath(byAge))) << "what recovery found settled";

    // By number: of 103 recent journals and the new one, the newest 100 stay.
    const std::string byNumber = temp / "number";
    std::vector<std::string> kept;
    for (int i = 0; i < 103; ++i) {
        // Adding to 1000 keeps the number at four digits, so the names sort in the order of i,
        // from 20250130-101000-000 to 20250130-101102-000. All of them are a day old or less, so
        // age removes none.
        const std::string run = "20250130-10" + std::to_string(1000 + i) + "-000";
        WriteFile(JournalPath(byNumber, run), "{}\n");
        // With the new run there are 104 journals, so the four oldest go, i from 0 to 3. The 99
        // others and the new one make up the 100.
        if (i >= 4) {
            kept.push_back(run);
        }
    }
    TRunJournal counted("sonikor-cli", byNumber, Started);
    ASSERT_TRUE(counted.Intend(temp / "a.mp3", temp / "b.mp3"));
    kept.push_back(counted.Run());
    // Sorting through reverse iterators puts the greatest name first, the order in which
    // JournalRuns gives them.
    std::sort(kept.rbegin(), kept.rend());
    EXPECT_EQ(JournalRuns(byNumber), kept);
}

TEST(RunJournal, AJournalOneMillisecondInsideTheAgeLimitStaysAndOneOutsideGoes)
{
    // The new run began 2025-01-31 14:22:33.123; 90 days before is 2024-11-02 14:22:33.123.
    TempDir temp;
    // The first is 90 days and one millisecond old and goes. The second is exactly 90 days old and
    // stays, so the limit itself is still inside.
    for (const char* run : {"20241102-142233-122", "20241102-142233-123", "20241102-142233-124"}) {
        WriteFile(JournalPath(temp.Path(), run), "{}\n");
    }
    PruneJournals(temp.Path(), Started);
    EXPECT_EQ(JournalRuns(temp.Path()), (std::vector<std::string>{"20241102-142233-124", "20241102-142233-123"}));
}

TEST(RunJournal, OnlyItsOwnNamesAreRuns)
{
    // A run name is date, time and milliseconds, with an optional number after a further hyphen,
    // as for runs that began in the same millisecond.
    for (const char* run : {"20250131-142233-123", "20250131-142233-123-2", "20250131-142233-123-100"}) {
        EXPECT_TRUE(IsRunName(run)) << run;
    }
    // A run name becomes part of a file path, so anything with a folder step in it has to be
    // refused, as well as missing parts, a bare hyphen at the end and a number of five digits.
    for (const char* run : {"", "20250131-142233", "20250131-142233-12x", "../20250131-142233-123",
                            "20250131-142233-123/..", "20250131-142233-123-", "20250131-142233-123-12345",
                            "20250131_142233_123"}) {
        EXPECT_FALSE(IsRunName(run)) << run;
    }
}

// A run of three renames, made and journaled, then undone.
using Kinds = std::vector<std::optional<TStayKind>>;
// An empty optional stands for a file that went back, since such an outcome has no reason. The
// name keeps the expected lists readable.
const std::optional<TStayKind> Restored;

struct UndoFixture : ::testing::Test {
    TempDir temp;
    std::string folder = temp / "runs";
    // MakeRun fills this and Undo works from it. A test may change it in between, or replace it
    // with one read again from the journal.
    TRunRecord record;
    TUnwatchedProgress progress;
    std::vector<TUndoOutcome> outcomes;
    std::string problem;

    // Makes the renames in the order given and keeps the record that the journal yields. A failed
    // ASSERT in here leaves only this helper, and the test that called it goes on.
    void MakeRun(const std::vector<std::pair<std::string, std::string>>& moves)
    {
        TRunJournal journal("sonikor-cli", folder, Started);
        TSystemMover system;
        TJournalingMover mover(system, journal);
        for (const auto& [from, to] : moves) {
            ASSERT_EQ(mover.Move(temp / from, temp / to), std::nullopt);
        }
        ASSERT_TRUE(ReadRun(folder, journal.Run(), record));
    }
    // Forgets the outcomes of the pass before, so that Reasons speaks of the latest one. The mover
    // and the flag are separate: a forecast needs a TDryRunMover as well as true.
    TUndoResult Undo(IFileMover& mover, bool dryRun = false)
    {
        outcomes.clear();
        return UndoRun(record, "sonikor-cli", mover, dryRun, progress, [this](const TUndoOutcome& o) { outcomes.push_back(o); },
                       problem);
    }
    // The kind of each outcome's reason; nothing for a file that went back (Restored).
    std::vector<std::optional<TStayKind>> Reasons() const
    {
        std::vector<std::optional<TStayKind>> reasons;
        for (const TUndoOutcome& o : outcomes) {
            reasons.push_back(o.Reason ? std::optional<TStayKind>(o.Reason->Kind) : std::nullopt);
        }
        return reasons;
    }
};

TEST_F(UndoFixture, EachFileGoesBackNewestFirstUnlessItChangedOrItsNameIsTaken)
{
    WriteFile(temp / "a.mp3", "A");
    WriteFile(temp / "b.mp3", "B");
    WriteFile(temp / "c.mp3", "C");
    WriteFile(temp / "d.mp3", "D");
    // b.mp3 moves away and c.mp3 takes its name: the newest move must go back first.
    MakeRun({{"a.mp3", "Alpha.mp3"}, {"b.mp3", "Beta.mp3"}, {"c.mp3", "b.mp3"}, {"d.mp3", "Delta.mp3"}});
    // The undo runs from the last move to the first. Delta.mp3 finds d.mp3 taken, b.mp3 goes back
    // to c.mp3, Beta.mp3 goes back to b.mp3, and Alpha.mp3 has other contents than when it was
    // renamed.
    WriteFile(temp / "Alpha.mp3", "changed");
    WriteFile(temp / "d.mp3", "a new file under the old name");

    TDryRunMover dryRun;
    EXPECT_EQ(Undo(dryRun, true), TUndoResult::Done);
    const std::vector<std::optional<TStayKind>> forecast = Reasons();
    EXPECT_EQ(ReadFile(temp / "b.mp3"), "C") << "the dry run moved a file";

    TSystemMover system;
    EXPECT_EQ(Undo(system), TUndoResult::Done);
    EXPECT_EQ(Reasons(), (Kinds{TStayKind::OldNameTaken, Restored, Restored, TStayKind::ChangedSince}));
    // On disk b.mp3 is still occupied during the dry run. The forecast can match only if the dry
    // run counts that name as free after its own earlier step.
    EXPECT_EQ(Reasons(), forecast);
    // An outcome is told in the direction of the undo: From is the name the run gave, To the one
    // the file had before.
    EXPECT_EQ(outcomes[1].From, temp / "b.mp3");
    EXPECT_EQ(outcomes[1].To, temp / "c.mp3");
    EXPECT_EQ(ReadFile(temp / "b.mp3"), "B");
    EXPECT_EQ(ReadFile(temp / "c.mp3"), "C");
    EXPECT_EQ(ReadFile(temp / "Alpha.mp3"), "changed");
    EXPECT_EQ(ReadFile(temp / "Delta.mp3"), "D");
    EXPECT_EQ(problem, "");

    // The journal knows which went back: another undo tries the two that stayed.
    TRunRecord again;
    ASSERT_TRUE(ReadRun(folder, record.Run, again));
    EXPECT_TRUE(again.UndoBegun);
    EXPECT_EQ(again.UndoneCount(), 2u);
    // With the new file out of the way the name d.mp3 is free, so the reason why Delta.mp3 stayed
    // is gone.
    std::filesystem::remove(temp / "d.mp3");
    record = again;
    EXPECT_EQ(Undo(system), TUndoResult::Done);
    // Two outcomes and not four: moves already marked as undone are passed over without a report.
    EXPECT_EQ(Reasons(), (Kinds{Restored, TStayKind::ChangedSince}));
    EXPECT_EQ(ReadFile(temp / "d.mp3"), "D");
}

TEST_F(UndoFixture, ItsProgressRunsAsTheRenamesDoesOneStepAMove)
{
    WriteFile(temp / "a.mp3", "A");
    WriteFile(temp / "b.mp3", "B");
    WriteFile(temp / "c.mp3", "C");
    MakeRun({{"a.mp3", "Alpha.mp3"}, {"b.mp3", "Beta.mp3"}, {"c.mp3", "Gamma.mp3"}});
    record.Moves[1].Undone = true;  // one that an earlier undo brought back still counts a step
    test::RecordingProgress steps;
    TSystemMover system;
    // No callback is given here; the progress is told without one.
    UndoRun(record, "sonikor-cli", system, false, steps, nullptr, problem);
    // The start is reported first, then the range, then one position for each of the three moves.
    // If the move already undone were left out, the bar would stop short of its end.
    EXPECT_EQ(steps.Calls, (std::vector<std::string>{"position 0", "min 0", "max " + std::to_string(ProgressMax(3)),
                                                     "position 1", "position 2", "position 3"}));
}

TEST_F(UndoFixture, AFileThatIsGoneOrWasReplacedStays)
{
    WriteFile(temp / "a.mp3", "A");
    WriteFile(temp / "b.mp3", "B");
    MakeRun({{"a.mp3", "Alpha.mp3"}, {"b.mp3", "Beta.mp3"}});
    std::filesystem::remove(temp / "Alpha.mp3");
    // The same bytes under the same name, but another file (made while the first still holds its
    // inode, so that the number can't be given again).
    WriteFile(temp / "other.mp3", "B");
    std::filesystem::remove(temp / "Beta.mp3");
    // Name and size now agree with the journal, and so do the bytes. What tells the files apart is
    // the rest of the stamp, above all the inode, which a rename carries along.
    std::filesystem::rename(temp / "other.mp3", temp / "Beta.mp3");
    TSystemMover system;
    Undo(system);
    // Beta.mp3 was renamed last, so its outcome comes first.
    EXPECT_EQ(Reasons(), (Kinds{TStayKind::ChangedSince, TStayKind::Gone}));
    EXPECT_FALSE(Exists(temp / "a.mp3"));
    EXPECT_FALSE(Exists(temp / "b.mp3"));
}

TEST_F(UndoFixture, AStopRequestEndsItBeforeTheNextMove)
{
    WriteFile(temp / "a.mp3", "A");
    WriteFile(temp / "b.mp3", "B");
    MakeRun({{"a.mp3", "Alpha.mp3"}, {"b.mp3", "Beta.mp3"}});
    struct StoppingMover : IFileMover {
        TSystemMover system;
        std::optional<TStayReason> Move(const std::string& from, const std::string& to) override
        {
            // The request arrives while a move is under way. That move is still finished and
            // reported, and the undo ends before it turns to Alpha.mp3.
            platform::RequestStop();
            return system.Move(from, to);
        }
    } mover;
    EXPECT_EQ(Undo(mover), TUndoResult::Interrupted);
    // The request is held for the whole process. Left standing, it would interrupt whatever looks
    // for it next, in other tests too.
    platform::ClearStopRequest();
    EXPECT_EQ(Reasons(), (Kinds{Restored}));
    EXPECT_TRUE(Exists(temp / "b.mp3"));
    EXPECT_TRUE(Exists(temp / "Alpha.mp3"));
}

TEST_F(UndoFixture, AJournalThatCantBeWrittenIsSaidAndTheFilesGoBackAllTheSame)
{
    WriteFile(temp / "a.mp3", "A");
    MakeRun({{"a.mp3", "Alpha.mp3"}});
    // The record is already in memory, so the undo knows what to take back. What it can't do is
    // note in the journal that it did.
    std::filesystem::remove(record.Journal);
    TSystemMover system;
    Undo(system);
    EXPECT_EQ(Reasons(), (Kinds{Restored}));
    EXPECT_NE(problem.find("the journal " + record.Journal + " can't be written"), std::string::npos) << problem;
}

TEST(RunHistory, ALineCutOffByACrashIsPassedOver)
{
    TempDir temp;
    const std::string run = "20250131-142233-123";
    // Two lines here must leave no trace. The Undone line names move 7 where there is just one,
    // and the last line breaks off inside a path, with no line break after it.
    WriteFile(JournalPath(temp.Path(), run),
              "{\"Run\": \"20250131-142233-123\", \"Program\": \"sonikor\", \"Started\": \"2025-01-31T14:22:33.123Z\"}\n"
              "{\"From\": \"/m/a.mp3\", \"To\": \"/m/A.mp3\", \"Size\": 1, \"Modified\": -5, \"Device\": 2, \"Inode\": 3}\n"
              "{\"Undone\": 7}\n"
              "{\"From\": \"/m/b.mp3\", \"To\": \"/m/B.m");
    TRunRecord record;
    ASSERT_TRUE(ReadRun(temp.Path(), run, record));
    EXPECT_EQ(record.Program, "sonikor");
    ASSERT_EQ(record.Moves.size(), 1u);
    // The stamp's fields are device, inode, size and time of change, in another order than the
    // journal's line has them. The negative time must come through with its sign.
    EXPECT_EQ(record.Moves[0].Stamp, (platform::FileStamp{2, 3, 1, -5}));
    EXPECT_FALSE(record.Moves[0].Undone);
    EXPECT_FALSE(ReadRun(temp.Path(), "20250131-142233-124", record));
    EXPECT_FALSE(ReadRun(temp.Path(), "../" + run, record));
}

// The journal of a run of two moves, with an undo begun on it that took back none, one or both.
void WriteRunJournal(const std::string& folder, const std::string& run, int undone)
{
    // The file is written anew at each call, so a test can call this again with the same run to
    // bring it into another state. An undone of -1 means that no undo was begun, and 0 that one
    // began and took back nothing.
    std::string text = "{\"Run\": \"" + run + "\", \"Program\": \"sonikor\", \"Started\": \"2025-01-31T14:22:33.123Z\"}\n"
                       "{\"From\": \"/m/a.mp3\", \"To\": \"/m/A.mp3\", \"Size\": 1, \"Modified\": 5, \"Device\": 2, \"Inode\": 3}\n"
                       "{\"From\": \"/m/b.mp3\", \"To\": \"/m/B.mp3\", \"Size\": 1, \"Modified\": 5, \"Device\": 2, \"Inode\": 4}\n";
    if (undone >= 0) {
        text += "{\"Undo\": \"2025-02-01T09:00:00.000Z\", \"Program\": \"sonikor-cli\"}\n";
    }
    // Moves are counted from 0 and taken back from the last. For undone = 1 the loop writes 1; for
    // 2 it writes 1 and then 0; for 0 and -1 it writes nothing.
    for (int move = 1; move > 1 - undone; --move) {
        text += "{\"Undone\": " + std::to_string(move) + "}\n";
    }
    WriteFile(JournalPath(folder, run), text);
}

TEST(RunHistory, AnUndoWithoutARunTakesTheNewestRunNotFullyUndone)
{
    TempDir temp;
    // Made once, before there is any journal. The answers below follow each change on disk, so it
    // has to look at the folder anew each time it is asked.
    const TRunHistory history(temp.Path());
    TRunRecord record;
    EXPECT_FALSE(history.NewestUndoable(record)) << "no journal at all";
    WriteRunJournal(temp.Path(), "20250131-142233-123", -1);
    WriteRunJournal(temp.Path(), "20250131-142233-123-2", 1);  // an undo cut off after one move
    WriteRunJournal(temp.Path(), "20250201-080000-000", 2);
    WriteFile(temp / "20250301-080000-000.txt", "not a journal");
    // The newest run, of 1 February, has both moves undone and is passed over. The next one has a
    // move left, so it is chosen although an undo has already begun on it.
    ASSERT_TRUE(history.NewestUndoable(record));
    EXPECT_EQ(record.Run, "20250131-142233-123-2");
    EXPECT_EQ(record.UndoneCount(), 1u);
    EXPECT_EQ(history.Runs(), (std::vector<std::string>{"20250201-080000-000", "20250131-142233-123-2",
                                                        "20250131-142233-123"}));
    WriteRunJournal(temp.Path(), "20250131-142233-123-2", 2);
    ASSERT_TRUE(history.NewestUndoable(record));
    EXPECT_EQ(record.Run, "20250131-142233-123") << "no undo has begun on it";
    WriteRunJournal(temp.Path(), "20250131-142233-123", 0);
    ASSERT_TRUE(history.NewestUndoable(record)) << "an undo begun that took back nothing";
    EXPECT_EQ(record.Run, "20250131-142233-123");
    WriteRunJournal(temp.Path(), "20250131-142233-123", 2);
    EXPECT_FALSE(history.NewestUndoable(record));
}

#ifndef _WIN32
// An id that no account has, for a folder or file of another user's.
constexpr uid_t OtherId = 64123;

// Every entry under root, folders too, by path.
std::vector<std::string> Entries(const std::string& root)
{
    std::vector<std::string> entries;
    // The iterator lists a link to a folder but doesn't go into it, so nothing is listed twice in
    // the case with a link.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        entries.push_back(entry.path().string());
    }
    // A directory iterator gives entries in no fixed order, and two lists are compared later on.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(JournalFolder, OnlyAFolderOfTheUsersOwnThatNobodyElseMayWriteIsUsed)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* Name;
        void (*Make)(const std::string& state);  // given the state folder, which holds sonikor/runs
        const char* Problem;                     // after "the journal folder F"; empty: none
        bool NeedsRoot = false;
    };
    const Case cases[] = {
        {"the user's own", [](const std::string& s) { std::filesystem::create_directories(s + "/sonikor/runs"); }, ""},
        {"not made yet", [](const std::string&) {}, ""},
        {"open to the group", [](const std::string& s) {
             // The rights are set with chmod after the folder is made, because the process's umask
             // could take the group's write bit from a new folder.
             std::filesystem::create_directories(s + "/sonikor/runs");
             ::chmod((s + "/sonikor/runs").c_str(), 0770);
         }, " may be written by other users"},
        {"a link", [](const std::string& s) {
             // The link leads to a folder of the user's own, so ownership gives no cause to refuse
             // it. The link itself is the cause.
             std::filesystem::create_directories(s + "/elsewhere");
             std::filesystem::create_directories(s + "/sonikor");
             std::filesystem::create_directory_symlink(s + "/elsewhere", s + "/sonikor/runs");
         }, " is not a folder"},
        {"another user's", [](const std::string& s) {
             std::filesystem::create_directories(s + "/sonikor/runs");
             ::chown((s + "/sonikor/runs").c_str(), OtherId, OtherId);
         }, " is owned by another user", true},
        // Root with a user's HOME: the user's sonikor folder, or their state folder, where the
        // journal folder would be made.
        {"in another user's folder", [](const std::string& s) {
             // The runs folder is left out on purpose. The check has to go up to the nearest
             // folder that exists, and the message names that one.
             std::filesystem::create_directories(s + "/sonikor");
             ::chown((s + "/sonikor").c_str(), OtherId, OtherId);
         }, " can't be used: STATE/sonikor is owned by another user", true},
        {"to be made in another user's folder", [](const std::string& s) { ::chown(s.c_str(), OtherId, OtherId); },
         " can't be used: STATE is owned by another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && !root) {
            // The case is passed over by hand, since GTEST_SKIP would return from the test and
            // drop the cases that follow.
            std::printf("skipped (only root can give a folder to another user): %s\n", c.Name);
            continue;
        }
        TempDir temp;
        const std::string state = temp / "state";
        std::filesystem::create_directories(state);
        c.Make(state);
        const std::string folder = state + "/sonikor/runs";
        std::string expected = c.Problem;
        // The temporary path is known only now, so the table holds the word STATE in its place,
        // and the 5 is that word's length.
        if (const std::size_t at = expected.find("STATE"); at != std::string::npos) {
            expected.replace(at, 5, state);
        }
        if (!expected.empty()) {
            expected = "the journal folder " + folder + expected;
        }
        EXPECT_EQ(JournalFolderProblem(folder), expected);

        // A rename goes on without a journal, and makes nothing; the history is empty.
        WriteFile(temp / "a.mp3", "A");
        // Taken before the journal exists, so that a refused folder can be shown to gain no entry.
        // The renamed file lies beside the state folder and doesn't appear in the list.
        const std::vector<std::string> before = Entries(state);
        TRunJournal journal("sonikor-cli", folder, Started);
        TSystemMover system;
        TJournalingMover mover(system, journal);
        EXPECT_EQ(mover.Move(temp / "a.mp3", temp / "b.mp3"), std::nullopt);
        EXPECT_EQ(journal.Problem(), expected);
        // A run has a name exactly when the folder was accepted.
        EXPECT_EQ(journal.Run().empty(), !expected.empty());
        const TRunHistory history(folder);
        EXPECT_EQ(history.Problem(), expected);
        if (!expected.empty()) {
            EXPECT_EQ(Entries(state), before);
            EXPECT_TRUE(history.Runs().empty());
        }
    }
}

TEST(RunHistory, AJournalOthersMayWriteOrOfAnotherUserIsNeverRead)
{
    TempDir temp;
    const std::string run = "20250131-142233-123";
    const std::string journal = JournalPath(temp.Path(), run);
    WriteFile(journal, "{\"Run\": \"20250131-142233-123\", \"Program\": \"sonikor\", \"Started\": \"x\"}\n");
    ::chmod(journal.c_str(), 0600);
    TRunRecord record;
    // The same text is read here with rights 0600, so the refusals below must come from the rights
    // or the owner and not from the contents.
    EXPECT_TRUE(ReadRun(temp.Path(), run, record));
    ::chmod(journal.c_str(), 0622);
    EXPECT_FALSE(ReadRun(temp.Path(), run, record)) << "writable by others";
    ::chmod(journal.c_str(), 0600);
    // The rights are back at 0600 by now, which leaves the owner as the one thing wrong. Giving a
    // file away takes root, so others skip this part.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(journal.c_str(), OtherId, OtherId), 0);
        EXPECT_FALSE(ReadRun(temp.Path(), run, record)) << "another user's";
    }
}
#endif

TEST_F(UndoFixture, ItsJournalLineNamesTheFrontEndThatUndoes)
{
    WriteFile(temp / "a.mp3", "A");
    MakeRun({{"a.mp3", "Alpha.mp3"}});
    TSystemMover system;
    ASSERT_EQ(UndoRun(record, "sonikor", system, false, progress, {}, problem), TUndoResult::Done);
    // The run's own line says sonikor-cli, so this text can only have come from the line that the
    // undo added.
    EXPECT_NE(ReadFile(record.Journal).find("\"Program\": \"sonikor\", \"Pid\""), std::string::npos)
        << ReadFile(record.Journal);
}

}  // namespace
}  // namespace sonikor
