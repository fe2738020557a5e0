/*
 * Checks how code built on the replaceable table of system calls behaves when one of them fails. A
 * FailingCall stands in for one entry of that table while it is in scope, fails the chosen call
 * with the given errno and counts the calls made. An interrupted call has to be repeated, another
 * error has to reach the caller, and the counting itself has to hold when many threads call at
 * once. Each test therefore prepares its files first and puts the failure in place just before the
 * work it watches.
 */
#include "platform/posix/Syscalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/AppendFile.h"
#include "platform/FileReader.h"
#include "platform/FileSystem.h"
#include "platform/Move.h"
#include "platform/Volume.h"
#include "platform/WholeStream.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

using test::FailingCall;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each step that a signal may break off, broken off at its first call: the step is made again
// and the work comes out as without the signal.
TEST(Syscalls, ACallThatASignalBreaksOffIsMadeAgain)
{
    struct Case {
        const char* Name;
        // Does the work with the first call of its entry broken off; the calls of that entry.
        std::function<int(const TempDir&)> Interrupted;
    };
    const Case cases[] = {
        {"a write",
         [](const TempDir& dir) {
             AppendFile file;
             EXPECT_TRUE(file.Create(dir / "journal"));
             // Put in place after Create, so that the first write counted is the one Append makes.
             FailingCall<&Syscalls::Write> write(1, EINTR);
             EXPECT_TRUE(file.Append("one line\n"));
             EXPECT_EQ(ReadFile(dir / "journal"), "one line\n");
             // The result alone could be right without the signal ever having struck; the count
             // shows that the broken call was made and followed by another.
             return write.Calls();
         }},
        {"a read of a whole file",
         [](const TempDir& dir) {
             WriteFile(dir / "Sonikor.ini", "[Opcje]\nKlucz=%1\n");
             FailingCall<&Syscalls::Read> read(1, EINTR);
             std::string content;
             bool exists = false;
             EXPECT_TRUE(ReadWholeFile(dir / "Sonikor.ini", content, exists));
             EXPECT_EQ(content, "[Opcje]\nKlucz=%1\n");
             return read.Calls();
         }},
        {"a read at a position",
         [](const TempDir& dir) {
             WriteFile(dir / "a.mp3", "ID3 and more");
             FileReader reader;
             EXPECT_TRUE(reader.Open(dir / "a.mp3"));
             FailingCall<&Syscalls::Pread> read(1, EINTR);
             char bytes[3] = {};
             EXPECT_EQ(reader.Read(bytes, 3), 3);
             EXPECT_EQ(std::string(bytes, 3), "ID3");
             return read.Calls();
         }},
        {"the wait for the lock of an update",
         [](const TempDir& dir) {
             // Without the lock the update would go on all the same: only the calls tell.
             WriteFile(dir / "Sonikor.ini", "old");
             FailingCall<&Syscalls::Flock> lock(1, EINTR);
             FileUpdate update;
             std::string content;
             EXPECT_TRUE(update.Open(dir / "Sonikor.ini", content));
             EXPECT_EQ(content, "old");
             return lock.Calls();
         }},
        {"a read of the mount table",
         [](const TempDir& dir) {
             // Looked up without a failure first, as the name to expect depends on the machine the
             // test runs on.
             VolumeInfo before;
             EXPECT_TRUE(LookUpVolume(dir.Path(), before));
             FailingCall<&Syscalls::Read> read(1, EINTR);
             VolumeInfo after;
             EXPECT_TRUE(LookUpVolume(dir.Path(), after));
             EXPECT_EQ(after.Name, before.Name);
             EXPECT_FALSE(after.Name.empty());
             return read.Calls();
         }},
        {"a read of a copy across file systems",
         [](const TempDir& dir) {
             // The file is 200 KiB so that the copy has real content to carry over; a piece lost
             // or doubled at the interrupted read would show in the comparison.
             const std::string song(200 * 1024, 's');
             WriteFile(dir / "a.mp3", song);
             WriteFile(dir / "out/keep", "");
             // EXDEV is what a rename between two file systems gives. It sends the move down the
             // copying path though both folders lie in the same TempDir.
             FailingCall<&Syscalls::Renameat2> otherFileSystem(1, EXDEV);
             FailingCall<&Syscalls::Read> read(1, EINTR);
             EXPECT_TRUE(MoveFileNoReplace(dir / "a.mp3", dir / "out/b.mp3").Moved());
             EXPECT_EQ(ReadFile(dir / "out/b.mp3"), song);
             EXPECT_FALSE(test::Exists(dir / "a.mp3"));
             return read.Calls();
         }},
        {"the opening and the read of a list",
         [](const TempDir& dir) {
             WriteFile(dir / "list", "a.mp3\n");
             FailingCall<&Syscalls::Open> open(1, EINTR);
             FailingCall<&Syscalls::Read> read(1, EINTR);
             const StreamContent list = ReadWholeStream(dir / "list");
             EXPECT_EQ(list.Status, StreamStatus::Read);
             EXPECT_EQ(list.Bytes, "a.mp3\n");
             // Two entries are broken here but the case can return only one count, so the repeated
             // open is checked on the spot.
             EXPECT_GE(open.Calls(), 2);
             return read.Calls();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, as several of them use the same file names.
        TempDir dir;
        // At least two: the interrupted call and its repetition. More are fine, since reading to
        // the end of a file takes further calls.
        EXPECT_GE(c.Interrupted(dir), 2);
    }
}

TEST(Syscalls, RetryingGivesTheOtherFailuresBack)
{
    TempDir dir;
    AppendFile file;
    ASSERT_TRUE(file.Create(dir / "journal"));
    FailingCall<&Syscalls::Write> full(1, ENOSPC);
    EXPECT_FALSE(file.Append("one line\n"));
    EXPECT_EQ(file.Error(), ENOSPC);
    // A single call shows that ENOSPC was not retried, unlike EINTR above.
    EXPECT_EQ(full.Calls(), 1);
}

// The calls of a run's workers: the failing one is the N-th of all the threads together, counted
// once, and with sticky every later one fails too.
TEST(Syscalls, AFailingCallCountsTheCallsOfEveryThreadOnce)
{
    constexpr int Threads = 8;
    constexpr int CallsEach = 2000;
    constexpr int Total = Threads * CallsEach;
    struct Case {
        // Counted from 1 over all threads; 0 lets every call through.
        int FailAt;
        bool Sticky;
        // With sticky the failing call and all after it count: of 16000 calls failing from the
        // 8007th on, 16000 - 8007 + 1 = 7994 fail.
        int Failures;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, false, 1}, Case{Total / 2 + 7, false, 1}, Case{Total, false, 1},
                         Case{Total / 2 + 7, true, Total - (Total / 2 + 7) + 1}}) {
        SCOPED_TRACE("fail at " + std::to_string(c.FailAt) + (c.Sticky ? ", sticky" : ""));
        FailingCall<&Syscalls::Getpid> pid(c.FailAt, ESRCH, c.Sticky);
        // Each thread writes only its own element, so the counts need no lock.
        std::vector<int> failures(Threads, 0);
        {
            // The jthreads join when the vector leaves this block. The sums below must stay
            // outside it, or they would read counts still being changed.
            std::vector<std::jthread> workers;
            for (int t = 0; t < Threads; ++t) {
                workers.emplace_back([&failures, t] {
                    for (int i = 0; i < CallsEach; ++i) {
                        // The real getpid can't fail, so a -1 comes from the FailingCall and
                        // nowhere else.
                        if (Sys().Getpid() == -1) {
                            EXPECT_EQ(errno, ESRCH);
                            ++failures[t];
                        }
                    }
                });
            }
        }
        int failed = 0;
        for (const int f : failures) {
            failed += f;
        }
        EXPECT_EQ(failed, c.Failures);
        // Failed calls and those passed on to the system are counted alike.
        EXPECT_EQ(pid.Calls(), Total);
    }
    // With the last FailingCall out of scope the real call must be back in the table.
    EXPECT_EQ(Sys().Getpid(), ::getpid());
}

}  // namespace
}  // namespace sonikor::platform
