/*
 * Runs the platform layer against the real Windows system: text conversion, folder listing, file
 * reading, whole-file replacement, and file and volume lookup. Names go in and come out as UTF-8,
 * and many tests use Polish letters so that a detour through the ANSI code page would show. The
 * Folder tests each get their own temporary folder and use direct system calls to set up what the
 * platform functions must cope with, such as attributes or a file held open. The last test checks
 * how a Windows path is split when it joins the file list.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/FileReader.h"
#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"
#include "platform/Volume.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempDir.h"
#include "tests/windows/WindowsSupport.h"
#include "workflow/AddingFiles.h"
#include "settings/SettingsFile.h"
#include "workflow/FileList.h"

namespace sonikor {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// Written as bytes, these names are UTF-8 whatever encoding the compiler assumes for the source.
constexpr const char* Zolw = "\xC5\xBB\xC3\x93\xC5\x81W";      // "ŻÓŁW"
constexpr const char* LakaMp3 = "\xC5\x81\xC4\x85ka.mp3";       // "Łąka.mp3"

TEST(WideText, RoundTripsEveryNameTheSystemGives)
{
    // The last two hold surrogates without a partner, which Windows allows in file names but
    // strict UTF-8 cannot express. They must survive the trip, or such a file could be listed and
    // then not opened.
    const std::wstring names[] = {L"plain.mp3", L"\u0141\u0105ka.mp3", L"\U0001F3B5.mp3", std::wstring(1, L'\xD800'),
                                  std::wstring{L'a', L'\xDC00', L'b'}};
    for (const std::wstring& name : names) {
        EXPECT_EQ(Widen(Narrow(name)), name);
    }
    EXPECT_EQ(Narrow(Widen(LakaMp3)), LakaMp3);
    // A byte that is not UTF-8 becomes U+FFFD, so this direction loses it. The literals are split
    // because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Widen("a\xFF" "b"), L"a\xFFFD" L"b");
}

TEST(Text, LowerCasesThroughTheSystemKeepingInvalidBytes)
{
    EXPECT_EQ(platform::LowerCase(Zolw), "\xC5\xBC\xC3\xB3\xC5\x82w");
    // 0xFF and the lead byte 0xC5 with nothing after it are invalid UTF-8; both stay in place
    // while the letters around them are lowered.
    EXPECT_EQ(platform::LowerCase("AB\xFF" "CD\xC5"), "ab\xFF" "cd\xC5");
    EXPECT_EQ(platform::UpperCase("\xC5\x82\xC4\x85ka"), "\xC5\x81\xC4\x84KA");
    EXPECT_TRUE(platform::EqualsIgnoreCase("\xC5\x81\xC4\x84KA.MP3", "\xC5\x82\xC4\x85ka.mp3"));
    EXPECT_FALSE(platform::EqualsIgnoreCase("a.mp3", "b.mp3"));
}

TEST(AnsiText, TheCodePageIsTheSystemOne)
{
    EXPECT_EQ(platform::AnsiCodePage(), ::GetACP());
    // The code page is given, so the result does not depend on the machine. The last four of the
    // six bytes become two bytes each, ten in all.
    EXPECT_EQ(platform::ConvertCodePageToUtf8("Za\xBF\xF3\xB3\xE6", 1250), "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
}

class Folder : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Folder, MasksMatchTheLongNameOnlyAndEntriesCarryTheSystemBits)
{
    // "a.mp3x" has the short name "A~1.MP3" on FAT and NTFS, which the system's own "*.mp3" matches.
    for (const char* name : {"b.mp3", "a.mp3x", "noext", "C.MP3"}) {
        test::WriteFile(dir / name, "x");
    }
    test::WriteFile(dir / LakaMp3, "x");
    // Also creates the folder sub.mp3, which fits the mask as a file would; inner.mp3 must not
    // appear, as the listing stays on one level.
    test::WriteFile(dir / "sub.mp3/inner.mp3", "x");
    ASSERT_TRUE(::SetFileAttributesW(Widen(dir / "b.mp3").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    std::vector<std::string> mp3;
    std::uint32_t bBits = 0;
    std::uint32_t folderBits = 0;
    for (const platform::DirEntry& entry : platform::ListFolder(dir.Path(), "*.mp3")) {
        mp3.push_back(entry.Name);
        // Keeps the earlier value on all other entries. If b.mp3 were not listed, the bits would
        // stay 0 and the check below would fail.
        bBits = entry.Name == "b.mp3" ? entry.Attributes : bBits;
        folderBits = entry.Name == "sub.mp3" ? entry.Attributes : folderBits;
    }
    // Sorted by bytes: capitals come before small letters, and the Polish name, starting with
    // 0xC5, comes last.
    std::sort(mp3.begin(), mp3.end());
    EXPECT_EQ(mp3, (std::vector<std::string>{"C.MP3", "b.mp3", "sub.mp3", LakaMp3}));
    EXPECT_EQ(bBits & (platform::AttrReadOnly | platform::AttrHidden | platform::AttrDirectory),
              platform::AttrReadOnly | platform::AttrHidden);
    EXPECT_EQ(folderBits & platform::AttrDirectory, platform::AttrDirectory);
    // The four names of the loop, the Polish one and the folder sub.mp3.
    EXPECT_EQ(platform::ListFolder(dir.Path(), "*.*").size(), 6u);  // "noext" too, never "." or ".."
    EXPECT_EQ(platform::ListFolder(dir.Path() + "\\", "NOEXT").size(), 1u);
    EXPECT_TRUE(platform::ListFolder(dir / "missing", "*").empty());
    ::SetFileAttributesW(Widen(dir / "b.mp3").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Folder, ExistenceOfFilesAndFolders)
{
    test::WriteFile(dir / LakaMp3, "x");
    EXPECT_TRUE(platform::IsExistingFile(dir / LakaMp3));
    EXPECT_FALSE(platform::IsExistingFolder(dir / LakaMp3));
    EXPECT_TRUE(platform::IsExistingFolder(dir.Path()));
    EXPECT_FALSE(platform::IsExistingFile(dir.Path()));
    EXPECT_FALSE(platform::IsExistingFile(dir / "missing.mp3"));
    EXPECT_FALSE(platform::IsExistingFolder(dir / "missing"));
}

TEST_F(Folder, TheReaderSharesTheFileAndRefusesWhatIsNoFileOnADisk)
{
    const std::string path = dir / LakaMp3;
    test::WriteFile(path, std::string(10000, 'a') + "tail");
    // Another program holds the file open for writing meanwhile.
    const HANDLE writer = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    platform::FileReader reader;
    // The writer already has write access, so this open succeeds only if the reader agrees to
    // share writing.
    ASSERT_TRUE(reader.Open(path));
    std::int64_t size = 0;
    ASSERT_TRUE(reader.Size(size));
    EXPECT_EQ(size, 10004);
    char tail[8] = {};
    ASSERT_TRUE(reader.Seek(10000));
    // Eight bytes are asked for and four are left after position 10000: the end of the file gives
    // a short count, not an error.
    EXPECT_EQ(reader.Read(tail, sizeof tail), 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
    EXPECT_TRUE(reader.Close());
    ::CloseHandle(writer);

    // "nul" and "CON" are devices that the system would open like files. The reader was closed
    // above, so this also covers using it again.
    for (const std::string& name : {dir / "missing.mp3", dir.Path(), std::string("nul"), std::string("CON")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(reader.Open(name));
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST_F(Folder, WholeFileReplacementLeavesNoTemporaryFile)
{
    const std::string path = dir / "Sonikor.ini";
    // Both start with the opposite of what is expected, which shows that the call sets them. A
    // missing file is a success with empty content.
    bool exists = true;
    std::string content = "old";
    EXPECT_TRUE(platform::ReadWholeFile(path, content, exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(content.empty());

    ASSERT_TRUE(platform::ReplaceFileContents(path, "[Opcje]\r\nKlucz=%2\r\n"));
    {
        // The block ends the update before the file is read again and the folder is listed.
        platform::FileUpdate update;
        ASSERT_TRUE(update.Open(path, content));
        EXPECT_EQ(content, "[Opcje]\r\nKlucz=%2\r\n");
        ASSERT_TRUE(update.Replace("[Opcje]\nKlucz=" + std::string(LakaMp3) + "\n"));
    }
    EXPECT_TRUE(platform::ReadWholeFile(path, content, exists));
    EXPECT_TRUE(exists);
    // Bare line feeds come back as written, with no translation to "\r\n".
    EXPECT_EQ(content, "[Opcje]\nKlucz=" + std::string(LakaMp3) + "\n");
    EXPECT_EQ(test::Names(dir.Path()), std::vector<std::string>{"Sonikor.ini"});

    // The missing parent folder is not created. A folder in place of the file, tried next, is a
    // failure, unlike a missing file.
    EXPECT_FALSE(platform::ReplaceFileContents(dir / "missing\\Sonikor.ini", "x"));
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path(), content, exists));
    EXPECT_TRUE(exists);
}

TEST_F(Folder, SettingsStayBesideTheProgramEvenInItsInstalledFolder)
{
    const std::string bin = dir / "bin";
    // bin does not exist yet either, so one call has to create two levels.
    ASSERT_TRUE(platform::CreatePrivateFolders(dir / "bin\\" + std::string(Zolw)));
    EXPECT_TRUE(platform::IsExistingFolder(bin + "\\" + Zolw));
    EXPECT_TRUE(platform::CreatePrivateFolders(bin));
    EXPECT_EQ(platform::UserConfigFolder(), "");
    EXPECT_EQ(SettingsFilePathOf(bin + "\\sonikor.exe", bin), bin + "\\Sonikor.ini");

    // The comparison goes by the folder reached, not by the text of the path, so a missing folder
    // is not even the same as itself.
    EXPECT_TRUE(platform::IsSameFolder(bin, dir / "bin\\..\\bin"));
    EXPECT_FALSE(platform::IsSameFolder(bin, dir.Path()));
    EXPECT_FALSE(platform::IsSameFolder(dir / "brak", dir / "brak"));
    EXPECT_TRUE(platform::IsWritableFolder(bin));
    EXPECT_FALSE(platform::IsWritableFolder(dir / "brak"));
    EXPECT_EQ(test::Names(bin), std::vector<std::string>{Zolw});  // the probe left nothing

    test::WriteFile(dir / "plik", "x");
    // A plain file in the way is a failure, both as the last part of the path and as a parent.
    EXPECT_FALSE(platform::CreatePrivateFolders(dir / "plik"));
    EXPECT_FALSE(platform::CreatePrivateFolders(dir / "plik\\a"));
}

TEST_F(Folder, AnUpdateRefusesAReadOnlyFileAndRemovesTheFileItCreatedForNothing)
{
    const std::string path = dir / "Sonikor.ini";
    ASSERT_TRUE(platform::ReplaceFileContents(path, "old"));
    ASSERT_TRUE(::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::ReplaceFileContents(path, "new"));
    std::string content;
    bool exists = false;
    EXPECT_TRUE(platform::ReadWholeFile(path, content, exists));
    EXPECT_EQ(content, "old");
    // DeleteFileW refuses a read-only file, so the attribute has to go first.
    ASSERT_TRUE(::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(::DeleteFileW(Widen(path).c_str()));
    {
        // Open creates the missing file at once. Leaving the block without a Replace must remove
        // it again, which the empty listing below confirms.
        platform::FileUpdate update;
        EXPECT_TRUE(update.Open(path, content));
        EXPECT_TRUE(platform::IsExistingFile(path));
    }
    EXPECT_EQ(test::Names(dir.Path()), std::vector<std::string>{});
}

TEST(ExecutablePath, NamesThisProgram)
{
    const std::string path = platform::ExecutablePath();
    EXPECT_TRUE(platform::IsExistingFile(path));
    // Without a separator rfind gives npos, and npos + 1 is 0, so the whole path is taken. The
    // name expected below is tied to the name of the built test program.
    const std::string name = path.substr(path.rfind(platform::PathSeparator) + 1);
    EXPECT_TRUE(platform::EqualsIgnoreCase(name, "test_windows_platform.exe")) << path;
}

TEST(FileInfo, WhatAPathNamesAndItsVolume)
{
    test::TempDir dir;
    test::WriteFile(dir / LakaMp3, "12345");
    const platform::EntryInfo file = platform::LookUpEntry(dir / LakaMp3);
    EXPECT_EQ(file.Type, platform::EntryType::File);
    EXPECT_EQ(file.Size, 5u);
    // The same file by another spelling: the case of its name doesn't matter here.
    EXPECT_EQ(platform::LookUpEntry(dir / "\xC5\x81\xC4\x85KA.MP3").Id, file.Id);
    EXPECT_EQ(platform::LookUpTarget(dir.Path()).Type, platform::EntryType::Folder);
    EXPECT_EQ(platform::LookUpEntry(dir / "brak").Type, platform::EntryType::Missing);

    platform::VolumeInfo volume;
    ASSERT_TRUE(platform::LookUpVolume(dir.Path(), volume));
    EXPECT_EQ(volume.Rules, platform::NameRules::Windows);
    EXPECT_TRUE(volume.IgnoresCase);
    EXPECT_FALSE(volume.Name.empty());
    // The volume and the id of a file on it must give the same device, or the two could not be
    // matched.
    EXPECT_EQ(volume.Device, file.Id.Device);
    EXPECT_FALSE(platform::LookUpVolume(dir / "brak", volume));
}

TEST(AddFileToList, SplitsAWindowsPathAtItsBackslashes)
{
    // The folder is lower-cased, Polish letters included, and keeps its final backslash; the name
    // keeps its case and loses the extension however that is written.
    struct Case {
        std::string path;
        std::string baseFolder;
        std::string originalName;
    } cases[] = {
        {"C:\\Music\\Live.MP3", "c:\\music\\", "Live"},
        {"D:\\x.mp3", "d:\\", "x"},
        {std::string("C:\\Muzyka\\") + Zolw + "\\" + LakaMp3, "c:\\muzyka\\\xC5\xBC\xC3\xB3\xC5\x82w\\",
         "\xC5\x81\xC4\x85ka"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TFileList list;
        AddFileToList(list, c.path);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(list.Row(0).BaseFolder, c.baseFolder);
        EXPECT_EQ(list.Row(0).OriginalName, c.originalName);
    }
}

}  // namespace
}  // namespace sonikor
