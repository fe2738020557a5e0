/*
 * Checks loading and saving of the options and the window geometry, which share one INI file in
 * two sections, and the reading of format lists and names that goes with them. Loading must give a
 * default for whatever is missing or unreadable, and saving must change only its own keys and keep
 * the rest of the text. A save replaces the file in one step through a temporary one, so the tests
 * break single system calls, or fill a small disk, and then look for the old content and for
 * leftovers. The last test runs a copy of this very program to see where it looks for its
 * settings.
 */
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/posix/Syscalls.h"
#include "settings/IniFile.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using platform::RealSyscalls;
using platform::Syscalls;

// What loading must give for each option the file doesn't set; the expected values below are built
// on it.
const TRenameOptions Defaults;

// The exact bytes of a first save with default options, in the order the keys are written.
// WszystkieWersje, StronaKodowa and Formaty are absent because a save doesn't write them.
const char* const DefaultOptionsFile =
    "[Opcje]\n"
    "Klucz=%1 - %2\n"
    "Katalog=\n"
    "Artysta=Nieznany\n"
    "Tytul=Bez tytułu\n"
    "Album=Bez tytułu\n"
    "NrSciezki=0\n"
    "Rok=0000\n"
    "Gatunek=Nieznany\n"
    "Podkatalogi=0\n"
    "TenSam=1\n";

// Differs from the defaults in each of the ten keys a save writes, so a field that a load forgets
// to set shows up. The options a save leaves out must keep their defaults here, or the comparison
// after saving and loading back would fail.
TRenameOptions Changed()
{
    TRenameOptions o;
    o.Klucz = "%4. %2 (%7)";
    o.Katalog = "/mnt/muzyka/nowe";
    o.TenSam = false;
    o.Podkatalogi = true;
    o.Artysta = "Ktoś";
    o.Tytul = "Żaden";
    o.Album = "";
    o.NrSciezki = "00";
    o.Rok = "1999";
    o.Gatunek = "Inny";
    return o;
}

// The order is whatever the file system gives, so comparing the result with a list works only for
// folders of at most one entry, as in the tests below.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Gives each test a folder of its own and the path of a settings file in it that doesn't exist
// yet.
class SettingsFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir / "Sonikor.ini";

    TRenameOptions Load(const std::string& content)
    {
        test::WriteFile(path, content);
        // Starting from changed values rather than defaults shows that a load resets what the file
        // doesn't mention, instead of leaving the caller's values in place.
        TRenameOptions options = Changed();
        LoadOptions(path, options);
        return options;
    }

    // Runs save and expects the write error for path.
    template <typename Save>
    void ExpectWriteError(Save save, const std::string& expectedPath)
    {
        // Another type of exception is not caught here and fails the test by itself. The message
        // must name the settings file the caller gave, not the temporary one.
        try {
            save();
            ADD_FAILURE() << "the save succeeded";
        } catch (const EIniFileException& e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + expectedPath).c_str());
        }
    }
};

TEST_F(SettingsFileTest, NoFileGivesDefaultsAndCreatesNone)
{
    TRenameOptions options = Changed();
    LoadOptions(path, options);
    EXPECT_EQ(options, Defaults);
    EXPECT_EQ(options.Klucz, "%1 - %2");
    EXPECT_EQ(options.Tytul, "Bez tytułu");
    const TWindowGeometry geometry = LoadWindowGeometry(path, 100, 50);
    // The fields are X1, X2, Y1, Y2, Max and three column widths. The right and lower edges follow
    // from the given corner: 100 + 640 = 740 and 50 + 370 = 420.
    EXPECT_EQ(geometry, (TWindowGeometry{100, 740, 50, 420, 0, 197, 197, 197}));
    EXPECT_FALSE(test::Exists(path));
}

// Another program appends to the settings file after its size was taken and its first bytes read.
std::string growingPath;
// The descriptor of the settings file between its opening and the first read that gives bytes,
// otherwise -1.
int growingFd = -1;

