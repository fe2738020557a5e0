// Recovery of the moves that a killed run or undo left begun: the disk as a kill at each step
// leaves it, with the journal as the run had written it by then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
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
#include "history/Undo.h"
#include "platform/FileStamp.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"
#include "workflow/Feedback.h"
#include "workflow/Json.h"
#include "workflow/Renaming.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using test::ReadFile;
using test::WriteFile;

constexpr const char* RunName = "20250131-142233-123";
constexpr std::uint64_t Gone = 4294967295;  // no process has such a number

// A folder of songs and a journal folder; the journal of one run, as far as it was written.
struct Scene {
    test::TempDir temp;
    std::string songs = temp / "songs";
    std::string runs = temp / "runs";
    std::string text;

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
    static platform::FileStamp StampOf(const std::string& path)
    {
        platform::FileStamp stamp;
        EXPECT_TRUE(platform::ReadFileStamp(path, stamp)) << path;
        return stamp;
    }
    // The intent of a move of the file that is at from now.
    void Intent(const std::string& from, const std::string& to, std::uint64_t pid = Gone, int undoing = -1)
    {
        Line([&](TJsonObject& o) {
            o.Unsigned(journal::Intent, 0).Unsigned(journal::Pid, pid).Text(journal::Source, At(from)).Text(journal::Target, At(to));
            if (undoing >= 0) {
                o.Unsigned(journal::Undoing, static_cast<std::uint64_t>(undoing));
            }
            journal::AddStamp(o, StampOf(At(from)));
        });
    }
    void Step(const char* key, const std::string& name)
    {
        Line([&](TJsonObject& o) { o.Unsigned(journal::Step, 0).Unsigned(journal::Pid, Gone).Text(key, At(name)); });
    }
    // The naming of the whole copy that is at name now.
    void Naming(const std::string& to, const std::string& copy)
    {
        Line([&](TJsonObject& o) {
            o.Unsigned(journal::Step, 0).Unsigned(journal::Pid, Gone).Text(journal::Naming, At(to));
            journal::AddStamp(o, StampOf(At(copy)));
        });
    }
    void Save() const { WriteFile(JournalPath(runs, RunName), text); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(songs)) {
            names.push_back(entry.path().filename().string());
        }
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

const std::string Song = std::string(20000, 's') + "the end";
const std::string Reservation = "sonikor reservation\nboot an earlier start of the machine\npid 4294967295\n";

struct Told {
    TRecoveryKind Kind;
    TLeftover Leftover;
    std::string Name;  // of the event's path
    bool operator==(const Told&) const = default;
};

void PrintTo(const Told& told, std::ostream* out)
{
    *out << static_cast<int>(told.Kind) << "/" << static_cast<int>(told.Leftover) << " " << told.Name;
}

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
         fs::create_hard_link(s.At("a.mp3"), s.At("b.mp3"));
     },
     {{K::Removed, L::SecondName, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"killed between the two steps of a letter-case change, the new name reserved",
     [](Scene& s) {
         s.Intent("a.mp3", "A.mp3");
         s.Step(journal::Aside, "a.sonikor-move.mp3");
         fs::rename(s.At("a.mp3"), s.At("a.sonikor-move.mp3"));
         s.Step(journal::Reservation, "A.mp3");
         WriteFile(s.At("A.mp3"), Reservation);
     },
     {{K::Removed, L::Reservation, "A.mp3"}, {K::PutBack, L::None, "a.sonikor-move.mp3"}}, {"a.mp3"}, false},
    {"killed between the exclusive create of a reservation and its text",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         s.Step(journal::Reservation, "b.mp3");
         WriteFile(s.At("b.mp3"), "");
     },
     {{K::Removed, L::Reservation, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"a file of the user's where a reservation was to be",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         s.Step(journal::Reservation, "b.mp3");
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
         WriteFile(s.At("a.sonikor-copy.mp3"), "someone else's");
     },
     {{K::CopyKept, L::None, "a.sonikor-copy.mp3"}, {K::KeptOldName, L::None, "a.mp3"}},
     {"a.mp3", "a.sonikor-copy.mp3"}, false},
    {"killed after the copy got its name and the source was removed",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         WriteFile(s.At("b.mp3"), Song);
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
         std::ofstream(s.At("a.mp3"), std::ios::app) << "a new tag";
     },
     {{K::Removed, L::StaleCopy, "b.mp3"}, {K::KeptOldName, L::None, "a.mp3"}}, {"a.mp3"}, false},
    {"killed after the copy got its name, another file under the old one",
     [](Scene& s) {
         s.Intent("a.mp3", "b.mp3");
         WriteFile(s.At("b.mp3"), Song);
         s.Naming("b.mp3", "b.mp3");
         WriteFile(s.At("new.mp3"), "the new version");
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

        EXPECT_EQ(Recover(scene), c.Events);
        EXPECT_EQ(scene.Names(), c.Left);
        if (!c.Left.empty() && c.Left[0] != "a.mp3") {
            EXPECT_EQ(ReadFile(scene.At(c.Left[0])), Song);
        }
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
    scene.Line([&](TJsonObject& o) {
        o.Text("From", scene.At("a.mp3")).Text("To", scene.At("b.mp3"));
        journal::AddStamp(o, Scene::StampOf(scene.At("b.mp3")));
    });
    scene.Writer(Gone, "an earlier start of the machine", "Undo");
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
    scene.text.clear();
    scene.Writer(self.Pid, self.Boot, "Run");
    scene.Intent("a.mp3", "b.mp3", self.Pid);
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
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(Recover(scene), std::vector<Told>{});
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    ::close(held);
    EXPECT_EQ(Recover(scene).size(), 2u);
    EXPECT_EQ(scene.Names(), std::vector<std::string>{"a.mp3"});
}

TEST(Recovery, AJournalOfTheFirstKindIsReadAndUndoneAsBefore)
{
    Scene scene;
    WriteFile(scene.At("b.mp3"), Song);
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

}  // namespace
}  // namespace sonikor
