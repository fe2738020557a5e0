// The same faults through the companion program, and the companion killed in the middle of a
// move across file systems.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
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
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/Mp3Builder.h"

// Runs sonikor-cli as a child process and judges it from outside: by its exit status, by the text
// it printed, and by folder listings taken before and after. RunCli covers the usual path: Start
// spawns the child with its output redirected into files, Wait collects its status, and the files
// are read back. Tests that must act on a living child call Start themselves, pass the pid to
// WhenTheCopyGrows, and then Wait. The child gets this process's environment through environ, so
// the last XDG_STATE_HOME set here decides which journals a run sees, and its order against the
// making of fixtures matters. Tests that need a mount or a second file system skip themselves
// where there is none.
extern char** environ;

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using faults::Entry;

// Where the companion's standard output goes.
enum class StandardOutput { File, Closed, Full, BrokenPipe };

// Starts sonikor-cli with args, its output into files of folder (or as asked); standard input from
// the file input when one is named, standard error to errorFd when one is given.
pid_t Start(const std::string& folder, std::vector<std::string> args, StandardOutput output = StandardOutput::File,
            const std::string& input = {}, int errorFd = -1)
{
    // The program's own path becomes argv[0] and is also what posix_spawn opens. It isn't searched
    // for in PATH, so SONIKOR_CLI has to be a usable path. The insertion comes before the pointers
    // are taken below, since it moves the strings.
    args.insert(args.begin(), SONIKOR_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument array must end with a null pointer. The other pointers lead into args, which is
    // this function's own copy and outlives the spawn.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The value -1 means that no pipe was made. The close after the spawn relies on it.
    int pipeEnds[2] = {-1, -1};
    switch (output) {
    case StandardOutput::File:
        // The file actions are carried out in the child, in the order they are added, so the
        // test's own descriptors stay as they are. O_TRUNC matters because several runs share one
        // folder: a shorter output must not keep the tail of the one before.
        posix_spawn_file_actions_addopen(&actions, 1, (folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case StandardOutput::Closed:
        // The child starts with no descriptor 1 at all, which differs from one that opens well and
        // fails on writing.
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case StandardOutput::Full:
        // /dev/full can be opened like a normal file, but writing to it fails with ENOSPC, so a
        // full disk is had without filling one.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case StandardOutput::BrokenPipe:
        // A pipe whose reader is gone before the first line, as after `| head -0`.
        if (::pipe(pipeEnds) == 0) {
            ::close(pipeEnds[0]);
            // The read end was closed before the spawn, so neither process holds it and the
            // child's first write meets a broken pipe. Were it still open in either one, the write
            // would succeed.
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        }
        break;
    }
    if (errorFd >= 0) {
        // The descriptor still belongs to the caller, who closes it; the child gets a duplicate as
        // its descriptor 2.
        posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, (folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!input.empty()) {
        // With no input named, the child shares the standard input of the test program.
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    }
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno. After a failure the content
    // of pid can't be relied on, so it is put back to -1, the value callers test with pid > 0.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The test's own write end goes once the child has its copy, and also when the spawn failed,
    // so that repeated runs don't use up descriptors.
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    // For the other kinds the child writes no "out" file. An empty one is put there so that RunCli
    // reads an empty text and not the output of an earlier run in the same folder.
    if (output != StandardOutput::File) {
        test::WriteFile(folder + "/out", "");
    }
    return pid;
}

// Returns the raw wait status, to be taken apart with WIFEXITED, WIFSIGNALED and the like. It
// reaps the child, so call it once for a pid that Start returned, and send no signal to that pid
// afterwards: the number may then belong to another process.
int Wait(pid_t pid)
{
    int status = 0;
    // A signal arriving in the test process can interrupt the wait; that isn't the child's end, so
    // the wait is taken up again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// What one finished run left behind. Status is the exit code, or -1 when the program couldn't be
// started or was ended by a signal.
struct Output {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the program to its end and returns its status and texts. The texts are copied out of
// folder/out and folder/err, which the next run in that folder overwrites, so results of several
// runs can be held side by side and compared.
Output RunCli(const std::string& folder, const std::vector<std::string>& args,
              StandardOutput outputKind = StandardOutput::File, const std::string& input = {})
{
    const pid_t pid = Start(folder, args, outputKind, input);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // Output can't do. Hence the separate check of pid below.
    EXPECT_GT(pid, 0) << "cannot start " << SONIKOR_CLI;
    Output output;
    if (pid > 0) {
        const int status = Wait(pid);
        // A run ended by a signal is folded into -1 here. Tests that need to know which signal it
        // was call Start and Wait and look at the raw status.
        output.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    output.Out = test::ReadFile(folder + "/out");
    output.Err = test::ReadFile(folder + "/err");
    return output;
}

// Builds the line that rename --json is expected to print for one file. For example, from
// "/m/a.mp3" to "/m/b.mp3" with moved true it gives {"Path": "/m/a.mp3", "Target": "/m/b.mp3",
// "Status": "moved"} and a line end. The paths go in unescaped, so pass names that need no
// escaping in JSON.
std::string Json(const std::string& from, const std::string& to, bool moved, const char* reason = nullptr,
                 const char* code = nullptr)
{
    std::string line = "{\"Path\": \"" + from + "\", \"Target\": \"" + to + "\", \"Status\": \"" +
                       (moved ? "moved" : "stays") + "\"";
    // Give reason and code together or neither: code is turned into a string without a check of
    // its own, which a null pointer doesn't allow.
    if (reason) {
        line += ", \"Reason\": \"" + std::string(reason) + "\", \"Code\": \"" + std::string(code) + "\"";
    }
    return line + "}\n";
}

// Two clashes in one run: c.mp3 wants a name held by a file outside the list, while a.mp3 and
// b.mp3 want the same new name. The dry run has to foresee the second clash too, though at that
// time the name is still free on the disk.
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
    // Rows are handled from the last argument to the first. So c.mp3 comes first and stays, b.mp3
    // takes "Band - Song.mp3", and a.mp3 then finds that name gone. Status 1 below means that not
    // everything was renamed.
    const std::string expected = Json(music / "c.mp3", music / "Band - Taken.mp3", false, "target exists", "target-exists") +
                                 Json(music / "b.mp3", music / "Band - Song.mp3", true) +
                                 Json(music / "a.mp3", music / "Band - Song.mp3", false, "target exists", "target-exists");
    const std::vector<Entry> before = faults::Listing(music.Path());

    std::vector<std::string> dryRun = args;
    // Options go in at begin() + 1, right after the command word, giving rename --dry-run
    // --settings and so on. The other tests that add an option to a ready list do the same.
    dryRun.insert(dryRun.begin() + 1, "--dry-run");
    const Output simulated = RunCli(work.Path(), dryRun);
    EXPECT_EQ(simulated.Status, 1) << simulated.Err;
    EXPECT_EQ(simulated.Out, expected);
    EXPECT_EQ(faults::Listing(music.Path()), before);

    const Output real = RunCli(work.Path(), args);
    EXPECT_EQ(real.Status, 1) << real.Err;
    EXPECT_EQ(real.Out, expected);
    const std::vector<Entry> after = faults::Listing(music.Path());
    // AfterMoves takes the listing from before and a map of old to new names and gives the listing
    // to expect. Comparing whole listings also catches a file that was lost, changed or left over,
    // which a look at the new name alone would miss.
    EXPECT_EQ(after, faults::AfterMoves(before, {{"b.mp3", "Band - Song.mp3"}})) << faults::Describe(after);

    // A key naming a folder that doesn't exist: nothing moves, nothing is created.
    const Output missing = RunCli(work.Path(), {"rename", "--settings", work / "Sonikor.ini", "--key", "nosuch/%2",
                                                music / "a.mp3", music / "c.mp3"});
    EXPECT_EQ(missing.Status, 1) << missing.Err;
    EXPECT_EQ(faults::Listing(music.Path()), after);
    // The --key of the command line counts for that run; the settings file must keep the key it
    // had.
    EXPECT_EQ(test::ReadFile(work / "Sonikor.ini"), "[Opcje]\nKlucz=%1 - %2\n");
}

// Onto a FAT image: a name FAT refuses is reported, by the dry run and the real run alike, with
// the file system's name; with --portable-names the file moves onto it whole.
TEST(TargetNames, OntoAFatImageTheRefusedNameIsReportedAndPortableNamesMoveTheFileWhole)
{
    test::TempDir work;  // the settings and the output, outside the tree that is checked
    test::TempDir images;
    test::TempDir tree;
    fs::create_directories(tree / "fat");
    std::string why;
    // The mount is declared after the temporary folders, so it is destroyed before them: the image
    // is unmounted before the folder it sits on is removed.
    const auto mount = faults::MountFatImage(images / "fat.img", tree / "fat", why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    // The message carries the file system's name as the system reports it, which depends on how
    // the image came to be mounted.
    const std::string fileSystem = mount->ViaFuse() ? "fuse.fusefat" : "vfat";
    test::WriteFile(tree / "music/a.mp3", test::TaggedMp3("Band", "What: Why?"));
    // The operator / binds tighter than +, so tree / "fat" is put together first and the line end
    // is added to the finished path. Many expected texts below lean on this, some with the rest of
    // the text inside the literal: music / "a.mp3 -> " is the path followed by the arrow.
    test::WriteFile(work / "Sonikor.ini", "[Opcje]\nKlucz=%1 - %2\nTenSam=0\nKatalog=" + tree / "fat" + "\n");
    const std::vector<std::string> rename = {"rename", "--settings", work / "Sonikor.ini", tree / "music/a.mp3"};
    // The title "What: Why?" holds two characters in question, ':' and '?'. The message is
    // expected to name the first one.
    const std::string reason = "not allowed on " + fileSystem + ": ':'";
    const std::vector<Entry> before = faults::Listing(tree.Path());

    std::vector<std::string> dryRun = rename;
    dryRun.insert(dryRun.begin() + 1, "--dry-run");
    const Output foretold = RunCli(work.Path(), dryRun);
    const Output refused = RunCli(work.Path(), rename);
    EXPECT_EQ(foretold.Status, 1) << foretold.Err;
    EXPECT_EQ(refused.Status, 1) << refused.Err;
    EXPECT_NE(refused.Out.find(reason), std::string::npos) << refused.Out;
    // Neither run moved anything, so both saw the same folders and their outputs must agree to the
    // letter.
    EXPECT_EQ(foretold.Out, refused.Out);
    EXPECT_EQ(faults::Listing(tree.Path()), before);

    std::vector<std::string> portable = rename;
    portable.insert(portable.begin() + 1, "--portable-names");
    const Output moved = RunCli(work.Path(), portable);
    EXPECT_EQ(moved.Status, 0) << moved.Out << moved.Err;
    // With portable names ':' and '?' each turn into '_', so "What: Why?" becomes "What_ Why_".
    // The listing covers the whole tree, the mounted image included, so it shows both that the
    // source is gone and that the target has its content.
    EXPECT_EQ(faults::Listing(tree.Path()), faults::AfterMoves(before, {{"music/a.mp3", "fat/Band - What_ Why_.mp3"}}));
}

// Onto a FAT stick mounted through fusefat, whose driver takes ASCII names only: a Polish name is
// refused, and with --portable-names its letters lose their diacritics, as the dry run foretells,
// and the file moves whole.
TEST(TargetNames, OntoAnAsciiOnlyFatImagePortableNamesSpellTheLettersInAscii)
{
    test::TempDir work;
    test::TempDir images;
    test::TempDir tree;
    fs::create_directories(tree / "fat");
    std::string why;
    const auto mount = faults::MountFatImage(images / "fat.img", tree / "fat", why, true);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    const std::string song = tree / "music/Zażółć gęślą jaźń.mp3";  // no tag: the name is its suggestion
    test::WriteFile(song, test::Mp3Bytes({}));
    // The digest is taken now because the source won't be there to compare with after the move.
    const std::string digest = faults::FileDigest(song);
    test::WriteFile(work / "Sonikor.ini", "[Opcje]\nTenSam=0\nKatalog=" + tree / "fat" + "\n");
    const std::vector<std::string> rename = {"rename", "--settings", work / "Sonikor.ini", song};
    const std::vector<Entry> before = faults::Listing(tree.Path());

    const Output refused = RunCli(work.Path(), rename);
    EXPECT_EQ(refused.Status, 1);
    // In "Zażółć" the letters Z and a are ASCII, so 'ż' is the first one refused and the one the
    // message shows.
    EXPECT_EQ(refused.Out, song + " -> " + tree / "fat/Zażółć gęślą jaźń.mp3" +
                               " (stays: not allowed on fuse.fusefat: 'ż' (it takes ASCII characters only))\n");
    EXPECT_EQ(faults::Listing(tree.Path()), before);

    std::vector<std::string> portable = rename;
    portable.insert(portable.begin() + 1, "--portable-names");
    // Made from portable and not from rename, so the forecast runs under the same naming rules as
    // the real move that follows.
    std::vector<std::string> dryRun = portable;
    dryRun.insert(dryRun.begin() + 1, "--dry-run");
    const Output foretold = RunCli(work.Path(), dryRun);
    EXPECT_EQ(foretold.Status, 0) << foretold.Err;
    // Letter by letter: ż gives z, ó gives o, ł gives l and ć gives c, so "Zażółć" becomes
    // "Zazolc". Likewise "gęślą jaźń" becomes "gesla jazn".
    EXPECT_EQ(foretold.Out, song + " -> " + tree / "fat/Zazolc gesla jazn.mp3\n");
    EXPECT_EQ(faults::Listing(tree.Path()), before);
    const Output moved = RunCli(work.Path(), portable);
    EXPECT_EQ(moved.Status, 0) << moved.Err;
    EXPECT_EQ(moved.Out, foretold.Out);
    EXPECT_FALSE(fs::exists(song));
    EXPECT_EQ(faults::FileDigest(tree / "fat/Zazolc gesla jazn.mp3"), digest) << "the file moved whole";
}

// A folder on a file system other than the temporary folder's: a tmpfs of its own where it can
// be mounted, else one under /dev/shm.
struct OtherFileSystem {
    test::TempDir MountPoint;
    std::unique_ptr<faults::ScopedMount> Mount;
    // Stays empty when neither way gave a folder; Why then says what stood in the way of the
    // mount. WhyNoCopyAcross tests for the empty value first, so ask it before using Folder.
    std::string Folder;
    std::string Why;

    // bytes is the size asked for the tmpfs. It has no effect on the folder under /dev/shm, which
    // shares whatever room is there, so the free space has to be checked separately.
    explicit OtherFileSystem(std::uint64_t bytes)
    {
        Mount = faults::MountTmpfs(MountPoint.Path(), bytes, Why);
        if (Mount) {
            Folder = MountPoint.Path();
            return;
        }
        // A writable array and not a pointer to a literal: mkdtemp replaces the X characters in
        // place with the name it made.
        char pattern[] = "/dev/shm/sonikor-faults-XXXXXX";
        if (::mkdtemp(pattern)) {
            Folder = pattern;
            Why.clear();
        }
    }
    ~OtherFileSystem()
    {
        // The unmount comes first, since MountPoint is removed as a member after this body ends,
        // and a folder that is still mounted on can't be removed. The folder under /dev/shm has no
        // such owner and is deleted here.
        Mount.reset();
        if (!Folder.empty() && Folder != MountPoint.Path()) {
            // With an error code remove_all doesn't throw for file system errors, which in a
            // destructor would end the test program.
            std::error_code ec;
            fs::remove_all(Folder, ec);
        }
    }
};

// Looks at the names directly in folder, not in folders below it. A folder that can't be opened
// gives an empty list, the same answer as a folder with no temporaries.
std::vector<std::string> TemporariesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (faults::IsTemporaryName(name)) {
            names.push_back(name);
        }
    }
    return names;
}

// Takes the size of the name itself, without following a symbolic link. A missing file gives 0, so
// compare the result with a size above 0.
std::uint64_t SizeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Why a copy of size bytes from source to target can't be tried here, or empty when it can.
std::string WhyNoCopyAcross(const std::string& source, const OtherFileSystem& target, std::uint64_t size)
{
    // The cases are tried in this order because the later ones need a folder to look at. The
    // returned text becomes the reason of GTEST_SKIP.
    if (target.Folder.empty()) {
        return "no second file system: " + target.Why + "; no /dev/shm either";
    }
    struct stat a {};
    struct stat b {};
    // A rename within one file system copies nothing, so there would be no moment at which to
    // interrupt it. The device numbers must differ, and CrossesFileSystems has to agree. A failed
    // stat counts as no crossing as well.
    if (::stat(source.c_str(), &a) != 0 || ::stat(target.Folder.c_str(), &b) != 0 || a.st_dev == b.st_dev ||
        !faults::CrossesFileSystems(source, target.Folder)) {
        return source + " and " + target.Folder + " are one file system";
    }
    struct statvfs space {};
    // Counts the blocks open to ordinary users and asks for 64 MiB beyond the copy: a copy of 1536
    // MiB needs 1600 MiB free. Exactly that much is enough, which is what the tests ask of
    // OtherFileSystem. The cast comes before the multiplication so that the product is formed in
    // 64 bits.
    if (::statvfs(target.Folder.c_str(), &space) != 0 ||
        static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < size + (64ull << 20)) {
        return target.Folder + " has no room for a " + std::to_string(size >> 20) + " MiB copy";
    }
    return {};
}

// The size of the copy that process pid is writing into folder (under a temporary name, or
// without a name at all), or 0 while there is none.
std::uint64_t CopyBeingWritten(pid_t pid, const std::string& folder)
{
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(descriptors, ec)) {
        const std::string file = fs::read_symlink(entry.path(), ec).string();
        // rfind with position 0 asks whether the text starts with the folder. The slash keeps a
        // neighbour out: with folder /dev/shm/x a file under /dev/shm/x2 doesn't match.
        if (!ec && file.rfind(folder + "/", 0) == 0) {
            struct stat info {};
            // stat goes through the /proc link to the open file itself, so it works when the path
            // shown by the link doesn't exist. The check for a regular file passes over an open
            // folder.
            if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                return static_cast<std::uint64_t>(info.st_size);
            }
        }
    }
    return 0;
}

// Calls act once the copy into folder is there and growing, below size. False when the process
// ended first or 30 s went by; the process is left to be waited for either way.
bool WhenTheCopyGrows(pid_t pid, const std::string& folder, std::uint64_t size, const std::function<void()>& act)
{
    // The steady clock isn't moved by changes of the system time, so the wait can't be cut short
    // or drawn out by one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::uint64_t seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::uint64_t now = CopyBeingWritten(pid, folder);
        // Two readings are needed to tell growth. With readings of 0, 4, 4 and 9 MiB, act runs at
        // the fourth: the second has nothing to compare with and the third shows no growth. A file
        // already at full size doesn't count, as the copying may be over.
        if (seen > 0 && now > seen && now < size) {
            act();
            return true;
        }
        seen = std::max(seen, now);
        siginfo_t info {};
        // WNOWAIT looks at the ended child without reaping it, so that the caller's Wait still
        // gets its status. With WNOHANG the call also returns 0 while the child runs; si_pid then
        // remains 0 and tells the two apart.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            return false;  // it finished first
        }
        // 200000 ns is 0.2 ms: short enough to catch the copy halfway without spinning.
        const timespec pause{0, 200000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// Killed while the copy runs, the companion leaves the source whole and nothing in the target
// folder: the copy has no name on a file system that has files without one. Recovery then ends
// the move the journal shows begun, and nothing is left to recover.
TEST(CliFaults, KilledInTheMiddleOfAMoveAcrossFileSystems)
{
    // 1536 MiB, large enough for the copy to be seen growing before it ends. The target gets 64
    // MiB more than that, the margin WhyNoCopyAcross asks for.
    constexpr std::uint64_t Size = 1536ull << 20;
    test::TempDir source;
    OtherFileSystem target(Size + (64ull << 20));
    if (const std::string why = WhyNoCopyAcross(source.Path(), target, Size); !why.empty()) {
        GTEST_SKIP() << why;
    }

    const std::string file = source / "big.mp3";
    // The marks sit at the start, in the middle and in the last three bytes, "end" being three
    // characters long. A copy cut short or missing a part therefore has another digest, while the
    // holes between the marks keep the source cheap to make.
    faults::WriteSparseFile(file, Size, {{0, "start"}, {Size / 2, "middle"}, {Size - 3, "end"}});
    const std::string digest = faults::FileDigest(file);
    test::WriteFile(source / "Sonikor.ini", "[Opcje]\nTenSam=0\nKatalog=" + target.Folder + "\n");
    const std::string finalName = target.Folder + "/big.mp3";

    const pid_t pid = Start(source.Path(), {"rename", "--settings", source / "Sonikor.ini", file});
    ASSERT_GT(pid, 0);
    const bool killed = WhenTheCopyGrows(pid, target.Folder, Size, [pid] { ::kill(pid, SIGKILL); });
    // Covers the 30 s limit, after which the child may still be running and Wait would block. If
    // it has ended already it hasn't been reaped yet, so the pid is still its own and the signal
    // does nothing.
    if (!killed) {
        ::kill(pid, SIGKILL);
    }
    const int status = Wait(pid);

    EXPECT_EQ(SizeOf(file), Size);
    EXPECT_EQ(faults::FileDigest(file), digest);
    // The final name may be there when the move was finished before the signal arrived. That is
    // allowed, provided the file under it is complete. These checks come before the skip below, so
    // they hold for a run that wasn't interrupted too.
    if (fs::exists(finalName)) {
        EXPECT_EQ(SizeOf(finalName), Size) << "a file under the final name must be whole";
        EXPECT_EQ(faults::FileDigest(finalName), digest);
    }
    if (!killed) {
        GTEST_SKIP() << "the move ended before it could be killed (status " << status << ")";
    }
    // Here the signal was sent while the copy was below its full size, so the stricter rules
    // apply: death by signal and an empty target folder.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(faults::Listing(target.Folder), std::vector<Entry>{}) << "killed mid-copy, something has a name";

    const Output recovered = RunCli(source.Path(), {"recover"});
    EXPECT_EQ(recovered.Status, 0) << recovered.Err;
    EXPECT_EQ(recovered.Out, file + ": keeps its old name (the move to " + finalName + " was cut off)\n");
    // The first recovery must have settled the journal's entry. Otherwise the same line would come
    // out again.
    EXPECT_EQ(RunCli(source.Path(), {"recover"}).Out, "") << "recovered twice";
    EXPECT_EQ(faults::FileDigest(file), digest);
}

// The report cases: the settings and the output in a work folder, the songs in a music folder.
struct Companion {
    test::TempDir work;
    test::TempDir music;
    std::string Ini() const { return work / "Sonikor.ini"; }
    // Builds the settings after work and music exist, as members are made before this body. The
    // variable holds for the whole test process and reaches the children through the environment,
    // so with several fixtures the latest one decides. A test that wants another state folder must
    // set it after making its fixture.
    explicit Companion(const std::string& opcje = "Klucz=%1 - %2\n")
    {
        Settings(opcje);
        ::setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);  // the journals of its runs
    }
    // Writes the settings file anew with the [Opcje] heading in front, so pass the lines below
    // that heading, each with its line end. Keys set earlier and not repeated are gone.
    void Settings(const std::string& opcje) const { test::WriteFile(Ini(), "[Opcje]\n" + opcje); }
    // args[0] is the command; the settings file goes right after it.
    Output Run(std::vector<std::string> args, StandardOutput outputKind = StandardOutput::File,
               const std::string& input = {}) const
    {
        // For example rename a.mp3 becomes rename --settings <ini> a.mp3. args must not be empty,
        // since the insertion point lies after its first element.
        args.insert(args.begin() + 1, {"--settings", Ini()});
        return RunCli(work.Path(), args, outputKind, input);
    }
    // The commands that read no settings: undo and runs.
    Output RunPlain(const std::vector<std::string>& args) const { return RunCli(work.Path(), args); }
};

// Runs with the current folder changed for their time.
class InFolder {
public:
    // The old folder is stored by the initializer, before the body changes it. A child started
    // meanwhile inherits the new one, which is what makes bare file names work as its arguments.
    explicit InFolder(const std::string& folder) : saved(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(saved); }
    // A copy would switch the folder back a second time, at the end of its own life, so copying is
    // ruled out.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path saved;
};

// Goes through the ways an input can be unusable. Status 1 means that part of the work was done or
// a path was missing; status 2 means that the command was refused before it touched a file.
TEST(CliFaults, APathOrSettingsFileThatCantBeUsedIsNeverSilent)
{
    Companion companion;
    const test::TempDir& music = companion.music;
    test::WriteFile(music / "a.mp3", test::TaggedMp3("Band", "Song"));
    const std::vector<Entry> before = faults::Listing(music.Path());

    // Each missing path is named; the files that are there are renamed, and the status says not all was done.
    const Output missing = companion.Run({"rename", music / "nosuch.mp3", music / "a.mp3", music / "typo.mp"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "sonikor-cli: " + music / "nosuch.mp3" + ": no such file or folder\n" +
                               "sonikor-cli: " + music / "typo.mp" + ": no such file or folder\n" +
                               "sonikor-cli: 1 renamed\n");
    EXPECT_EQ(missing.Out, music / "a.mp3" + " -> " + music / "Band - Song.mp3\n");
    const Output suggested = companion.Run({"suggest", music / "nosuch"});
    EXPECT_EQ(suggested.Status, 1);
    EXPECT_EQ(suggested.Err, "sonikor-cli: " + music / "nosuch" + ": no such file or folder\n");
    // Puts the file back under its first name, so that the listing in before holds again for the
    // cases below.
    std::filesystem::rename(music / "Band - Song.mp3", music / "a.mp3");

    // A settings file that can't be read: a message and status 2 before anything moves.
    ASSERT_EQ(::mkfifo((companion.work / "fifo.ini").c_str(), 0644), 0);
    // The FIFO exists but has no writer, so a program that simply opened it for reading would hang
    // instead of giving a message. The third case is a folder where a file belongs.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {companion.work / "missing.ini", ": no such file"},
        {companion.work / "fifo.ini", ": can't be read"},
        {companion.work.Path(), ": is a folder, not a settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Calls RunCli directly because Companion::Run would add its own good --settings in front
        // of the one under test.
        const Output refused = RunCli(companion.work.Path(), {"rename", "--settings", c.path, music / "a.mp3"});
        EXPECT_EQ(refused.Status, 2);
        EXPECT_EQ(refused.Err, "sonikor-cli: --settings " + c.path + c.message + "\n");
        EXPECT_EQ(refused.Out, "");
        EXPECT_EQ(faults::Listing(music.Path()), before);
    }

    // "--" ends the options: a file whose name looks like one is a path after it, and an unknown
    // option before it.
    test::WriteFile(music / "--dry-run.mp3", test::TaggedMp3("Dash", "Name"));
    // Without a folder in front, the name itself begins with dashes, which is the point of this
    // part. Declared after companion, the guard returns to the old folder before the music folder
    // is removed.
    const InFolder inMusic(music.Path());
    const Output unknown = companion.Run({"rename", "--dry-run.mp3"});
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_NE(unknown.Err.find("unknown option '--dry-run.mp3'"), std::string::npos) << unknown.Err;
    EXPECT_TRUE(fs::exists(music / "--dry-run.mp3"));
    const Output afterDashes = companion.Run({"rename", "--", "--dry-run.mp3"});
    EXPECT_EQ(afterDashes.Status, 0) << afterDashes.Err;
    EXPECT_EQ(afterDashes.Out, "--dry-run.mp3 -> Dash - Name.mp3\n");
    EXPECT_TRUE(fs::exists(music / "Dash - Name.mp3"));
}

TEST(CliFaults, NoTagValueIsAFolderStep)
{
    Companion companion;
    const test::TempDir& music = companion.music;
    test::WriteFile(music / "in/up.mp3", test::TaggedMp3("..", "escaped", "1"));
    test::WriteFile(music / "in/here.mp3", test::TaggedMp3(".", "stayed", "2"));
    // The folders have to exist beforehand, because a key that names a missing folder moves
    // nothing.
    fs::create_directories(music / "out/__");
    fs::create_directories(music / "out/_");
    companion.Settings("Klucz=%1/%2\nTenSam=0\nKatalog=" + music / "out" + "\n");

    const Output result = companion.Run({"rename", music / "in"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    // The value ".." became "__" and "." became "_": folders of the key, inside the target folder.
    EXPECT_TRUE(fs::exists(music / "out/__/escaped.mp3"));
    EXPECT_TRUE(fs::exists(music / "out/_/stayed.mp3"));
    // The places where the files would land if the values were taken as folder steps:
    // out/../escaped.mp3 is music/escaped.mp3, and out/./stayed.mp3 is out/stayed.mp3.
    EXPECT_FALSE(fs::exists(music / "escaped.mp3"));
    EXPECT_FALSE(fs::exists(music / "out/stayed.mp3"));
}

// The companion makes the suggestions itself, so "use Sugeruj nazwy first" would point at nothing:
// the message names the file whose name came out empty, and nothing moves.
TEST(CliFaults, AnEmptySuggestionNamesItsFileAndNothingMoves)
{
    Companion companion;
    const test::TempDir& music = companion.music;
    test::WriteFile(music / "a.mp3", test::TaggedMp3("Band", "Song"));
    test::WriteFile(music / "b.mp3", test::TaggedMp3("", "Untitled"));
    // The key uses the artist alone, and the empty Artysta= takes away the default for a missing
    // one. So b.mp3 with its empty artist tag ends up with no name, while a.mp3 would become
    // "Band".
    companion.Settings("Klucz=%1\nArtysta=\n");
    const std::vector<Entry> before = faults::Listing(music.Path());

    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "dry run" : "rename");
        // a.mp3 has a good name and, as the last row, would be the first to move. That it stays
        // shows that the names are checked before the first move.
        std::vector<std::string> args = {"rename", music / "b.mp3", music / "a.mp3"};
        if (dryRun) {
            args.insert(args.begin() + 1, "--dry-run");
        }
        const Output result = companion.Run(args);
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Err, "sonikor-cli: the key gives " + music / "b.mp3" +
                                  " an empty name (no tag value, and an empty default): nothing was renamed\n");
        EXPECT_TRUE(result.Out.empty()) << result.Out;
        EXPECT_EQ(faults::Listing(music.Path()), before);
    }
}

TEST(CliFaults, AnOptionIsNeverTakenForAPath)
{
    Companion companion;
    const test::TempDir& music = companion.music;
    test::WriteFile(music / "a.mp3", test::TaggedMp3("Band", "Song"));
    const std::vector<Entry> before = faults::Listing(music.Path());
    // Four misspelled or misused options, one of them after the path, must be refused with status
    // 2. The four requests for help succeed with status 0, even with a path given beside them.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string outBegins;
    } cases[] = {
        {{"rename", "-x", music / "a.mp3"}, 2, ""},
        {{"rename", "--bogus", music / "a.mp3"}, 2, ""},
        {{"rename", "-dry-run", music / "a.mp3"}, 2, ""},
        {{"rename", music / "a.mp3", "--dry-run=yes"}, 2, ""},
        {{"rename", "-h", music / "a.mp3"}, 0, "Usage: sonikor-cli rename [OPTIONS] PATH..."},
        {{"rename", "--help"}, 0, "Usage: sonikor-cli rename [OPTIONS] PATH..."},
        {{"suggest", "--help"}, 0, "Usage: sonikor-cli suggest [OPTIONS] PATH..."},
        {{"probe", "-h"}, 0, "Usage: sonikor-cli probe [OPTIONS] FILE..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        // probe is run without --settings; the other commands get the fixture's file.
        const Output result = c.args[0] == "probe" ? RunCli(companion.work.Path(), c.args) : companion.Run(c.args);
        EXPECT_EQ(result.Status, c.status) << result.Err;
        // Position 0 makes this a test of how the output begins. An empty outBegins matches
        // whatever was printed, so the refused cases are judged by their status and by the usage
        // line on standard error.
        EXPECT_EQ(result.Out.rfind(c.outBegins, 0), 0u) << result.Out;
        if (c.status == 2) {
            EXPECT_NE(result.Err.find("Usage: sonikor-cli " + c.args[0]), std::string::npos) << result.Err;
        }
        EXPECT_EQ(faults::Listing(music.Path()), before);
    }
}

TEST(CliFaults, LostOutputStopsTheRunAndIsReported)
{
    const struct {
        const char* name;
        std::string command;
        StandardOutput output;
        // With a closed output nothing moves at all. With a full disk or a lost reader the failure
        // shows when the first row is written, which is after that file was moved, so one move
        // stands and the next isn't begun.
        std::size_t moved;  // of the three files, from the bottom
    } cases[] = {
        {"rename, output closed", "rename", StandardOutput::Closed, 0},
        {"rename, disk full", "rename", StandardOutput::Full, 1},
        {"rename, reader gone", "rename", StandardOutput::BrokenPipe, 1},
        {"suggest, output closed", "suggest", StandardOutput::Closed, 0},
        {"suggest, disk full", "suggest", StandardOutput::Full, 0},
        {"probe, disk full", "probe", StandardOutput::Full, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, as some cases rename a file and the next must start from
        // unrenamed ones.
        Companion companion;
        const test::TempDir& music = companion.music;
        std::vector<std::string> args = {c.command};
        for (const char* name : {"1", "2", "3"}) {
            test::WriteFile(music / (std::string(name) + ".mp3"), test::TaggedMp3("Band", name));
            args.push_back(music / (std::string(name) + ".mp3"));
        }
        const std::vector<Entry> before = faults::Listing(music.Path());
        const Output result = c.command == "probe" ? RunCli(companion.work.Path(), args, c.output)
                                                   : companion.Run(args, c.output);
        EXPECT_EQ(result.Status, 1) << result.Err;
        EXPECT_NE(result.Err.find("sonikor-cli: standard output can't be written"), std::string::npos) << result.Err;
        std::map<std::string, std::string> moves;
        // The rows are done from the bottom, so the single move is that of 3.mp3, the last
        // argument.
        if (c.moved == 1) {
            moves["3.mp3"] = "Band - 3.mp3";
        }
        EXPECT_EQ(faults::Listing(music.Path()), faults::AfterMoves(before, moves));
    }
}

// A reader gone (as after `| head -1`) ends what puts nothing at stake quietly, killed by SIGPIPE
// as a filter is (a shell's status 141), even when the parent ignores SIGPIPE (the program then
// sees a failed write); a real rename still stops before its next move, says so, and its journal
// takes back what moved.
TEST(CliFaults, AReaderThatGoesAwayEndsAFilterQuietly)
{
    // Commands that change no files. Settings says whether --settings is put in by hand, since the
    // test needs the raw wait status and so goes through Start.
    const struct {
        const char* Name;
        std::vector<std::string> Args;  // the paths follow
        bool Settings;
    } cases[] = {
        {"suggest", {"suggest"}, true},
        {"probe", {"probe"}, false},
        {"a dry run", {"rename", "-n"}, true},
        {"an undo's dry run", {"undo", "-n"}, false},
        {"runs", {"runs"}, false},
    };
    for (const bool parentIgnores : {false, true}) {
        struct sigaction ignore {};
        // An ignored signal stays ignored across the start of a new program, as does the default
        // action. Setting it here is therefore enough to choose what the child begins with.
        ignore.sa_handler = parentIgnores ? SIG_IGN : SIG_DFL;
        struct sigaction saved {};
        ::sigaction(SIGPIPE, &ignore, &saved);  // the child inherits it
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (parentIgnores ? ", SIGPIPE ignored" : ""));
            Companion companion;
            std::vector<std::string> args = c.Args;
            test::WriteFile(companion.music / "a.mp3", test::TaggedMp3("Band", "Song"));
            if (c.Args[0] == "undo" || c.Args[0] == "runs") {
                // undo and runs need a journal to work on, so a real rename is done first with its
                // output intact. The listing in before is taken after it.
                ASSERT_EQ(companion.Run({"rename", "-q", companion.music.Path()}).Status, 0);  // a run to list and undo
            } else {
                args.push_back(companion.music / "a.mp3");
            }
            const std::vector<Entry> before = faults::Listing(companion.music.Path());
            if (c.Settings) {
                args.insert(args.begin() + 1, {"--settings", companion.Ini()});
            }
            const pid_t pid = Start(companion.work.Path(), args, StandardOutput::BrokenPipe);
            ASSERT_GT(pid, 0);
            const int status = Wait(pid);
            // The raw status tells death by SIGPIPE from an exit with code 141, which a shell
            // would show alike.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
            EXPECT_EQ(test::ReadFile(companion.work / "err"), "");
            EXPECT_EQ(faults::Listing(companion.music.Path()), before);
        }
        ::sigaction(SIGPIPE, &saved, nullptr);
    }

    // The real rename: it stops, says so and why, and ends with the summary of what it did.
    Companion companion;
    for (const char* name : {"1", "2", "3"}) {
        test::WriteFile(companion.music / (std::string(name) + ".mp3"), test::TaggedMp3("Band", name));
    }
    const std::vector<Entry> before = faults::Listing(companion.music.Path());
    const Output renamed = companion.Run({"rename", companion.music / "1.mp3", companion.music / "2.mp3",
                                          companion.music / "3.mp3"}, StandardOutput::BrokenPipe);
    EXPECT_EQ(renamed.Status, 1);
    EXPECT_EQ(renamed.Err, "sonikor-cli: standard output can't be written: the run stopped before the next move\n"
                           "sonikor-cli: 1 renamed\n");
    // The row for 3.mp3 couldn't be printed, yet its move was done and counts in the summary. The
    // undo below finds it in the journal all the same.
    EXPECT_EQ(faults::Listing(companion.music.Path()), faults::AfterMoves(before, {{"3.mp3", "Band - 3.mp3"}}));
    const Output undone = companion.RunPlain({"undo"});
    EXPECT_EQ(undone.Status, 0) << undone.Err;
    EXPECT_EQ(faults::Listing(companion.music.Path()), before) << "the journal took back what moved";
}

// Checks both directions: characters from tags on their way into file names, and characters
// already in a file name on their way to the screen.
TEST(CliFaults, ControlCharactersNeverReachANameOrTheTerminal)
{
    Companion companion;
    const test::TempDir& music = companion.music;
    test::WriteFile(music / "1.mp3", test::TaggedMp3("Ctl", "line1\nline2", "1"));
    test::WriteFile(music / "2.mp3", test::TaggedMp3("Red\x1b[31mred", "T\x7f", "2"));
    // A file whose own name holds such characters.
    test::WriteFile(music / "odd\x1b]0;x\a\n.mp3", test::TaggedMp3("", "plain", "3"));

    const Output suggested = companion.Run({"suggest", music / "1.mp3", music / "2.mp3", music / "odd\x1b]0;x\a\n.mp3"});
    EXPECT_EQ(suggested.Status, 0) << suggested.Err;
    // In new names a control character becomes '_': the line break, the escape byte and 0x7f. The
    // "[31m" after the escape byte is ordinary text and stays. The odd old name is shown in shell
    // quoting, with \033 for the escape byte and \a\n for the bell and the line break. "Nieznany"
    // stands in for the empty artist.
    EXPECT_EQ(suggested.Out, "1 -> Ctl - line1_line2\n"
                             "2 -> Red_[31mred - T_\n"
                             "'odd'$'\\033'']0;x'$'\\a\\n' -> Nieznany - plain\n");

    const Output renamed = companion.Run({"rename", music / "1.mp3", music / "2.mp3"});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_TRUE(fs::exists(music / "Ctl - line1_line2.mp3"));
    EXPECT_TRUE(fs::exists(music / "Red_[31mred - T_.mp3"));

    // The file with the odd name, renamed by a key of its own: its old path shown quoted, the
    // JSON escaped; no control byte but the line ends reaches the output.
    const Output odd = companion.Run({"rename", "--key", "%2", music / "odd\x1b]0;x\a\n.mp3"});
    EXPECT_EQ(odd.Status, 0) << odd.Err;
    EXPECT_EQ(odd.Out, "'" + music / "odd'$'\\033'']0;x'$'\\a\\n''.mp3' -> " + music / "plain.mp3\n");
    for (const char c : suggested.Out + odd.Out) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative
        // and fail the comparison although they aren't control characters.
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int{c};
    }
}

// The companion is stopped by a signal during the copy of a large file to another file system:
// the rows done before are printed as they were done, the copy's temporary file is removed, the
// source stays whole, the rows not reached keep their names, and the status tells the signal.
class CliInterrupts : public ::testing::TestWithParam<int> {};

TEST_P(CliInterrupts, EndTheRunAtTheNextSafePoint)
{
    const int signal = GetParam();
    constexpr std::uint64_t Size = 768ull << 20;
    test::TempDir source;
    OtherFileSystem target(Size + (64ull << 20));
    if (const std::string why = WhyNoCopyAcross(source.Path(), target, Size); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Rows: untouched.mp3, big.mp3, small1.mp3, small2.mp3; done from the bottom up.
    const std::string big = source / "big.mp3";
    faults::WriteSparseFile(big, Size, {{0, "start"}, {Size / 2, "middle"}, {Size - 3, "end"}});
    const std::string digest = faults::FileDigest(big);
    test::WriteFile(source / "untouched.mp3", test::TaggedMp3("Band", "Untouched"));
    test::WriteFile(source / "small1.mp3", test::TaggedMp3("Band", "Small 1"));
    test::WriteFile(source / "small2.mp3", test::TaggedMp3("Band", "Small 2"));
    test::WriteFile(source / "Sonikor.ini", "[Opcje]\nTenSam=0\nKatalog=" + target.Folder + "\n");
    ::setenv("XDG_STATE_HOME", (source / "state").c_str(), 1);
    const pid_t pid = Start(source.Path(), {"rename", "--settings", source / "Sonikor.ini", source / "untouched.mp3",
                                            big, source / "small1.mp3", source / "small2.mp3"});
    ASSERT_GT(pid, 0);

    // Once the big file's temporary copy grows, the two rows before it must already be printed.
    std::string printedBefore;
    // The output file is read inside the callback, just before the signal. Reading it after the
    // end couldn't tell rows printed as they were done from rows held back and flushed on exit.
    const bool sent = WhenTheCopyGrows(pid, target.Folder, Size, [&] {
        printedBefore = test::ReadFile(source / "out");
        ::kill(pid, signal);
    });
    if (!sent) {
        ::kill(pid, SIGKILL);
        // The child must be reaped before the test leaves, or it could still be writing while the
        // folders are removed.
        Wait(pid);
        GTEST_SKIP() << "the copy ended before the signal could be sent";
    }
    const int status = Wait(pid);

    const std::string small2 = source / "small2.mp3 -> " + target.Folder + "/Band - Small 2.mp3\n";
    const std::string small1 = source / "small1.mp3 -> " + target.Folder + "/Band - Small 1.mp3\n";
    EXPECT_EQ(printedBefore, small2 + small1) << "the finished rows are printed as they are done";
    // The program has to catch the signal, clean up and exit by itself. Its code is 128 plus the
    // signal number: SIGINT, which is 2, gives 130, and SIGTERM, which is 15, gives 143.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    // The interrupted file gets a row of its own with the reason. untouched.mp3, next in turn,
    // gets none.
    EXPECT_EQ(test::ReadFile(source / "out"),
              small2 + small1 + big + " -> " + target.Folder + "/big.mp3 (stays: interrupted)\n");
    EXPECT_NE(test::ReadFile(source / "err").find("sonikor-cli: interrupted"), std::string::npos);
    EXPECT_EQ(SizeOf(big), Size);
    EXPECT_EQ(faults::FileDigest(big), digest);
    EXPECT_TRUE(fs::exists(source / "untouched.mp3"));
    EXPECT_FALSE(fs::exists(target.Folder + "/big.mp3"));
    EXPECT_TRUE(TemporariesIn(target.Folder).empty()) << "the copy's temporary file stayed";
    EXPECT_TRUE(fs::exists(target.Folder + "/Band - Small 1.mp3"));
    EXPECT_TRUE(fs::exists(target.Folder + "/Band - Small 2.mp3"));

    // Each move was journaled as it was done: the interrupted run can be undone.
    const Output undone = RunCli(source.Path(), {"undo"});
    EXPECT_EQ(undone.Status, 0) << undone.Err;
    // The undo goes backwards through the run: small1.mp3 was moved last, so it returns first.
    EXPECT_EQ(undone.Out, target.Folder + "/Band - Small 1.mp3 -> " + source / "small1.mp3\n" + target.Folder +
                              "/Band - Small 2.mp3 -> " + source / "small2.mp3\n");
    EXPECT_TRUE(fs::exists(source / "small1.mp3"));
    EXPECT_TRUE(fs::exists(source / "small2.mp3"));
}

// Runs the test once for each of the three signals. sigabbrev_np gives the name without its
// prefix, such as INT for SIGINT, which makes a valid ending for a test name.
INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupts, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Three files of one album under music/, renamed and undone.
struct Album : Companion {
    Album()
    {
        for (const char* title : {"One", "Two", "Three"}) {
            test::WriteFile(music / (std::string(title) + ".mp3"), test::TaggedMp3("Band", title, title));
        }
    }
    // Takes the whole folder as one path. It is const, like Run, so that a test can hold its Album
    // as a const object.
    Output Rename() const { return Run({"rename", music.Path()}); }
};

TEST(CliFaults, UndoTakesARunBackAndKeepsWhatChangedSince)
{
    const Album album;
    const test::TempDir& music = album.music;
    const std::vector<Entry> original = faults::Listing(music.Path());

    const Output first = album.Rename();
    ASSERT_EQ(first.Status, 0) << first.Err;
    // Makes sure that the rename did change something. Otherwise the comparison after the undo
    // would hold even if undo did nothing.
    EXPECT_NE(faults::Listing(music.Path()), original);
    const Output undone = album.RunPlain({"undo"});
    EXPECT_EQ(undone.Status, 0) << undone.Err;
    EXPECT_EQ(undone.Out, music / "Band - One.mp3 -> " + music / "One.mp3\n" + music / "Band - Three.mp3 -> " +
                              music / "Three.mp3\n" + music / "Band - Two.mp3 -> " + music / "Two.mp3\n");
    EXPECT_EQ(faults::Listing(music.Path()), original) << "names and contents as before";
    const Output nothing = album.RunPlain({"undo"});
    // A run that was taken back whole isn't offered again, so with no other run left the answer is
    // status 2.
    EXPECT_EQ(nothing.Status, 2);
    EXPECT_NE(nothing.Err.find("sonikor-cli: no run to undo"), std::string::npos) << nothing.Err;

    // A second run, one of whose files is changed afterwards: the two others go back, it stays.
    const Output second = album.Rename();
    ASSERT_EQ(second.Status, 0) << second.Err;
    // The stream is a temporary, closed at the end of this statement, so the added text is in the
    // file before the next command looks at it.
    std::ofstream(music / "Band - Two.mp3", std::ios::app) << "edited by a tag editor";
    const std::vector<Entry> edited = faults::Listing(music.Path());
    const Output forecast = album.RunPlain({"undo", "-n"});
    EXPECT_EQ(forecast.Status, 1);
    EXPECT_EQ(faults::Listing(music.Path()), edited) << "the dry run moved a file";
    const Output partly = album.RunPlain({"undo", "--json"});
    EXPECT_EQ(partly.Status, 1) << partly.Err;
    EXPECT_EQ(partly.Out,
              "{\"Path\": \"" + music / "Band - One.mp3" + "\", \"Target\": \"" + music / "One.mp3" +
                  "\", \"Status\": \"restored\"}\n"
                  "{\"Path\": \"" + music / "Band - Three.mp3" + "\", \"Target\": \"" + music / "Three.mp3" +
                  "\", \"Status\": \"restored\"}\n"
                  "{\"Path\": \"" + music / "Band - Two.mp3" + "\", \"Target\": \"" + music / "Two.mp3" +
                  "\", \"Status\": \"stays\", \"Reason\": \"changed since\", \"Code\": \"changed-since\"}\n");
    // The start is the listing taken after the edit, so the edited file must keep both its new
    // name and its added text.
    EXPECT_EQ(faults::Listing(music.Path()),
              faults::AfterMoves(edited, {{"Band - One.mp3", "One.mp3"}, {"Band - Three.mp3", "Three.mp3"}}));

    // The runs, newest first.
    const Output runs = album.RunPlain({"runs"});
    EXPECT_EQ(runs.Status, 0) << runs.Err;
    std::istringstream lines(runs.Out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    // A heading and two runs. The newest, in rows[1], has 2 of its 3 files back; the older one, in
    // rows[2], was undone completely.
    ASSERT_EQ(rows.size(), 3u) << runs.Out;
    EXPECT_EQ(rows[0].rfind("RUN ", 0), 0u);
    EXPECT_NE(rows[1].find(" sonikor-cli       3  2 of 3"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(" sonikor-cli       3  yes"), std::string::npos) << rows[2];
    // Not fully undone, the newest run is the one an undo takes again.
    const Output again = album.RunPlain({"undo"});
    EXPECT_EQ(again.Status, 1) << again.Err;
    EXPECT_EQ(again.Out, music / "Band - Two.mp3 -> " + music / "Two.mp3 (stays: changed since)\n");
    // The argument is taken as the name of a run and not as a path to a file, so one with folder
    // steps is answered like an unknown run.
    const Output unknown = album.RunPlain({"undo", "../../etc/passwd"});
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_EQ(unknown.Err, "sonikor-cli: '../../etc/passwd' is not a run: 'sonikor-cli runs' lists them\n");
}

TEST(CliFaults, AJournalThatCantBeWrittenNeverStopsARename)
{
    // The fixture sets the state folder to its own, so the line after it must come second to have
    // effect. Nothing can be created below /dev/null, which is no folder, not even by root.
    const Album album;
    ::setenv("XDG_STATE_HOME", "/dev/null/state", 1);
    const Output renamed = album.Rename();
    EXPECT_EQ(renamed.Status, 0);
    EXPECT_EQ(renamed.Err,
              "sonikor-cli: warning: the journal folder /dev/null/state/sonikor/runs can't be made: this run can't be "
              "undone\n"
              "sonikor-cli: 3 renamed\n");
    EXPECT_TRUE(fs::exists(album.music / "Band - One.mp3"));
    EXPECT_TRUE(fs::exists(album.music / "Band - Two.mp3"));
}

// A rename killed between the link of its new name and the removal of the old one, as its
// journal shows it: recover says what it does, a dry run only what it would do, and rename does
// it first.
TEST(CliFaults, RecoverSaysWhatItDoesAndADryRunOnlyWhatItWould)
{
    const Album album;
    const std::string a = album.music / "One.mp3";
    const std::string b = album.music / "Band - One.mp3";
    // Two names for one file is what lies on the disk when the new link was made and the old name
    // not yet removed.
    fs::create_hard_link(a, b);
    struct stat info {};
    ASSERT_EQ(::lstat(a.c_str(), &info), 0);
    // The values identify the file as the journal knows it and must match the real one. The time
    // is in nanoseconds: 5 s and 7 ns give 5000000007, with the LL factor keeping the product in
    // 64 bits. A second link doesn't alter the size, the modification time or the inode.
    const std::string stamp = "\"Size\": " + std::to_string(info.st_size) +
                              ", \"Modified\": " + std::to_string(info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec) +
                              ", \"Device\": " + std::to_string(info.st_dev) + ", \"Inode\": " + std::to_string(info.st_ino);
    // A journal written by hand into the fixture's state folder. It has the heading of the run,
    // whose id is also the file's name, and one Intent with no later record to say that the move
    // was completed.
    test::WriteFile(album.work / "state/sonikor/runs/20250131-142233-123.jsonl",
                    "{\"Run\": \"20250131-142233-123\", \"Program\": \"sonikor-cli\", \"Started\": "
                    "\"2025-01-31T14:22:33.123Z\", \"Pid\": 4294967295, \"Boot\": \"earlier\"}\n"
                    "{\"Intent\": 0, \"Pid\": 4294967295, \"Source\": \"" + a + "\", \"Target\": \"" + b + "\", " +
                        stamp + "}\n");
    const std::vector<Entry> killed = faults::Listing(album.music.Path());

    const Output foretold = album.RunPlain({"recover", "--dry-run"});
    EXPECT_EQ(foretold.Status, 0) << foretold.Err;
    EXPECT_EQ(foretold.Out, b + ": would be removed, a second name of the file\n" + a +
                                ": would keep its old name (the move to " + b + " was cut off)\n");
    const Output json = album.RunPlain({"recover", "-n", "--json"});
    // Under -n the text says "would be removed", but the Status words in the JSON are plain
    // "removed" and "kept-old-name". A reader of the JSON has to know from its own call that this
    // was a dry run.
    EXPECT_EQ(json.Out, "{\"Path\": \"" + b + "\", \"From\": \"" + a + "\", \"To\": \"" + b +
                            "\", \"Status\": \"removed\", \"Leftover\": \"second-name\"}\n"
                            "{\"Path\": \"" + a + "\", \"From\": \"" + a + "\", \"To\": \"" + b +
                            "\", \"Status\": \"kept-old-name\"}\n");
    // Another file is renamed here, to show that the recovery isn't tied to the paths given. Its
    // messages go to standard error with a prefix of their own.
    const Output renameForetold = album.Run({"rename", "-n", album.music / "Two.mp3"});
    EXPECT_EQ(renameForetold.Err.rfind("sonikor-cli: recovery: " + b + ": would be removed, a second name of the file\n", 0),
              0u)
        << renameForetold.Err;
    EXPECT_EQ(faults::Listing(album.music.Path()), killed) << "a dry run recovered";

    const Output renamed = album.Run({"rename", album.music / "Two.mp3"});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(renamed.Err, "sonikor-cli: recovery: " + b + ": removed, a second name of the file\n"
                           "sonikor-cli: recovery: " + a + ": keeps its old name (the move to " + b + " was cut off)\n"
                           "sonikor-cli: 1 renamed\n");
    // Standard output holds the rename alone, so a program reading the rows isn't disturbed by the
    // recovery that went before.
    EXPECT_EQ(renamed.Out, album.music / "Two.mp3 -> " + album.music / "Band - Two.mp3\n");
    EXPECT_FALSE(fs::exists(b));
    const Output again = album.RunPlain({"recover"});
    EXPECT_EQ(again.Status, 0);
    EXPECT_EQ(again.Out, "");
    EXPECT_EQ(album.RunPlain({"recover", "now"}).Status, 2);
    const Output help = album.RunPlain({"recover", "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("  -n, --dry-run"), std::string::npos) << help.Out;
}

TEST(CliFaults, AJournalOnAFullDiskIsSaidToBeUnwritable)
{
    // The journal folder made, its disk full: the journal can be created, not written.
    const Album album;
    const std::string state = album.work / "fullstate";
    fs::create_directories(state);
    std::string why;
    // 64 << 10 is 65536 bytes, a tmpfs that is quickly filled. Declared after album, the mount
    // goes away before the work folder that holds it is removed.
    const auto mount = faults::MountTmpfs(state, 64 << 10, why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    // The folders are made while there is still room, so that the later failure is that of the
    // journal file and not of its folder.
    fs::create_directories(state + "/sonikor/runs");
    ::chmod((state + "/sonikor").c_str(), 0700);
    ::chmod((state + "/sonikor/runs").c_str(), 0700);
    ::chmod(state.c_str(), 0755);
    std::ofstream filler(state + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    // The flush sends each block to the file at once, so the loop ends at the block that no longer
    // fits. Without it the failure would show only after the stream's own buffer had run full.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
    filler.close();
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const Output renamed = album.Rename();
    EXPECT_EQ(renamed.Status, 0);
    const std::string prefix = "sonikor-cli: warning: the journal " + state + "/sonikor/runs/";
    // The journal's file name isn't known in advance, so the message is checked by its beginning
    // here and by its ending below.
    EXPECT_EQ(renamed.Err.substr(0, prefix.size()), prefix) << renamed.Err;
    EXPECT_NE(renamed.Err.find(".jsonl can't be written: " + platform::SystemErrorText(ENOSPC) +
                               ": this run can't be undone\n"),
              std::string::npos)
        << renamed.Err;
    EXPECT_TRUE(fs::exists(album.music / "Band - One.mp3"));
    EXPECT_TRUE(fs::exists(album.music / "Band - Two.mp3"));
}

TEST(CliFaults, TheConventionsOfACommandLine)
{
    // The target folder in the settings doesn't exist. A rename that succeeds below therefore
    // shows that --in-place or --target took its place.
    Companion companion("Klucz=%1 - %2\nTenSam=0\nKatalog=/nonexistent\n");
    const test::TempDir& music = companion.music;
    test::WriteFile(music / "a.mp3", test::TaggedMp3("Band", "A"));
    test::WriteFile(music / "new\nline.mp3", test::TaggedMp3("Band", "Line"));
    test::WriteFile(music / "sub/deep.mp3", test::TaggedMp3("Band", "Deep"));
    fs::create_directories(music / "out");
    const std::vector<Entry> before = faults::Listing(music.Path());

    // -n is --dry-run, --opt=value is --opt value, --in-place beats the settings' target folder.
    const Output dry = companion.Run({"rename", "-n", "--in-place", "--key=%2", music / "a.mp3"});
    EXPECT_EQ(dry.Status, 0) << dry.Err;
    EXPECT_EQ(dry.Out, music / "a.mp3 -> " + music / "A.mp3\n");
    EXPECT_EQ(faults::Listing(music.Path()), before);

    // --recursive and --no-recursive, the last one given counting.
    EXPECT_EQ(companion.Run({"suggest", "--recursive", music.Path()}).Out,
              "a -> Band - A\n'new'$'\\n''line' -> Band - Line\ndeep -> Band - Deep\n");
    // The same options in this order leave out sub/deep.mp3, which the call above still lists.
    EXPECT_EQ(companion.Run({"suggest", "--recursive", "--no-recursive", music.Path()}).Out,
              "a -> Band - A\n'new'$'\\n''line' -> Band - Line\n");

    // Paths from lists, all in one run, into the --target folder: NUL-separated on standard input
    // (a name holding a line break among them), or one a line from a file.
    test::WriteFile(companion.work / "list0", music / "new\nline.mp3" + std::string(1, '\0') + music / "a.mp3" +
                                                  std::string(1, '\0'));
    // The empty line between the two paths belongs to the test: it must not be taken for a path.
    test::WriteFile(companion.work / "list", music / "sub/deep.mp3\n\n" + music / "a.mp3\n");
    // The "-" stands for standard input, which is fed from list0, and -0 says that NUL ends each
    // path. With line ends as separators the name holding a line break would fall into two.
    const Output listed = companion.Run({"rename", "--target", music / "out", "--files-from", "-", "-0"},
                                        StandardOutput::File, companion.work / "list0");
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_EQ(listed.Out, music / "a.mp3 -> " + music / "out/Band - A.mp3\n'" + music / "new'$'\\n''line.mp3' -> " +
                              music / "out/Band - Line.mp3\n");
    const Output lines = companion.Run({"suggest", "--files-from", companion.work / "list"});
    // The run above moved a.mp3 into out, so this list names a path that is gone: status 1, with
    // the other file still answered. A list that is itself missing gives status 2 below.
    EXPECT_EQ(lines.Status, 1) << "a.mp3 is gone by now";
    EXPECT_EQ(lines.Out, "deep -> Band - Deep\n");
    EXPECT_EQ(companion.Run({"rename", "--files-from", companion.work / "missing"}).Status, 2);
    EXPECT_EQ(companion.Run({"suggest", "--codepage", "utf-9", music.Path()}).Status, 2);
}

TEST(CliFaults, ACodePageForEightBitTags)
{
    Companion companion;
    test::Mp3File file;
    // The tag stores bare bytes and doesn't say which code page they are in. The same bytes can
    // therefore be read in two ways, as the two expectations below show.
    file.V1 = test::Id3v1Fields{"Za\xbf\xf3\xb3\xe6", "Latin 2", "", "", 0, 255};  // "Zażółć" in 1250
    test::WriteFile(companion.music / "a.mp3", test::Mp3Bytes(file));
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // Without a code page the bytes are read as Latin-1: BF is ¿, F3 is ó, B3 is ³ and E6 is æ.
    // The ó comes out right in both readings, so it alone would prove nothing.
    EXPECT_EQ(companion.Run({"suggest", "--key", "%2", companion.music / "a.mp3"}).Out, "a -> Za¿ó³æ\n");
    for (const char* codePage : {"1250", "cp1250", "windows-1250"}) {
        const Output result = companion.Run({"suggest", "--key", "%2", "--codepage", codePage, companion.music / "a.mp3"});
        EXPECT_EQ(result.Out, "a -> Zażółć\n") << codePage << result.Err;
    }
    EXPECT_NE(RunCli(companion.work.Path(), {"probe", "--codepage=1250", companion.music / "a.mp3"}).Out.find("\"Zażółć\""),
              std::string::npos);
}

TEST(CliFaults, JsonThatJoinsAndASecondRunThatMovesNothing)
{
    const Album album;
    const test::TempDir& music = album.music;
    const Output suggested = album.Run({"suggest", "--json", music / "One.mp3"});
    // Path and Target are the same strings that rename --json prints below, so the two outputs can
    // be matched by them. BaseFolder is in lower case with a slash at the end and isn't suited to
    // that where case counts.
    EXPECT_EQ(suggested.Out, "{\"Path\": \"" + music / "One.mp3" + "\", \"BaseFolder\": \"" +
                                 platform::LowerCase(music.Path()) + "/\", \"OriginalName\": \"One\", " +
                                 "\"SuggestedName\": \"Band - One\", \"Target\": \"" + music / "Band - One.mp3" + "\"}\n");
    const Output renamed = album.Run({"rename", "--json", music / "One.mp3"});
    EXPECT_EQ(renamed.Out, "{\"Path\": \"" + music / "One.mp3" + "\", \"Target\": \"" + music / "Band - One.mp3" +
                               "\", \"Status\": \"moved\"}\n");
    const Output again = album.Run({"rename", "--json", music / "Band - One.mp3"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    // A file that already has its suggested name is its own target. It is reported as unchanged
    // with status 0, not as a clash with an existing file.
    EXPECT_EQ(again.Out, "{\"Path\": \"" + music / "Band - One.mp3" + "\", \"Target\": \"" + music / "Band - One.mp3" +
                             "\", \"Status\": \"unchanged\"}\n");
    EXPECT_EQ(album.Run({"rename", music / "Band - One.mp3"}).Out, music / "Band - One.mp3 (unchanged)\n");
}

// The progress line on a terminal: standard error on a pseudo-terminal, a run made to last by
// stopping the companion for a moment in the middle of a copy to another file system.
class Terminal {
public:
    // Opens a pair of ends: the child writes to slave as to a screen, and the test reads from
    // master. O_NOCTTY keeps the pair from becoming the controlling terminal of the test. If a
    // step fails slave stays -1, so ask Open before use.
    Terminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The slave side has to be granted and unlocked before it can be opened, so the order of
        // these calls is fixed.
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        }
    }
    ~Terminal()
    {
        if (slave >= 0) {
            ::close(slave);
        }
        if (master >= 0) {
            ::close(master);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    bool Open() const { return slave >= 0; }
    int Slave() const { return slave; }
    // What the program wrote, once it has ended.
    std::string Written()
    {
        ::close(slave);
        // Marks the end as closed, so that the destructor doesn't close the number again after it
        // may have gone to another file.
        slave = -1;
        std::string text;
        char buffer[4096];
        // Once no process holds the slave side, a read past the last text fails on Linux and so
        // ends the loop. That is why the slave is closed first, and why the child must have been
        // waited for: with either still open the read would block.
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int master = -1;
    int slave = -1;
};

TEST(CliFaults, AProgressLineOnATerminalOnly)
{
    constexpr std::uint64_t Size = 256ull << 20;
    test::TempDir source;
    OtherFileSystem target(Size + (64ull << 20));
    if (const std::string why = WhyNoCopyAcross(source.Path(), target, Size); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ::setenv("XDG_STATE_HOME", (source / "state").c_str(), 1);
    test::WriteFile(source / "Sonikor.ini", "[Opcje]\nTenSam=0\nKatalog=" + target.Folder + "\n");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        // A new pair for each round, since Written closes the slave side for good.
        Terminal terminal;
        ASSERT_TRUE(terminal.Open());
        // The files are written anew each time because the round before moved them away. As the
        // last argument big.mp3 goes first, so the pause falls before anything is finished.
        test::WriteFile(source / "small.mp3", test::TaggedMp3("Band", "Small"));
        faults::WriteSparseFile(source / "big.mp3", Size, {{0, "start"}, {Size - 3, "end"}});
        std::vector<std::string> args = {"rename", "--settings", source / "Sonikor.ini", source / "small.mp3",
                                         source / "big.mp3"};
        if (json) {
            args.push_back("--json");
        }
        const pid_t pid = Start(source.Path(), args, StandardOutput::File, {}, terminal.Slave());
        ASSERT_GT(pid, 0);
        // Stopping the child for 700 ms lets time pass in the middle of the run without a larger
        // file. The copy then goes on and the progress line has reason to appear.
        const bool paused = WhenTheCopyGrows(pid, target.Folder, Size, [pid] {
            ::kill(pid, SIGSTOP);
            const timespec pause{0, 700'000'000};
            ::nanosleep(&pause, nullptr);
            ::kill(pid, SIGCONT);
        });
        const int status = Wait(pid);
        const std::string written = terminal.Written();
        // Both targets are removed before the skip is considered, so that the next round doesn't
        // find its names taken.
        fs::remove(target.Folder + "/big.mp3");
        fs::remove(target.Folder + "/Band - Small.mp3");
        if (!paused) {
            GTEST_SKIP() << "the copy ended before the companion could be stopped";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written;
        // The summary is the one line left (the terminal ends it with "\r\n").
        const std::string summary = "sonikor-cli: 2 renamed\r\n";
        if (json) {
            // With --json no progress line is drawn, even on a terminal: the summary is everything
            // written there.
            EXPECT_EQ(written, summary);
        } else {
            EXPECT_NE(written.find("\rrenamed 1/2, "), std::string::npos) << written;
            EXPECT_NE(written.find(" files/s\033[K"), std::string::npos) << written;
            // The 4 is the length of the erasing sequence: carriage return, escape, '[' and 'K'.
            // The text must end with that sequence directly followed by the summary, so nothing of
            // the progress line is left on the screen.
            EXPECT_EQ(written.substr(written.size() - 4 - summary.size()), "\r\033[K" + summary)
                << "the line is removed before the summary";
        }
    }

    // A short run draws nothing.
    Terminal terminal;
    test::WriteFile(source / "quick.mp3", test::TaggedMp3("Band", "Quick"));
    const pid_t pid = Start(source.Path(), {"suggest", "--settings", source / "Sonikor.ini", source / "quick.mp3"},
                            StandardOutput::File, {}, terminal.Slave());
    ASSERT_GT(pid, 0);
    Wait(pid);
    // The run ended at once, so not even an erasing sequence may have been written.
    EXPECT_EQ(terminal.Written(), "");
}

}  // namespace
}  // namespace sonikor