// Passes each open on to the system and remembers the descriptor only for growingPath, so that
// reads of other files don't set off the append.
int OpenNotingTheSettings(const char* path, int flags, mode_t mode)
{
    const int fd = platform::RealSyscalls().Open(path, flags, mode);
    if (growingPath == path) {
        growingFd = fd;
    }
    return fd;
}

ssize_t ReadWhileItGrows(int fd, void* buffer, size_t count)
{
    const ssize_t got = platform::RealSyscalls().Read(fd, buffer, count);
    if (fd == growingFd && got > 0) {
        // Reset before the append, so that it happens once; otherwise the file would grow after
        // each read and the loader would never reach its end.
        growingFd = -1;
        // The C library opens and writes this file directly, past the replaced calls, so the
        // append doesn't run into these functions again.
        std::FILE* file = std::fopen(growingPath.c_str(), "ab");
        std::fputs("TenSam=0\nKatalog=/grown/while/read\n", file);
        std::fclose(file);
    }
    return got;
}

TEST_F(SettingsFileTest, AFileThatGrowsWhileItIsReadIsReadToItsNewEnd)
{
    test::WriteFile(path, "[Opcje]\nKlucz=%2\n");
    growingPath = path;
    platform::Syscalls seam = platform::RealSyscalls();
    // Both entries are needed: a read sees only a descriptor, and it is the open that ties it to
    // the path.
    seam.Open = OpenNotingTheSettings;
    seam.Read = ReadWhileItGrows;
    TRenameOptions options;
    {
        platform::ScopedSyscalls growing(seam);
        LoadOptions(path, options);
    }
    EXPECT_EQ(options.Klucz, "%2");
    // Klucz comes from the first bytes and these two from the appended ones, so both parts must
    // have been read, and as one section.
    EXPECT_FALSE(options.TenSam);
    EXPECT_EQ(options.Katalog, "/grown/while/read");
}

TEST_F(SettingsFileTest, OnlyWindowSectionGivesDefaultOptions)
{
    // Klucz and TenSam stand here under the wrong section and must not be taken from it.
    EXPECT_EQ(Load("[GlowneOkno]\nX1=10\nKlucz=x\nTenSam=0\n"), Defaults);
}

// One line of the section [Opcje] and all the options a load of it must give.
struct OptionCase {
    const char* Line;
    TRenameOptions Expected;
};

// Takes a plain function pointer, which a lambda without captures converts to, so each table row
// can state just its difference from the defaults.
TRenameOptions With(void (*change)(TRenameOptions&))
{
    TRenameOptions o;
    change(o);
    return o;
}

TEST_F(SettingsFileTest, LoadsEachOptionWithItsRules)
{
    // An empty text stays empty, as with "Artysta=", while an empty number or one that is no
    // number gives the default, as with "TenSam=". Numbers may be hexadecimal and names in any
    // case, blanks around name and value are dropped, and a line without "=" sets nothing.
    const OptionCase cases[] = {
        {"Klucz=", With([](TRenameOptions& o) { o.Klucz = ""; })},
        {"klucz = %3 ", With([](TRenameOptions& o) { o.Klucz = "%3"; })},
        {"Katalog=/home/ja/", With([](TRenameOptions& o) { o.Katalog = "/home/ja/"; })},
        {"Artysta=", With([](TRenameOptions& o) { o.Artysta = ""; })},
        {"Gatunek=Rock", With([](TRenameOptions& o) { o.Gatunek = "Rock"; })},
        {"TenSam=", Defaults},
        {"TenSam=0", With([](TRenameOptions& o) { o.TenSam = false; })},
        {"TenSam=5", Defaults},
        {"TenSam=nie", Defaults},
        {"Podkatalogi=tak", Defaults},
        {"Podkatalogi=1", With([](TRenameOptions& o) { o.Podkatalogi = true; })},
        {"Podkatalogi=0x1", With([](TRenameOptions& o) { o.Podkatalogi = true; })},
        {"Rok", Defaults},
        {"WszystkieWersje=0", With([](TRenameOptions& o) { o.WszystkieWersje = false; })},
        {"wszystkiewersje = 0x0", With([](TRenameOptions& o) { o.WszystkieWersje = false; })},
        {"WszystkieWersje=1", Defaults},
        {"WszystkieWersje=0x10", Defaults},
        {"WszystkieWersje=", Defaults},
        {"WszystkieWersje=nie", Defaults},
        // A code page as --codepage takes one; one the conversion doesn't know is the locale's.
        {"StronaKodowa=1250", With([](TRenameOptions& o) { o.StronaKodowa = 1250; })},
        {"stronakodowa = windows-1251", With([](TRenameOptions& o) { o.StronaKodowa = 1251; })},
        {"StronaKodowa=cp874", With([](TRenameOptions& o) { o.StronaKodowa = 874; })},
        {"StronaKodowa=1200", Defaults},
        {"StronaKodowa=latin2", Defaults},
        {"StronaKodowa=", Defaults},
        {"Formaty=mp3 flac ogg opus m4a", With([](TRenameOptions& o) { o.Formaty = TFileFormats::Every(); })},
        {"formaty = FLAC,Opus", With([](TRenameOptions& o) {
             // The default already holds mp3, so the set is emptied first; the row for "mp3 wav
             // m4a" can add to the default instead.
             o.Formaty = TFileFormats::None();
             o.Formaty.Add(TFileFormat::Flac);
             o.Formaty.Add(TFileFormat::Opus);
         })},
        // A word of no format is passed over; a value that names none is the default.
        {"Formaty=mp3 wav m4a", With([](TRenameOptions& o) { o.Formaty.Add(TFileFormat::M4a); })},
        {"Formaty=wav", Defaults},
        {"Formaty=", Defaults},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.Line);
        // The line is the only one in its section, so the comparison also shows that it touched no
        // other option.
        EXPECT_EQ(Load(std::string("[Opcje]\n") + c.Line + "\n"), c.Expected);
    }
}

