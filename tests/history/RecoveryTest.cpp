// Recovery of the moves that a killed run or undo left begun: the disk as a kill at each step
// leaves it, with the journal as the run had written it by then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "history/JournalLines.h"
#include "history/Recovery.h"
#include "history/RunHistory.h"
#include "history/SettledJournals.h"
#include "history/Undo.h"
#include "platform/FileStamp.h"
#include "platform/Process.h"
#include "platform/posix/Syscalls.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"
#include "workflow/Feedback.h"
#include "workflow/Json.h"
#include "workflow/Renaming.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using test::ReadFile;
using test::WriteFile;

// Names the journal file and fills the Run field of its first line. The "a run named twice" case
// below spells the same name out, so the two have to change together.
constexpr const char* RunName = "20250131-142233-123";
constexpr std::uint64_t Gone = 4294967295;  // no process has such a number

// A folder of songs and a journal folder; the journal of one run, as far as it was written.
struct Scene {
    // Declared first because songs and runs are built from it as the members are initialised.
    test::TempDir temp;
    std::string songs = temp / "songs";
    std::string runs = temp / "runs";
    // The journal gathers here and reaches the disk at Save(), so a test can go on changing both
    // the text and the folder until then.
    std::string text;

    // Each scene starts with the first line of a run whose process is gone. A test that needs
    // another writer clears text and writes that line itself.
    Scene()
    {
        fs::create_directories(songs);
        Writer(Gone, "an earlier start of the machine", "Run");
    }
    std::string At(const std::string& name) const { return songs + "/" + name; }

