/*
 * Exercises reading a file whole, replacing its content in one step, and the FileUpdate object
 * that opens a file and then replaces what it read. Tests work on real files in a temporary folder
 * and count the entries afterwards to catch leftover temporary files. Two of them change the
 * locking call in the system-call table, to let another save slip in or to make locks unavailable.
 * The last one checks the program's own path.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace sonikor::platform {
namespace {

using platform::RealSyscalls;
using platform::Syscalls;

class WholeFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir / "Sonikor.ini";
};

TEST_F(WholeFileTest, ReadsAFileWhole)
{
    // The zero byte and CRLF have to arrive unchanged, and the length is more than a small buffer
    // holds. The old "stale" content must be replaced, not appended to.
    const std::string bytes = std::string("a\0b\r\n", 5) + std::string(200000, 'x');
    test::WriteFile(path, bytes);
    std::string content = "stale";
    bool exists = false;
    EXPECT_TRUE(ReadWholeFile(path, content, exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(content, bytes);
}

// A missing file counts as a successful read of nothing, whether the file or its folder is absent;
// exists tells it apart from an empty file.
TEST_F(WholeFileTest, MissingFileIsEmptyAndAbsent)
{
    for (const std::string& missing : {path, dir / "brak/Sonikor.ini"}) {
        SCOPED_TRACE(missing);
        std::string content = "stale";
        bool exists = true;
        EXPECT_TRUE(ReadWholeFile(missing, content, exists));
        EXPECT_FALSE(exists);
        EXPECT_EQ(content, "");
    }
}

// Here the read fails yet exists is true, so a caller can tell an unreadable path from a missing
// one.
TEST_F(WholeFileTest, WhatIsNoRegularFileIsUnreadable)
{
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        SCOPED_TRACE(name);
        std::string content;
        bool exists = false;
        // A FIFO without a writer would block an ordinary open.
        EXPECT_FALSE(ReadWholeFile(dir / name, content, exists));
        EXPECT_TRUE(exists);
    }
}

TEST_F(WholeFileTest, ReplacesOrCreatesTheWholeContent)
{
    EXPECT_TRUE(ReplaceFileContents(path, "new"));
    EXPECT_EQ(test::ReadFile(path), "new");
    // Going from 10000 bytes to 5 would show a leftover tail if the old file were overwritten
    // without being cut.
    test::WriteFile(path, std::string(10000, 'o'));
    EXPECT_TRUE(ReplaceFileContents(path, "short"));
    EXPECT_EQ(test::ReadFile(path), "short");
    EXPECT_TRUE(ReplaceFileContents(path, ""));
    EXPECT_EQ(test::ReadFile(path), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(WholeFileTest, KeepsThePermissions)
{
    test::WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(ReplaceFileContents(path, "new"));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask covers the set-id and sticky bits besides the ordinary permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Renaming a new file onto the link itself would turn it into a plain file and leave the target
// old, so the replacement has to happen at the target.
TEST_F(WholeFileTest, ALinkedFileStaysLinked)
{
    const std::string real = dir / "elsewhere/real.ini";
    test::WriteFile(real, "old");
    fs::create_symlink(real, path);
    EXPECT_TRUE(ReplaceFileContents(path, "new"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(test::ReadFile(real), "new");
}

TEST_F(WholeFileTest, FailsWithoutItsFolderOrOverAFolder)
{
    EXPECT_FALSE(ReplaceFileContents(dir / "brak/Sonikor.ini", "x"));
    EXPECT_FALSE(fs::exists(dir / "brak"));
    // Turns path into a folder with content, which a replacement must neither remove nor empty.
    test::WriteFile(path + "/inside", "keep");
    EXPECT_FALSE(ReplaceFileContents(path, "x"));
    EXPECT_EQ(test::ReadFile(path + "/inside"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// Another copy of the program that finishes its save while this update waits for the lock: its
// new file takes the name before the lock is granted on the old one.
std::string* replacedBy = nullptr;
// Kept outside the fake because a table entry is a plain function pointer and can't carry data of
// its own.
std::string replacedPath;

int FlockAfterAnotherSave(int fd, int operation)
{
    if (replacedBy) {
        const std::string other = replacedPath + ".other";
        test::WriteFile(other, *replacedBy);
        ::rename(other.c_str(), replacedPath.c_str());
        // The swap happens once. The next lock is then taken on the file that now has the name;
        // swapping each time would keep the update from settling.
        replacedBy = nullptr;
    }
    return RealSyscalls().Flock(fd, operation);
}

TEST_F(WholeFileTest, AnUpdateThatWaitedReadsTheFileThatTookTheName)
{
    test::WriteFile(path, "old");
    std::string newer = "saved meanwhile";
    replacedBy = &newer;
    replacedPath = path;
    Syscalls seam = RealSyscalls();
    seam.Flock = FlockAfterAnotherSave;
    // Declared before update, so update is destroyed first, with the fake still in place.
    ScopedSyscalls scoped(seam);
    FileUpdate update;
    std::string content;
    ASSERT_TRUE(update.Open(path, content));
    EXPECT_EQ(content, "saved meanwhile");
    EXPECT_TRUE(update.Replace(content + " and now"));
    EXPECT_EQ(test::ReadFile(path), "saved meanwhile and now");
}

TEST_F(WholeFileTest, AFileSystemWithoutLocksStillGetsItsUpdate)
{
    test::WriteFile(path, "old");
    // Fails from the first call on, so a repeated attempt to lock gets no further and the update
    // has to go on without a lock.
    test::FailingCall<&Syscalls::Flock> noLocks(1, ENOLCK, true);
    EXPECT_TRUE(ReplaceFileContents(path, "new"));
    EXPECT_EQ(test::ReadFile(path), "new");
}

// Open creates the file, and the end of the inner block destroys the update without a Replace,
// which has to remove it again.
TEST_F(WholeFileTest, AMissingFileIsCreatedForTheUpdateAndGoesWithoutAReplacement)
{
    {
        FileUpdate update;
        std::string content = "stale";
        ASSERT_TRUE(update.Open(path, content));
        EXPECT_EQ(content, "");
        EXPECT_TRUE(test::Exists(path));
    }
    EXPECT_FALSE(test::Exists(path));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 0);
}

TEST(ExecutablePathTest, NamesThisProgram)
{
    struct stat self{};
    struct stat named{};
    ASSERT_EQ(::stat("/proc/self/exe", &self), 0);
    ASSERT_EQ(::stat(ExecutablePath().c_str(), &named), 0);
    // Compares inode and device instead of text, since one file can have several spellings; an
    // inode number is unique only within its device.
    EXPECT_EQ(self.st_ino, named.st_ino);
    EXPECT_EQ(self.st_dev, named.st_dev);
}

}  // namespace
}  // namespace sonikor::platform