TEST_F(SettingsFileTest, SaveWritesAllTenKeysInOrder)
{
    SaveOptions(path, Defaults);
    EXPECT_EQ(test::ReadFile(path), DefaultOptionsFile);
}

TEST_F(SettingsFileTest, SavedOptionsLoadBack)
{
    SaveOptions(path, Changed());
    TRenameOptions options;
    LoadOptions(path, options);
    EXPECT_EQ(options, Changed());
}

TEST_F(SettingsFileTest, SavingTwiceWritesTheSameBytes)
{
    // The file has Windows line ends and lacks the options section, so the first save has to add
    // it; the second then finds all it needs and must add nothing more, not even a blank line.
    test::WriteFile(path, "[GlowneOkno]\r\nX1=5\r\n");
    SaveOptions(path, Changed());
    const std::string first = test::ReadFile(path);
    SaveOptions(path, Changed());
    EXPECT_EQ(test::ReadFile(path), first);
}

TEST_F(SettingsFileTest, SaveKeepsUnknownKeysAndTheOtherSection)
{
    test::WriteFile(path, "; moje\n[OPCJE]\nstary=1\nKLUCZ=%2\n\n[GlowneOkno]\nX1=5\n");
    SaveOptions(path, Defaults);
    // Section and key are found in any case and keep their spelling. KLUCZ is changed where it
    // stands, and the missing keys go in at the end of the section, before the blank line that
    // parts it from the next.
    EXPECT_EQ(test::ReadFile(path),
              "; moje\n[OPCJE]\nstary=1\nKLUCZ=%1 - %2\nKatalog=\nArtysta=Nieznany\nTytul=Bez tytułu\n"
              "Album=Bez tytułu\nNrSciezki=0\nRok=0000\nGatunek=Nieznany\nPodkatalogi=0\nTenSam=1\n\n"
              "[GlowneOkno]\nX1=5\n");
}

