/*
 * Moves real files with MoveFileNoReplace and checks both the outcome it reports and what is left
 * on disk. The tests share a fixture that gives each of them a fresh folder with two files. Those
 * about copies between volumes first ask OtherVolumeFolder for a folder that a plain rename can't
 * reach, and skip when it returns an empty string. Faults inside such a copy come from FailingCall
 * objects that replace one entry of the Syscalls table for the length of a single move.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>

#include "platform/FileSystem.h"
#include "platform/Move.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"
#include "tests/windows/WindowsSupport.h"

namespace sonikor {
namespace {

using platform::MoveFileNoReplace;
using platform::MoveOutcome;
using platform::MoveResult;
using platform::Syscalls;
using platform::win32::Widen;

class Move : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The contents differ, so reading a name back tells which of the two files ended up under
        // it.
        test::WriteFile(dir / "a.mp3", "content of a");
        test::WriteFile(dir / "b.mp3", "content of b");
    }
    test::TempDir dir;
};

TEST_F(Move, NeverReplacesAndCreatesNoFolder)
{
    // The rows run in order on one folder. Only the last changes it, turning a.mp3 into c.mp3,
    // which the checks after the loop build on; placed earlier, it would leave the other a.mp3
    // rows without a source. Where both the source and the target folder are missing, the missing
    // source is what gets reported.
    struct Case {
        const char* From;
        const char* To;
        MoveOutcome Outcome;
    } cases[] = {
        {"a.mp3", "b.mp3", MoveOutcome::TargetExists},
        {"a.mp3", "B.MP3", MoveOutcome::TargetExists},  // another file in another letter case
        {"a.mp3", "missing\\a.mp3", MoveOutcome::TargetFolderMissing},
        {"missing.mp3", "c.mp3", MoveOutcome::SourceMissing},
        {"missing.mp3", "missing\\c.mp3", MoveOutcome::SourceMissing},
        {"a.mp3", "c.mp3", MoveOutcome::Moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.From) + " -> " + c.To);
        EXPECT_EQ(MoveFileNoReplace(dir / c.From, dir / c.To).Outcome, c.Outcome);
    }
    // The length of 6 keeps the zero byte inside the name: "b", the zero, then ".mp3". Read as a C
    // string it would end after "b", so the move has to refuse it instead of making a file called
    // "b".
    const std::string zero("b\0.mp3", 6);
    EXPECT_EQ(MoveFileNoReplace(dir / "c.mp3", dir / zero).Outcome, MoveOutcome::InvalidName);
    EXPECT_EQ(test::ReadFile(dir / "b.mp3"), "content of b");
    EXPECT_EQ(test::ReadFile(dir / "c.mp3"), "content of a");
    EXPECT_FALSE(test::Exists(dir / "missing"));
    // Just b.mp3 and c.mp3; a third name would be a leftover of one of the refused moves.
    EXPECT_EQ(test::Names(dir.Path()).size(), 2u);
}

TEST_F(Move, OntoItsOwnPathSucceedsUntouched)
{
    FILETIME before {};
    const HANDLE file = ::CreateFileW(Widen(dir / "a.mp3").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::GetFileTime(file, nullptr, nullptr, &before);
    ::CloseHandle(file);
    // The target exists here, but it is the source itself, so the answer is success and not
    // TargetExists.
    EXPECT_TRUE(MoveFileNoReplace(dir / "a.mp3", dir / "a.mp3").Moved());
    EXPECT_EQ(test::ReadFile(dir / "a.mp3"), "content of a");
    EXPECT_EQ(test::Names(dir.Path()).size(), 2u);
}

TEST_F(Move, AChangeOfLetterCaseOnlyRenamesTheFile)
{
    // Written as UTF-8 bytes. The K after \x84 is no hex digit, so the escape ends where it
    // should.
    const std::string upper = "\xC5\x81\xC4\x84KA.MP3";  // "ŁĄKA.MP3"
    ASSERT_TRUE(MoveFileNoReplace(dir / "a.mp3", dir / upper).Moved());
    // This is the step where nothing but letter case changes, in letters outside ASCII too. Where
    // names ignore case, the target already exists as the source itself, so a bare check for
    // existence would refuse the move.
    ASSERT_TRUE(MoveFileNoReplace(dir / upper, dir / "\xC5\x82\xC4\x85ka.mp3").Moved());
    ASSERT_TRUE(MoveFileNoReplace(dir / "\xC5\x82\xC4\x85ka.mp3", dir / "A.mp3").Moved());
    std::vector<std::string> names = test::Names(dir.Path());
    // The order of the listing doesn't matter to the test; sorted by bytes, "A" comes before "b".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.mp3", "b.mp3"}));
    EXPECT_EQ(test::ReadFile(dir / "A.mp3"), "content of a");
}

// Both names lead to the same file, so comparing file identity alone would mistake this for a move
// onto its own path or a change of letter case. The link is a separate name and must not be taken
// over.
TEST_F(Move, AHardLinkOfTheFileIsATakenName)
{
    if (!::CreateHardLinkW(Widen(dir / "link.mp3").c_str(), Widen(dir / "a.mp3").c_str(), nullptr)) {
        GTEST_SKIP() << "this file system makes no hard links";
    }
    EXPECT_FALSE(MoveFileNoReplace(dir / "a.mp3", dir / "link.mp3").Moved());
    EXPECT_TRUE(test::Exists(dir / "a.mp3"));
}

// Another volume: under wine a drive letter for another Linux file system (Z: is "/", and
// /dev/shm is a tmpfs); on Windows TMP on another drive than the test folder, if any.
std::string OtherVolumeFolder(const std::string& besides)
{
    // A variable that is set but empty counts as unset.
    const char* configured = std::getenv("SONIKOR_OTHER_VOLUME");
    std::string folder = configured && *configured ? configured
                         : platform::win32::IsWine() ? "Z:\\dev\\shm"
                                                      : "";
    if (folder.empty() || !platform::IsExistingFolder(folder)) {
        return {};
    }
    // The same volume would move by renaming, which tests nothing here.
    const std::string probe = besides + "\\probe.tmp";
    test::WriteFile(probe, "probe");
    const std::string probeTarget = folder + "\\sonikor-probe-" + std::to_string(::GetCurrentProcessId());
    // Without MOVEFILE_COPY_ALLOWED in the flags, MoveFileExW doesn't cross volumes, so success
    // proves that both folders are on the same one.
    if (::MoveFileExW(Widen(probe).c_str(), Widen(probeTarget).c_str(), 0)) {
        ::DeleteFileW(Widen(probeTarget).c_str());
        return {};
    }
    // Read before DeleteFileW, which may set an error of its own.
    const DWORD error = ::GetLastError();
    ::DeleteFileW(Widen(probe).c_str());
    // Another error, such as a folder that can't be written to, proves nothing about the volume,
    // so the callers skip then as well.
    return error == ERROR_NOT_SAME_DEVICE ? folder : std::string();
}

TEST_F(Move, AcrossVolumesCopiesThenRemovesTheSource)
{
    const std::string other = OtherVolumeFolder(dir.Path());
    if (other.empty()) {
        GTEST_SKIP() << "no folder on another volume (set SONIKOR_OTHER_VOLUME)";
    }
    const std::string target = other + "\\sonikor-move-" + std::to_string(::GetCurrentProcessId()) + ".mp3";
    ASSERT_TRUE(MoveFileNoReplace(dir / "a.mp3", target).Moved());
    EXPECT_FALSE(test::Exists(dir / "a.mp3"));
    EXPECT_EQ(test::ReadFile(target), "content of a");

    // Back onto a taken name: refused, both files whole, no temporary file left.
    test::WriteFile(dir / "a.mp3", "new a");
    EXPECT_EQ(MoveFileNoReplace(target, dir / "a.mp3").Outcome, MoveOutcome::TargetExists);
    EXPECT_EQ(test::ReadFile(dir / "a.mp3"), "new a");
    EXPECT_EQ(test::ReadFile(target), "content of a");
    EXPECT_EQ(test::Names(dir.Path()).size(), 2u);
    ::DeleteFileW(Widen(target).c_str());
}


// Each step of a copy across volumes failing on purpose, through the table of Windows calls: the
// source stays whole, and the target folder holds nothing, or the finished copy when only the
// source could not be removed.
TEST_F(Move, AFailureDuringACopyAcrossVolumesKeepsTheSource)
{
    const std::string other = OtherVolumeFolder(dir.Path());
    if (other.empty()) {
        GTEST_SKIP() << "no folder on another volume (set SONIKOR_OTHER_VOLUME)";
    }
    struct Case {
        const char* Name;
        // Holds its FailingCall in its own scope, so the table entry is back before the loop
        // checks the files. None of them is sticky: calls after the failed one go through again.
        std::function<MoveResult(const std::string&, const std::string&)> Move;
        MoveOutcome Outcome;
        // Whether the finished copy is expected under its new name, which the loop then deletes
        // for the next row.
        bool CopyKept;
    };
    const Case cases[] = {
        {"a read fails at once",
         [](const std::string& from, const std::string& to) {
             const test::FailingCall<&Syscalls::ReadFile> read(1, ERROR_IO_DEVICE);
             return MoveFileNoReplace(from, to);
         },
         MoveOutcome::Failed, false},
        // Taken for the end of the file, the copy would be short and the source removed.
        {"a read fails halfway",
         [](const std::string& from, const std::string& to) {
             const test::FailingCall<&Syscalls::ReadFile> read(2, ERROR_IO_DEVICE);
             return MoveFileNoReplace(from, to);
         },
         MoveOutcome::Failed, false},
        {"the disk fills halfway",
         [](const std::string& from, const std::string& to) {
             const test::FailingCall<&Syscalls::WriteFile> write(2, ERROR_DISK_FULL);
             return MoveFileNoReplace(from, to);
         },
         MoveOutcome::NoSpace, false},
        {"the flush fails",
         [](const std::string& from, const std::string& to) {
             const test::FailingCall<&Syscalls::FlushFileBuffers> flush(1, ERROR_IO_DEVICE);
             return MoveFileNoReplace(from, to);
         },
         MoveOutcome::Failed, false},
        // The first rename is the one that finds the other volume.
        {"the copy's new name is refused",
         [](const std::string& from, const std::string& to) {
             const test::FailingCall<&Syscalls::MoveFileExW> rename(2, ERROR_ACCESS_DENIED);
             return MoveFileNoReplace(from, to);
         },
         MoveOutcome::PermissionDenied, false},
        {"the source can't be removed",
         [](const std::string& from, const std::string& to) {
             const test::FailingCall<&Syscalls::DeleteFileW> remove(1, ERROR_ACCESS_DENIED);
             return MoveFileNoReplace(from, to);
         },
         MoveOutcome::BothKept, true},
    };
    // The content has to be larger than one read of the copy. Otherwise the second read would
    // merely find the end of the file, and a second write would never come.
    std::string contents(300 * 1024, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // i * 131 alone repeats every 256 bytes, which would hide a block lost or written twice. i
        // / 4093 shifts the pattern at steps that don't line up with powers of two: byte 0 is 0,
        // while byte 4096 is 1.
        contents[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    }
    const std::string folder = other + "\\sonikor-faults-" + std::to_string(::GetCurrentProcessId());
    // A folder of its own, so that its listing shows nothing but what the moves left there.
    ASSERT_TRUE(::CreateDirectoryW(Widen(folder).c_str(), nullptr));
    const std::string from = dir / "big.mp3";
    const std::string to = folder + "\\moved.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteFile(from, contents);
        EXPECT_EQ(c.Move(from, to).Outcome, c.Outcome);
        EXPECT_EQ(test::ReadFile(from), contents);
        // Comparing the whole listing also catches a partial copy left under a temporary name.
        EXPECT_EQ(test::Names(folder), c.CopyKept ? std::vector<std::string>{"moved.mp3"} : std::vector<std::string>{});
        if (c.CopyKept) {
            EXPECT_EQ(test::ReadFile(to), contents);
            ::DeleteFileW(Widen(to).c_str());
        }
    }
    // The last row kept the source and its copy was deleted, so a plain move can succeed here. It
    // would fail if a replaced table entry had stayed in place.
    EXPECT_TRUE(MoveFileNoReplace(from, to).Moved()) << "the calls are the system's again";
    ::DeleteFileW(Widen(to).c_str());
    ::RemoveDirectoryW(Widen(folder).c_str());
}

}  // namespace
}  // namespace sonikor
