// The settings file as a user's disk may hold it: garbage around the keys, a full disk, things
// in its place that are no regular file, rights that forbid writing it, links, saves at the same
// moment and a file of 100 MB; and the readers on such things.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "audio/MPEGaudio.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/Mp3Builder.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"

namespace fs = std::filesystem;

#ifndef __has_feature
#define __has_feature(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || __has_feature(address_sanitizer) || \
    __has_feature(thread_sanitizer)
constexpr bool UnderSanitizer = true;  // it reserves terabytes: no address-space limit
#else
constexpr bool UnderSanitizer = false;
#endif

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


// What a save in a child process came to: its exit status.
constexpr int Saved = 0;
constexpr int Refused = 1;       // "Unable to write to <path>"
constexpr int OtherFailure = 2;  // any other message or exception

int SaveAndTell(const std::function<void()>& save, const std::string& path)
{
    try {
        save();
        return Saved;
    } catch (const EIniFileException& e) {
        return e.what() == "Unable to write to " + path ? Refused : OtherFailure;
    } catch (...) {
        return OtherFailure;
    }
}

// Who a save runs as.
struct Saver {
    const char* Name;
    uid_t Uid;
    gid_t Gid;
};

// A user and group number that no account has: an ordinary user for as long as a test needs one,
// nothing to create or remove.
uid_t UnusedId()
{
    for (uid_t id = 64123; id < 65500; ++id) {
        if (!::getpwuid(id) && !::getgrgid(static_cast<gid_t>(id))) {
            return id;
        }
    }
    return 65534;
}

// Root and an ordinary user when run as root; else this process's own user alone.
std::vector<Saver> Savers()
{
    if (::geteuid() != 0) {
        return {{"this user", ::geteuid(), ::getegid()}};
    }
    const uid_t user = UnusedId();
    return {{"root", 0, 0}, {"an ordinary user", user, static_cast<gid_t>(user)}};
}

// Runs body in a child process, as saver (when this process is root) and with its address space
// limited to limit bytes (when not 0); the child's exit status, or -1 when a signal ended it.
int InChild(const Saver* saver, rlim_t limit, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (saver && ::geteuid() == 0 && saver->Uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(saver->Gid, saver->Gid, saver->Gid) != 0 ||
             ::setresuid(saver->Uid, saver->Uid, saver->Uid) != 0)) {
            ::_exit(100);
        }
        const rlimit bytes{limit, limit};
        if (limit != 0 && ::setrlimit(RLIMIT_AS, &bytes) != 0) {
            ::_exit(101);
        }
        ::_exit(body());
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What must stay as it was when a save is refused: the entry itself, not only its bytes.
struct FileState {
    ino_t Inode = 0;
    uid_t Uid = 0;
    gid_t Gid = 0;
    mode_t Mode = 0;
    nlink_t Links = 0;
    std::string Bytes;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return {};
    }
    return {info.st_ino, info.st_uid, info.st_gid, info.st_mode, info.st_nlink,
            S_ISREG(info.st_mode) ? test::ReadFile(path) : std::string()};
}

// The bytes a save of these options gives a file that held before.
std::string AfterSaves(const std::string& before, const std::vector<std::function<void(const std::string&)>>& saves)
{
    test::TempDir scratch;
    const std::string ini = scratch / "Sonikor.ini";
    if (!before.empty()) {
        test::WriteFile(ini, before);
    }
    for (const auto& save : saves) {
        save(ini);
    }
    return test::ReadFile(ini);
}

std::function<void(const std::string&)> OptionsSave(const TRenameOptions& options)
{
    return [options](const std::string& ini) { SaveOptions(ini, options); };
}

std::function<void(const std::string&)> GeometrySave(const TWindowGeometry& geometry)
{
    return [geometry](const std::string& ini) { SaveWindowGeometry(ini, geometry); };
}

struct RightsCase {
    const char* Name;
    bool OwnedBySaver;  // else by another: an ordinary user for root, root for an ordinary user
    mode_t Mode;
    bool AlreadySaved;  // the file holds what the save writes: the save would change nothing
    int AsRoot;
    int AsUser;
};