TEST_F(SettingsFileTest, SaveNeverWritesTheKeysTheDialogDoesntShowAndLeavesTheirLines)
{
    TRenameOptions changed;
    changed.WszystkieWersje = false;
    changed.StronaKodowa = 1250;
    SaveOptions(path, changed);
    EXPECT_EQ(test::ReadFile(path), DefaultOptionsFile);

    const std::string written = "[Opcje]\nWszystkieWersje=0\nStronaKodowa=cp1250\nKlucz=%2\n";
    for (const bool value : {false, true}) {
        SCOPED_TRACE(value);
        test::WriteFile(path, written);
        TRenameOptions options;
        options.WszystkieWersje = value;
        // With either value of the loop the code page differs from the 1250 in the file, so a save
        // that wrote it would change the line.
        options.StronaKodowa = value ? 1252 : 0;
        SaveOptions(path, options);
        // rfind from position 0 can match only at the very start, which makes this a test of the
        // beginning; the keys added after it are not looked at here.
        EXPECT_EQ(test::ReadFile(path).rfind("[Opcje]\nWszystkieWersje=0\nStronaKodowa=cp1250\nKlucz=%1 - %2\n", 0),
                  0u);
        TRenameOptions loaded;
        LoadOptions(path, loaded);
        EXPECT_FALSE(loaded.WszystkieWersje);
        EXPECT_EQ(loaded.StronaKodowa, 1250u);
    }
}

TEST_F(SettingsFileTest, SaveNeverWritesFormatyAndLeavesItsLineAsTheUserWroteIt)
{
    TRenameOptions every;
    every.Formaty = TFileFormats::Every();
    SaveOptions(path, every);
    EXPECT_EQ(test::ReadFile(path), DefaultOptionsFile);

    // Loading passes over "wav" and keeps only flac. A save that wrote the set back would lose the
    // word and the user's spelling.
    test::WriteFile(path, "[Opcje]\nFormaty=FLAC, wav\n");
    TRenameOptions loaded;
    LoadOptions(path, loaded);
    SaveOptions(path, loaded);
    EXPECT_EQ(test::ReadFile(path).rfind("[Opcje]\nFormaty=FLAC, wav\nKlucz=%1 - %2\n", 0), 0u);
}

TEST(FileFormats, ListsAreReadInAnyCaseAndRefuseOrPassOverUnknownWords)
{
    std::string unknown;
    // Blanks, tabs and commas separate words, in any number and mixture.
    EXPECT_EQ(ParseFormats("mp3 flac,  OGG\topus,m4a", TUnknownFormat::Refused, &unknown), TFileFormats::Every());
    EXPECT_EQ(ParseFormats("flac wma", TUnknownFormat::Refused, &unknown), std::nullopt);
    // The refused word is handed back so that a message can name it.
    EXPECT_EQ(unknown, "wma");
    const auto passed = ParseFormats("flac wma", TUnknownFormat::PassedOver);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->Text(), "flac");
    // A list that names no format gives no set at all, rather than an empty one.
    EXPECT_EQ(ParseFormats(" , ", TUnknownFormat::PassedOver), std::nullopt);
    // A dot doesn't separate, so this is one unknown word and not two formats.
    EXPECT_EQ(ParseFormats("mp3.flac"), std::nullopt);
}

TEST(FileFormats, ANameIsOfAListedFormatByItsLastExtensionInAnyCase)
{
    const TFileFormats every = TFileFormats::Every();
    EXPECT_EQ(every.OfName("Song.FLAC"), TFileFormat::Flac);
    EXPECT_EQ(every.OfName("a.flac.Opus"), TFileFormat::Opus);
    EXPECT_EQ(every.OfName("a.mp3.wav"), std::nullopt);
    // Without a dot there is no extension, even where the whole name is the word itself; ".m4a"
    // has one, though nothing stands before it.
    EXPECT_EQ(every.OfName("flac"), std::nullopt);
    EXPECT_EQ(every.OfName(".m4a"), TFileFormat::M4a);
    // A set made without arguments holds mp3 alone.
    EXPECT_EQ(TFileFormats().OfName("a.flac"), std::nullopt);
    EXPECT_EQ(TFileFormats().OfName("a.Mp3"), TFileFormat::Mp3);
    EXPECT_TRUE(TFileFormats().Mp3Only());
    EXPECT_EQ(FormatExtension(TFileFormat::M4a), ".m4a");
}

