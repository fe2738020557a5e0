// The same faults through the companion program, and the companion killed in the middle of a
// move across file systems.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/Mp3Builder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using faults::Entry;

// Starts sonikor-cli with args, its output into files of folder.
pid_t Start(const std::string& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), SONIKOR_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

struct Output {
    int Status = -1;
    std::string Out;
    std::string Err;
};

Output RunCli(const std::string& folder, const std::vector<std::string>& args)
{
    const pid_t pid = Start(folder, args);
    EXPECT_GT(pid, 0) << "cannot start " << SONIKOR_CLI;
    Output output;
    if (pid > 0) {
        const int status = Wait(pid);
        output.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    output.Out = test::ReadFile(folder + "/out");
    output.Err = test::ReadFile(folder + "/err");
    return output;
}

std::vector<Entry> Moved(std::vector<Entry> entries, const std::map<std::string, std::string>& moves)
{
    for (Entry& entry : entries) {
        if (const auto move = moves.find(entry.RelativePath); move != moves.end()) {
            entry.RelativePath = move->second;
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.RelativePath < b.RelativePath; });
    return entries;
}

std::string Json(const std::string& from, const std::string& to, bool moved, const char* reason = nullptr)
{
    std::string line = "{\"from\": \"" + from + "\", \"to\": \"" + to + "\", \"moved\": " + (moved ? "true" : "false");
    if (reason) {
        line += ", \"reason\": \"" + std::string(reason) + "\"";
    }
    return line + "}\n";
}

TEST(CliFaults, RenameKeepsEveryFileAndTheDryRunForetellsIt)
{
    test::TempDir work;  // the settings and the output, outside the music tree
    test::TempDir music;
    test::WriteFile(work / "Sonikor.ini", "[Opcje]\nKlucz=%1 - %2\n");
    test::WriteFile(music / "a.mp3", test::TaggedMp3("Band", "Song", "1"));
    test::WriteFile(music / "b.mp3", test::TaggedMp3("Band", "Song", "2"));
    test::WriteFile(music / "c.mp3", test::TaggedMp3("Band", "Taken", "3"));
    test::WriteFile(music / "Band - Taken.mp3", "not in the list");
    const std::vector<std::string> args = {"rename", "--settings", work / "Sonikor.ini", "--json",
                                           music / "a.mp3", music / "b.mp3", music / "c.mp3"};
    const std::string expected = Json(music / "c.mp3", music / "Band - Taken.mp3", false, "target exists") +
                                 Json(music / "b.mp3", music / "Band - Song.mp3", true) +
                                 Json(music / "a.mp3", music / "Band - Song.mp3", false, "target exists");
    const std::vector<Entry> before = faults::Listing(music.Path());

    std::vector<std::string> dryRun = args;
    dryRun.insert(dryRun.begin() + 1, "--dry-run");
    const Output simulated = RunCli(work.Path(), dryRun);
    EXPECT_EQ(simulated.Status, 1) << simulated.Err;
    EXPECT_EQ(simulated.Out, expected);
    EXPECT_EQ(faults::Listing(music.Path()), before);

    const Output real = RunCli(work.Path(), args);
    EXPECT_EQ(real.Status, 1) << real.Err;
    EXPECT_EQ(real.Out, expected);
    const std::vector<Entry> after = faults::Listing(music.Path());
    EXPECT_EQ(after, Moved(before, {{"b.mp3", "Band - Song.mp3"}})) << faults::Describe(after);

    // A key naming a folder that doesn't exist: nothing moves, nothing is created.
    const Output missing = RunCli(work.Path(), {"rename", "--settings", work / "Sonikor.ini", "--key", "nosuch/%2",
                                                music / "a.mp3", music / "c.mp3"});
    EXPECT_EQ(missing.Status, 1) << missing.Err;
    EXPECT_EQ(faults::Listing(music.Path()), after);
    EXPECT_EQ(test::ReadFile(work / "Sonikor.ini"), "[Opcje]\nKlucz=%1 - %2\n");
}

// A folder on a file system other than the temporary folder's: a tmpfs of its own where it can
// be mounted, else one under /dev/shm.
struct OtherFileSystem {
    test::TempDir MountPoint;
    std::unique_ptr<faults::ScopedMount> Mount;
    std::string Folder;
    std::string Why;

    explicit OtherFileSystem(std::uint64_t bytes)
    {
        Mount = faults::MountTmpfs(MountPoint.Path(), bytes, Why);
        if (Mount) {
            Folder = MountPoint.Path();
            return;
        }
        char pattern[] = "/dev/shm/sonikor-faults-XXXXXX";
        if (::mkdtemp(pattern)) {
            Folder = pattern;
            Why.clear();
        }
    }
    ~OtherFileSystem()
    {
        Mount.reset();
        if (!Folder.empty() && Folder != MountPoint.Path()) {
            std::error_code ec;
            fs::remove_all(Folder, ec);
        }
    }
};

std::vector<std::string> TemporariesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".sonikor-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

std::uint64_t SizeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Killed while the copy runs, the companion leaves the source whole and nothing under the new
// name; only its temporary file stays behind (nothing can remove it once the process is gone).
TEST(CliFaults, KilledInTheMiddleOfAMoveAcrossFileSystems)
{
    constexpr std::uint64_t Size = 1536ull << 20;
    test::TempDir source;
    OtherFileSystem target(Size + (64ull << 20));
    if (target.Folder.empty()) {
        GTEST_SKIP() << "no second file system: " << target.Why << "; no /dev/shm either";
    }
    struct stat a {};
    struct stat b {};
    ASSERT_EQ(::stat(source.Path().c_str(), &a), 0);
    ASSERT_EQ(::stat(target.Folder.c_str(), &b), 0);
    if (a.st_dev == b.st_dev || !faults::CrossesFileSystems(source.Path(), target.Folder)) {
        GTEST_SKIP() << source.Path() << " and " << target.Folder << " are one file system";
    }
    struct statvfs space {};
    if (::statvfs(target.Folder.c_str(), &space) != 0 ||
        static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < Size + (64ull << 20)) {
        GTEST_SKIP() << target.Folder << " has no room for a " << (Size >> 20) << " MiB copy";
    }

    const std::string file = source / "big.mp3";
    faults::WriteSparseFile(file, Size, {{0, "start"}, {Size / 2, "middle"}, {Size - 3, "end"}});
    const std::string digest = faults::FileDigest(file);
    test::WriteFile(source / "Sonikor.ini", "[Opcje]\nTenSam=0\nKatalog=" + target.Folder + "\n");
    const std::string finalName = target.Folder + "/big.mp3";

    const pid_t pid = Start(source.Path(), {"rename", "--settings", source / "Sonikor.ini", file});
    ASSERT_GT(pid, 0);
    // Kill it once its temporary file is there and growing.
    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::uint64_t seen = 0;
    while (!killed && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : TemporariesIn(target.Folder)) {
            const std::uint64_t size = SizeOf(target.Folder + "/" + name);
            if (seen > 0 && size > seen && size < Size) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
            seen = std::max(seen, size);
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            break;  // it finished first
        }
        const timespec pause{0, 200000};
        ::nanosleep(&pause, nullptr);
    }
    if (!killed) {
        ::kill(pid, SIGKILL);
    }
    const int status = Wait(pid);

    EXPECT_EQ(SizeOf(file), Size);
    EXPECT_EQ(faults::FileDigest(file), digest);
    if (fs::exists(finalName)) {
        EXPECT_EQ(SizeOf(finalName), Size) << "a file under the final name must be whole";
        EXPECT_EQ(faults::FileDigest(finalName), digest);
    }
    if (!killed) {
        GTEST_SKIP() << "the move ended before it could be killed (status " << status << ")";
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(fs::exists(finalName)) << "killed mid-copy, yet the final name exists";
    EXPECT_EQ(TemporariesIn(target.Folder).size(), 1u);  // the expected leftover
}

}  // namespace
}  // namespace sonikor