TEST(SettingsFaults, AFileTheUserMayNotWriteIsRefusedAndAWrittenOneKeepsItsOwnerAndMode)
{
    const RightsCase cases[] = {
        {"read-only", true, 0444, false, Refused, Refused},
        {"read-only, the save would change nothing", true, 0444, true, Refused, Refused},
        {"another's, only readable", false, 0644, false, Saved, Refused},
        {"another's, only readable, the save would change nothing", false, 0644, true, Saved, Refused},
        {"another's, read-only", false, 0444, false, Refused, Refused},
        {"own, private", true, 0600, false, Saved, Saved},
        {"own, readable by the group", true, 0640, false, Saved, Saved},
    };
    const std::string old = "; mine\n[Opcje]\nKlucz=%2 (%1)\n";
    const std::string saved = AfterSaves(old, {OptionsSave(TRenameOptions{})});
    const uid_t user = UnusedId();
    for (const Saver& saver : Savers()) {
        for (const RightsCase& c : cases) {
            SCOPED_TRACE(std::string(saver.Name) + ", " + c.Name);
            const bool root = saver.Uid == 0;
            if (!c.OwnedBySaver && ::geteuid() != 0) {
                continue;  // only root can give a file to another
            }
            test::TempDir temp;
            ASSERT_EQ(::chmod(temp.Path().c_str(), 0711), 0);
            const std::string folder = temp / "program";
            const std::string ini = folder + "/Sonikor.ini";
            test::WriteFile(ini, c.AlreadySaved ? saved : old);
            const uid_t owner = c.OwnedBySaver ? saver.Uid : (root ? user : 0);
            ASSERT_EQ(::chown(folder.c_str(), saver.Uid, saver.Gid), 0);
            ASSERT_EQ(::chown(ini.c_str(), owner, static_cast<gid_t>(owner)), 0);
            ASSERT_EQ(::chmod(ini.c_str(), c.Mode), 0);
            const FileState before = StateOf(ini);
            const std::vector<faults::Entry> listing = faults::Listing(folder);

            const int status = InChild(&saver, 0, [&] {
                return SaveAndTell([&] { SaveOptions(ini, TRenameOptions{}); }, ini);
            });
            EXPECT_EQ(status, root ? c.AsRoot : c.AsUser);
            if (status != (root ? c.AsRoot : c.AsUser)) {
                continue;
            }
            const FileState after = StateOf(ini);
            if (status == Refused) {
                EXPECT_EQ(after, before) << "a refused save changed the file";
                EXPECT_EQ(faults::Listing(folder), listing) << faults::Describe(faults::Listing(folder));
            } else {
                EXPECT_EQ(after.Bytes, saved);
                EXPECT_EQ(after.Uid, before.Uid) << "the owner changed";
                EXPECT_EQ(after.Gid, before.Gid) << "the group changed";
                EXPECT_EQ(after.Mode, before.Mode) << "the mode changed";
                EXPECT_EQ(faults::Temporaries(faults::Listing(folder)), std::vector<std::string>{});
            }
        }
    }
}

struct LinkCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links;  // name and target, "@" for the folder
    std::string Target;  // the file the links lead to
    bool TargetExists;
    mode_t TargetMode;
    int Expected;
};

TEST(SettingsFaults, ALinkIsWrittenThroughToItsTargetReplacedInTheTargetsFolder)
{
    const LinkCase cases[] = {
        {"dangling", {{"Sonikor.ini", "real/Sonikor.ini"}}, "real/Sonikor.ini", false, 0, Saved},
        {"to a file in another folder", {{"Sonikor.ini", "@/real/conf.ini"}}, "real/conf.ini", true, 0640, Saved},
        {"a chain whose last link dangles",
         {{"Sonikor.ini", "a.lnk"}, {"a.lnk", "real/b.lnk"}, {"real/b.lnk", "c.ini"}}, "real/c.ini", false, 0, Saved},
        {"to a read-only file", {{"Sonikor.ini", "real/conf.ini"}}, "real/conf.ini", true, 0444, Refused},
        {"into a missing folder", {{"Sonikor.ini", "nowhere/Sonikor.ini"}}, "nowhere/Sonikor.ini", false, 0, Refused},
        {"a loop", {{"Sonikor.ini", "loop.lnk"}, {"loop.lnk", "Sonikor.ini"}}, "", false, 0, Refused},
    };
    const std::string old = "[Opcje]\nKlucz=%2\n";
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempDir temp;
        fs::create_directory(temp / "real");
        for (const auto& [name, target] : c.Links) {
            const std::string text = target.starts_with('@') ? temp.Path() + target.substr(1) : target;
            fs::create_symlink(text, temp / name);
        }
        if (c.TargetExists) {
            test::WriteFile(temp / c.Target, old);
            ASSERT_EQ(::chmod((temp / c.Target).c_str(), c.TargetMode), 0);
        }
        const std::vector<faults::Entry> before = faults::Listing(temp.Path());
        const FileState targetBefore = StateOf(temp / c.Target);

        const std::string ini = temp / "Sonikor.ini";
        const int status = SaveAndTell([&] { SaveOptions(ini, TRenameOptions{}); }, ini);
        EXPECT_EQ(status, c.Expected);
        if (status != c.Expected) {
            continue;
        }
        const std::vector<faults::Entry> after = faults::Listing(temp.Path());
        if (c.Expected == Refused) {
            EXPECT_EQ(after, before) << faults::Describe(after);
            continue;
        }
        std::vector<faults::Entry> expected = before;
        std::erase_if(expected, [&](const faults::Entry& e) { return e.RelativePath == c.Target; });
        const std::string saved = AfterSaves(c.TargetExists ? old : "", {OptionsSave(TRenameOptions{})});
        expected.push_back({c.Target, 'f', saved.size(), faults::FileDigest(temp / c.Target)});
        std::sort(expected.begin(), expected.end(),
                  [](const faults::Entry& a, const faults::Entry& b) { return a.RelativePath < b.RelativePath; });
        EXPECT_EQ(after, expected) << "every link stays as it was, the target alone changes\n" << faults::Describe(after);
        const FileState target = StateOf(temp / c.Target);
        EXPECT_EQ(target.Bytes, saved);
        if (c.TargetExists) {
            EXPECT_NE(target.Inode, targetBefore.Inode) << "rewritten in place, not replaced";
            EXPECT_EQ(target.Mode, targetBefore.Mode);
        }
    }
}