TEST_F(SettingsFileTest, AKeyThatCantBeWrittenStopsTheWholeSave)
{
    TRenameOptions options;
    options.Klucz = "nowy";
    // A line break in a value would start a new line in the file, so this value can't be written.
    // It lies between two good ones: a save that wrote key by key would already have changed Klucz
    // when it got here.
    options.Artysta = "dwie\nlinie";
    options.Rok = "2001";
    ExpectWriteError([&] { SaveOptions(path, options); }, path);
    // A refused first save must not leave even an empty file behind.
    EXPECT_FALSE(test::Exists(path));
    test::WriteFile(path, "[Opcje]\r\nKlucz=stary\r\n");
    ExpectWriteError([&] { SaveOptions(path, options); }, path);
    EXPECT_EQ(test::ReadFile(path), "[Opcje]\r\nKlucz=stary\r\n");
}

TEST_F(SettingsFileTest, EachSaveReplacesTheFileOnceAndAnUnchangedOneNotAtAll)
{
    test::WriteFile(path, "[GlowneOkno]\nX1=5\n");
    {
        // Fails nothing and counts the replacements: ten changed keys must come to one rename, not
        // ten.
        test::FailingCall<&Syscalls::Rename> renames(0, 0);
        SaveOptions(path, Changed());
        EXPECT_EQ(renames.Calls(), 1);
    }
    {
        test::FailingCall<&Syscalls::Rename> renames(0, 0);
        SaveWindowGeometry(path, TWindowGeometry{1, 2, 3, 4, 0, 5, 6, 7});
        EXPECT_EQ(renames.Calls(), 1);
    }
    const std::string saved = test::ReadFile(path);
    {
        // Both saves find their values already in the file, so neither may replace it; a needless
        // replacement would risk the file for nothing.
        test::FailingCall<&Syscalls::Rename> renames(0, 0);
        SaveOptions(path, Changed());
        SaveWindowGeometry(path, TWindowGeometry{1, 2, 3, 4, 0, 5, 6, 7});
        EXPECT_EQ(renames.Calls(), 0);
    }
    EXPECT_EQ(test::ReadFile(path), saved);
}

TEST_F(SettingsFileTest, SaveIntoMissingFolderFails)
{
    const std::string missing = dir / "brak/Sonikor.ini";
    ExpectWriteError([&] { SaveOptions(missing, Defaults); }, missing);
    ExpectWriteError([&] { SaveWindowGeometry(missing, TWindowGeometry{}); }, missing);
    // A save doesn't create the folder it lacks.
    EXPECT_FALSE(test::Exists(dir / "brak"));
}

// System calls that fail on purpose; each case breaks one step of the file replacement.
int failingCall = 0;

// Refuses only opens that may create a file. Reading the old settings still works, so the save
// gets as far as its temporary file.
int OpenRefusingCreate(const char* p, int flags, mode_t mode)
{
    if (flags & O_CREAT) {
        errno = ENOSPC;
        return -1;
    }
    return RealSyscalls().Open(p, flags, mode);
}

ssize_t WriteHalfThenDiskFull(int fd, const void* buffer, size_t count)
{
    // The first write really puts half the bytes on the disk and each later one fails, so a partly
    // written temporary file is there to be removed. A single byte can't be halved and is written
    // whole.
    if (failingCall++ == 0) {
        return RealSyscalls().Write(fd, buffer, count > 1 ? count / 2 : count);
    }
    errno = ENOSPC;
    return -1;
}

// Neither progress nor an error: a loop that only looked for -1 would turn forever.
ssize_t WriteNothing(int, const void*, size_t) { return 0; }

int FsyncFailing(int)
{
    errno = EIO;
    return -1;
}

int CloseFailing(int fd)
{
    // The descriptor is really closed before the failure is reported, so the test doesn't leak one
    // in each round.
    RealSyscalls().Close(fd);
    errno = EIO;
    return -1;
}

// By this step the temporary file is complete, and it has to go although nothing was wrong with
// its content.
int RenameFailing(const char*, const char*)
{
    errno = EIO;
    return -1;
}

struct SeamCase {
    const char* Name;
    // Changes one entry in a copy of the real table and leaves the others working.
    void (*Break)(Syscalls&);
};

TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileWhole)
{
    const SeamCase cases[] = {
        {"temporary file can't be created", [](Syscalls& s) { s.Open = OpenRefusingCreate; }},
        {"disk full halfway", [](Syscalls& s) { s.Write = WriteHalfThenDiskFull; }},
        {"write makes no progress", [](Syscalls& s) { s.Write = WriteNothing; }},
        {"flush fails", [](Syscalls& s) { s.Fsync = FsyncFailing; }},
        {"close fails", [](Syscalls& s) { s.Close = CloseFailing; }},
        {"rename fails", [](Syscalls& s) { s.Rename = RenameFailing; }},
    };
    // Holds both sections, so each of the two saves has something to change and can't skip the
    // replacement as needless.
    const std::string before = "[GlowneOkno]\r\nX1=5\r\n[Opcje]\r\nKlucz=stary\r\n";
    for (const SeamCase& c : cases) {
        for (const bool exists : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (exists ? "" : ", no file yet"));
            // The previous round may have left the file there, and the round without one has to
            // start from an empty folder.
            std::remove(path.c_str());
            if (exists) {
                test::WriteFile(path, before);
            }
            // Reset once for a round of two saves: with the half write the options save stops
            // midway and the geometry save at its first write.
            failingCall = 0;
            Syscalls broken = RealSyscalls();
            c.Break(broken);
            {
                // In scope for the saves only; the checks after the block read the folder through
                // the real calls.
                platform::ScopedSyscalls seam(broken);
                ExpectWriteError([&] { SaveOptions(path, Changed()); }, path);
                ExpectWriteError([&] { SaveWindowGeometry(path, TWindowGeometry{}); }, path);
            }
            if (exists) {
                EXPECT_EQ(test::ReadFile(path), before);
                // Only the settings file may be left: another name would be a temporary file that
                // was not removed.
                EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Sonikor.ini"});
            } else {
                EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{}) << "a failed first save left a file";
            }
        }
    }
}

TEST_F(SettingsFileTest, FullDiskDuringSaveLeavesTheOldFileWhole)
{
    const std::string mountPoint = dir / "maly";
    fs::create_directory(mountPoint);
    // Mounting needs rights that an ordinary user doesn't have, so the test is skipped without
    // them. The size of 16 KiB gives a disk that really fills up, where the cases above only
    // pretend.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "can't mount a 16 KiB tmpfs here (needs root): " << std::strerror(errno);
    }
    const std::string small = mountPoint + "/Sonikor.ini";
    SaveOptions(small, Defaults);
    TRenameOptions huge;
    // Four times the size of the whole file system, so the new file can't fit, whatever the old
    // one takes.
    huge.Klucz = std::string(64 * 1024, 'k');
    ExpectWriteError([&] { SaveOptions(small, huge); }, small);
    // Content and names are taken before the unmount, since the files can't be reached by this
    // path afterwards.
    const std::string after = test::ReadFile(small);
    const std::vector<std::string> names = Names(mountPoint);
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    EXPECT_EQ(after, DefaultOptionsFile);
    EXPECT_EQ(names, std::vector<std::string>{"Sonikor.ini"});
}

TEST_F(SettingsFileTest, GarbageFilesLoadDefaults)
{
    std::string random;
    // A fixed start gives the same 65536 bytes in each run, so a failure can be repeated.
    std::uint32_t state = 7;
    for (int i = 0; i < 1 << 16; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after a few steps.
        random.push_back(static_cast<char>(state >> 24));
    }
    // The third string needs its length of 16 given, as it holds a NUL after the section header.
    // The last one has its key in another section, among line ends of mixed kinds.
    const std::string cases[] = {
        random,
        std::string(10 * 1024 * 1024, '['),
        std::string("[Opcje]\0Klucz=x\n", 16),
        "[Opcje]\nKlucz",
        "\r\n\n\r[Inne]\r\nKlucz=x\n\r",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content.substr(0, 16));
        EXPECT_EQ(Load(content), Defaults);
        // Load has just written the content to path, so this reads the same garbage. The corner 1,
        // 2 gives the edges 1 + 640 = 641 and 2 + 370 = 372.
        EXPECT_EQ(LoadWindowGeometry(path, 1, 2), (TWindowGeometry{1, 641, 2, 372, 0, 197, 197, 197}));
    }
}