    void Line(const std::function<void(TJsonObject&)>& fields)
    {
        std::string line;
        TJsonObject object(line);
        fields(object);
        object.End();
        text += line + "\n";
    }
    // Any kind but "Run" gives the first line of an undo, which goes into the same journal after
    // the lines of the run it takes back.
    void Writer(std::uint64_t pid, const std::string& boot, const char* kind)
    {
        Line([&](TJsonObject& o) {
            if (std::string(kind) == "Run") {
                o.Text("Run", RunName).Text("Program", "sonikor-cli").Text("Started", "2025-01-31T14:22:33.123Z");
            } else {
                o.Text("Undo", "2025-02-01T09:00:00.000Z").Text("Program", "sonikor-cli");
            }
            o.Unsigned(journal::Pid, pid).Text(journal::Boot, boot);
        });
    }
    // A file that can't be read fails the test but doesn't end it, since the ASSERT macros can't
    // be used in a function that returns a value; the caller then goes on with a default stamp.
    static platform::FileStamp StampOf(const std::string& path)
    {
        platform::FileStamp stamp;
        EXPECT_TRUE(platform::ReadFileStamp(path, stamp)) << path;
        return stamp;
    }
    // The intent of a move of the file that is at from now.
    void Intent(const std::string& from, const std::string& to, std::uint64_t pid = Gone, int undoing = -1)
    {
        // The stamp is read from the disk during this call, so a case must write its intent before
        // it renames, changes or removes the source, as a real run would.
        Line([&](TJsonObject& o) {
            // Each intent here has the number 0. A second one in the same journal, as AddOpenMove
            // adds after MakeSettled, comes after the Done line that ended the first.
            o.Unsigned(journal::Intent, 0).Unsigned(journal::Pid, pid).Text(journal::Source, At(from)).Text(journal::Target, At(to));
            // With -1 this is a plain move and the field is left out. From 0 up it is the index of
            // the move being taken back, so 0 must still be written.
            if (undoing >= 0) {
                o.Unsigned(journal::Undoing, static_cast<std::uint64_t>(undoing));
            }
            journal::AddStamp(o, StampOf(At(from)));
        });
    }
    void Step(const char* key, const std::string& name)
    {
        // Step lines carry no stamp: key says which kind of name the run was about to use, and the
        // name need not exist yet.
        Line([&](TJsonObject& o) { o.Unsigned(journal::Step, 0).Unsigned(journal::Pid, Gone).Text(key, At(name)); });
    }
    // The move's end: made, the file at to.
    void Done(const std::string& to)
    {
        // Stamps the file under its new name, so this comes after the rename, the opposite of
        // Intent.
        Line([&](TJsonObject& o) {
            o.Unsigned(journal::Done, 0).Unsigned(journal::Pid, Gone);
            journal::AddStamp(o, StampOf(At(to)));
        });
    }
    // The naming of the whole copy that is at name now.
    void Naming(const std::string& to, const std::string& copy)
    {
        // The stamp is what ties the new name to the copy. The cases below write the copy straight
        // under its final name and so pass that name twice.
        Line([&](TJsonObject& o) {
            o.Unsigned(journal::Step, 0).Unsigned(journal::Pid, Gone).Text(journal::Naming, At(to));
            journal::AddStamp(o, StampOf(At(copy)));
        });
    }
    std::string Journal() const { return JournalPath(runs, RunName); }
    // Writes the whole of text over the journal, not just the lines added since. Once a recovery
    // has added its own lines, text must be read back from the file first, or saving would drop
    // them.
    void Save() const { WriteFile(Journal(), text); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(songs)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no set order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    TRunRecord Record() const
    {
        TRunRecord record;
        EXPECT_TRUE(ReadRun(runs, RunName, record));
        return record;
    }
};

// 20007 bytes, with an end unlike the rest. The first 5000 bytes serve below as a copy cut short,
// which recovery can tell from a stranger's file because they match the song's beginning.
const std::string Song = std::string(20000, 's') + "the end";
// The boot text and the process number are those Scene's constructor writes into the journal, so
// the reservation belongs to the same dead run.
const std::string Reservation = "sonikor reservation\nboot an earlier start of the machine\npid 4294967295\n";

struct Told {
    TRecoveryKind Kind;
    TLeftover Leftover;
    std::string Name;  // of the event's path
    // Lets whole lists of events be compared, so a missing, extra or reordered event fails a test
    // as much as a wrong one.
    bool operator==(const Told&) const = default;
};

// GoogleTest finds this by the argument's type and uses it when a comparison fails. The two enums
// show as their numbers: first the kind, then the leftover.
void PrintTo(const Told& told, std::ostream* out)
{
    *out << static_cast<int>(told.Kind) << "/" << static_cast<int>(told.Leftover) << " " << told.Name;
}

// Builds a new TRunHistory for each call, as a newly started program would. Events keep just the
// file name, because the temporary folder differs from scene to scene.
std::vector<Told> Recover(const Scene& scene, bool dryRun = false)
{
    std::vector<Told> told;
    RecoverMoves(TRunHistory(scene.runs), dryRun, [&](const TRecoveryEvent& e) {
        told.push_back({e.Kind, e.Leftover, fs::path(e.Path).filename().string()});
    });
    return told;
}

using K = TRecoveryKind;
using L = TLeftover;

struct Case {
    const char* Name;
    // Runs once a.mp3 holds Song and before the journal is saved, so it may add journal lines and
    // change the folder in step with each other.
    std::function<void(Scene&)> Make;
    std::vector<Told> Events;
    std::vector<std::string> Left;  // the names in the folder afterwards
    bool Made;                      // the journal shows the move made
};

const Case Cases[] = {
    {"made, and killed before its record",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         fs::rename(s.At("a.mp3"), s.At("b.mp3"));
     },
     {{K::Finished, L::None, "a.mp3"}}, {"b.mp3"}, true},
    {"killed before its first step",
     [](Scene& s) { s.Intent("a.mp3", "b.mp3"); },
     {{K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"killed between the link of the new name and the removal of the old",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         // Both names now lead to one inode, so removing the new one loses nothing, and the song
         // ends under its old name.
         fs::create_hard_link(s.At("a.mp3"), s.At("b.mp3"));
     },
     {{K::Removed, L::SecondName, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"killed between the two steps of a letter-case change, the new name reserved",
     [](Scene& s) {
         s.Intent("a.mp3", "A.mp3");
         s.Step(journal::Aside, "a.sonikor-move.mp3");
         // The song is now under neither of the two names in the intent. Recovery can find it just
         // by the name in the Aside line, which is also the name its PutBack event gives.
         fs::rename(s.At("a.mp3"), s.At("a.sonikor-move.mp3"));
         s.Step(journal::Reservation, "A.mp3");
         WriteFile(s.At("A.mp3"), Reservation);
     },
     {{K::Removed, L::Reservation, "A.mp3"}, {K::PutBack, L::None, "a.sonikor-move.mp3"}}, {"a.mp3"}, false},
    {"killed between the exclusive create of a reservation and its text",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         s.Step(journal::Reservation, "b.mp3");
         // An empty file has no text to show whose it is. The Reservation line written before it
         // is what lets recovery take it for the run's own and remove it.
         WriteFile(s.At("b.mp3"), "");
     },
     {{K::Removed, L::Reservation, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"a file of the user's where a reservation was to be",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         s.Step(journal::Reservation, "b.mp3");
         // The same journal as in the case before, but the file has contents that are no
         // reservation. It stays, and no event mentions it.
         WriteFile(s.At("b.mp3"), "mine");
     },
     {{K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3", "b.mp3"}, false},
    {"killed during the copy under a temporary name",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         s.Step(journal::Temporary, "a.sonikor-copy.mp3");
         WriteFile(s.At("a.sonikor-copy.mp3"), Song.substr(0, 5000));
     },
     {{K::Removed, L::Copy, "a.sonikor-copy.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"a file under the temporary name that is no copy of the song",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         s.Step(journal::Temporary, "a.sonikor-copy.mp3");
         // The journal names this file as the run's temporary copy, yet its bytes aren't the
         // beginning of the song. Contents decide over the name, so it is kept and reported.
         WriteFile(s.At("a.sonikor-copy.mp3"), "someone else's");
     },
     {{K::CopyKept, L::None, "a.sonikor-copy.mp3"}, {K::KeptOldName, L::None, "a.mp3"}},
     {"a.mp3", "a.sonikor-copy.mp3"}, false},
    {"killed after the copy got its name and the source was removed",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         WriteFile(s.At("b.mp3"), Song);
         // Must come before the source is removed here, to keep the order of a real run: the
         // naming is in the journal before the old name goes. With the source gone, the copy is
         // the song and the move counts as made.
         s.Naming("b.mp3", "b.mp3");
         fs::remove(s.At("a.mp3"));
     },
     {{K::Finished, L::None, "a.mp3"}}, {"b.mp3"}, true},
    {"killed after the copy got its name, the source whole",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         WriteFile(s.At("b.mp3"), Song);
         s.Naming("b.mp3", "b.mp3");
     },
     {{K::Removed, L::Copy, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"killed after the copy got its name, the source written to since",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         WriteFile(s.At("b.mp3"), Song);
         s.Naming("b.mp3", "b.mp3");
         // Appending keeps the inode and makes the file 9 bytes longer, 20016 instead of 20007. It
         // is still the song, now newer than the copy, so the copy is the one to go.
         std::ofstream(s.At("a.mp3"), std::ios::app) << "a new tag";
     },
     {{K::Removed, L::StaleCopy, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"killed after the copy got its name, another file under the old one",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         WriteFile(s.At("b.mp3"), Song);
         s.Naming("b.mp3", "b.mp3");
         WriteFile(s.At("new.mp3"), "the new version");
         // The rename puts a different inode under a.mp3, so the old name no longer holds the song
         // that was to move. The copy may be the last of it and stays, with no KeptOldName event
         // for the stranger.
         fs::rename(s.At("new.mp3"), s.At("a.mp3"));
     },
     {{K::CopyKept, L::None, "b.mp3"}}, {"a.mp3", "b.mp3"}, false},
    {"the file gone from both names",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         fs::remove(s.At("a.mp3"));
     },
     {{K::Missing, L::None, "a.mp3"}}, {}, false},
};

// For each case the dry run goes first and must foretell the very events of the real one while
// leaving the folder, the journal and the settled list alone. The real run then has to leave
// nothing for a third pass.
TEST(Recovery, EachMoveEndsUnderOneNameAndOnlyItsOwnLeftoversGo)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        WriteFile(scene.At("a.mp3"), Song);
        c.Make(scene);
        scene.Save();
        const std::string journal = ReadFile(JournalPath(scene.runs, RunName));
        const std::vector<std::string> before = scene.Names();

        EXPECT_EQ(Recover(scene, true), c.Events) << "foretold";
        EXPECT_EQ(scene.Names(), before) << "the dry run changed the folder";
        EXPECT_EQ(ReadFile(JournalPath(scene.runs, RunName)), journal) << "the dry run wrote the journal";
        EXPECT_FALSE(fs::exists(SettledJournalsPath(scene.runs))) << "the dry run wrote what it found settled";

        EXPECT_EQ(Recover(scene), c.Events);
        EXPECT_EQ(scene.Names(), c.Left);
        // Names are sorted, so a first name other than a.mp3 means the song went to b.mp3; its
        // contents must have come through whole.
        if (!c.Left.empty() && c.Left[0] != "a.mp3") {
            EXPECT_EQ(ReadFile(scene.At(c.Left[0])), Song);
        }
        // Recovery may have removed the journal, which is right just for a run that made no move.
        if (fs::exists(JournalPath(scene.runs, RunName))) {
            const TRunRecord record = scene.Record();
            EXPECT_TRUE(record.Pending.empty());
            EXPECT_EQ(record.Moves.size(), c.Made ? 1u : 0u);
        } else {
            EXPECT_FALSE(c.Made) << "the journal of a run that moved nothing goes";
        }
        EXPECT_EQ(Recover(scene), std::vector<Told>{}) << "recovered twice";
    }
}

TEST(Recovery, AnUndoKilledAfterItsMoveIsRecordedAsUndone)
{
    Scene scene;
    WriteFile(scene.At("b.mp3"), Song);
    // A move in the single-line form, From and To with the stamp of the result, which counts as
    // made without an intent before it.
    scene.Line([&](TJsonObject& o) {
        o.Text("From", scene.At("a.mp3")).Text("To", scene.At("b.mp3"));
        journal::AddStamp(o, Scene::StampOf(scene.At("b.mp3")));
    });
    scene.Writer(Gone, "an earlier start of the machine", "Undo");
    // The undo goes from b.mp3 back to a.mp3 and names move 0, which is how recovery knows to mark
    // that move undone rather than add a second one.
    scene.Intent("b.mp3", "a.mp3", Gone, 0);
    fs::rename(scene.At("b.mp3"), scene.At("a.mp3"));
    scene.Save();
    EXPECT_EQ(Recover(scene), (std::vector<Told>{{K::Finished, L::None, "b.mp3"}}));
    const TRunRecord record = scene.Record();
    ASSERT_EQ(record.Moves.size(), 1u);
    EXPECT_TRUE(record.Moves[0].Undone);
    EXPECT_TRUE(record.Pending.empty());
    EXPECT_EQ(scene.Names(), std::vector<std::string>{"a.mp3"});
}

TEST(Recovery, AMoveOfAProcessStillAtWorkIsLeftToIt)
{
    Scene scene;
    WriteFile(scene.At("a.mp3"), Song);
    const platform::ProcessMark self = platform::ThisProcess();
    // Drops the first line with the dead process, so the journal names this test's own process,
    // which is alive while Recover runs.
    scene.text.clear();
    scene.Writer(self.Pid, self.Boot, "Run");
    scene.Intent("a.mp3", "b.mp3", self.Pid);
    // The folder looks just as it does after a kill between link and removal. What holds recovery
    // back is that the writer still lives.
    fs::create_hard_link(scene.At("a.mp3"), scene.At("b.mp3"));
    scene.Save();
    EXPECT_EQ(Recover(scene), std::vector<Told>{});
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_EQ(scene.Record().Pending.size(), 1u);
}

TEST(Recovery, AJournalAnotherRecoveryHoldsIsPassedOver)
{
    Scene scene;
    WriteFile(scene.At("a.mp3"), Song);
    scene.Intent("a.mp3", "b.mp3");
    fs::create_hard_link(scene.At("a.mp3"), scene.At("b.mp3"));
    scene.Save();
    const int held = ::open(JournalPath(scene.runs, RunName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file description, not to the process, so this lock also shuts
    // out the recovery below, which opens the journal anew within the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(Recover(scene), std::vector<Told>{});
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    ::close(held);
    // Closing the descriptor let the lock go. The journal passed over before is now recovered with
    // both events: second name removed, old name kept.
    EXPECT_EQ(Recover(scene).size(), 2u);
    EXPECT_EQ(scene.Names(), std::vector<std::string>{"a.mp3"});
}

TEST(Recovery, AJournalOfTheFirstKindIsReadAndUndoneAsBefore)
{
    Scene scene;
    WriteFile(scene.At("b.mp3"), Song);
    // Written by hand because Scene::Writer adds a process number and a boot, which a first line
    // of this kind lacks.
    scene.text = "{\"Run\": \"" + std::string(RunName) +
                 "\", \"Program\": \"sonikor\", \"Started\": \"2025-01-31T14:22:33.123Z\"}\n";
    scene.Line([&](TJsonObject& o) {
        o.Text("From", scene.At("a.mp3")).Text("To", scene.At("b.mp3"));
        journal::AddStamp(o, Scene::StampOf(scene.At("b.mp3")));
    });
    scene.Save();
    EXPECT_EQ(Recover(scene), std::vector<Told>{});
    TRunRecord record = scene.Record();
    ASSERT_EQ(record.Moves.size(), 1u);
    EXPECT_TRUE(record.Pending.empty());
    TSystemMover mover;
    TUnwatchedProgress progress;
    std::string problem;
    ASSERT_EQ(UndoRun(record, "sonikor-cli", mover, false, progress, {}, problem), TUndoResult::Done);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(scene.Names(), std::vector<std::string>{"a.mp3"});
    record = scene.Record();
    EXPECT_TRUE(record.Moves[0].Undone);
    EXPECT_TRUE(record.Pending.empty());
}

// ---- What recovery found settled, and doesn't read again ----

// Counts the opens of one file while it lives; every call goes on to the table in use before.
class OpensOf {
public:
    // Counting() runs while seam is initialised, before this body, and the count starts at 0 for
    // each object. The state is shared by all objects of the class, so no two should live at once.
    explicit OpensOf(const std::string& path) : seam(Counting())
    {
        watched = path;
        count = 0;
    }
    int Count() const { return count; }

private:
    static platform::Syscalls Counting()
    {
        // Copies the table in use and swaps one entry, so the other calls, and any replacement
        // already in place, keep working.
        platform::Syscalls table = platform::Sys();
        previous = table.Open;
        table.Open = &Open;
        return table;
    }
    // The table holds plain function pointers, which can't carry an object; hence a static
    // function and static state.
    static int Open(const char* path, int flags, mode_t mode)
    {
        // Compares the path as text. That works because both the scene and the recovery build the
        // journal's path from the same folder and run name.
        count += watched == path ? 1 : 0;
        return previous(path, flags, mode);
    }
    static inline std::string watched;
    static inline int count = 0;
    static inline int (*previous)(const char*, int, mode_t) = nullptr;
    platform::ScopedSyscalls seam;
};

// How often a recovery (or a dry run) opens the scene's journal.
int OpensOfTheJournal(const Scene& scene, bool dryRun = false)
{
    OpensOf opens(scene.Journal());
    Recover(scene, dryRun);
    return opens.Count();
}

// A run whose one move was made and recorded: nothing to recover.
void MakeSettled(Scene& scene)
{
    // Intent stamps a.mp3 and Done stamps b.mp3, so the rename has to stand between them.
    WriteFile(scene.At("a.mp3"), Song);
    scene.Intent("a.mp3", "b.mp3");
    fs::rename(scene.At("a.mp3"), scene.At("b.mp3"));
    scene.Done("b.mp3");
}

// c.mp3 with a move to d.mp3 killed between the link of the new name and the removal of the old.
void AddOpenMove(Scene& scene)
{
    WriteFile(scene.At("c.mp3"), Song);
    scene.Intent("c.mp3", "d.mp3");
    fs::create_hard_link(scene.At("c.mp3"), scene.At("d.mp3"));
}
const std::vector<Told> OpenMoveRecovered = {{K::Removed, L::SecondName, "d.mp3"}, {K::KeptOldName, L::None, "c.mp3"}};

// text made size bytes long by a line of no known kind, which readers pass over.
std::string Padded(std::string text, std::size_t size)
{
    const std::string head = "{\"Pad\": \"";
    const std::string end = "\"}\n";
    // The frame of the line takes 9 + 3 bytes: a text of 1000 bytes padded to 4096 gets 3084
    // spaces. The text must be at least 12 bytes shorter than size, or the unsigned subtraction
    // wraps round.
    return text + head + std::string(size - text.size() - head.size() - end.size(), ' ') + end;
}

TEST(SettledJournals, ASettledJournalIsReadOnceAndAgainOnlyOnceItChanged)
{
    struct Change {
        const char* Name;
        std::function<void(Scene&)> Make;
    };
    const Change changes[] = {
        {"a move killed halfway appended",
         [](Scene& s) {
             // Appends to the journal as the first recovery left it, since the test has read that
             // back into text. Size and time change, so the old entry no longer fits.
             AddOpenMove(s);
             s.Save();
         }},
        // Another file of the same size and time under its name has another inode.
        {"replaced by another journal of the same size and time",
         [](Scene& s) {
             const platform::FileStamp old = Scene::StampOf(s.Journal());
             const std::string settled = s.text;
             s.text.clear();
             s.Writer(Gone, "an earlier start of the machine", "Run");
             AddOpenMove(s);
             // The new journal has a first line and one open move, shorter than the settled one,
             // and is filled up to exactly its size.
             s.text = Padded(s.text, settled.size());
             const std::string replacement = s.runs + "/replacement";
             // Written beside the old journal while that still exists, so the two can't share an
             // inode.
             WriteFile(replacement, s.text);
             // Leaves the access time alone and splits the old time into seconds and nanoseconds:
             // 1'500'000'000 becomes 1 s and 500'000'000 ns.
             const timespec times[2] = {{0, UTIME_OMIT},
                                        {static_cast<time_t>(old.ModifiedNs / 1'000'000'000),
                                         static_cast<long>(old.ModifiedNs % 1'000'000'000)}};
             ASSERT_EQ(::utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
             fs::rename(replacement, s.Journal());
             const platform::FileStamp now = Scene::StampOf(s.Journal());
             // If size or time differed, the change would be noticed by those and the case would
             // prove nothing about the inode.
             ASSERT_EQ(now.Size, old.Size);
             ASSERT_EQ(now.ModifiedNs, old.ModifiedNs);
             ASSERT_NE(now.Inode, old.Inode);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.Name);
        Scene scene;
        MakeSettled(scene);
        AddOpenMove(scene);  // of the process that ends before the journal is settled
        // Makes the journal long enough for the replacement case to pad a different one to the
        // same size.
        scene.text = Padded(scene.text, 4096);
        scene.Save();
        EXPECT_EQ(Recover(scene), OpenMoveRecovered);
        // Recovery has appended the end of the open move; without reading it back, the change that
        // saves text again would wipe that out.
        scene.text = ReadFile(scene.Journal());

        const std::string list = SettledJournalsPath(scene.runs);
        const platform::FileStamp written = Scene::StampOf(list);
        EXPECT_EQ(fs::status(list).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        // The count is what shows the shortcut: the journal's stamp still fits the list, so the
        // file isn't opened at all.
        EXPECT_EQ(OpensOfTheJournal(scene), 0) << "read again";
        EXPECT_EQ(OpensOfTheJournal(scene, true), 0) << "read again by a dry run";
        EXPECT_EQ(Scene::StampOf(list), written) << "what was found settled is written again unchanged";

        change.Make(scene);
        EXPECT_EQ(Recover(scene, true), OpenMoveRecovered) << "foretold";
        EXPECT_EQ(Scene::StampOf(list), written) << "the dry run wrote what it found";
        EXPECT_EQ(Recover(scene), OpenMoveRecovered);
        EXPECT_EQ(scene.Names(), (std::vector<std::string>{"b.mp3", "c.mp3"}));
        EXPECT_EQ(OpensOfTheJournal(scene), 0) << "not remembered once recovered";
    }
}

TEST(SettledJournals, AListThatCantBeTrustedIsPassedOverAndEveryJournalRead)
{
    struct Spoiling {
        const char* Name;
        std::function<void(const std::string&)> Make;  // done to the list
        bool Replaced;  // written anew after the recovery, else left as it is
    };
    const auto append = [](const char* text) {
        return [text](const std::string& list) { std::ofstream(list, std::ios::app) << text; };
    };
    // Takes bytes off the end of the list: one byte leaves its last line without its end, twelve
    // cut into the line itself.
    const auto cut = [](std::size_t bytes) {
        return [bytes](const std::string& list) { fs::resize_file(list, fs::file_size(list) - bytes); };
    };
    const Spoiling spoilings[] = {
        {"missing", [](const std::string& list) { fs::remove(list); }, true},
        {"empty", [](const std::string& list) { fs::resize_file(list, 0); }, true},
        {"its last line cut off", cut(1), true},
        {"cut off in its last line", cut(12), true},
        {"a line of no known kind", append("{\"Other\": 1}\n"), true},
        {"a line that is no JSON", append("settled\n"), true},
        {"a run not of the journals' names", append("{\"Run\": \"../x\", \"Size\": 1, \"Modified\": 1, \"Device\": 1, \"Inode\": 1}\n"), true},
        {"a run named twice", append("{\"Run\": \"20250131-142233-123\", \"Size\": 1, \"Modified\": 1, \"Device\": 1, \"Inode\": 1}\n"), true},
        {"of another version",
         [](const std::string& list) {
             std::string text = ReadFile(list);
             // Changes the first "1}" of the list to "2}" and leaves the entries after it as they
             // are, so they would still fit the journal if the list were read on.
             text.replace(text.find("1}"), 1, "2");
             WriteFile(list, text);
         },
         true},
        {"others may write it",
         [](const std::string& list) { fs::permissions(list, fs::perms::group_write, fs::perm_options::add); }, false},
        {"another user's",
         [](const std::string& list) {
             // Just root can give the file to another user. Run as anyone else, the case removes
             // the list and expects what the "missing" case does, which is why Replaced also
             // depends on the user.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(list.c_str(), 4242, 4242), 0);
             } else {
                 fs::remove(list);  // only root gives a file away: as missing
             }
         },
         ::geteuid() != 0},
        {"a link to it",
         [](const std::string& list) {
             // The link leads to the very same contents, so it is the link itself that has
             // recovery pass the list over.
             fs::rename(list, list + ".real");
             fs::create_symlink(list + ".real", list);
         },
         false},
    };
    for (const Spoiling& spoiling : spoilings) {
        SCOPED_TRACE(spoiling.Name);
        Scene scene;
        MakeSettled(scene);
        AddOpenMove(scene);
        scene.Save();
        // A list that says the journal, as it is now, is settled: trusted, nothing is recovered.
        const std::string list = SettledJournalsPath(scene.runs);
        // The list is written by hand to claim that a journal with an open move is settled. A
        // recovery that believes it does nothing; one that passes it over finds the move, so the
        // events tell the two apart.
        TSettledJournals said(scene.runs);
        said.Settled(RunName, Scene::StampOf(scene.Journal()));
        said.Save();
        // Shows that the unspoiled list is believed. Without this the checks below would pass even
        // if the list were never used.
        ASSERT_EQ(Recover(scene, true), std::vector<Told>{});

        spoiling.Make(list);
        const std::string left = fs::exists(list) ? ReadFile(list) : "";
        EXPECT_EQ(Recover(scene, true), OpenMoveRecovered) << "foretold";
        EXPECT_EQ(Recover(scene), OpenMoveRecovered);
        EXPECT_EQ(scene.Names(), (std::vector<std::string>{"b.mp3", "c.mp3"}));
        if (spoiling.Replaced) {
            // symlink_status doesn't follow links, so this looks at the list's own entry.
            EXPECT_EQ(fs::symlink_status(list).type(), fs::file_type::regular);
            EXPECT_EQ(OpensOfTheJournal(scene), 0) << "the list written anew";
        } else {
            EXPECT_EQ(fs::exists(list) ? ReadFile(list) : "", left) << "another's list was written";
            // The journal is opened once for every recovery, as the list stays as it is and can't
            // save the reading.
            EXPECT_EQ(OpensOfTheJournal(scene), 1) << "a list that can't be trusted was trusted";
        }
    }
}

TEST(SettledJournals, AJournalThatIsGoneIsForgottenAndTheOthersStaySettled)
{
    Scene scene;
    MakeSettled(scene);
    scene.Save();
    // A second journal with the same settled contents, so that the first recovery puts two names
    // on the list.
    const std::string other = JournalPath(scene.runs, "20250130-101010-000");
    WriteFile(other, scene.text);
    Recover(scene);
    fs::remove(other);
    // The recovery that finds the other journal gone: it must drop that name and still not open
    // the remaining journal.
    EXPECT_EQ(OpensOfTheJournal(scene), 0);
    TSettledJournals list(scene.runs);
    EXPECT_TRUE(list.Unchanged(RunName, Scene::StampOf(scene.Journal())));
    EXPECT_EQ(ReadFile(SettledJournalsPath(scene.runs)).find("20250130-101010-000"), std::string::npos);
}

// A process at work on the run, ended when the case says so.
struct Writer {
    // Forks while the member is initialised, so the constructor's body runs in both processes,
    // with 0 here in the child.
    pid_t Pid = ::fork();
    Writer()
    {
        // The child waits for a signal and, should it wake, leaves by _exit, which runs no
        // destructors; otherwise it would clear away the parent's temporary folder.
        if (Pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    void End()
    {
        // After a failed fork Pid is -1, and kill with -1 would signal every process it may.
        // Waiting for the child matters too: until it is reaped its number still belongs to a
        // process.
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
            // Makes a second End() do nothing, since the destructor calls it again after a test
            // has.
            Pid = -1;
        }
    }
    ~Writer() { End(); }
};

TEST(SettledJournals, AJournalOfARunStillAtWorkIsNotRememberedForAfterItEnds)
{
    struct Case {
        const char* Name;
        bool OpenMove;  // after one made; else the journal has its first line only, as before the first intent
        std::vector<Told> Events;
    };
    for (const Case& c : {Case{"a move begun", true, OpenMoveRecovered}, Case{"no move yet", false, {}}}) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        Writer writer;
        ASSERT_GT(writer.Pid, 0);
        const auto pid = static_cast<std::uint64_t>(writer.Pid);
        scene.text.clear();
        // Takes the boot of this machine's current start along with the child's number, so the
        // writer counts as alive until End().
        scene.Writer(pid, platform::ThisProcess().Boot, "Run");
        if (c.OpenMove) {
            MakeSettled(scene);
            WriteFile(scene.At("c.mp3"), Song);
            scene.Intent("c.mp3", "d.mp3", pid);
            fs::create_hard_link(scene.At("c.mp3"), scene.At("d.mp3"));
        }
        scene.Save();
        EXPECT_EQ(Recover(scene), std::vector<Told>{});
        // The journal has no move to recover now, but its writer may still add some or die
        // halfway. Had it been listed, the unchanged file would be passed over after the process
        // ends.
        EXPECT_FALSE(TSettledJournals(scene.runs).Unchanged(RunName, Scene::StampOf(scene.Journal())));

        writer.End();
        EXPECT_EQ(Recover(scene), c.Events);
        // Without an open move no song was ever written, so the folder is empty.
        const std::vector<std::string> left = c.OpenMove ? std::vector<std::string>{"b.mp3", "c.mp3"} : std::vector<std::string>{};
        EXPECT_EQ(scene.Names(), left);
        EXPECT_EQ(fs::exists(scene.Journal()), c.OpenMove) << "a journal of a run that moved nothing stays";
    }
}

TEST(SettledJournals, AListThatCantBeWrittenCostsOnlyTheShortcut)
{
    Scene scene;
    MakeSettled(scene);
    AddOpenMove(scene);
    scene.Save();
    {
        // The whole-file update renames its new file over the list.
        test::FailingCall<&platform::Syscalls::Rename> refused(1, EIO, true);
        std::vector<Told> told;
        // Calls RecoverMoves directly, because Recover() drops the result, and here the result
        // must show no failure and no problem.
        const TRecoveryResult result = RecoverMoves(TRunHistory(scene.runs), false, [&](const TRecoveryEvent& e) {
            told.push_back({e.Kind, e.Leftover, fs::path(e.Path).filename().string()});
        });
        EXPECT_EQ(told, OpenMoveRecovered);
        EXPECT_EQ(result.Failed, 0u);
        EXPECT_EQ(result.Problem, "");
        // Makes sure the refused rename was really tried; otherwise the test would pass without a
        // list ever being written.
        EXPECT_GT(refused.Calls(), 0);
    }
    // Nothing was remembered, so this recovery reads the journal again. The rename works now, the
    // list is saved, and the next one needs no open.
    EXPECT_EQ(OpensOfTheJournal(scene), 1);
    EXPECT_EQ(OpensOfTheJournal(scene), 0);
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"b.mp3", "c.mp3"}));
}

}  // namespace
}  // namespace sonikor
