/*
 * Drives MoveFileNoReplace through renames, copies between file systems and injected failures,
 * then checks the outcome it reports and what is left on disk. Some tests use the real system,
 * with /dev/shm as a second file system. The others install the table from FakeSyscalls with
 * ScopedSyscalls, whose functions read their orders from the global faults and write their counts
 * back into it. So a test resets faults, sets the fields it needs, runs the move, and then looks
 * at the folder and the counters. The last tests check how temporary names, reservations and
 * partial copies left by a move are recognised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Move.h"
#include "platform/MoveLeftovers.h"
#include "platform/posix/Syscalls.h"
#include "platform/Text.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The switch has no default, so a compiler that checks enum switches can point out an outcome
// added without a name here. A value outside the listed ones falls through to "?", which matches
// no expectation in these tests.
const char* NameOf(MoveOutcome outcome)
{
    switch (outcome) {
    case MoveOutcome::Moved: return "Moved";
    case MoveOutcome::TargetExists: return "TargetExists";
    case MoveOutcome::SourceMissing: return "SourceMissing";
    case MoveOutcome::TargetFolderMissing: return "TargetFolderMissing";
    case MoveOutcome::NameTooLong: return "NameTooLong";
    case MoveOutcome::PermissionDenied: return "PermissionDenied";
    case MoveOutcome::NoSpace: return "NoSpace";
    case MoveOutcome::InvalidName: return "InvalidName";
    case MoveOutcome::NotAFile: return "NotAFile";
    case MoveOutcome::SourceChanged: return "SourceChanged";
    case MoveOutcome::BothKept: return "BothKept";
    case MoveOutcome::Interrupted: return "Interrupted";
    case MoveOutcome::UnderTemporaryName: return "UnderTemporaryName";
    case MoveOutcome::NoTemporaryName: return "NoTemporaryName";
    case MoveOutcome::Failed: return "Failed";
    }
    return "?";
}

// The outcome of a move, by name so that a failed expectation says which.
std::string Outcome(const std::string& from, const std::string& to) { return NameOf(MoveFileNoReplace(from, to).Outcome); }

// Lists subfolders and dot files too, so a forgotten temporary file shows up in a comparison. The
// sort is needed because a directory gives its entries in no fixed order. It goes by bytes:
// "other.mp3" comes before "ŻÓŁW.mp3", as 'o' is 0x6F and "Ż" begins with 0xC5.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a symbolic link is described itself and not what it leads to. It calls the system
// directly, past the table, so a simulated file system doesn't change the answer. A failure is
// recorded but doesn't end the test: the caller then gets a zeroed struct.
struct stat StatOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The same size gives the same bytes, so a test can rebuild the contents instead of keeping them.
// The i / 251 term stops the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 0 +
// 256 / 251 = 1. A block copied twice or to the wrong offset therefore shows in a comparison.
std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    }
    return bytes;
}

// ---- Faults injected through the system-call table ----

struct Faults {
    int Renameat2Errno = 0;      // renameat2 refused with this errno
    int LinkErrno = 0;           // link refused with this errno
    int RenameErrno = 0;         // plain rename refused with this errno
    std::string CrossDeviceFrom; // moves of this path report another file system
    // Names are looked up in any letter case by the fakes for renameat2, link, exclusive open and
    // lstat. FakeRename and FakeLinkat don't look at this field.
    bool CaseInsensitive = false;
    long WriteSpace = -1;        // bytes that fit before write fails with ENOSPC (-1: no limit)
    std::size_t WriteChunk = 0;  // most bytes one write takes (0: no limit)
    // Counts the reads made through the table since faults was last reset. Zero switches this off,
    // because Reads is already 1 when the first comparison is made.
    int ReadFailsAt = 0;         // this read (counting from 1) fails with EIO
    int StopAtRead = 0;          // a stop is requested during this read
    bool StopAtFsync = false;    // a stop is requested when the copy is flushed
    int FsyncErrno = 0;          // fsync of the exclusively created file fails
    int CloseErrno = 0;          // close of the exclusively created file fails
    std::string UnlinkRefused;   // unlink of this path fails with EACCES
    int WriteErrno = 0;          // once WriteSpace is used up, write fails with this instead of ENOSPC
    long long FreeBytes = -1;    // the room statfs reports (-1: the real one)
    int FolderOpenErrno = 0;     // opening a folder (to flush it) fails with this
    int FolderFsyncErrno = 0;    // the flush of a folder fails with this
    bool AnotherUser = false;    // the running user is not the one who owns the files
    int ChownErrno = 0;          // every fchown fails with this
    bool GroupOnly = false;      // ... except one that keeps the owner and gives the group
    std::string NameRefused;     // an exclusive open of a path holding this fails with EPERM, as fusefat
                                 // refuses a name beyond ASCII
    bool NoUnnamedFiles = false; // the file system has no files without a name (O_TMPFILE), as
                                 // none has that refuses links (LinkErrno)
    int ActAtRead = 0;           // Act is called at this read
    // Runs before the real read, so that read can already see what Act changed, while the chunks
    // read earlier can't.
    std::function<void()> Act;
    std::function<void()> AfterLinkat;  // called once a linkat has given a name
    // What happened.
    int FolderFd = -1;
    // Counts link and linkat together, the refused calls included.
    int LinkCalls = 0;
    // Counts opens with O_EXCL and opens of files without a name, before any refusal. A refused
    // attempt is therefore counted as well.
    int ExclusiveOpens = 0;
    // Counts plain rename only, the call that can replace a file. Tests use it to show that a
    // taken name was not renamed onto.
    int Renames = 0;
    // The descriptor from the latest exclusive or unnamed open that reached the system. FakeFsync
    // and FakeClose compare with it, so that their errors hit the file being written and not the
    // source or the folder.
    int ExclusiveFd = -1;
    int Reads = 0;
};

// Global because the fakes have the bare signatures of the system calls and nowhere to receive a
// context. The fakes look at it on each call, so a test may change it while they are installed.
Faults faults;

// Folder("/t/out/b.mp3") is "/t/out" and Name gives "b.mp3". Without a slash both return the whole
// path, since rfind gives npos and npos + 1 wraps to 0.
std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The entry that a case-insensitive file system would find for path.
std::string FindIgnoringCase(const std::string& path)
{
    // With the error code, a folder that can't be opened gives an empty loop instead of an
    // exception. The result is then empty, which the callers take as "no such entry".
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(path), ec)) {
        if (EqualsIgnoreCase(entry.path().filename().string(), Name(path))) {
            // The path is returned as spelled on disk, not as asked for, so that the real system
            // call can find it.
            return entry.path().string();
        }
    }
    return {};
}

// Returns true so that it can end a condition: "test && Fail(E)" sets errno only where the test
// held, and the whole is true exactly when the call is to be refused.
bool Fail(int error)
{
    errno = error;
    return true;
}

// The order decides which error wins: another file system first, then the injected errno, then a
// name taken in any letter case. For a.mp3 to A.mp3 on a case-insensitive system the last step
// finds a.mp3 itself and answers EEXIST, which is what makes the move take its detour.
bool Refused(const char* from, const char* to, int injected)
{
    // Compares the exact path, so only a move of the source crosses file systems. The temporary
    // copy beside the target has another path and can still be renamed or linked there.
    if (!faults.CrossDeviceFrom.empty() && faults.CrossDeviceFrom == from) {
        return Fail(EXDEV);
    }
    if (injected != 0) {
        return Fail(injected);
    }
    return faults.CaseInsensitive && !FindIgnoringCase(to).empty() && Fail(EEXIST);
}

int FakeRenameat2(int oldDir, const char* from, int newDir, const char* to, unsigned flags)
{
    return Refused(from, to, faults.Renameat2Errno) ? -1 : RealSyscalls().Renameat2(oldDir, from, newDir, to, flags);
}

int FakeLink(const char* from, const char* to)
{
    ++faults.LinkCalls;
    return Refused(from, to, faults.LinkErrno) ? -1 : RealSyscalls().Link(from, to);
}

// Looks at LinkErrno alone and not at CrossDeviceFrom or CaseInsensitive. AfterLinkat runs only
// once the real call has succeeded, which puts it between the moment the copy has its name and the
// removal of the source.
int FakeLinkat(int oldDir, const char* from, int newDir, const char* to, int flags)
{
    ++faults.LinkCalls;
    if (faults.LinkErrno != 0 && Fail(faults.LinkErrno)) {
        return -1;
    }
    const int result = RealSyscalls().Linkat(oldDir, from, newDir, to, flags);
    if (result == 0 && faults.AfterLinkat) {
        faults.AfterLinkat();
    }
    return result;
}

// Counts the call before it may be refused. Letter case plays no part here, because replacing what
// stands under the new name is what a plain rename does.
int FakeRename(const char* from, const char* to)
{
    ++faults.Renames;
    if ((!faults.CrossDeviceFrom.empty() && faults.CrossDeviceFrom == from && Fail(EXDEV)) ||
        (faults.RenameErrno != 0 && Fail(faults.RenameErrno))) {
        return -1;
    }
    return RealSyscalls().Rename(from, to);
}

// On Linux O_TMPFILE contains the bit of O_DIRECTORY. Testing for a nonzero result would take the
// plain opening of a folder for an unnamed file, so the full set of bits has to match.
bool IsUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// Tells three kinds of open apart: a folder, an exclusively created file, and a file without a
// name. The injected refusals come before the real call, so a refused open creates nothing on
// disk.
int FakeOpen(const char* path, int flags, mode_t mode)
{
    if ((flags & O_DIRECTORY) != 0 && !IsUnnamed(flags) && faults.FolderOpenErrno != 0) {
        errno = faults.FolderOpenErrno;
        return -1;
    }
    // A set LinkErrno refuses unnamed files too: such a file gets its name by a link, so a file
    // system without links has no use for it. Tests that set LinkErrno therefore copy into a named
    // temporary file.
    if (IsUnnamed(flags) && (faults.NoUnnamedFiles || faults.LinkErrno != 0)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if ((flags & O_EXCL) != 0 || IsUnnamed(flags)) {
        ++faults.ExclusiveOpens;
        if (!faults.NameRefused.empty() && std::string_view(path).find(faults.NameRefused) != std::string_view::npos) {
            errno = EPERM;
            return -1;
        }
        if (faults.CaseInsensitive && !FindIgnoringCase(path).empty()) {
            errno = EEXIST;
            return -1;
        }
    }
    const int fd = RealSyscalls().Open(path, flags, mode);
    // The descriptors are remembered after the real call. The unnamed case has to be tested first,
    // as its flags include O_DIRECTORY and would otherwise be noted as the folder.
    if ((flags & O_EXCL) != 0 || IsUnnamed(flags)) {
        faults.ExclusiveFd = fd;
    } else if ((flags & O_DIRECTORY) != 0) {
        faults.FolderFd = fd;
    }
    return fd;
}

// WriteChunk shortens the request first, then WriteSpace is used up. With WriteSpace at 102400, a
// write of 65536 leaves 36864, the next one of 65536 takes only those 36864, and the one after it
// fails. A caller thus meets a short write before the error, as on a disk that fills up.
ssize_t FakeWrite(int fd, const void* data, size_t count)
{
    if (faults.WriteChunk != 0) {
        count = std::min(count, faults.WriteChunk);
    }
    if (faults.WriteSpace >= 0) {
        if (faults.WriteSpace == 0) {
            errno = faults.WriteErrno != 0 ? faults.WriteErrno : ENOSPC;
            return -1;
        }
        count = std::min(count, static_cast<size_t>(faults.WriteSpace));
        faults.WriteSpace -= static_cast<long>(count);
    }
    return RealSyscalls().Write(fd, data, count);
}

ssize_t FakeRead(int fd, void* data, size_t count)
{
    // The counter goes up before the comparisons, so reads count from 1 and the settings left at 0
    // match none of them. A failing read returns here, before a stop or Act set for the same
    // number.
    if (++faults.Reads == faults.ReadFailsAt) {
        errno = EIO;
        return -1;
    }
    // The stop is only requested; the read still delivers its data. The copy has to notice the
    // request by itself.
    if (faults.Reads == faults.StopAtRead) {
        RequestStop();
    }
    if (faults.Reads == faults.ActAtRead && faults.Act) {
        faults.Act();
    }
    return RealSyscalls().Read(fd, data, count);
}

// The stop is requested on a flush of any descriptor, and the flush then goes on. The two error
// settings apply only to the descriptor noted in FakeOpen, which lets a test fail the copy's flush
// or the folder's flush alone.
int FakeFsync(int fd)
{
    if (faults.StopAtFsync) {
        RequestStop();
    }
    if (fd == faults.ExclusiveFd && faults.FsyncErrno != 0) {
        errno = faults.FsyncErrno;
        return -1;
    }
    if (fd == faults.FolderFd && faults.FolderFsyncErrno != 0) {
        errno = faults.FolderFsyncErrno;
        return -1;
    }
    return RealSyscalls().Fsync(fd);
}

int FakeClose(int fd)
{
    // The real close comes first, so the descriptor is gone even when an error is reported.
    // Otherwise the simulated failure would itself leak one.
    const int result = RealSyscalls().Close(fd);
    if (fd == faults.ExclusiveFd && faults.CloseErrno != 0) {
        errno = faults.CloseErrno;
        return -1;
    }
    return result;
}

int FakeUnlink(const char* path)
{
    // Matches one exact path, so the removal of temporary files and reservations still works while
    // the source can't be removed. Left empty, it matches no real path.
    if (faults.UnlinkRefused == path) {
        errno = EACCES;
        return -1;
    }
    return RealSyscalls().Unlink(path);
}

int FakeLstat(const char* path, struct stat* info)
{
    // Lets A.mp3 answer with the data of a.mp3, the same inode included. That is how a new name
    // which is the file itself can be told from one that belongs to another file.
    if (faults.CaseInsensitive) {
        const std::string found = FindIgnoringCase(path);
        if (!found.empty()) {
            return RealSyscalls().Lstat(found.c_str(), info);
        }
    }
    return RealSyscalls().Lstat(path, info);
}

int FakeStatfs(const char* path, struct statfs* info)
{
    const int result = RealSyscalls().Statfs(path, info);
    if (result == 0 && faults.FreeBytes >= 0) {
        // The fields count blocks of f_frsize bytes, so the bytes are divided, rounding down. With
        // blocks of 4096, 1 << 30 bytes become 262144 blocks, and 0 bytes stay 0.
        info->f_bavail = info->f_bfree = static_cast<fsblkcnt_t>(faults.FreeBytes) / info->f_frsize;
    }
    return result;
}

// One more than the real id, so the files the test has just made look like another user's without
// a chown, which would need root.
uid_t FakeGeteuid() { return faults.AnotherUser ? ::geteuid() + 1 : ::geteuid(); }

int FakeFchown(int fd, uid_t owner, gid_t group)
{
    // An owner of -1 tells fchown to leave the owner as it is. With GroupOnly that form reaches
    // the system, while a call that names an owner still fails.
    if (faults.ChownErrno != 0 && !(faults.GroupOnly && owner == static_cast<uid_t>(-1))) {
        errno = faults.ChownErrno;
        return -1;
    }
    return RealSyscalls().Fchown(fd, owner, group);
}

// Starts from the real table, so an entry not replaced here, such as Getrandom, stays real. With
// faults freshly reset each fake passes its call on unchanged.
Syscalls FakeSyscalls()
{
    Syscalls fake = RealSyscalls();
    fake.Renameat2 = FakeRenameat2;
    fake.Link = FakeLink;
    fake.Linkat = FakeLinkat;
    fake.Rename = FakeRename;
    fake.Open = FakeOpen;
    fake.Write = FakeWrite;
    fake.Read = FakeRead;
    fake.Fsync = FakeFsync;
    fake.Close = FakeClose;
    fake.Unlink = FakeUnlink;
    fake.Lstat = FakeLstat;
    fake.Statfs = FakeStatfs;
    fake.Geteuid = FakeGeteuid;
    fake.Fchown = FakeFchown;
    return fake;
}

// Gives each test its own folder and two paths in it; neither file exists until the test writes
// it. The folder is declared first because members are built in order of declaration and both
// paths are made from it.
class Move : public ::testing::Test {
protected:
    // The settings are global and would otherwise carry over from the test before.
    void SetUp() override { faults = Faults{}; }

    TempDir dir;
    std::string a = dir / "a.mp3";
    std::string b = dir / "b.mp3";
};

// ---- The real system ----

TEST_F(Move, RenamesWithinItsFolder)
{
    WriteFile(a, "A");
    const ino_t inode = StatOf(a).st_ino;
    EXPECT_TRUE(MoveFileNoReplace(a, b).Moved());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(ReadFile(b), "A");
    // The same inode shows a true rename: a copy would have the same contents but an inode of its
    // own.
    EXPECT_EQ(StatOf(b).st_ino, inode);
}

TEST_F(Move, MovesIntoAnotherFolderOfTheSameFileSystem)
{
    WriteFile(a, "A");
    // The file keep stands for another file in the folder; no other line here makes the folder.
    WriteFile(dir / "out/keep", "");
    EXPECT_TRUE(MoveFileNoReplace(a, dir / "out/A - T.mp3").Moved());
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(dir / "out/A - T.mp3"), "A");
}

TEST_F(Move, NeverReplacesAnExistingFile)
{
    WriteFile(a, "old contents");
    WriteFile(b, "someone else's file");
    const auto before = test::Manifest(dir.Path());
    EXPECT_EQ(Outcome(a, b), "TargetExists");
    // Compares the whole folder and not only the two files, so a temporary file left behind would
    // fail it too.
    EXPECT_EQ(test::Manifest(dir.Path()), before);
}

TEST_F(Move, CreatesNoFolder)
{
    WriteFile(a, "A");
    EXPECT_EQ(Outcome(a, dir / "missing/b.mp3"), "TargetFolderMissing");
    WriteFile(dir / "file", "");
    // Here a plain file stands where a folder is needed. The system reports that with another
    // error than a missing folder, yet the outcome is to be the same.
    EXPECT_EQ(Outcome(a, dir / "file/b.mp3"), "TargetFolderMissing");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.mp3", "file"}));
    EXPECT_EQ(ReadFile(a), "A");
}

TEST_F(Move, FailsWhenTheSourceIsGone)
{
    EXPECT_EQ(Outcome(a, b), "SourceMissing");
    // With both the source and the folder missing, the source is what gets reported. The system
    // gives the same error for either, so the move has to look at the source to tell them apart.
    EXPECT_EQ(Outcome(a, dir / "missing/b.mp3"), "SourceMissing");
    EXPECT_FALSE(Exists(b));
}

TEST_F(Move, ALinkThatLeadsNowhereIsNoMissingSource)
{
    ASSERT_EQ(::symlink("nowhere.mp3", a.c_str()), 0);
    // The link exists although its target doesn't. A check that followed links would find nothing
    // and wrongly report SourceMissing.
    EXPECT_EQ(Outcome(a, dir / "missing/b.mp3"), "TargetFolderMissing");
    EXPECT_EQ(Outcome(a, b), "Moved");  // the link itself is renamed
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"b.mp3"});
}

TEST_F(Move, ANameTooLongOrWithAZeroByteMovesNothing)
{
    WriteFile(a, "A");
    // The name has 304 bytes, more than the 255 that Linux file systems commonly allow.
    EXPECT_EQ(Outcome(a, dir / (std::string(300, 'n') + ".mp3")), "NameTooLong");
    // A zero byte would end the name early at the system call: "b.mp3" would be taken.
    EXPECT_EQ(Outcome(a, b + std::string(1, '\0') + "x"), "InvalidName");
    // Cut at the zero byte, this would be the path of the existing a.mp3, and the wrong request
    // would succeed.
    EXPECT_EQ(Outcome(a + std::string(1, '\0'), b), "InvalidName");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.mp3"});
}

TEST_F(Move, OntoItsOwnPathSucceedsUntouched)
{
    WriteFile(a, "A");
    ::mkdir((dir / "sub").c_str(), 0755);
    const struct stat before = StatOf(a);
    // The same path in four spellings, so comparing the strings alone isn't enough. The folder sub
    // has to exist for "sub/.." to resolve.
    for (const std::string& to : {a, dir / "./a.mp3", dir / "sub/../a.mp3", dir.Path() + "//a.mp3"}) {
        SCOPED_TRACE(to);
        EXPECT_TRUE(MoveFileNoReplace(a, to).Moved());
        const struct stat after = StatOf(a);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // The change time moves when an inode is renamed or linked on common file systems, so an
        // equal value shows the file wasn't moved away and back.
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        EXPECT_EQ(ReadFile(a), "A");
    }
}

// Both names lead to one inode, but they are two entries in different folders. Sharing the inode
// must not pass for "its own path": the move would report success while the old name stayed. POSIX
// rename does just that with two links of one file.
TEST_F(Move, OntoAnotherLinkOfTheSameFileFails)
{
    WriteFile(a, "A");
    std::filesystem::create_directory(dir / "other");
    ASSERT_EQ(::link(a.c_str(), (dir / "other/a.mp3").c_str()), 0);
    EXPECT_EQ(Outcome(a, dir / "other/a.mp3"), "TargetExists");
    EXPECT_TRUE(Exists(a));
}

TEST_F(Move, ChangesOnlyTheLetterCase)
{
    WriteFile(a, "A");
    EXPECT_TRUE(MoveFileNoReplace(a, dir / "A.MP3").Moved());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"A.MP3"});
}

TEST_F(Move, KeepsTheNameBytesExactly)
{
    // Names are bytes to the system. Control characters, a line break and bytes that aren't UTF-8
    // must pass through without being checked or normalised.
    const std::string odd = dir / "\xFF\x01 line\nbreak.mp3";
    WriteFile(odd, "A");
    EXPECT_TRUE(MoveFileNoReplace(odd, dir / "Zażółć \xFE.mp3").Moved());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Zażółć \xFE.mp3"});
}

// Another file system: /dev/shm is a tmpfs on most systems, the temporary folder usually is not.
class MoveAcross : public Move {
protected:
    // The base is called first to reset faults. Each check that fails skips the tests, as they
    // prove something only when the two folders really are on different devices.
    void SetUp() override
    {
        Move::SetUp();
        char pattern[] = "/dev/shm/sonikor-test-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            GTEST_SKIP() << "no /dev/shm to move from";
        }
        // Set as soon as the folder exists, before the device check, so that TearDown also removes
        // it when the test is skipped there. If mkdtemp failed it stays empty and nothing is
        // removed.
        shm = pattern;
        struct stat s {};
        struct stat t {};
        if (::stat(shm.c_str(), &s) != 0 || ::stat(dir.Path().c_str(), &t) != 0 || s.st_dev == t.st_dev) {
            GTEST_SKIP() << "/dev/shm and " << dir.Path() << " are on the same file system";
        }
    }
    void TearDown() override
    {
        if (!shm.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(shm, ec);
        }
    }

    std::string shm;
};

TEST_F(MoveAcross, CopiesKeepingModeAndTimesThenRemovesTheSource)
{
    const std::string from = shm + "/a.mp3";
    // Large enough for several chunks, with 17 bytes over so that the last one is not a full
    // chunk.
    const std::string contents = Bytes(300 * 1024 + 17);
    WriteFile(from, contents);
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    const timespec times[2] = {{1000000000, 5}, {1200000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

    EXPECT_TRUE(MoveFileNoReplace(from, b).Moved());
    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(ReadFile(b), contents);
    // Only the modification time is compared. The access time, set to 1000000000 above, may have
    // changed when ReadFile read the copy.
    const struct stat info = StatOf(b);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123456789);
}

// An id that no account has, for a file of another user's.
constexpr uid_t OtherId = 64123;

TEST_F(MoveAcross, KeepsTheOwnerGroupAndExtendedAttributes)
{
    const std::string from = shm + "/a.mp3";
    WriteFile(from, "A");
    // Giving a file away takes root. Other users still check that the copy belongs to the running
    // user and keeps its mode and attributes.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(from.c_str(), OtherId, OtherId), 0);
    }
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    ASSERT_EQ(::setxattr(from.c_str(), "user.sonikor.test", "value", 5, 0), 0) << std::strerror(errno);
    EXPECT_EQ(Outcome(from, b), "Moved");
    const struct stat info = StatOf(b);
    EXPECT_EQ(info.st_uid, root ? OtherId : ::geteuid());
    EXPECT_EQ(info.st_gid, root ? OtherId : ::getegid());
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    char value[16] = {};
    // The call returns the length, 5, and adds no zero byte. The zeroed array supplies the one the
    // next comparison needs.
    EXPECT_EQ(::getxattr(b.c_str(), "user.sonikor.test", value, sizeof value), 5);
    EXPECT_STREQ(value, "value");
}

TEST_F(MoveAcross, ACopyThatCantKeepItsOwnerLosesSetUserAndSetGroupId)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another owner";
    }
    // The set-ID bits hand out the rights of the owner and group, so they may stay only while
    // those are kept. Without the owner both go: 06755 becomes 00755, even if the group could be
    // given. With the owner but not the group only set-group-ID goes, leaving 04755.
    struct Case {
        const char* Name;
        uid_t Owner;
        gid_t Group;
        bool GroupOnly;  // the group can be given, the owner not
        mode_t Mode;     // what the copy gets
    };
    const Case cases[] = {
        {"both kept", OtherId, OtherId, false, 06755},
        {"the owner kept, not the group", 0, OtherId, false, 04755},
        {"the group kept, not the owner", OtherId, OtherId, true, 00755},
        {"neither kept", OtherId, OtherId, false, 00755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string from = shm + "/a.mp3";
        WriteFile(from, "A");
        ASSERT_EQ(::chown(from.c_str(), c.Owner, c.Group), 0);
        // The mode is set after the owner because Linux clears the set-ID bits of an executable
        // when its owner changes.
        ASSERT_EQ(::chmod(from.c_str(), 06755), 0);
        faults = Faults{};
        // Only the first case lets fchown work. In the second the source belongs to root, who also
        // makes the copy, so the owner is right although the call fails.
        faults.ChownErrno = c.Mode == 06755 ? 0 : EPERM;
        faults.GroupOnly = c.GroupOnly;
        {
            ScopedSyscalls fake(FakeSyscalls());
            EXPECT_EQ(Outcome(from, b), "Moved");
        }
        const struct stat info = StatOf(b);
        EXPECT_EQ(info.st_mode & 07777, c.Mode);
        EXPECT_EQ(info.st_uid, c.Mode == 06755 ? c.Owner : 0u);
        std::filesystem::remove(b);
    }
}

TEST_F(MoveAcross, NamesOfTheLongestLengthAreTakenAndTheirTemporaryFits)
{
    // 251 letters and ".mp3" make 255 bytes, the usual limit. A temporary name built by simply
    // adding a marker would not fit, so it has to be shortened.
    const std::string from = shm + "/" + std::string(251, 'a') + ".mp3";
    const std::string to = dir / (std::string(251, 'b') + ".mp3");
    WriteFile(from, "A");
    EXPECT_EQ(Outcome(from, to), "Moved");
    EXPECT_EQ(ReadFile(to), "A");
    EXPECT_EQ(Outcome(to, dir / (std::string(251, 'c') + ".mp3")), "Moved");  // and within one
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{std::string(251, 'c') + ".mp3"});
}

TEST_F(MoveAcross, NeverReplacesAnExistingFileAndLeavesNoTemporary)
{
    const std::string from = shm + "/a.mp3";
    WriteFile(from, "new");
    WriteFile(b, "existing");
    EXPECT_EQ(Outcome(from, b), "TargetExists");
    EXPECT_EQ(ReadFile(from), "new");
    EXPECT_EQ(ReadFile(b), "existing");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"b.mp3"});
}

TEST_F(MoveAcross, CreatesNoFolder)
{
    const std::string from = shm + "/a.mp3";
    WriteFile(from, "new");
    EXPECT_EQ(Outcome(from, dir / "missing/b.mp3"), "TargetFolderMissing");
    EXPECT_EQ(ReadFile(from), "new");
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST_F(MoveAcross, ADiskTooSmallLeavesTheSourceWholeAndNoPartialFile)
{
    const std::string small = dir / "small";
    ::mkdir(small.c_str(), 0755);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "can't mount a small tmpfs (needs root): " << std::strerror(errno);
    }
    WriteFile(a, Bytes(400 * 1024));
    const std::string outcome = Outcome(a, small + "/a.mp3");
    // The list is taken before the unmount, since the folder is empty afterwards whatever the copy
    // left. The expectations come after it, so that the mount is gone by then.
    const std::vector<std::string> left = Names(small);
    ::umount(small.c_str());
    EXPECT_EQ(outcome, "NoSpace");
    // left.front() is evaluated only when the expectation fails, so it isn't called on an empty
    // list.
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_EQ(ReadFile(a), Bytes(400 * 1024));
}

// ---- Fallbacks and failures through the seam ----

TEST_F(Move, WithoutTheNoReplaceFlagLinksThenUnlinks)
{
    // EINVAL is how a file system without support for the no-replace flag answers renameat2, and
    // it starts the fallback to link and unlink.
    faults.Renameat2Errno = EINVAL;
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(a, "A");
    WriteFile(dir / "c.mp3", "C");
    EXPECT_TRUE(MoveFileNoReplace(a, b).Moved());
    EXPECT_GT(faults.LinkCalls, 0);
    EXPECT_EQ(ReadFile(b), "A");
    EXPECT_FALSE(Exists(a));

    EXPECT_FALSE(MoveFileNoReplace(b, dir / "c.mp3").Moved());
    EXPECT_EQ(ReadFile(b), "A");
    EXPECT_EQ(ReadFile(dir / "c.mp3"), "C");
    EXPECT_TRUE(MoveFileNoReplace(b, b).Moved());
    // Plain rename would replace a file that appeared in the meantime, so it mustn't be used while
    // links work.
    EXPECT_EQ(faults.Renames, 0);
}

// With neither the flag nor links, an exclusive open first creates the new name, and only its
// winner may rename onto it. That keeps the promise not to replace: a taken name already fails at
// the open. Hence one exclusive open and one rename for the first move, and no further rename for
// the second.
TEST_F(Move, WithoutLinksRenamesOntoAReservedName)
{
    // Each way a file system says it has no links: FUSE drivers without a link call say ENOSYS.
    for (const int refusal : {EPERM, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(std::strerror(refusal));
        TempDir folder;
        const std::string from = folder / "a.mp3";
        const std::string to = folder / "b.mp3";
        faults = Faults{};
        faults.Renameat2Errno = EINVAL;
        faults.LinkErrno = refusal;
        ScopedSyscalls fake(FakeSyscalls());
        WriteFile(from, "A");
        WriteFile(folder / "c.mp3", "C");
        EXPECT_EQ(Outcome(from, to), "Moved");
        EXPECT_EQ(faults.ExclusiveOpens, 1);
        EXPECT_EQ(faults.Renames, 1);
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"b.mp3", "c.mp3"}));
        EXPECT_EQ(ReadFile(to), "A");

        EXPECT_FALSE(MoveFileNoReplace(to, folder / "c.mp3").Moved());
        EXPECT_EQ(faults.Renames, 1);  // the taken name was never renamed onto
        EXPECT_EQ(ReadFile(folder / "c.mp3"), "C");
        EXPECT_TRUE(MoveFileNoReplace(to, to).Moved());
        EXPECT_EQ(ReadFile(to), "A");
    }
}

TEST_F(Move, AFailedRenameOntoTheReservationRemovesIt)
{
    faults.Renameat2Errno = EINVAL;
    faults.LinkErrno = EPERM;
    faults.RenameErrno = EACCES;
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(a, "A");
    EXPECT_EQ(Outcome(a, b), "PermissionDenied");
    // The rename fails after the reservation has been made, so the move must take its own file at
    // b away again. Left there, it would block the name.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.mp3"});
}

TEST_F(Move, OnlyAReservationWhoseMoveIsGoneIsTakenOver)
{
    struct Case {
        const char* Name;
        std::string Content;
        const char* Outcome;
        bool AnotherUsers = false;
    };
    // The file ends with a line break, which has to go because the id is set into the middle of
    // the text below.
    std::string boot = ReadFile("/proc/sys/kernel/random/boot_id");
    boot.erase(boot.find_last_not_of('\n') + 1);
    const std::string thisProcess = "boot " + boot + "\npid " + std::to_string(::getpid()) + "\n";
    const Case cases[] = {
        {"a user's empty file", "", "TargetExists"},
        {"a user's file", "sonikor reservation, or so it says\n", "TargetExists"},
        {"a reservation being made by this very process", "sonikor reservation\n" + thisProcess,
         "TargetExists"},
        {"a reservation from an earlier boot", "sonikor reservation\nboot x\npid 1\n", "Moved"},
        // In a folder open to all, anyone may write what a stale reservation says.
        {"another user's file that reads as a stale reservation", "sonikor reservation\nboot x\npid 1\n",
         "TargetExists", true},
    };
    // Takeover must work the same whether the new name is met by the no-replace rename or by the
    // exclusive open. The five cases run both ways, ten moves in all.
    for (const bool reservations : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (reservations ? ", where names are reserved" : ""));
            faults = Faults{};
            if (reservations) {
                faults.Renameat2Errno = EINVAL;
                faults.LinkErrno = EPERM;
            }
            faults.AnotherUser = c.AnotherUsers;
            ScopedSyscalls fake(FakeSyscalls());
            WriteFile(a, "A");
            WriteFile(b, c.Content);
            const std::string before = ReadFile(b);
            // Asked before the move, because a successful one removes the reservation. The same
            // test decides both: only a stale reservation lets the move through.
            EXPECT_EQ(IsStaleReservation(b), std::string(c.Outcome) == "Moved");
            EXPECT_EQ(Outcome(a, b), c.Outcome);
            EXPECT_EQ(ReadFile(b), std::string(c.Outcome) == "Moved" ? "A" : before);
            std::filesystem::remove(a);
            std::filesystem::remove(b);
        }
    }
}

TEST_F(Move, AReservationOfTheTemporaryNameLeftByAKillIsTakenOver)
{
    faults.CaseInsensitive = true;
    faults.Renameat2Errno = EINVAL;
    faults.LinkErrno = EPERM;
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(a, "A");
    // This is the first temporary name tried for a.mp3. It is stale, so it is taken over rather
    // than passed by for a numbered one.
    WriteFile(dir / "a.sonikor-move.mp3", "sonikor reservation\nboot x\npid 1\n");
    EXPECT_EQ(Outcome(a, dir / "A.mp3"), "Moved");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"A.mp3"}) << "no reservation left, no other name taken";
    EXPECT_EQ(ReadFile(dir / "A.mp3"), "A");
}

TEST_F(Move, OnACaseInsensitiveFileSystemChangesTheCaseThroughATemporaryName)
{
    struct Chain {
        const char* Name;
        int Renameat2Errno;
        int LinkErrno;
    };
    // Three ways to give a name without replacing: the rename flag, a link when the flag is
    // refused, and a reservation when links are refused as well. The letter-case change has to
    // work through each.
    for (const Chain& chain : {Chain{"no-replace rename", 0, 0}, Chain{"link", EINVAL, 0},
                               Chain{"reservation", EINVAL, EPERM}}) {
        SCOPED_TRACE(chain.Name);
        TempDir folder;
        faults = Faults{};
        faults.CaseInsensitive = true;
        faults.Renameat2Errno = chain.Renameat2Errno;
        faults.LinkErrno = chain.LinkErrno;
        ScopedSyscalls fake(FakeSyscalls());
        WriteFile(folder / "żółw.mp3", "A");
        WriteFile(folder / "other.mp3", "O");
        const ino_t inode = StatOf(folder / "żółw.mp3").st_ino;

        // Each way first finds the new name taken, by the file itself under its old spelling. The
        // file then goes to a temporary name and from there to the new one, keeping its inode.
        EXPECT_TRUE(MoveFileNoReplace(folder / "żółw.mp3", folder / "ŻÓŁW.mp3").Moved());
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"other.mp3", "ŻÓŁW.mp3"}));
        EXPECT_EQ(StatOf(folder / "ŻÓŁW.mp3").st_ino, inode);

        EXPECT_TRUE(MoveFileNoReplace(folder / "ŻÓŁW.mp3", folder / "ŻÓŁW.mp3").Moved());
        // OTHER.mp3 also matches an entry in another letter case, but that entry is a different
        // file. It has to count as taken, not as a change of case.
        EXPECT_FALSE(MoveFileNoReplace(folder / "ŻÓŁW.mp3", folder / "OTHER.mp3").Moved());
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"other.mp3", "ŻÓŁW.mp3"}));
        EXPECT_EQ(ReadFile(folder / "other.mp3"), "O");
    }
}

TEST_F(Move, ShortWritesStillCopyEverything)
{
    faults.CrossDeviceFrom = a;
    // The 204803 bytes need at least 205 writes, the last of them a short one. Code that took one
    // write for a full chunk would lose the rest of it.
    faults.WriteChunk = 1000;
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(a, Bytes(200 * 1024 + 3));
    EXPECT_TRUE(MoveFileNoReplace(a, b).Moved());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(ReadFile(b), Bytes(200 * 1024 + 3));
}

// The copy's temporary file is named after the old name; a target that refuses that name (a FAT
// stick through fusefat takes ASCII only) gets one after the new name, which was checked to fit.
TEST_F(Move, ACopyWhoseOldNameTheTargetRefusesIsMadeUnderTheNewName)
{
    const std::string from = dir / "Zażółć.mp3";
    const std::string to = dir / "Zazolc.mp3";
    faults.CrossDeviceFrom = from;
    faults.NoUnnamedFiles = true;
    // Refuses the temporary name made from "Zażółć" but not the one made from "Zazolc", so the
    // second attempt goes through.
    faults.NameRefused = "ż";
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(from, "song");
    EXPECT_TRUE(MoveFileNoReplace(from, to).Moved());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Zazolc.mp3"});
    EXPECT_EQ(ReadFile(to), "song");

    // Where no temporary name is taken, the move says what the target said, and nothing changes.
    WriteFile(from, "song 2");
    faults = Faults{};
    faults.CrossDeviceFrom = from;
    faults.NoUnnamedFiles = true;
    // The marker is part of both temporary names, so now both attempts fail. The refusal was
    // EPERM, which comes out as PermissionDenied.
    faults.NameRefused = ".sonikor-copy";
    EXPECT_EQ(Outcome(from, dir / "Other.mp3"), "PermissionDenied");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Zazolc.mp3", "Zażółć.mp3"}));
    EXPECT_EQ(faults.ExclusiveOpens, 2) << "the old name's, then the new name's";
}

// A song in folder, to be copied into folder/out beside another file there: the faults set anew,
// with the move one to another file system. Its path.
std::string CopyScene(const TempDir& folder, const std::string& contents)
{
    const std::string from = folder / "a.mp3";
    WriteFile(from, contents);
    WriteFile(folder / "out/keep", "");
    // Wipes earlier settings, so a test has to set its own faults after this call.
    faults = Faults{};
    faults.CrossDeviceFrom = from;
    return from;
}

TEST_F(Move, AFailureDuringACopyLeavesTheSourceAndNothingElse)
{
    struct Fault {
        const char* Name;
        void (*Set)(Faults&);
        const char* Outcome;
    };
    // The contents are 300 KiB, so 100 KiB of room runs out a third of the way, and a failure at
    // the second read comes after data has been copied. Whatever goes wrong, the source must stay
    // whole and the target folder must hold keep alone.
    const Fault cases[] = {
        {"disk full halfway", [](Faults& f) { f.WriteSpace = 100 * 1024; }, "NoSpace"},
        {"disk full at once", [](Faults& f) { f.WriteSpace = 0; }, "NoSpace"},
        // Taken for the end of the file, the copy would be short and the source removed.
        {"read fails halfway", [](Faults& f) { f.ReadFailsAt = 2; }, "Failed"},
        {"read fails at once", [](Faults& f) { f.ReadFailsAt = 1; }, "Failed"},
        {"flush fails", [](Faults& f) { f.FsyncErrno = EIO; }, "Failed"},
        {"close fails", [](Faults& f) { f.CloseErrno = EIO; }, "Failed"},
        // The copy is whole and named, but not known to be on the disk: it goes, the source stays.
        {"the target folder's flush fails", [](Faults& f) { f.FolderFsyncErrno = EIO; }, "Failed"},
        // A full FAT stick through FUSE refuses the write with EPERM: the room left tells why.
        {"write refused by a full disk", [](Faults& f) {
             f.WriteSpace = 100 * 1024;
             f.WriteErrno = EPERM;
             f.FreeBytes = 0;
         }, "NoSpace"},
        {"write refused with room for the rest", [](Faults& f) {
             f.WriteSpace = 100 * 1024;
             f.WriteErrno = EACCES;
             f.FreeBytes = 1 << 30;
         }, "PermissionDenied"},
        {"no links, rename refused", [](Faults& f) {
             f.Renameat2Errno = EINVAL;
             f.LinkErrno = EPERM;
             f.RenameErrno = EACCES;
         }, "PermissionDenied"},
    };
    const std::string contents = Bytes(300 * 1024);
    // An unnamed copy vanishes when it is closed, while a named one has to be removed, so each
    // fault runs both ways. The case without links uses a named file in both rounds, since
    // FakeOpen then refuses unnamed ones.
    for (const bool named : {false, true}) {
        for (const Fault& fault : cases) {
            SCOPED_TRACE(std::string(fault.Name) + (named ? ", into a named temporary file" : ", into one without a name"));
            TempDir folder;
            const std::string from = CopyScene(folder, contents);
            faults.NoUnnamedFiles = named;
            fault.Set(faults);
            ScopedSyscalls fake(FakeSyscalls());
            EXPECT_EQ(Outcome(from, folder / "out/b.mp3"), fault.Outcome);
            EXPECT_EQ(ReadFile(from), contents);
            EXPECT_EQ(Names(folder / "out"), std::vector<std::string>{"keep"});
        }
    }
}

TEST_F(Move, AFolderThatMayNotBeOpenedToBeFlushedKeepsAFinishedCopy)
{
    // A shared drop box (mode 1733) may be written but not read, so it can't be opened to flush
    // it; the copy was flushed and named, so the move stands.
    faults.CrossDeviceFrom = a;
    // FakeOpen applies this to folders only, so the copy itself can still be made. A folder that
    // can't be opened for the flush is accepted, unlike one whose flush fails, which undoes the
    // copy in the test above.
    faults.FolderOpenErrno = EACCES;
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(a, Bytes(300 * 1024));
    WriteFile(dir / "out/keep", "");
    EXPECT_EQ(Outcome(a, dir / "out/b.mp3"), "Moved");
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(dir / "out/b.mp3"), Bytes(300 * 1024));
    EXPECT_EQ(Names(dir / "out"), (std::vector<std::string>{"b.mp3", "keep"}));
}

TEST_F(Move, AStopDuringTheCopyAbandonsItAndAStopAfterItFinishesTheMove)
{
    struct Case {
        const char* Name;
        void (*Set)(Faults&);
        const char* Outcome;
    };
    // The flush is the dividing line. Before it, the stop drops the copy and keeps the source;
    // after it, the copy is complete and finishing costs little, so the move ends as usual.
    const Case cases[] = {
        {"during the first chunk", [](Faults& f) { f.StopAtRead = 1; }, "Interrupted"},
        {"halfway", [](Faults& f) { f.StopAtRead = 2; }, "Interrupted"},
        {"once the copy is flushed", [](Faults& f) { f.StopAtFsync = true; }, "Moved"},
    };
    const std::string contents = Bytes(300 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir folder;
        const std::string from = CopyScene(folder, contents);
        c.Set(faults);
        {
            ScopedSyscalls fake(FakeSyscalls());
            EXPECT_EQ(Outcome(from, folder / "out/b.mp3"), c.Outcome);
        }
        EXPECT_TRUE(StopRequested());
        // The request outlives the move, even a finished one. Uncleared, it would interrupt the
        // next copy.
        ClearStopRequest();
        if (std::string(c.Outcome) == "Moved") {
            EXPECT_FALSE(Exists(from));
            EXPECT_EQ(ReadFile(folder / "out/b.mp3"), contents);
        } else {
            EXPECT_EQ(ReadFile(from), contents);
            EXPECT_EQ(Names(folder / "out"), std::vector<std::string>{"keep"});
        }
    }
}

TEST_F(Move, ASourceThatCantBeRemovedAfterTheCopyFailsTheMoveAndKeepsBoth)
{
    faults.CrossDeviceFrom = a;
    // Only the source's removal is refused. The copy is complete by then, so both files stay and
    // the outcome says so instead of claiming a move or throwing the copy away.
    faults.UnlinkRefused = a;
    ScopedSyscalls fake(FakeSyscalls());
    WriteFile(a, "A");
    const MoveResult result = MoveFileNoReplace(a, b);
    EXPECT_EQ(NameOf(result.Outcome), std::string("BothKept"));
    EXPECT_EQ(result.Error, EACCES);
    EXPECT_EQ(ReadFile(a), "A");
    EXPECT_EQ(ReadFile(b), "A");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

TEST_F(Move, CopiesOnlyRegularFiles)
{
    faults.CrossDeviceFrom = a;
    ScopedSyscalls fake(FakeSyscalls());
    ASSERT_EQ(::mkfifo(a.c_str(), 0644), 0);  // would block a reader that waits for a writer
    EXPECT_EQ(Outcome(a, b), "NotAFile");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.mp3"});
}

TEST_F(Move, TheOutcomeSaysWhatTheSystemMet)
{
    struct Case {
        int Error;
        const char* Outcome;
    };
    // These errors end the move at once. EINVAL isn't among them, as it leads to the fallback
    // through links, and neither is EXDEV, which leads to a copy.
    const Case cases[] = {
        {ENAMETOOLONG, "NameTooLong"}, {EACCES, "PermissionDenied"}, {EPERM, "PermissionDenied"},
        {EROFS, "PermissionDenied"},   {ENOSPC, "NoSpace"},           {EDQUOT, "NoSpace"},
        {EILSEQ, "InvalidName"},       {EIO, "Failed"},               {EMLINK, "Failed"},
    };
    WriteFile(a, "A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Outcome);
        test::FailingCall<&Syscalls::Renameat2> refused(1, c.Error);
        const MoveResult result = MoveFileNoReplace(a, b);
        EXPECT_EQ(NameOf(result.Outcome), std::string(c.Outcome));
        // Several errors share one outcome, such as EIO and EMLINK under Failed, so the errno is
        // passed on as well.
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.mp3"});
    }
}

// ---- Temporary names ----

// Plants a leftover file under each of the first Leftovers temporary names that a move asks
// for, as an earlier run killed halfway would have left them.
struct Planting {
    int Leftovers = 0;
    std::vector<std::string> Asked;  // every temporary path asked for, in order
};
// Global for the same reason as faults: the functions below have only the arguments of the system
// calls.
Planting planting;

bool IsTemporary(const char* path)
{
    const std::string name = Name(path);
    // Accepts two forms: names that begin with ".sonikor-", as rfind from position 0 tests the
    // start only, and names that hold one of the two markers of a move.
    return name.rfind(".sonikor-", 0) == 0 || name.find(MoveMarker) != std::string::npos ||
           name.find(CopyMarker) != std::string::npos;
}

void NoteTemporary(const char* path)
{
    if (!IsTemporary(path)) {
        return;
    }
    // Noted before the comparison, so with Leftovers at 3 the first three names are planted and
    // the fourth stays free. The file appears just before the real call, which then meets a taken
    // name.
    planting.Asked.push_back(path);
    if (static_cast<int>(planting.Asked.size()) <= planting.Leftovers) {
        WriteFile(path, "leftover");
    }
}

int PlantingOpen(const char* path, int flags, mode_t mode)
{
    // An exclusive open is the one that creates a temporary file; other opens don't ask for a new
    // name.
    if ((flags & O_EXCL) != 0) {
        NoteTemporary(path);
    }
    return FakeOpen(path, flags, mode);
}

int PlantingRenameat2(int oldDir, const char* from, int newDir, const char* to, unsigned flags)
{
    NoteTemporary(to);
    return FakeRenameat2(oldDir, from, newDir, to, flags);
}

Syscalls PlantingSyscalls()
{
    Syscalls fake = FakeSyscalls();
    fake.Open = PlantingOpen;
    fake.Renameat2 = PlantingRenameat2;
    return fake;
}

TEST_F(Move, LeftoverTemporaryFilesNeverBlockALaterMoveAndWhenAllNamesAreTakenItSaysSo)
{
    struct Case {
        const char* Name;
        bool CrossDevice;  // a copy into a temporary file; otherwise a letter-case change
        int Leftovers;
        const char* Outcome;
    };
    const Case cases[] = {
        {"copy", true, 3, "Moved"},
        {"letter case", false, 3, "Moved"},
        // Not "target exists": nothing is under the new name, and nothing is touched.
        {"copy, every name taken", true, TemporaryMoveNameAttempts, "NoTemporaryName"},
        {"letter case, every name taken", false, TemporaryMoveNameAttempts, "NoTemporaryName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir folder;
        const std::string from = folder / "a.mp3";
        const std::string to = folder / (c.CrossDevice ? "b.mp3" : "A.mp3");
        WriteFile(from, "A");
        faults = Faults{};
        faults.CrossDeviceFrom = c.CrossDevice ? from : "";
        // Makes a.mp3 and A.mp3 collide, which forces the change of case through a temporary name.
        faults.CaseInsensitive = !c.CrossDevice;
        faults.NoUnnamedFiles = true;
        planting = Planting{};
        planting.Leftovers = c.Leftovers;
        ScopedSyscalls fake(PlantingSyscalls());
        const bool moved = std::string(c.Outcome) == "Moved";
        EXPECT_EQ(Outcome(from, to), c.Outcome);
        // A move that succeeds asks for the taken names and then one free one, 3 + 1 = 4. One that
        // gives up stops after exactly TemporaryMoveNameAttempts names.
        ASSERT_EQ(planting.Asked.size(), static_cast<std::size_t>(moved ? c.Leftovers + 1 : c.Leftovers));
        EXPECT_EQ(ReadFile(moved ? to : from), "A");
        for (int i = 0; i < c.Leftovers; ++i) {
            EXPECT_EQ(ReadFile(planting.Asked[static_cast<std::size_t>(i)]), "leftover");  // untouched
        }
        // The file, moved or not, and the leftovers.
        EXPECT_EQ(Names(folder.Path()).size(), 1u + static_cast<std::size_t>(c.Leftovers));
    }
}

ssize_t SameRandomBytes(void* buffer, size_t size, unsigned)
{
    std::memset(buffer, 0x5A, size);
    return static_cast<ssize_t>(size);
}

// Each of the 20 rounds uses three temporary names: for a copy, for a letter-case change and for
// the settings file. The settings file keeps the same path throughout and the random bytes are
// fixed, so its names must differ by something other than chance.
TEST_F(Move, NoTwoMovesShareATemporaryNameEvenWithTheSameRandomBytes)
{
    planting = Planting{};
    Syscalls fake = PlantingSyscalls();
    fake.Getrandom = SameRandomBytes;
    ScopedSyscalls seam(fake);
    for (int i = 0; i < 20; ++i) {
        const std::string from = dir / ("f" + std::to_string(i) + ".mp3");
        WriteFile(from, "x");
        faults.CrossDeviceFrom = from;
        // The settings are switched within each round: the copy needs a source on another device,
        // the change of case needs a file system that ignores case.
        faults.CaseInsensitive = false;
        faults.NoUnnamedFiles = true;
        ASSERT_EQ(Outcome(from, dir / ("g" + std::to_string(i) + ".mp3")), "Moved");
        faults.CrossDeviceFrom.clear();
        faults.CaseInsensitive = true;
        ASSERT_EQ(Outcome(dir / ("g" + std::to_string(i) + ".mp3"), dir / ("G" + std::to_string(i) + ".mp3")),
                  "Moved");
        ASSERT_TRUE(ReplaceFileContents(dir / "Sonikor.ini", "x"));  // the settings file's rule is the same
    }
    const std::set<std::string> distinct(planting.Asked.begin(), planting.Asked.end());
    EXPECT_EQ(distinct.size(), planting.Asked.size());
    // 20 rounds of three names. Without this count, the check for distinct names would also pass
    // if hardly any had been noted.
    EXPECT_EQ(planting.Asked.size(), 60u);
}

// ---- Descriptors ----

std::size_t OpenDescriptors()
{
    // The iterator holds a descriptor of its own and counts it. That adds the same one to each
    // result, so two results can be compared.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(Move, NoMoveLeaksADescriptor)
{
    // Room for the moves' own few descriptors at a time, far fewer than the moves made.
    struct LoweredLimit {
        rlimit Saved {};
        LoweredLimit()
        {
            ::getrlimit(RLIMIT_NOFILE, &Saved);
            rlimit lowered = Saved;
            // The soft limit may not exceed the hard one, or setrlimit refuses it. With eight to
            // spare and 200 moves, a leak of one descriptor per move would soon make opens fail.
            lowered.rlim_cur = std::min<rlim_t>(OpenDescriptors() + 8, Saved.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &lowered);
        }
        // Restores the limit however the test ends, so later tests don't run under the low one.
        ~LoweredLimit() { ::setrlimit(RLIMIT_NOFILE, &Saved); }
    } limit;
    struct Kind {
        const char* Name;
        bool CrossDevice;
        bool Reserved;  // no no-replace flag and no links: the name is reserved first
        bool CaseOnly;
        bool Taken = false;  // the new name is another file's
    };
    const Kind kinds[] = {{"across file systems", true, false, false},
                          {"onto a reserved name", false, true, false},
                          {"letter case through a reserved name", false, true, true},
                          {"copy onto a reserved name", true, true, false},
                          {"across file systems onto a taken name", true, false, false, true}};
    const std::size_t before = OpenDescriptors();
    int moved = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        for (int i = 0; i < 40; ++i) {
            const std::string from = dir / ("n" + std::to_string(i) + ".mp3");
            const std::string to = dir / (kind.CaseOnly ? "N" + std::to_string(i) + ".mp3" : "m" + std::to_string(i) + ".mp3");
            WriteFile(from, "x");
            if (kind.Taken) {
                WriteFile(to, "taken");
            }
            faults = Faults{};
            faults.CrossDeviceFrom = kind.CrossDevice ? from : "";
            faults.CaseInsensitive = kind.CaseOnly;
            if (kind.Reserved) {
                faults.Renameat2Errno = EINVAL;
                faults.LinkErrno = EPERM;
            }
            ScopedSyscalls fake(FakeSyscalls());
            // A taken name counts when it is refused as expected, so five kinds of 40 rounds each
            // add up to 200.
            moved += Outcome(from, to) == (kind.Taken ? "TargetExists" : "Moved") ? 1 : 0;
            ListFolder(dir.Path(), "*");  // and the listing of the dry run's letter-case check
            // One of the two paths is gone after a move, and remove accepts that. Both names are
            // free again for the next kind, which uses the same numbers.
            std::filesystem::remove(from);
            std::filesystem::remove(to);
        }
    }
    EXPECT_EQ(moved, 200);
    EXPECT_EQ(OpenDescriptors(), before);
}

// ---- What a move tells of its steps, and what it leaves ----

// Each step told, with whether its name was free on the disk when it was told (not as a file
// system that ignores case would say).
struct RecordedSteps : IMoveSteps {
    struct Told {
        MoveStep Step;
        std::string Path;
        bool Free;
        bool WithCopy;
        FileStamp Copy;
    };
    std::vector<Told> Steps;
    // Looks at the disk during the call, since only then can it tell whether the name was made too
    // early. The stamp is copied, so the record doesn't depend on the pointer after the call.
    void Before(MoveStep step, const std::string& path, const FileStamp* copy) noexcept override
    {
        struct stat none {};
        Steps.push_back({step, path, ::lstat(path.c_str(), &none) != 0, copy != nullptr, copy ? *copy : FileStamp{}});
    }
};

TEST_F(Move, EachNameAMoveMakesIsToldBeforeItIsMade)
{
    struct Case {
        const char* Name;
        bool CrossDevice;
        bool Reserved;  // no no-replace flag, no links
        bool CaseOnly;
        bool Named;     // no files without a name
        std::vector<MoveStep> Steps;
    };
    // The steps are expected in the order told. In the letter-case change through reserved names,
    // the first reservation fails; then come the temporary name, its reservation, and the
    // reservation of the new name once the file is out of the way.
    const Case cases[] = {
        {"a rename", false, false, false, false, {}},
        {"onto a reserved name", false, true, false, false, {MoveStep::Reservation}},
        {"a letter-case change", false, false, true, false, {MoveStep::Aside}},
        // The first reservation is of the new name, which the file itself holds where case is
        // ignored: told, tried, and refused.
        {"a letter-case change through reserved names", false, true, true, false,
         {MoveStep::Reservation, MoveStep::Aside, MoveStep::Reservation, MoveStep::Reservation}},
        {"a copy without a name", true, false, false, false, {MoveStep::NameCopy}},
        {"a copy under a temporary name", true, false, false, true, {MoveStep::CopyTemporary, MoveStep::NameCopy}},
        {"a copy onto a reserved name", true, true, false, true,
         {MoveStep::CopyTemporary, MoveStep::NameCopy, MoveStep::Reservation}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir folder;
        const std::string from = folder / "a.mp3";
        const std::string to = folder / (c.CaseOnly ? "A.mp3" : "b.mp3");
        WriteFile(from, Bytes(1000));
        faults = Faults{};
        faults.CrossDeviceFrom = c.CrossDevice ? from : "";
        faults.CaseInsensitive = c.CaseOnly;
        faults.NoUnnamedFiles = c.Named;
        if (c.Reserved) {
            faults.Renameat2Errno = EINVAL;
            faults.LinkErrno = EPERM;
        }
        RecordedSteps told;
        {
            ScopedSyscalls fake(FakeSyscalls());
            ASSERT_TRUE(MoveFileNoReplace(from, to, &told).Moved());
        }
        std::vector<MoveStep> steps;
        for (const RecordedSteps::Told& step : told.Steps) {
            steps.push_back(step.Step);
            EXPECT_TRUE(step.Free) << step.Path << " was made before it was told";
            // A stamp comes with the naming of a copy and with no other step, as only then does a
            // finished copy exist to be described.
            EXPECT_EQ(step.WithCopy, step.Step == MoveStep::NameCopy);
            if (step.Step == MoveStep::NameCopy) {
                // Read once the move is over. That it equals the stamp told earlier shows that the
                // announced file is the one that got the name, and that naming it didn't alter the
                // stamp.
                FileStamp now;
                ASSERT_TRUE(ReadFileStamp(to, now));
                EXPECT_EQ(step.Copy, now) << "the stamp of the copy that got the name";
                EXPECT_EQ(step.Path, to);
            }
            if (step.Step == MoveStep::CopyTemporary) {
                EXPECT_TRUE(IsTemporaryMoveName(Name(step.Path))) << step.Path;
            }
        }
        EXPECT_EQ(steps, c.Steps);
        EXPECT_EQ(ReadFile(to), Bytes(1000));
    }
}

TEST_F(Move, ACopyWithoutANameIsSeenByNoOneBeforeItIsWhole)
{
    const std::string contents = Bytes(300 * 1024);
    WriteFile(a, contents);
    WriteFile(dir / "out/keep", "");
    faults.CrossDeviceFrom = a;
    std::vector<std::string> seen;
    // Needs contents of at least two chunks. If the second read didn't happen, seen would stay
    // empty and fail the comparison below.
    faults.ActAtRead = 2;  // in the middle of the copy
    faults.Act = [&] { seen = Names(dir / "out"); };
    RecordedSteps told;
    {
        ScopedSyscalls fake(FakeSyscalls());
        ASSERT_TRUE(MoveFileNoReplace(a, dir / "out/b.mp3", &told).Moved());
    }
    ASSERT_FALSE(told.Steps.empty());
    // Where the file system refuses unnamed files, the move falls back to a named temporary one,
    // which would rightly be seen. The first step told gives that away.
    if (told.Steps.front().Step == MoveStep::CopyTemporary) {
        GTEST_SKIP() << dir.Path() << " has no files without a name";
    }
    EXPECT_EQ(seen, std::vector<std::string>{"keep"});
    EXPECT_EQ(ReadFile(dir / "out/b.mp3"), contents);
}

TEST_F(Move, ASourceWrittenToDuringTheCopyOrRightAfterKeepsNoCopy)
{
    struct Case {
        const char* Name;
        bool Named;
        bool AfterTheName;  // written once the copy has its name, before the source goes
    };
    const Case cases[] = {
        {"during the copy, without a name", false, false},
        {"during the copy, under a temporary name", true, false},
        {"once the copy has its name", false, true},
    };
    const std::string contents = Bytes(300 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir folder;
        const std::string from = CopyScene(folder, contents);
        faults.NoUnnamedFiles = c.Named;
        // An editor rewrites the tag in place: the same file, new bytes at its start.
        const auto edit = [&] {
            // Opened without truncating and written at offset 0, so the inode and the size stay
            // the same; comparing sizes would miss the change. It goes past the table, so it
            // doesn't disturb the counters or the remembered descriptors.
            const int fd = ::open(from.c_str(), O_WRONLY);
            ASSERT_EQ(::pwrite(fd, "EDITED", 6, 0), 6);
            ::close(fd);
        };
        if (c.AfterTheName) {
            faults.AfterLinkat = edit;
        } else {
            // By the second read the start of the file has been copied, so the copy holds the old
            // first bytes and the source the new ones.
            faults.ActAtRead = 2;
            faults.Act = edit;
        }
        {
            ScopedSyscalls fake(FakeSyscalls());
            EXPECT_EQ(Outcome(from, folder / "out/b.mp3"), "SourceChanged");
        }
        EXPECT_EQ(ReadFile(from), "EDITED" + contents.substr(6));
        // In the last case the copy already had its final name and must be removed again.
        // Otherwise an outdated copy would remain beside the edited source.
        EXPECT_EQ(Names(folder / "out"), std::vector<std::string>{"keep"});
    }
}

TEST(MoveLeftovers, TheTemporaryNamesOfAMoveAreKnownAndNoOtherName)
{
    for (const char* name : {"a.sonikor-copy.mp3", "a.sonikor-move.mp3", "a b.sonikor-copy-2.mp3",
                             "a.sonikor-move-100.mp3", "noext.sonikor-copy-10", ".sonikor-copy.mp3",
                             "x.y.sonikor-move.MP3"}) {
        EXPECT_TRUE(IsTemporaryMoveName(name)) << name;
    }
    // The number after the marker runs from 2 to 100 without leading zeros, so 1, 101 and 02 are
    // refused. After it only an extension may follow, and the marker must be in its exact letter
    // case.
    for (const char* name : {"a.mp3", "a.sonikor-copy-1.mp3", "a.sonikor-copy-101.mp3", "a.sonikor-copy-02.mp3",
                             "a.sonikor-copy.mp3.bak", "a.sonikor-copyright.mp3", "a.sonikor-copy-2x.mp3",
                             ".sonikor-0123456789abcdef.tmp", "a.SONIKOR-COPY.mp3",
                             "a.sonikor-copy.sonikor-copyX"}) {  // the marker's last place alone counts
        EXPECT_FALSE(IsTemporaryMoveName(name)) << name;
    }
    // Ties the maker of the names to their recogniser for each attempt. The stem of 300 letters
    // has to be cut to fit, and the marker must survive the cut.
    for (const std::string_view marker : {MoveMarker, CopyMarker}) {
        for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
            const std::string name = TemporaryMoveName("Ścieżka dźwiękowa.mp3", ".mp3", marker, attempt);
            ASSERT_TRUE(IsTemporaryMoveName(name)) << name;
            ASSERT_TRUE(IsTemporaryMoveName(TemporaryMoveName(std::string(300, 'x'), ".mp3", marker, attempt)));
        }
    }
}

TEST(MoveLeftovers, AReservationIsKnownByItsTextWhoeverMadeIt)
{
    TempDir dir;
    std::string boot = ReadFile("/proc/sys/kernel/random/boot_id");
    boot.erase(boot.find_last_not_of('\n') + 1);
    struct Case {
        const char* Name;
        std::string Content;
        bool Reservation;
        bool Stale;
    };
    // The whole text has to match, so one extra line after a valid reservation makes it an
    // ordinary file. A reservation of the running process is recognised but not stale.
    const Case cases[] = {
        {"of this very process", "sonikor reservation\nboot " + boot + "\npid " + std::to_string(::getpid()) + "\n",
         true, false},
        {"of an earlier boot", "sonikor reservation\nboot x\npid 1\n", true, true},
        {"an empty file", "", false, false},
        {"a file that only begins like one", "sonikor reservation\nboot x\npid 1\nand more", false, false},
        {"a song", Bytes(2000), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // This name has no marker, so the content alone decides, for IsMoveLeftover too.
        const std::string path = dir / "X.mp3";
        WriteFile(path, c.Content);
        EXPECT_EQ(IsReservation(path), c.Reservation);
        EXPECT_EQ(IsMoveLeftover(path), c.Reservation);
        EXPECT_EQ(IsStaleReservation(path), c.Stale);
        std::filesystem::remove(path);
    }
    WriteFile(dir / "a.sonikor-copy.mp3", Bytes(2000));
    EXPECT_TRUE(IsMoveLeftover(dir / "a.sonikor-copy.mp3")) << "by its name, whatever it holds";
}

TEST(MoveLeftovers, APartialCopyHoldsTheFirstBytesOfItsSourceAndNoMore)
{
    TempDir dir;
    const std::string source = dir / "a.mp3";
    const std::string contents = Bytes(40 * 1024 + 5);
    WriteFile(source, contents);
    struct Case {
        const char* Name;
        std::string Copy;
        bool Partial;
    };
    std::string changed = contents.substr(0, 30 * 1024);
    // Flips one bit at offset 20480 of a 30 KiB prefix, far from both ends, so a comparison of
    // sizes or of the first bytes alone would miss it.
    changed[20 * 1024] ^= 1;
    // Partial means a prefix of the source, from nothing up to the whole of it. The last case is
    // as short as a cut-off copy could be, but begins with 239 where the source begins with 0.
    const Case cases[] = {
        {"empty", "", true},
        {"cut off inside the second chunk", contents.substr(0, 20 * 1024 + 3), true},
        {"whole", contents, true},
        {"a byte more", contents + "x", false},
        {"one byte differs", changed, false},
        {"another file", Bytes(100).substr(1) + "y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(dir / "a.sonikor-copy.mp3", c.Copy);
        EXPECT_EQ(IsPartialCopyOf(dir / "a.sonikor-copy.mp3", source), c.Partial);
    }
    // Only root can give the file away. Its bytes are a true prefix, so the owner is the one
    // reason to refuse it.
    if (::geteuid() == 0) {
        WriteFile(dir / "a.sonikor-copy.mp3", contents.substr(0, 100));
        ASSERT_EQ(::chown((dir / "a.sonikor-copy.mp3").c_str(), 54321, 54321), 0);
        EXPECT_FALSE(IsPartialCopyOf(dir / "a.sonikor-copy.mp3", source)) << "another user's file";
    }
    EXPECT_FALSE(IsPartialCopyOf(source, source)) << "the source itself";
    // A hard link has another path but the same inode and the same bytes. It must be known as the
    // source itself, which neither the path nor the contents can show.
    ASSERT_EQ(::link(source.c_str(), (dir / "second name.mp3").c_str()), 0);
    EXPECT_FALSE(IsPartialCopyOf(dir / "second name.mp3", source)) << "another name of the source";
    EXPECT_FALSE(IsPartialCopyOf(dir / "missing.mp3", source));
}

}  // namespace
}  // namespace sonikor::platform