struct GeometryCase {
    const char* Lines;
    TWindowGeometry Expected;
};

TEST_F(SettingsFileTest, LoadsWindowGeometryWithItsDefaults)
{
    // A missing edge is reckoned from the corner in the file, not from the caller's: X1=0x10 gives
    // 16 + 640 = 656. "$A" is hexadecimal 10, and "abc" falls back to the caller's 100. At
    // X1=2147483647 the sum wraps round to INT32_MIN + 639. A given X2 is taken as it is, even
    // left of X1.
    const GeometryCase cases[] = {
        {"X1=0x10\nY1=-20\n", {16, 656, -20, 350, 0, 197, 197, 197}},
        {"X1=abc\nY1=$A\n", {100, 740, 10, 380, 0, 197, 197, 197}},
        {"X2=5\nY2=6\n", {100, 5, 50, 6, 0, 197, 197, 197}},
        {"X1=2147483647\n", {INT32_MAX, INT32_MIN + 639, 50, 420, 0, 197, 197, 197}},
        {"Max=2\nKolumna1=10\nKolumna2=\nKolumna3=-1\n", {100, 740, 50, 420, 2, 10, 197, -1}},
        {"x1=1\nx2=2\ny1=3\ny2=4\nmax=1\nkolumna1=5\nkolumna2=6\nkolumna3=7\n", {1, 2, 3, 4, 1, 5, 6, 7}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        test::WriteFile(path, std::string("[GlowneOkno]\n") + c.Lines);
        EXPECT_EQ(LoadWindowGeometry(path, 100, 50), c.Expected);
    }
}

TEST_F(SettingsFileTest, SavesWindowGeometryInOrderBesideTheOptions)
{
    SaveOptions(path, Defaults);
    const TWindowGeometry geometry{-8, 1928, -8, 1048, 2, 250, 180, 90};
    SaveWindowGeometry(path, geometry);
    // The new section follows the options after one blank line, and the options' bytes are
    // unchanged.
    EXPECT_EQ(test::ReadFile(path), std::string(DefaultOptionsFile)
                                        + "\n[GlowneOkno]\nX1=-8\nX2=1928\nY1=-8\nY2=1048\nMax=2\n"
                                          "Kolumna1=250\nKolumna2=180\nKolumna3=90\n");
    // The corner 0, 0 differs from the saved one, so the values must have come from the file.
    EXPECT_EQ(LoadWindowGeometry(path, 0, 0), geometry);
    TRenameOptions options = Changed();
    LoadOptions(path, options);
    EXPECT_EQ(options, Defaults);
}

// A copy of this test program, run from a folder whose name holds a blank, a line break and a
// byte that is not UTF-8, writes its SettingsFilePath into the file named by this variable.
constexpr const char* PathOutVariable = "SONIKOR_SETTINGS_PATH_OUT";

TEST(SettingsFilePathTest, IsBesideTheProgramByteForByte)
{
    // Set only in the copy started below. Returning here keeps that copy from making and starting
    // yet another one.
    if (const char* out = std::getenv(PathOutVariable)) {
        test::WriteFile(out, SettingsFilePath());
        return;
    }
    const test::TempDir dir;
    // A conversion to text or a split at blanks or line ends anywhere on the way would change this
    // name.
    const std::string folder = dir / "a b\n\xFF\xC5\x82";
    fs::create_directory(folder);
    const std::string copy = folder + "/sonikor";
    // /proc/self/exe is the running program itself. It has to be copied, as the path to check
    // depends on where the program lies.
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);
    const std::string out = dir / "out";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The filter limits the copy to this one test. If it can't be started, _exit ends the child at
    // once without running destructors, so the child doesn't clear away the folder its parent
    // still uses.
    if (child == 0) {
        ::setenv(PathOutVariable, out.c_str(), 1);
        ::execl(copy.c_str(), copy.c_str(), "--gtest_filter=SettingsFilePathTest.*", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the file is read: 127 means the copy never ran, and any other failure that
    // its own test didn't pass.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadFile(out), folder + "/Sonikor.ini");
}

}  // namespace
}  // namespace sonikor
