/*
 * Checks that a file or standard input is read whole and byte for byte, and that a failure yields
 * a status, the system's error code and no bytes. Each test builds its input with one generator,
 * so a changed, lost or moved byte shows in the comparison.
 */
#include "platform/WholeStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "platform/win32/Syscalls.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

// What text mode would change: CR LF made LF, and 0x1A taken for the end.
std::string ListBytes(std::size_t size)
{
    constexpr char head[] = "Z:\\a\r\nb.mp3\0c\x1A.mp3\0";
    // The array's own terminator is dropped and the NUL written at the end stays: 20 - 1 = 19
    // bytes.
    std::string bytes(head, sizeof head - 1);
    // 131 alone would repeat after 256 bytes; i / 251 shifts the pattern, so that a block put in
    // the wrong place differs.
    for (std::size_t i = bytes.size(); i < size; ++i) {
        bytes.push_back(static_cast<char>((i * 131 + i / 251) & 0xFF));
    }
    return bytes;
}

TEST(WholeStream, ReadsAFileWithANonAsciiNameByteExact)
{
    test::TempDir dir;
    const std::string path = dir / "lista-\xC5\xBC\xC3\xB3\xC5\x82w.txt";  // "lista-żółw.txt"
    const std::string bytes = ListBytes(200 * 1024);
    test::WriteFile(path, bytes);
    const StreamContent read = ReadWholeStream(path);
    EXPECT_EQ(read.Status, StreamStatus::Read);
    EXPECT_EQ(read.Error, 0);
    EXPECT_EQ(read.Bytes, bytes);
}

TEST(WholeStream, SaysWhyAFileCantBeRead)
{
    test::TempDir dir;
    test::WriteFile(dir / "list", ListBytes(100 * 1024));
    const StreamContent missing = ReadWholeStream(dir / "missing");
    EXPECT_EQ(missing.Status, StreamStatus::CantOpen);
    EXPECT_EQ(missing.Error, ERROR_FILE_NOT_FOUND);
    // With the second call failing, whatever the first one read must be dropped too.
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        const test::FailingCall<&Syscalls::ReadFile> read(failing, ERROR_IO_DEVICE);
        const StreamContent broken = ReadWholeStream(dir / "list");
        EXPECT_EQ(broken.Status, StreamStatus::CantRead);
        EXPECT_EQ(broken.Error, ERROR_IO_DEVICE);
        EXPECT_EQ(broken.Bytes, "");
    }
}

// Standard input as a pipe, as a shell hands it over: read to the writer's end, every byte as
// it came, whatever the C runtime's text mode would make of it.
TEST(WholeStream, ReadsStandardInputInBinary)
{
    const std::string bytes = ListBytes(150 * 1024);
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const HANDLE savedInput = ::GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, readEnd));
    StreamContent read;
    {
        // The writer needs a thread of its own: a pipe's buffer is limited, and a write into a
        // full one waits for the reader. Closing the write end gives the reader its end of input,
        // and the scope joins the thread before the handles and bytes go.
        std::jthread writer([&] {
            for (std::size_t done = 0; done < bytes.size();) {
                DWORD written = 0;
                const auto size = static_cast<DWORD>(bytes.size() - done);
                ASSERT_TRUE(::WriteFile(writeEnd, bytes.data() + done, size, &written, nullptr));
                done += written;
            }
            ::CloseHandle(writeEnd);
        });
        read = ReadWholeStandardInput();
    }
    ::SetStdHandle(STD_INPUT_HANDLE, savedInput);
    ::CloseHandle(readEnd);
    EXPECT_EQ(read.Status, StreamStatus::Read);
    EXPECT_EQ(read.Bytes, bytes);
}

}  // namespace
}  // namespace sonikor::platform
