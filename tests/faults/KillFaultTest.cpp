// The companion killed with SIGKILL at each system call of a move, and of its undo: a rename in
// place, a move to another file system and a change of letter case on FAT. After each kill,
// recovery runs, and then every file is under exactly one visible name with its bytes, the
// journal shows the move as it is on the disk, and nothing of the program's own is left: no
// move begun and not ended, no temporary file, no reservation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "history/RunHistory.h"
#include "platform/posix/Syscalls.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/Mp3Builder.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using faults::Entry;
using platform::RealSyscalls;
using platform::Syscalls;

// ---- A kill at the N-th call ----

// The calls are counted from the move's first, in the child process a case forks: the making of
// the journal's folder, or the opening of a journal to be appended to.
std::atomic<int> calls{0};
int killAt = 0;  // 0: none; the child only counts, and says how many there were
bool counting = false;

void Count()
{
    if (counting && ++calls == killAt) {
        ::raise(SIGKILL);
    }
}

template <auto Member>
struct Killing;

template <typename R, typename... Args, R (*Syscalls::*Member)(Args...)>
struct Killing<Member> {
    static R Call(Args... args)
    {
        Count();
        return (RealSyscalls().*Member)(args...);
    }
    static void Into(Syscalls& table) { table.*Member = &Call; }
};

int StartingOpen(const char* path, int flags, mode_t mode)
{
    counting = counting || (flags & O_APPEND) != 0;
    Count();
    return RealSyscalls().Open(path, flags, mode);
}

int StartingMkdir(const char* path, mode_t mode)
{
    counting = true;
    Count();
    return RealSyscalls().Mkdir(path, mode);
}

// Every call of the table that a move may make, each one counted and the one at killAt never
// made (the threads' own file tables, the terminal and the signal handlers are no move's).
Syscalls KillingSyscalls()
{
    Syscalls table = RealSyscalls();
    Killing<&Syscalls::Read>::Into(table);
    Killing<&Syscalls::Pread>::Into(table);
    Killing<&Syscalls::Write>::Into(table);
    Killing<&Syscalls::Fsync>::Into(table);
    Killing<&Syscalls::Close>::Into(table);
    Killing<&Syscalls::Fstat>::Into(table);
    Killing<&Syscalls::Fchmod>::Into(table);
    Killing<&Syscalls::Fchown>::Into(table);
    Killing<&Syscalls::Flock>::Into(table);
    Killing<&Syscalls::Futimens>::Into(table);
    Killing<&Syscalls::Fadvise>::Into(table);
    Killing<&Syscalls::Flistxattr>::Into(table);
    Killing<&Syscalls::Fgetxattr>::Into(table);
    Killing<&Syscalls::Fsetxattr>::Into(table);
    Killing<&Syscalls::Stat>::Into(table);
    Killing<&Syscalls::Lstat>::Into(table);
    Killing<&Syscalls::Statx>::Into(table);
    Killing<&Syscalls::Fstatat>::Into(table);
    Killing<&Syscalls::Renameat2>::Into(table);
    Killing<&Syscalls::Rename>::Into(table);
    Killing<&Syscalls::Link>::Into(table);
    Killing<&Syscalls::Linkat>::Into(table);
    Killing<&Syscalls::Unlink>::Into(table);
    Killing<&Syscalls::Readlink>::Into(table);
    Killing<&Syscalls::Getcwd>::Into(table);
    Killing<&Syscalls::Faccessat>::Into(table);
    Killing<&Syscalls::Statfs>::Into(table);
    Killing<&Syscalls::Getdents64>::Into(table);
    Killing<&Syscalls::Getrandom>::Into(table);
    Killing<&Syscalls::ClockGettime>::Into(table);
    Killing<&Syscalls::Getpid>::Into(table);
    Killing<&Syscalls::Geteuid>::Into(table);
    Killing<&Syscalls::Kill>::Into(table);
    table.Open = StartingOpen;
    table.Mkdir = StartingMkdir;
    return table;
}