TEST(SettingsFaults, AFileWithTwoNamesGetsTheNewContentUnderTheNameSavedOnly)
{
    test::TempDir temp;
    const std::string ini = temp / "Sonikor.ini";
    const std::string other = temp / "copy.ini";
    const std::string old = "[Opcje]\nKlucz=%2\n";
    test::WriteFile(other, old);
    ASSERT_EQ(::link(other.c_str(), ini.c_str()), 0);
    SaveOptions(ini, TRenameOptions{});
    EXPECT_EQ(test::ReadFile(ini), AfterSaves(old, {OptionsSave(TRenameOptions{})}));
    EXPECT_EQ(StateOf(ini).Links, 1u);
    EXPECT_EQ(test::ReadFile(other), old) << "the other name keeps the old content, whole";
    EXPECT_EQ(StateOf(other).Links, 1u);
}

// Option saves that differ from each other in every key: "A" and "B".
TRenameOptions SaveOf(const std::string& letter)
{
    TRenameOptions o;
    o.Klucz = letter + " %1";
    o.Katalog = "/" + letter;
    o.Artysta = letter + "a";
    o.Tytul = letter + "t";
    o.Album = letter + "l";
    o.NrSciezki = letter;
    o.Rok = letter + "000";
    o.Gatunek = letter + "g";
    o.Podkatalogi = letter == "A";
    o.TenSam = letter != "A";
    return o;
}

const TRenameOptions SaveA = SaveOf("A");
const TRenameOptions SaveB = SaveOf("B");

enum class Writers { Processes, Threads };

