// The settings file as a user's disk may hold it: garbage around the keys, a full disk, and
// things in its place that are no regular file; and the readers on such things.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/MPEGaudio.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

std::string RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(seed >> 24));
    }
    return bytes;
}

// Random bytes, zero bytes, a 10 MB line and every line ending around a few good keys.
std::string GarbageAroundKeys()
{
    std::string random = RandomBytes(1 << 16, 99);
    for (char& c : random) {
        if (c == '[' || c == '\r' || c == '\n') {
            c = '#';  // no accidental section header of that name
        }
    }
    return random + "\r\n[Opcje]\r\nKlucz=%2 (%1)\n" + std::string(4096, '\0') + "\n" + std::string(10 << 20, 'x') +
           "\rTenSam=0\r\nAlbum=" + std::string(10 << 20, 'a') + "\n\r\n" + RandomBytes(4096, 7) +
           "\nRok=1999";  // no final line ending
}

TEST(SettingsFaults, GarbageAroundTheKeysGivesThemAndDefaultsForTheRest)
{
    test::TempDir temp;
    const std::string ini = temp / "Sonikor.ini";
    test::WriteFile(ini, GarbageAroundKeys());
    TRenameOptions expected;
    expected.Klucz = "%2 (%1)";
    expected.TenSam = false;
    expected.Album = std::string(TIniFile::MaxValueLength, 'a');
    expected.Rok = "1999";
    TRenameOptions options;
    options.Artysta = "left over from before";
    LoadOptions(ini, options);
    EXPECT_EQ(options, expected);
}

TEST(SettingsFaults, ASaveOntoAFullDiskLeavesTheOldFileWhole)
{
    test::TempDir temp;
    std::string why;
    const auto mount = faults::MountTmpfs(temp.Path(), 96 << 10, why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    const std::string ini = temp / "Sonikor.ini";
    const std::string old = RandomBytes(40 << 10, 5) + "\n[Opcje]\nKlucz=%1\n";
    test::WriteFile(ini, old);
    const std::vector<faults::Entry> before = faults::Listing(temp.Path());
    TRenameOptions options;
    options.Klucz = std::string(64 << 10, 'k');  // the new file doesn't fit beside the old one
    EXPECT_THROW(SaveOptions(ini, options), EIniFileException);
    EXPECT_EQ(faults::Listing(temp.Path()), before) << faults::Describe(faults::Listing(temp.Path()));
    EXPECT_EQ(test::ReadFile(ini), old);
}

// Things in a file's place that are not regular files, and what must never happen with them:
// a wait for a writer, an endless read, a replacement.
class NotARegularFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0) << std::strerror(errno);
        fs::create_directory(Folder);
        fs::create_symlink("nowhere.mp3", Dangling);
        fs::create_symlink(Fifo, LinkToFifo);
        Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketPath.c_str(), sizeof address.sun_path - 1);
        if (SocketPath.size() >= sizeof address.sun_path ||
            ::bind(Socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            SocketPath.clear();
        }
        ::alarm(60);  // a read that blocks ends the test instead of hanging it
    }
    void TearDown() override
    {
        ::alarm(0);
        ::close(Socket);
    }
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths = {Fifo, Folder, Dangling, LinkToFifo, "/dev/zero", "/dev/null"};
        if (!SocketPath.empty()) {
            paths.push_back(SocketPath);
        }
        return paths;
    }

    test::TempDir Temp;
    std::string Fifo = Temp / "fifo.mp3";
    std::string Folder = Temp / "folder.mp3";
    std::string Dangling = Temp / "dangling.mp3";
    std::string LinkToFifo = Temp / "link.mp3";
    std::string SocketPath = Temp / "socket.mp3";
    int Socket = -1;
};

TEST_F(NotARegularFile, TheReadersRefuseItWithoutWaiting)
{
    for (const std::string& path : Paths()) {
        SCOPED_TRACE(path);
        TMPEGaudio audio;
        EXPECT_FALSE(audio.Analyze(path));
        EXPECT_FALSE(audio.FirstFrame.Found);
        EXPECT_FALSE(audio.ID3v1Tag.Found);
        EXPECT_FALSE(audio.ID3v2Tag.Found);
        EXPECT_EQ(audio.FileLength, 0);
    }
}

TEST_F(NotARegularFile, ASuggestionKeepsItsName)
{
    TFileList list;
    for (const std::string& path : Paths()) {
        AddFileToList(list, path);
    }
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    SuggestNames(list, TRenameOptions{}, progress, messages);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Row(i).SuggestedName, list.Row(i).OriginalName) << list.Row(i).Path;
    }
}

TEST_F(NotARegularFile, TheSettingsLoadDefaultsAndASaveNeverReplacesIt)
{
    for (const std::string& path : {Fifo, Folder, LinkToFifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        TRenameOptions options;
        options.Klucz = "changed";
        LoadOptions(path, options);
        EXPECT_EQ(options, TRenameOptions{});
        if (path.rfind(Temp.Path(), 0) == 0) {
            const std::vector<faults::Entry> before = faults::Listing(Temp.Path());
            EXPECT_THROW(SaveOptions(path, TRenameOptions{}), EIniFileException);
            EXPECT_EQ(faults::Listing(Temp.Path()), before);
        }
    }
}

}  // namespace
}  // namespace sonikor