// Runs the companion's command in a child killed at its call number at; false when it ran to its
// end without getting there (with the status the command gave, which must be 0).
bool KilledAt(int at, const std::vector<std::string>& args)
{
    const pid_t child = ::fork();
    if (child == 0) {
        killAt = at;
        platform::ScopedSyscalls seam(KillingSyscalls());
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::RunCli(args, out, err);
        if (status != 0) {
            std::cerr << out.str() << err.str();
        }
        ::_exit(status);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "at call " << at << ": status " << status;
    return false;
}

struct Ran {
    int Status = -1;
    std::string Out;
    std::string Err;
};

Ran RunHere(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.Status = cli::RunCli(args, out, err);
    ran.Out = out.str();
    ran.Err = err.str();
    return ran;
}

// ---- The cases ----

// A song of several chunks of a copy, so that a kill may come in the middle of one.
std::string Song()
{
    test::Mp3File file;
    file.HasV2 = true;
    file.V2Frames = {{"TPE1", "Band"}, {"TIT2", "One"}};
    file.AudioFrames = 800;  // about 330 KiB
    return test::Mp3Bytes(file);
}

struct Case {
    const char* Name;
    const char* Folder;   // the song's: a file system of its own ("music", "other", "fat"), a folder
    const char* From;     // its name
    const char* Target;   // where it goes, the same way; empty: in place
    const char* NewName;
    const char* Key;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

// The folders of a case, in tree/, made anew for each kill (FUSE's FAT driver can't remove a
// folder, and one that only ever grew would fill up), the journals and the settings outside it.
// A case is listed as "from/..." and "to/...". Mounts go when the case ends.
class KillAtEveryStep : public ::testing::TestWithParam<Case> {
public:
    void SetUp() override
    {
        const Case& c = GetParam();
        ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
        for (const std::string system : {"music", "other", "fat"}) {
            if (system != c.Folder && system != c.Target) {
                continue;
            }
            fs::create_directories(temp / ("tree/" + system));
            std::string why;
            if (system == "fat") {
                mounts.push_back(faults::MountFatImage(images / "fat.img", temp / "tree/fat", why));
            } else if (system == "other") {
                mounts.push_back(faults::MountTmpfs(temp / "tree/other", 16 << 20, why));
            }
            if (!mounts.empty() && !mounts.back()) {
                GTEST_SKIP() << why;
            }
        }
        before = {{"from", 'd', 0, ""}, {"from/" + std::string(c.From), 'f', song.size(), test::Sha256(song)}};
        const std::string moved = (InPlace() ? "from/" : "to/") + std::string(c.NewName);
        if (!InPlace()) {
            before.push_back({"to", 'd', 0, ""});
        }
        before = faults::AfterMoves(before, {});
        after = faults::AfterMoves(before, {{"from/" + std::string(c.From), moved}});
    }

    bool InPlace() const { return *GetParam().Target == 0; }
    static void RemoveFiles(const std::string& folder)
    {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            fs::remove(entry.path(), error);
        }
    }
    std::string FromFolder() const { return temp / ("tree/" + std::string(GetParam().Folder) + "/" + std::to_string(round) + "/from"); }
    std::string ToFolder() const { return temp / ("tree/" + std::string(GetParam().Target) + "/" + std::to_string(round) + "/to"); }

    // The song under its old name in folders of their own, no journal and nothing else. The files
    // of the round before go (its folders stay), so that however many calls a command makes, the
    // file systems of 16 MiB don't fill up.
    void Reset()
    {
        fs::remove_all(temp / "state");
        if (round > 0) {
            RemoveFiles(FromFolder());
            if (!InPlace()) {
                RemoveFiles(ToFolder());
            }
        }
        ++round;
        fs::create_directories(FromFolder());
        test::WriteFile(FromFolder() + "/" + GetParam().From, song);
        std::string opcje = "Klucz=" + std::string(GetParam().Key) + "\n";
        if (InPlace()) {
            opcje += "TenSam=1\n";
        } else {
            fs::create_directories(ToFolder());
            opcje += "TenSam=0\nKatalog=" + ToFolder() + "\n";
        }
        test::WriteFile(temp / "Sonikor.ini", "[Opcje]\n" + opcje);
    }

    std::vector<Entry> Tree() const
    {
        std::vector<Entry> entries;
        const auto add = [&](const std::string& folder, const std::string& as) {
            entries.push_back({as, fs::is_directory(folder) ? 'd' : '?', 0, ""});
            for (Entry entry : faults::Listing(folder)) {
                entry.RelativePath = as + "/" + entry.RelativePath;
                entries.push_back(entry);
            }
        };
        add(FromFolder(), "from");
        if (!InPlace()) {
            add(ToFolder(), "to");
        }
        return faults::AfterMoves(entries, {});  // sorted as a listing is
    }

    std::vector<std::string> Rename() const
    {
        return {"rename", "--settings", temp / "Sonikor.ini", FromFolder() + "/" + GetParam().From};
    }

    // After the recovery: the song is under its old name (old) or its new one (made), and the
    // journal says which; there is nothing else, and nothing left to recover.
    void ExpectRecovered(const std::vector<Entry>& old, const std::vector<Entry>& made, bool undo, int at)
    {
        SCOPED_TRACE("killed at call " + std::to_string(at));
        const Ran recovered = RunHere({"recover"});
        EXPECT_EQ(recovered.Status, 0) << recovered.Out << recovered.Err;
        EXPECT_EQ(recovered.Err, "");
        const std::vector<Entry> now = Tree();
        const bool moved = now == made;
        EXPECT_TRUE(moved || now == old) << "after:\n" << faults::Describe(now) << recovered.Out;

        const TRunHistory history;
        std::size_t moves = 0;
        std::size_t undone = 0;
        for (const std::string& name : history.Runs()) {
            TRunRecord run;
            ASSERT_TRUE(history.Read(name, run));
            EXPECT_TRUE(run.Pending.empty()) << name << ": a move begun and not ended";
            moves += run.Moves.size();
            undone += run.UndoneCount();
        }
        if (undo) {
            EXPECT_EQ(moves, 1u);
            EXPECT_EQ(undone, moved ? 1u : 0u) << "the journal says otherwise than the disk";
        } else {
            EXPECT_EQ(moves, moved ? 1u : 0u) << "the journal says otherwise than the disk";
        }
        EXPECT_EQ(RunHere({"recover"}).Out, "") << "something left to recover after a recovery";
    }

    test::TempDir temp;
    test::TempDir images;
    std::vector<std::unique_ptr<faults::ScopedMount>> mounts;
    const std::string song = Song();
    int round = 0;
    std::vector<Entry> before;
    std::vector<Entry> after;
};

// Enough for any move here; a loop that reaches it has failed to end.
constexpr int MostCalls = 2000;

// Runs command, after prepare, killed at its first call, recovers, and checks that the
// song is under one of its names; then the same killed at its second call, and so on, until the
// command runs to its end, which must leave the tree of made.
void KillAtEachCall(KillAtEveryStep& test, const std::function<void()>& prepare,
                    const std::function<std::vector<std::string>()>& command, const std::vector<Entry>& old,
                    const std::vector<Entry>& made, bool undo)
{
    int at = 1;
    for (; at < MostCalls; ++at) {
        prepare();
        if (::testing::Test::HasFatalFailure() || !KilledAt(at, command())) {
            break;
        }
        test.ExpectRecovered(old, made, undo, at);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(at, 5) << "too few calls: the kills began after the move";
    EXPECT_LT(at, MostCalls);
    EXPECT_EQ(test.Tree(), made) << "the command that was not killed";
}

TEST_P(KillAtEveryStep, RenameThenRecover)
{
    KillAtEachCall(*this, [&] { Reset(); }, [&] { return Rename(); }, before, after, false);
}

TEST_P(KillAtEveryStep, UndoThenRecover)
{
    const auto renamed = [&] {
        Reset();
        const Ran ran = RunHere(Rename());
        ASSERT_EQ(ran.Status, 0) << ran.Err;
        ASSERT_EQ(Tree(), after);
    };
    KillAtEachCall(*this, renamed, [] { return std::vector<std::string>{"undo"}; }, after, before, true);
}

INSTANTIATE_TEST_SUITE_P(Moves, KillAtEveryStep,
                         ::testing::Values(Case{"InPlace", "music", "a.mp3", "", "One.mp3", "%2"},
                                           Case{"ToAnotherFileSystem", "music", "a.mp3", "other", "Band - One.mp3",
                                                "%1 - %2"},
                                           Case{"LetterCaseOnFat", "fat", "one.mp3", "", "One.mp3", "%2"},
                                           Case{"IntoFat", "music", "a.mp3", "fat", "Band - One.mp3", "%1 - %2"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sonikor