// Runs the saves at the same moment, each in its own process or thread; whether each succeeded.
bool AllAtOnce(Writers writers, const std::vector<std::function<void()>>& saves)
{
    if (writers == Writers::Threads) {
        std::atomic<bool> go{false};
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (const auto& save : saves) {
            threads.emplace_back([&go, &failed, &save] {
                while (!go) {
                }
                try {
                    save();
                } catch (...) {
                    ++failed;
                }
            });
        }
        go = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        return failed == 0;
    }
    int gate[2];
    if (::pipe(gate) != 0) {
        return false;
    }
    std::vector<pid_t> children;
    for (const auto& save : saves) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte = 0;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {  // the gate opens when the parent closes it
            }
            try {
                save();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    bool ok = true;
    for (const pid_t pid : children) {
        int status = 0;
        while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = ok && pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

TEST(SettingsFaults, SavesAtTheSameMomentNeitherMixNorLoseOne)
{
    const std::string start = "[Opcje]\nKlucz=before\n";
    for (const Writers writers : {Writers::Processes, Writers::Threads}) {
        SCOPED_TRACE(writers == Writers::Processes ? "processes" : "threads");
        test::TempDir temp;
        const std::string ini = temp / "Sonikor.ini";
        std::vector<std::string> badRounds;
        for (int round = 0; round < 50; ++round) {
            const TWindowGeometry geometry{round, 640 + round, 2 * round, 370 + round, round % 3, 100, 101, 102};
            // Whichever order the three saves took, the file is one of these.
            const std::vector<std::string> possible = {
                AfterSaves(start, {OptionsSave(SaveA), GeometrySave(geometry)}),
                AfterSaves(start, {GeometrySave(geometry), OptionsSave(SaveA)}),
                AfterSaves(start, {OptionsSave(SaveB), GeometrySave(geometry)}),
                AfterSaves(start, {GeometrySave(geometry), OptionsSave(SaveB)}),
            };
            test::WriteFile(ini, start);
            const bool saved = AllAtOnce(writers, {[&] { SaveOptions(ini, SaveA); },
                                                   [&] { SaveOptions(ini, SaveB); },
                                                   [&] { SaveWindowGeometry(ini, geometry); }});
            const std::string after = test::ReadFile(ini);
            if (!saved || std::find(possible.begin(), possible.end(), after) == possible.end()) {
                badRounds.push_back("round " + std::to_string(round) + (saved ? "" : " (a save failed)") + ":\n" + after);
            }
        }
        EXPECT_EQ(faults::Temporaries(faults::Listing(temp.Path())), std::vector<std::string>{});
        EXPECT_TRUE(badRounds.empty()) << badRounds.size() << " of 50 rounds lost a save or mixed two; the first:\n"
                                       << badRounds.front();
    }
}

TEST(SettingsFaults, ASaveThatDoesntFitWritesNoneOfItsKeys)
{
    test::TempDir temp;
    std::string why;
    const auto mount = faults::MountTmpfs(temp.Path(), 96 << 10, why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    // Every key but the last but two fits beside the old file; that one doesn't.
    const std::string ini = temp / "Sonikor.ini";
    const std::string old = "[Opcje]\nKlucz=%1\n;" + std::string(40 << 10, 'x') + "\n";
    test::WriteFile(ini, old);
    const std::vector<faults::Entry> before = faults::Listing(temp.Path());
    TRenameOptions options;
    options.Klucz = "%2";
    options.Gatunek = std::string(20 << 10, 'g');
    EXPECT_EQ(SaveAndTell([&] { SaveOptions(ini, options); }, ini), Refused);
    EXPECT_TRUE(test::ReadFile(ini) == old) << "a key of the failed save was written";
    EXPECT_EQ(faults::Listing(temp.Path()), before) << faults::Describe(faults::Listing(temp.Path()));
}

// The size of this process's address space, in bytes.
rlim_t AddressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
        }
    }
    return 0;
}

constexpr std::size_t HundredMegabytes = 100u << 20;

TEST(SettingsFaults, AHundredMegabytesOfBlankLinesLoadAndSaveInLittleMoreMemory)
{
    if (UnderSanitizer) {
        GTEST_SKIP() << "a sanitizer build can't run under an address-space limit";
    }
    test::TempDir temp;
    const std::string ini = temp / "Sonikor.ini";
    const std::string blank(HundredMegabytes, '\n');
    test::WriteFile(ini, blank);
    const TWindowGeometry geometry{-8, 1928, -8, 1048, 2, 250, 180, 90};
    // What the window and the options dialog do in a run: read both sections, save both. Reading
    // costs the file's size, a save twice that: the file as read and the file as written.
    const rlim_t limit = AddressSpace() + 2 * HundredMegabytes + (32u << 20);
    const int status = InChild(nullptr, limit, [&] {
        try {
            TRenameOptions options;
            LoadOptions(ini, options);
            if (LoadWindowGeometry(ini, 1, 2) != TWindowGeometry{1, 641, 2, 372, 0, 197, 197, 197} ||
                options != TRenameOptions{}) {
                return 3;
            }
            SaveOptions(ini, SaveA);
            SaveWindowGeometry(ini, geometry);
            LoadOptions(ini, options);
            return options == SaveA && LoadWindowGeometry(ini, 1, 2) == geometry ? 0 : 4;
        } catch (const std::bad_alloc&) {
            return 5;
        } catch (...) {
            return 6;
        }
    });
    EXPECT_EQ(status, 0) << "3, 4: wrong values; 5: out of memory; 6: another exception; -1: a signal";
    const std::string tail = AfterSaves("", {OptionsSave(SaveA), GeometrySave(geometry)});
    std::ifstream file(ini, std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<std::size_t>(file.tellg()), HundredMegabytes + tail.size());
}

TEST(SettingsFaults, TheCompanionUsesAHundredMegabyteFileOrSaysWhyUnderAnyMemoryLimit)
{
    if (UnderSanitizer) {
        GTEST_SKIP() << "a sanitizer build can't run under an address-space limit";
    }
    test::TempDir temp;
    const std::string ini = temp / "Sonikor.ini";
    test::WriteFile(ini, "[Opcje]\nKlucz=%2 (%1)\n" + std::string(HundredMegabytes, '\n'));
    test::WriteFile(temp / "song.mp3", test::TaggedMp3("Band", "Song"));
    const std::string out = temp / "out";
    const std::string err = temp / "err";
    // From too little to hold the file to room for it: never an abort, and never the defaults in
    // place of the file's key; a message when it stops.
    for (const rlim_t megabytes : {16u, 64u, 160u, 1024u}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const int status = InChild(nullptr, 0, [&] {
            const rlimit bytes{megabytes << 20, megabytes << 20};
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
                ::setrlimit(RLIMIT_AS, &bytes) != 0) {
                return 126;
            }
            ::execl(SONIKOR_CLI, SONIKOR_CLI, "suggest", "--settings", ini.c_str(), (temp / "song.mp3").c_str(),
                    static_cast<char*>(nullptr));
            return 127;
        });
        ASSERT_NE(status, -1) << "ended by a signal";
        if (status == 0) {
            EXPECT_EQ(test::ReadFile(out), "song -> Song (Band)\n");
        } else {
            EXPECT_EQ(test::ReadFile(err), "sonikor-cli: out of memory\n") << status;
        }
    }
}

