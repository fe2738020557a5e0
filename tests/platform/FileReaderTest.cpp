/*
 * Reads files of known contents through FileReader and compares what comes back, byte by byte,
 * with the contents written. The fixture supplies a path and contents longer than three buffers,
 * and each test writes the file itself before opening it. ReadAt joins seek, read and the check of
 * the new position, so most tests come down to a list of places and lengths. The later tests
 * replace single system calls with FailingCall, or offer something other than a regular file, to
 * see that errors are told apart from the end of a file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/FileReader.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

using test::TempDir;
using test::WriteFile;

// The first term alone repeats every 256 bytes. The second shifts the pattern after each 4093, so
// bytes 0 and 4096 are 0 and 1, and data served from the wrong buffer is likely to show.
std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    }
    return bytes;
}

// Returns what was really read, which may be shorter than count. A failed read gives -1; the
// maximum turns that into an empty string, because cast to size_t it would ask resize for an
// enormous length.
std::string ReadAt(FileReader& reader, std::int64_t position, std::size_t count)
{
    std::string out(count, '\0');
    EXPECT_TRUE(reader.Seek(position));
    const std::int64_t got = reader.Read(out.data(), count);
    EXPECT_GE(got, 0);
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    EXPECT_EQ(reader.Position(), position + got);
    return out;
}

class Reader : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir / "a.mp3";
    // Three full buffers and a short one of 123 bytes, so that the last fill comes back
    // incomplete.
    std::string contents = Bytes(3 * FileReader::BufferSize + 123);
};

TEST_F(Reader, ReadsAnyRangeAcrossBufferBoundaries)
{
    WriteFile(path, contents);
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::int64_t size = 0;
    ASSERT_TRUE(reader.Size(size));
    EXPECT_EQ(size, static_cast<std::int64_t>(contents.size()));

    struct Range {
        std::int64_t Position;
        std::size_t Count;
    };
    const std::int64_t b = FileReader::BufferSize;
    const Range ranges[] = {
        {0, 10},       {10, 10},     {5, 3},            // inside the buffer, also backwards
        {b - 4, 10},   {b - 1, 1},   {b, 1},            // across the end of a buffer
        {0, 3 * FileReader::BufferSize},                // large: straight to the destination
        {b + 7, 2 * FileReader::BufferSize},
        {2 * b, 1}, {1, 1}, {2 * b + 1, 1},             // far seeks back and forth
        {size - 128, 128},                              // the last 128 bytes
    };
    // One reader goes through all the ranges in turn, so each starts with whatever the one before
    // left in the buffer. Their order is part of the test.
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.Position) + "+" + std::to_string(r.Count));
        EXPECT_EQ(ReadAt(reader, r.Position, r.Count),
                  contents.substr(static_cast<std::size_t>(r.Position), r.Count));
    }
}

TEST_F(Reader, SequentialTinyReadsSeeEveryByte)
{
    WriteFile(path, contents);
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::string all;
    char chunk[10];
    std::int64_t got = 0;
    while ((got = reader.Read(chunk, sizeof chunk)) > 0) {
        all.append(chunk, static_cast<std::size_t>(got));
    }
    // The loop ends on -1 as well as on 0. This tells a proper end from an error.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(all, contents);
}

TEST_F(Reader, ReadsShortAtTheEndAndNothingBeyond)
{
    WriteFile(path, contents);
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    const auto size = static_cast<std::int64_t>(contents.size());
    EXPECT_EQ(ReadAt(reader, size - 5, 100), contents.substr(contents.size() - 5));
    // The same five bytes, now asked for with a count larger than the buffer, which takes the
    // direct way to the destination. Both ways must stop short at the end.
    EXPECT_EQ(ReadAt(reader, size - 5, 3 * FileReader::BufferSize), contents.substr(contents.size() - 5));
    EXPECT_EQ(ReadAt(reader, size, 10), "");
    // A seek past the end succeeds and the read there gives nothing. Only a negative position is
    // refused, as the last line shows.
    EXPECT_EQ(ReadAt(reader, size + 1000000, 10), "");
    EXPECT_FALSE(reader.Seek(-1));
}

TEST_F(Reader, ShowsTheBufferedBytesFromThePosition)
{
    WriteFile(path, contents);
    FileReader reader;
    EXPECT_TRUE(reader.Buffered().empty());  // not open
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.Buffered().empty());  // nothing read yet
    const std::int64_t b = FileReader::BufferSize;
    // Whether the buffered bytes are exactly the file's from a position to another.
    const auto buffers = [&](std::int64_t from, std::int64_t to) {
        const auto bytes = reader.Buffered();
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ==
               contents.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    // A fill begins at the position asked for, not at a multiple of the buffer size. After ten
    // bytes are read from 10, the rest of the buffer begins at 20.
    EXPECT_EQ(ReadAt(reader, 10, 10), contents.substr(10, 10));  // the buffer holds 10 .. 10 + b
    EXPECT_TRUE(buffers(20, 10 + b));
    ASSERT_TRUE(reader.Seek(b + 9));
    EXPECT_TRUE(buffers(b + 9, b + 10));
    ASSERT_TRUE(reader.Seek(b + 10));  // just past the buffer: no read is made for it
    EXPECT_TRUE(reader.Buffered().empty());
    ASSERT_TRUE(reader.Seek(5));  // before it
    EXPECT_TRUE(reader.Buffered().empty());
    EXPECT_EQ(ReadAt(reader, 3 * b, 50), contents.substr(3 * b, 50));  // the last, short buffer
    // The fill at 3 * b gets just the 123 bytes that are left. Fifty of them have been read, so 73
    // remain to be shown.
    EXPECT_TRUE(buffers(3 * b + 50, 3 * b + 123));
    EXPECT_EQ(ReadAt(reader, 3 * b + 100, 200), contents.substr(3 * b + 100, 23));  // up to the end
    EXPECT_TRUE(reader.Buffered().empty());
    ASSERT_TRUE(reader.Close());
    EXPECT_TRUE(reader.Buffered().empty());
    // The bytes the window held are never served once the file is closed.
    char byte = 0;
    EXPECT_FALSE(reader.Seek(3 * b + 50));
    EXPECT_EQ(reader.Read(&byte, 1), -1);
    // Even a read of no bytes fails on a closed reader, so 0 keeps its meaning of an open file
    // with nothing more to give.
    EXPECT_EQ(reader.Read(&byte, 0), -1);
}

TEST_F(Reader, ReadersOpenAtOnceKeepTheirOwnBytes)
{
    // Readers open at once must not see each other's bytes, whichever closes first.
    const std::string other = dir / "b.mp3";
    // Dropping seven bytes shifts the pattern, so the two files differ at the same offsets and a
    // mixed-up buffer is noticed. The ending makes the last read easy to recognise.
    const std::string otherContents = Bytes(2 * FileReader::BufferSize).substr(7) + "end";
    WriteFile(path, contents);
    WriteFile(other, otherContents);
    FileReader first;
    FileReader second;
    ASSERT_TRUE(first.Open(path));
    ASSERT_TRUE(second.Open(other));
    EXPECT_EQ(ReadAt(first, 0, 100), contents.substr(0, 100));
    EXPECT_EQ(ReadAt(second, 0, 100), otherContents.substr(0, 100));
    EXPECT_EQ(ReadAt(first, 50, 100), contents.substr(50, 100));  // from the first one's buffer
    ASSERT_TRUE(first.Close());
    {
        FileReader third;  // opened after the first one closed
        ASSERT_TRUE(third.Open(path));
        EXPECT_EQ(ReadAt(third, 4000, 200), contents.substr(4000, 200));
        // The second reader still has its first buffer, which covers 60 to 160. The opening and
        // reading of the third must not have touched it.
        EXPECT_EQ(ReadAt(second, 60, 100), otherContents.substr(60, 100));
    }
    ASSERT_TRUE(first.Open(other));  // reopened after the third one's destructor closed it
    EXPECT_EQ(ReadAt(first, 0, 10), otherContents.substr(0, 10));
    EXPECT_EQ(ReadAt(second, otherContents.size() - 3, 10), "end");
}

TEST_F(Reader, PositionsBeyondFourGibibytes)
{
    // This is 5368709123. Cut to 32 bits it would become 1073741827, a place inside the hole, and
    // the read would give zeros instead of the tail.
    const std::int64_t far = (std::int64_t{5} << 30) + 3;  // sparse: costs no disk space
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string tail = "TAG-at-the-end";
    const bool written = ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(far)) ==
                         static_cast<ssize_t>(tail.size());
    ::close(fd);
    if (!written) {
        GTEST_SKIP() << "this file system can't hold a sparse file over 4 GiB";
    }
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::int64_t size = 0;
    ASSERT_TRUE(reader.Size(size));
    EXPECT_EQ(size, far + static_cast<std::int64_t>(tail.size()));
    EXPECT_EQ(ReadAt(reader, far, 100), tail);
    // The two bytes before the tail belong to the hole and read as zeros. The length is given
    // because a string made from the literal alone would end at its first zero byte.
    EXPECT_EQ(ReadAt(reader, far - 2, 4), std::string("\0\0TA", 4));
    EXPECT_EQ(ReadAt(reader, 0, 2), std::string(2, '\0'));
}

TEST_F(Reader, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);  // no writer: a blocking open would wait forever
    const std::string socketPath = dir / "s.mp3";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // At most one byte less than the field is copied, and the address was zeroed above, so the
    // path always ends in a zero.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::mkdir((dir / "folder.mp3").c_str(), 0755);

    for (const std::string& target : {path, socketPath, dir / "folder.mp3", std::string("/dev/null"),
                                      dir / "missing.mp3"}) {
        SCOPED_TRACE(target);
        FileReader reader;
        EXPECT_FALSE(reader.Open(target));
        EXPECT_FALSE(reader.IsOpen());
        char byte = 0;
        // After a refused open a read must give -1. A 0 would look like an empty file.
        EXPECT_EQ(reader.Read(&byte, 1), -1);
        std::int64_t size = 0;
        EXPECT_FALSE(reader.Size(size));
    }
    ::close(sock);
}

TEST_F(Reader, FollowsLinksAndReopensCleanly)
{
    WriteFile(path, contents);
    WriteFile(dir / "b.mp3", "other");
    ::symlink("a.mp3", (dir / "link.mp3").c_str());
    FileReader reader;
    ASSERT_TRUE(reader.Open(dir / "link.mp3"));
    EXPECT_EQ(ReadAt(reader, 0, 5), contents.substr(0, 5));
    // Opening while another file is open is allowed: it replaces that file and starts again at
    // position 0.
    ASSERT_TRUE(reader.Open(dir / "b.mp3"));  // the buffer of the first file is not served again
    EXPECT_EQ(reader.Position(), 0);
    EXPECT_EQ(ReadAt(reader, 0, 5), "other");
    EXPECT_TRUE(reader.Close());
    // Closing a reader that is already closed succeeds and changes nothing.
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(Reader, AReadErrorIsNeverTakenForTheEndOfTheFile)
{
    WriteFile(path, contents);
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    char small[16] = {};
    std::string large(2 * FileReader::BufferSize, '\0');  // straight into the destination
    {
        // With true as the third argument the calls go on failing after the first. Both reads need
        // that, the small one that fills the buffer and the large one that bypasses it.
        test::FailingCall<&Syscalls::Pread> broken(1, EIO, true);
        EXPECT_EQ(reader.Read(small, sizeof small), -1);
        ASSERT_TRUE(reader.Seek(0));
        EXPECT_EQ(reader.Read(large.data(), large.size()), -1);
    }
    // The same reader reads on once the disk answers again.
    ASSERT_TRUE(reader.Seek(0));
    EXPECT_EQ(reader.Read(small, sizeof small), 16);
    EXPECT_EQ(std::string(small, sizeof small), contents.substr(0, 16));
    {
        // Broken between two fills: what the buffer holds is served, the next fill fails.
        test::FailingCall<&Syscalls::Pread> broken(1, EIO);
        EXPECT_EQ(reader.Read(small, sizeof small), 16);
        // The buffer was filled from 0 and ends at BufferSize, so this position lies outside it.
        // The read has to go to the disk, and that is the first call the broken object sees.
        ASSERT_TRUE(reader.Seek(FileReader::BufferSize + 5));
        EXPECT_EQ(reader.Read(small, sizeof small), -1);
    }
}

TEST_F(Reader, OpensThroughTheSeamAndClosesOnEveryPath)
{
    WriteFile(path, contents);
    FileReader reader;
    {
        test::FailingCall<&Syscalls::Open> refused(1, EACCES);
        EXPECT_FALSE(reader.Open(path));
        EXPECT_FALSE(reader.IsOpen());
    }
    {
        test::FailingCall<&Syscalls::Fstat> unsized(1, EIO);
        // With 0 as the number no close fails; the object is here to count them.
        test::FailingCall<&Syscalls::Close> closes(0, 0);
        EXPECT_FALSE(reader.Open(path));
        EXPECT_EQ(closes.Calls(), 1);  // the descriptor opened is closed again
    }
    {
        test::FailingCall<&Syscalls::Close> failing(1, EIO);
        ASSERT_TRUE(reader.Open(path));
        // The error is reported, but the reader counts as closed all the same, so nobody is led to
        // close the same descriptor twice.
        EXPECT_FALSE(reader.Close());
        EXPECT_FALSE(reader.IsOpen());
    }
}

}  // namespace
}  // namespace sonikor::platform
