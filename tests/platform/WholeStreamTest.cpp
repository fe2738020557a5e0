/*
 * Checks that a whole file, pipe or standard input is read to its end byte for byte, and that a
 * failure comes back as a status with its errno and no bytes. Generated content makes lost,
 * doubled or translated bytes visible. For pipes a second thread writes while the test reads,
 * because the content is larger than a pipe holds and neither side could finish alone. The error
 * cases use the replaceable system calls to fail a chosen read and to count the closes.
 */
#include "platform/WholeStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/Syscalls.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

using test::TempDir;
using test::WriteFile;

// Every byte a list may hold, the separators and the Windows line ends among them.
std::string ListBytes(std::size_t size)
{
    // The length 7 is needed because the text holds a NUL, where a plain conversion would stop.
    // With the "\n" the start is 8 bytes, so a smaller size still gives 8 and the caller cuts the
    // rest off.
    std::string bytes = std::string("a\r\nb\0c\x1A", 7) + "\n";
    for (std::size_t i = bytes.size(); i < size; ++i) {
        // i * 131 alone would repeat every 256 bytes; adding i / 251 shifts the pattern along the
        // way, so that blocks swapped or read twice don't look alike.
        bytes.push_back(static_cast<char>((i * 131 + i / 251) & 0xFF));
    }
    return bytes;
}

void WriteAllTo(int fd, const std::string& bytes)
{
    // A write to a pipe may take only part of the bytes, so the loop goes on from where the last
    // one ended.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(written, 0);
        done += static_cast<std::size_t>(written);
    }
}

TEST(WholeStream, ReadsAFileToItsEndByteExact)
{
    TempDir dir;
    // An empty file, one just past the fixed start of ListBytes, and 307205 bytes, which is no
    // round number of blocks.
    for (const std::size_t size : {std::size_t{0}, std::size_t{9}, std::size_t{300 * 1024 + 5}}) {
        SCOPED_TRACE(size);
        const std::string bytes = ListBytes(size).substr(0, size);
        WriteFile(dir / "lista-żółw.txt", bytes);
        const StreamContent read = ReadWholeStream(dir / "lista-żółw.txt");
        EXPECT_EQ(read.Status, StreamStatus::Read);
        EXPECT_EQ(read.Error, 0);
        EXPECT_EQ(read.Bytes, bytes);
    }
}

// A FIFO opened before its writer came, and a shell's pipe named as /dev/fd/N (what <(find ...)
// hands over): both are read until the writer closes, more than one pipe's buffer of it.
TEST(WholeStream, WaitsForTheWriterOfAPipe)
{
    TempDir dir;
    const std::string bytes = ListBytes(200 * 1024);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    {
        // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
        // thread; the jthread is joined at the end of the block.
        std::jthread writer([&] {
            const int fd = ::open((dir / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            WriteAllTo(fd, bytes);
            ::close(fd);
        });
        const StreamContent read = ReadWholeStream(dir / "fifo");
        EXPECT_EQ(read.Status, StreamStatus::Read);
        EXPECT_EQ(read.Bytes, bytes);
    }
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    {
        // The writer has to close its end: as long as one is open, the reader never sees the end
        // of the pipe.
        std::jthread writer([&] {
            WriteAllTo(ends[1], bytes);
            ::close(ends[1]);
        });
        const StreamContent read = ReadWholeStream("/dev/fd/" + std::to_string(ends[0]));
        EXPECT_EQ(read.Status, StreamStatus::Read);
        EXPECT_EQ(read.Bytes, bytes);
    }
    ::close(ends[0]);
}

TEST(WholeStream, ReadsStandardInputFromWhereItStands)
{
    const std::string bytes = ListBytes(100 * 1024);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Kept so that the tests after this one in the same process get their standard input back.
    const int savedInput = ::dup(STDIN_FILENO);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    ::close(ends[0]);
    // Declared outside the block so that the checks can wait until the writer has been joined and
    // standard input restored.
    StreamContent read;
    {
        std::jthread writer([&] {
            WriteAllTo(ends[1], bytes);
            ::close(ends[1]);
        });
        read = ReadWholeStandardInput();
    }
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    EXPECT_EQ(read.Status, StreamStatus::Read);
    EXPECT_EQ(read.Bytes, bytes);
}

TEST(WholeStream, SaysWhyAFileCantBeRead)
{
    TempDir dir;
    WriteFile(dir / "list", ListBytes(64 * 1024));
    struct Case {
        const char* Name;
        std::string Path;
        int FailingRead;  // the read that fails with EIO, 0 for none
        StreamStatus Status;
        int Error;
    };
    // A folder can be opened for reading and fails only at the first read, hence CantRead and not
    // CantOpen.
    const Case cases[] = {
        {"missing", dir / "missing", 0, StreamStatus::CantOpen, ENOENT},
        {"under a file", dir / "list/more", 0, StreamStatus::CantOpen, ENOTDIR},
        {"a folder", dir.Path(), 0, StreamStatus::CantRead, EISDIR},
        {"a read fails at once", dir / "list", 1, StreamStatus::CantRead, EIO},
        {"a later read fails", dir / "list", 2, StreamStatus::CantRead, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::FailingCall<&Syscalls::Read> read(c.FailingRead, EIO);
        // Fails nothing and only counts.
        test::FailingCall<&Syscalls::Close> close(0, 0);
        const StreamContent content = ReadWholeStream(c.Path);
        EXPECT_EQ(content.Status, c.Status);
        EXPECT_EQ(content.Error, c.Error);
        // Also after the second read fails: what the first one brought is dropped, so that a cut
        // list can't pass for a whole one.
        EXPECT_EQ(content.Bytes, "");
        // Opened, then closed whatever the read gave.
        EXPECT_EQ(close.Calls(), c.Status == StreamStatus::CantOpen ? 0 : 1);
    }
}

}  // namespace
}  // namespace sonikor::platform