#if defined(SONIKOR_WINDOW) && defined(SONIKOR_WINDOW_CLOSER)
// The window itself, started beside a settings file of 100 MB, closed by a Qt plugin as the window
// system closes it; the plugin reports every message box and answers it.
TEST(SettingsFaults, TheWindowUsesAHundredMegabyteFileOrSaysWhyUnderAnyMemoryLimit)
{
    if (UnderSanitizer) {
        GTEST_SKIP() << "a sanitizer build can't run under an address-space limit";
    }
    test::TempDir temp;
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    const std::string program = temp / "program/sonikor";
    fs::create_directories(temp / "program");
    fs::create_directories(temp / "plugins/generic");
    fs::create_directories(temp / "run");
    fs::copy_file(SONIKOR_WINDOW, program);
    fs::copy_file(SONIKOR_WINDOW_CLOSER, temp / "plugins/generic/closer.so");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((temp / "run").c_str(), 0700), 0);
    const std::string ini = temp / "program/Sonikor.ini";
    const std::string old = "[GlowneOkno]\nX1=5\n" + std::string(HundredMegabytes, '\n');
    const std::string log = temp / "log";
    // Too little to hold the file, enough to read it but not to save, and room for both.
    for (const rlim_t megabytes : {160u, 320u, 2048u}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        test::WriteFile(ini, old);
        const std::string before = faults::FileDigest(ini);
        const int status = InChild(nullptr, 0, [&] {
            const rlimit bytes{megabytes << 20, megabytes << 20};
            const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (logFd < 0 || ::dup2(logFd, 1) < 0 || ::dup2(logFd, 2) < 0 || ::setrlimit(RLIMIT_AS, &bytes) != 0) {
                return 126;
            }
            // One malloc arena: each thread's own arena reserves 64 MB of address space, so how many
            // threads Qt's painting happened to start would decide the limit; a thread it can't
            // start leaves its painter waiting for ever.
            ::setenv("MALLOC_ARENA_MAX", "1", 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("QT_PLUGIN_PATH", (temp / "plugins").c_str(), 1);
            ::setenv("QT_QPA_GENERIC_PLUGINS", "sonikorwindowcloser", 1);
            ::setenv("XDG_RUNTIME_DIR", (temp / "run").c_str(), 1);
            ::alarm(120);  // a window that never closes ends the test instead of hanging it
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        const std::string output = test::ReadFile(log);
        ASSERT_NE(status, -1) << "ended by a signal:\n" << output;
        const bool outOfMemory = output.find("window-closer: message: Sonikor: Out of memory") != std::string::npos;
        const bool notSaved = output.find("window-closer: message: Sonikor: Unable to write to " + ini) != std::string::npos;
        if (megabytes == 2048u || (!outOfMemory && !notSaved)) {
            EXPECT_EQ(status, 0) << output;
            EXPECT_EQ(output.find("window-closer: message:"), std::string::npos) << output;
            TIniFile saved(ini);
            EXPECT_NE(saved.ReadString("GlowneOkno", "Kolumna3", "-"), "-") << "the geometry was not saved";
        } else {
            EXPECT_EQ(status, outOfMemory ? 1 : 0) << output;
            EXPECT_EQ(faults::FileDigest(ini), before) << "the file changed";
        }
    }
}
#endif

}  // namespace
}  // namespace sonikor
