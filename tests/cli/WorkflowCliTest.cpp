/*
 * Runs the real sonikor-cli as a child process on small MP3 files in a temporary folder and checks
 * its exit status, both its outputs and the files it leaves. The Companion fixture writes a
 * settings file and hands it to each command started through Run; tests that must not pass
 * --settings call RunCli directly. RunCli waits for the child to end, so a test sees finished
 * output and a settled folder. The expected statuses are 0 when nothing stays, 1 when a row stays
 * and 2 when the command can't be carried out as given.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/workflow/Mp3Builder.h"

// POSIX leaves this declaration to the program. RunCli hands the list to the child, so what a test
// changes with setenv reaches the companions it starts afterwards.
extern char** environ;

namespace sonikor {
namespace {

using test::ContentSet;
using test::Exists;
using test::ReadFile;
using test::TaggedMp3;
using test::TempDir;
using test::WriteFile;

struct Result {
    // Stays -1 when the program couldn't be started or was ended by a signal; a real exit status
    // lies between 0 and 255.
    int Status = -1;
    // The line ends are cut off here, while Err is kept whole, so the tests of messages also pin
    // their last newline.
    std::vector<std::string> Out;  // lines
    std::string Err;
};

// A newline at the end adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs sonikor-cli with args; its output goes through files in the test folder.
Result RunCli(const TempDir& temp, std::vector<std::string> args)
{
    // posix_spawn doesn't search PATH, so SONIKOR_CLI has to be a path to the program.
    args.insert(args.begin(), SONIKOR_CLI);
    // The pointers lead into the strings of args, which must not be changed from here until the
    // child is started. The null pointer at the end marks where the list stops.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // With files instead of pipes the child can't block on a full pipe while the test waits for
    // it. They lie beside music/, so comparisons of that folder don't see them. Two runs at once
    // in the same folder would write over each other's output.
    const std::string outPath = temp / ".stdout";
    const std::string errPath = temp / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Result result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // This is ADD_FAILURE because the fatal ASSERT macros only work in functions that return
    // nothing. The caller gets a Result with status -1 and no output.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return result;
    }
    int status = 0;
    // The output files are complete only once the child has ended, so they are read after this.
    waitpid(pid, &status, 0);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = Lines(ReadFile(outPath));
    result.Err = ReadFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

// A base folder as the list keeps it: lower-cased.
std::string AsListed(std::string folder)
{
    for (char& c : folder) {
        // The cast is needed because tolower is undefined for negative values, which the bytes of
        // a non-ASCII name are where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folder;
}

// Music under music/, the program's settings in its own INI file.
class Companion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With this key a file tagged Band and Song is to be called "Band - Song". A test that
        // needs other options calls Settings again before its run.
        Settings("Klucz=%1 - %2\n");
        ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);  // the journals of its runs
    }
    // The argument holds the lines below the section's header, each with its own newline.
    void Settings(const std::string& opcje) { WriteFile(ini, "[Opcje]\n" + opcje); }
    // An empty name gives the folder itself with a slash at its end, which the tests use to list
    // all of music/.
    std::string Music(const std::string& name) const { return temp / ("music/" + name); }
    Result Run(const std::string& command, std::vector<std::string> args)
    {
        // The command has to be the first word; the test's own arguments follow the settings file.
        args.insert(args.begin(), {command, "--settings", ini});
        return RunCli(temp, args);
    }
    std::string Quoted(const std::string& text) const { return "\"" + text + "\""; }

    // Must be declared before ini, whose initial value is made from it: members are initialised in
    // the order of their declaration.
    TempDir temp;
    std::string ini = temp / "Sonikor.ini";
};

TEST_F(Companion, SuggestPrintsOneRowPerLineTopToBottom)
{
    // The slash in the artist must not turn into a folder: the expected name is "AC_DC - T".
    WriteFile(Music("b.mp3"), TaggedMp3("AC/DC", "T"));
    WriteFile(Music("Sub/a.MP3"), TaggedMp3("X", "Y"));
    WriteFile(Music("notes.txt"), "text");
    WriteFile(Music("\xff.mp3"), test::Mp3Bytes({}));

    // The file in Sub comes first because it is named first, and only once: the folder adds just
    // the files directly in it. notes.txt gets no row, although it is named outright. The
    // extension .MP3 becomes .mp3 in the target.
    const Result json = Run("suggest", {"--json", Music("Sub/a.MP3"), Music("notes.txt"), Music("")});
    EXPECT_EQ(json.Status, 0) << json.Err;
    const std::string folder = AsListed(temp / "music/");  // the temp name has capitals
    // The full path and the target, to be joined with what rename prints, beside the lower-cased
    // folder that the window shows.
    EXPECT_EQ(json.Out, (std::vector<std::string>{
                            "{\"Path\": " + Quoted(Music("Sub/a.MP3")) + ", \"BaseFolder\": " + Quoted(folder + "sub/") +
                                ", \"OriginalName\": \"a\", \"SuggestedName\": \"X - Y\", \"Target\": " +
                                Quoted(Music("Sub/X - Y.mp3")) + "}",
                            "{\"Path\": " + Quoted(Music("b.mp3")) + ", \"BaseFolder\": " + Quoted(folder) +
                                ", \"OriginalName\": \"b\", \"SuggestedName\": \"AC_DC - T\", \"Target\": " +
                                Quoted(Music("AC_DC - T.mp3")) + "}",
                            "{\"Path\": " + Quoted(Music("\\udcff.mp3")) + ", \"BaseFolder\": " + Quoted(folder) +
                                ", \"OriginalName\": \"\\udcff\", \"SuggestedName\": \"\\udcff\", \"Target\": " +
                                Quoted(Music("\\udcff.mp3")) + "}",
                        }));

    // --key wins over Klucz in the settings. The text form shows the bare names, without folder or
    // extension.
    const Result readable = Run("suggest", {"--key", "%2", Music("b.mp3")});
    EXPECT_EQ(readable.Status, 0);
    EXPECT_EQ(readable.Out, (std::vector<std::string>{"b -> T"}));
}

TEST_F(Companion, ABareNameLiesInTheCurrentFolderAndIsRenamedThere)
{
    WriteFile(Music("b.mp3"), TaggedMp3("Band", "Song"));
    const std::filesystem::path saved = std::filesystem::current_path();
    // This changes the folder of the whole test process, from which the child inherits it. It is
    // set back before the checks, so that a failure can't leave other tests in the wrong place.
    std::filesystem::current_path(temp / "music");  // the companion starts here
    const Result suggested = Run("suggest", {"--json", "b.mp3"});
    const Result renamed = Run("rename", {"--json", "b.mp3"});
    std::filesystem::current_path(saved);
    // The current folder is reported with its symbolic links resolved, so the expected one has to
    // be resolved as well before it is lower-cased.
    const std::string folder = AsListed(std::filesystem::canonical(temp / "music").string() + "/");
    EXPECT_EQ(suggested.Out,
              (std::vector<std::string>{"{\"Path\": \"b.mp3\", \"BaseFolder\": " + Quoted(folder) +
                                        ", \"OriginalName\": \"b\", \"SuggestedName\": \"Band - Song\", \"Target\": "
                                        "\"Band - Song.mp3\"}"}));
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(renamed.Out, (std::vector<std::string>{
                               "{\"Path\": \"b.mp3\", \"Target\": \"Band - Song.mp3\", \"Status\": \"moved\"}"}));
    EXPECT_EQ(ReadFile(Music("Band - Song.mp3")), TaggedMp3("Band", "Song"));
}

TEST_F(Companion, TheSettingsFileGivesTheOptionsAndIsNeverWritten)
{
    // The empty artist makes the companion fall back to Artysta, so "%1 [%2]" becomes "Anon [T]".
    WriteFile(Music("a.mp3"), TaggedMp3("", "T"));
    Settings("Klucz=%1 [%2]\nArtysta=Anon\n");
    const std::string settingsBefore = ReadFile(ini);
    const Result result = Run("suggest", {Music("a.mp3")});
    EXPECT_EQ(result.Out, (std::vector<std::string>{"a -> Anon [T]"}));
    EXPECT_EQ(ReadFile(ini), settingsBefore);

    // A settings file named on the command line that isn't there is refused: the user's key and
    // target folder are never silently replaced by the defaults.
    std::remove(ini.c_str());
    const Result missing = Run("suggest", {Music("a.mp3")});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_TRUE(missing.Out.empty());
    EXPECT_EQ(missing.Err, "sonikor-cli: --settings " + ini + ": no such file\n");
    // The refused run must not create the file either, or the next run would go ahead with
    // defaults.
    EXPECT_FALSE(Exists(ini));
}

TEST_F(Companion, RenamePrintsEachRowBottomToTopAndMovesOnlyWhatIsFree)
{
    // The third argument makes the contents differ, so the test can tell which of two files with
    // the same tags got the name.
    WriteFile(Music("1.mp3"), TaggedMp3("A", "Same", "1"));
    WriteFile(Music("2.mp3"), TaggedMp3("A", "Same", "2"));
    WriteFile(Music("3.mp3"), TaggedMp3("B", "Free", "3"));
    const auto before = ContentSet(temp / "music");

    // The rows are worked from the bottom: 3.mp3 moves, 2.mp3 takes "A - Same.mp3", and 1.mp3 then
    // finds that name in use and stays, which makes the status 1.
    const Result result = Run("rename", {"--json", Music("1.mp3"), Music("2.mp3"), Music("3.mp3")});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_EQ(result.Out, (std::vector<std::string>{
                              "{\"Path\": " + Quoted(Music("3.mp3")) + ", \"Target\": " + Quoted(Music("B - Free.mp3")) +
                                  ", \"Status\": \"moved\"}",
                              "{\"Path\": " + Quoted(Music("2.mp3")) + ", \"Target\": " + Quoted(Music("A - Same.mp3")) +
                                  ", \"Status\": \"moved\"}",
                              "{\"Path\": " + Quoted(Music("1.mp3")) + ", \"Target\": " + Quoted(Music("A - Same.mp3")) +
                                  ", \"Status\": \"stays\", \"Reason\": \"target exists\", \"Code\": \"target-exists\"}",
                          }));
    EXPECT_EQ(ReadFile(Music("A - Same.mp3")), TaggedMp3("A", "Same", "2"));
    // The set ignores names, so it is equal after the moves as long as no content was lost or
    // overwritten.
    EXPECT_EQ(ContentSet(temp / "music"), before);

    // The name is still taken in a later run, and the text form gives the same reason in brackets.
    const Result again = Run("rename", {Music("1.mp3")});
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Out, (std::vector<std::string>{Music("1.mp3") + " -> " + Music("A - Same.mp3") +
                                                   " (stays: target exists)"}));
}

TEST_F(Companion, RenameIntoKatalogAndAllMoved)
{
    WriteFile(Music("1.mp3"), TaggedMp3("A", "T"));
    // Puts the target folder in place by means of a file in it.
    WriteFile(temp / "out/.keep", "");
    // TenSam=0 sends the files to Katalog instead of their own folder. The slash operator binds
    // tighter than +, so the path is built before it is joined to the text.
    Settings("Klucz=%1 - %2\nTenSam=0\nKatalog=" + temp / "out" + "\n");
    const Result result = Run("rename", {Music("")});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, (std::vector<std::string>{Music("1.mp3") + " -> " + temp / "out/A - T.mp3"}));
    EXPECT_TRUE(Exists(temp / "out/A - T.mp3"));
}

TEST_F(Companion, PreconditionMessagesGoToStandardErrorWithStatus2)
{
    WriteFile(Music("1.mp3"), TaggedMp3("A", "T"));
    // One command with its options in the settings, the extra arguments, and the whole of standard
    // error that it must give.
    struct Case {
        std::string command;
        std::string opcje;
        std::vector<std::string> extra;
        std::string message;
    } cases[] = {
        // The window's messages in the words of a command line, naming the option and the file.
        {"suggest", "Klucz=%1\n", {"--key", ""},
         "sonikor-cli: the rename key is empty: give one with --key, or as Klucz in " + ini + "\n"},
        {"rename", "Klucz=%1\n", {"--key="},
         "sonikor-cli: the rename key is empty: give one with --key, or as Klucz in " + ini + "\n"},
        {"rename", "TenSam=0\nKatalog=" + temp / "missing" + "\n", {},
         "sonikor-cli: the target folder " + temp / "missing" + " doesn't exist (--target, or Katalog in " + ini + ")\n"},
        {"rename", "", {"--target", temp / "missing"},
         "sonikor-cli: the target folder " + temp / "missing" + " doesn't exist (--target, or Katalog in " + ini + ")\n"},
        {"rename", "TenSam=0\n", {"--dry-run"},
         "sonikor-cli: no target folder: give one with --target DIR, or use --in-place\n"},
        // A file given as the target is no folder that is missing.
        {"rename", "", {"--target", Music("1.mp3")},
         "sonikor-cli: the target " + Music("1.mp3") + " is not a folder (--target, or Katalog in " + ini + ")\n"},
        // Two places at once: neither wins quietly, in either order.
        {"rename", "", {"--in-place", "--target", temp / "music"},
         "sonikor-cli: --in-place and --target exclude each other: give one of them\n"},
        {"suggest", "", {"--target", temp / "music", "--in-place"},
         "sonikor-cli: --in-place and --target exclude each other: give one of them\n"},
        {"rename", "", {"--summary"},
         "sonikor-cli: --summary goes with --json: the text output ends with its summary on standard error\n"},
        // An empty artist default with no artist in the tag: the first row has no suggestion, and
        // the message says which file (the companion made the suggestions itself).
        {"rename", "Artysta=\n", {"--key", "%1"},
         "sonikor-cli: the key gives " + Music("1.mp3") +
             " an empty name (no tag value, and an empty default): nothing was renamed\n"},
    };
    // Not const, because the path of the music file is added to the arguments of the case below.
    for (auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.message);
        // The empty artist matters for the last case: with an empty Artysta and the key %1 nothing
        // is left to make a name from. The other cases are refused whatever the tags are.
        WriteFile(Music("1.mp3"), TaggedMp3("", "T"));
        Settings(c.opcje);
        c.extra.push_back(Music("1.mp3"));
        const Result result = Run(c.command, c.extra);
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Err, c.message);
        // No row may be printed, not even the first ones, since a script could take them for moves
        // that were made.
        EXPECT_TRUE(result.Out.empty());
        EXPECT_TRUE(Exists(Music("1.mp3")));
    }
}

// A list is read from whatever can be read to its end; one that can't says so in the program's
// words, with status 2, and moves nothing.
TEST_F(Companion, AFilesFromListIsReadFromAFifoAndItsFailuresAreWorded)
{
    WriteFile(Music("1.mp3"), TaggedMp3("A", "T"));
    const std::string fifo = temp / "list.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer needs a thread of its own because Run returns only when the child has ended, and
    // the child ends only after it has read the list.
    std::thread writer([&] {
        // Non-blocking, so that a companion that never opens the FIFO fails the test, not hangs it.
        int fd = -1;
        // A FIFO can't be opened this way for writing until someone has it open for reading, so
        // the writer tries up to 1000 times, 10 ms apart: about ten seconds in all.
        for (int attempt = 0; fd < 0 && attempt < 1000; ++attempt) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // This leaves only the thread's function, so the join below is reached even when it fails.
        ASSERT_GE(fd, 0);
        const std::string list = Music("1.mp3") + "\n";
        // One short line fits into the FIFO's buffer, so the write is whole without waiting.
        // Closing the descriptor afterwards is what tells the companion that the list has ended.
        EXPECT_EQ(::write(fd, list.data(), list.size()), static_cast<ssize_t>(list.size()));
        ::close(fd);
    });
    const Result piped = Run("suggest", {"--files-from", fifo});
    // The thread uses local variables by reference and must be finished before the test can end.
    writer.join();
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, (std::vector<std::string>{"1 -> A - T"}));

    struct Case {
        std::string List;
        std::string Message;
    };
    // Two different failures: the missing path can't be opened at all, while a folder can be
    // opened but gives an error when it is read.
    const Case cases[] = {
        {temp / "missing", "sonikor-cli: --files-from " + temp / "missing" + ": can't be opened\n"},
        {temp / "music", "sonikor-cli: --files-from " + temp / "music" + ": can't be read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List);
        const Result result = Run("rename", {"--in-place", "--files-from", c.List});
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Err, c.Message);
        EXPECT_TRUE(result.Out.empty());
        EXPECT_TRUE(Exists(Music("1.mp3")));
    }
}

TEST_F(Companion, DryRunSimulatesTheWholeRunAndChangesNothing)
{
    // From the bottom, the run goes like this: sub doesn't exist and gives no row; 2.mp3 takes "A
    // - Same"; "x - c" becomes "x - d"; b.mp3 takes the freed "x - c"; 2.mp3 is gone by its second
    // row; 1.mp3 finds its target in use. A simulation that only looked at the disk would get the
    // last three wrong.
    WriteFile(Music("1.mp3"), TaggedMp3("A", "Same", "1"));
    WriteFile(Music("2.mp3"), TaggedMp3("A", "Same", "2"));
    WriteFile(Music("b.mp3"), TaggedMp3("x", "c", "b"));  // -> "x - c": freed just before by c.mp3
    WriteFile(Music("x - c.mp3"), TaggedMp3("x", "d", "c"));
    // 2.mp3 listed twice: the lower row moves it, the upper finds it gone.
    const std::vector<std::string> paths = {Music("1.mp3"), Music("2.mp3"), Music("b.mp3"), Music("x - c.mp3"),
                                            Music("2.mp3"), Music("sub")};
    Settings("Klucz=%1 - %2\n");
    const auto manifest = test::Manifest(temp / "music");

    // --dry-run stands first so that it can be taken off again for the real run.
    std::vector<std::string> args = {"--dry-run", "--json"};
    args.insert(args.end(), paths.begin(), paths.end());
    const Result dry = Run("rename", args);
    EXPECT_EQ(dry.Status, 1) << dry.Err;
    EXPECT_EQ(test::Manifest(temp / "music"), manifest) << "the dry run changed a file";
    const auto line = [&](const std::string& from, const std::string& to, const char* status) {
        return "{\"Path\": " + Quoted(Music(from)) + ", \"Target\": " + Quoted(Music(to)) + ", \"Status\": \"" + status +
               "\"}";
    };
    EXPECT_EQ(dry.Out, (std::vector<std::string>{
                           line("2.mp3", "A - Same.mp3", "moved"),
                           line("x - c.mp3", "x - d.mp3", "moved"),
                           line("b.mp3", "x - c.mp3", "moved"),
                           "{\"Path\": " + Quoted(Music("2.mp3")) + ", \"Target\": " + Quoted(Music("A - Same.mp3")) +
                               ", \"Status\": \"stays\", \"Reason\": \"source missing\", \"Code\": \"source-missing\"}",
                           "{\"Path\": " + Quoted(Music("1.mp3")) + ", \"Target\": " + Quoted(Music("A - Same.mp3")) +
                               ", \"Status\": \"stays\", \"Reason\": \"target exists\", \"Code\": \"target-exists\"}",
                       }));

    // The real run starts from the same files with the same arguments, so its rows and status must
    // match the foretold ones.
    args.erase(args.begin());
    const Result real = Run("rename", args);
    EXPECT_EQ(real.Status, dry.Status);
    EXPECT_EQ(real.Out, dry.Out);
}

TEST_F(Companion, AMissingFolderIsNamedInTheDryRun)
{
    WriteFile(Music("1.mp3"), TaggedMp3("sub/dir", "T"));  // the slash is replaced: "sub_dir - T"
    // A slash written in the key, unlike one in a tag, makes a folder part of the target. nowhere/
    // doesn't exist under music/, so the file would stay.
    Settings("Klucz=nowhere/%2\n");
    const Result result = Run("rename", {"--dry-run", Music("1.mp3")});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, (std::vector<std::string>{Music("1.mp3") + " -> " + Music("nowhere/T.mp3") +
                                                    " (stays: folder missing)"}));
}

TEST_F(Companion, EveryNumberOfJobsPrintsTheSameBytes)
{
    // The readers' fixtures and a folder of many small files, listed together.
    for (int i = 0; i < 300; ++i) {
        WriteFile(Music("album" + std::to_string(i % 7) + "/" + std::to_string(i) + ".mp3"),
                  i % 5 == 0 ? test::Mp3Bytes({}) : TaggedMp3("A" + std::to_string(i), "T", std::to_string(i)));
    }
    // SONIKOR_TEST_DATA has to be set: a std::string can't be made from the null pointer that
    // getenv gives otherwise.
    const std::string fixtures = std::string(std::getenv("SONIKOR_TEST_DATA")) + "/../audio/data";
    // Podkatalogi=1 makes the listing go down into the albums; the files lie nowhere else under
    // music/.
    Settings("Klucz=%4 %1 - %2 [%3 %5 %6 %7]\nPodkatalogi=1\n");
    const Result one = Run("suggest", {"--jobs", "1", "--json", fixtures, Music("")});
    ASSERT_EQ(one.Status, 0) << one.Err;
    // 300 files made above and five from the fixtures, so a change to the music files in that
    // folder changes this number.
    EXPECT_EQ(one.Out.size(), 305u);
    // 1024 is the largest number accepted and more than there are files, so some jobs have nothing
    // to do.
    for (const char* jobs : {"2", "8", "64", "1024"}) {
        const Result many = Run("suggest", {"--jobs", jobs, "--json", fixtures, Music("")});
        EXPECT_EQ(many.Status, 0) << many.Err;
        EXPECT_EQ(many.Out, one.Out) << "--jobs " << jobs;
    }
    // Without --jobs the companion chooses the number itself, and that must not show in the
    // output.
    EXPECT_EQ(Run("suggest", {"--json", fixtures, Music("")}).Out, one.Out);
    const Result dryRun = Run("rename", {"--jobs", "8", "--dry-run", Music("album0")});
    EXPECT_EQ(dryRun.Status, 0) << dryRun.Err;
}

// One line on standard error counts what the run did; --quiet drops it, --summary adds it to the
// JSON as its last object.
TEST_F(Companion, RenameAndUndoEndWithTheirSummary)
{
    // One file for each outcome: 1.mp3 and 2.mp3 want the same name, so one of them stays; 3.mp3
    // moves; the last one already has the name that its tags give.
    WriteFile(Music("1.mp3"), TaggedMp3("A", "Same", "1"));
    WriteFile(Music("2.mp3"), TaggedMp3("A", "Same", "2"));
    WriteFile(Music("3.mp3"), TaggedMp3("B", "Moves", "3"));
    WriteFile(Music("C - Named.mp3"), TaggedMp3("C", "Named", "4"));
    const std::vector<std::string> paths = {Music("1.mp3"), Music("2.mp3"), Music("3.mp3"), Music("C - Named.mp3")};
    // Takes the options by value, so it can put the paths behind them without touching the
    // caller's list.
    const auto with = [&](std::vector<std::string> options) {
        options.insert(options.end(), paths.begin(), paths.end());
        return options;
    };

    // The dry runs have to come first, since the real run below moves the files they count.
    const Result dry = Run("rename", with({"-n"}));
    EXPECT_EQ(dry.Status, 1);
    EXPECT_EQ(dry.Err, "sonikor-cli: 2 would be renamed, 1 unchanged, 1 would stay: target exists 1\n");
    const Result quiet = Run("rename", with({"-n", "--quiet"}));
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(quiet.Out, dry.Out);
    const Result json = Run("rename", with({"-n", "--json", "--summary"}));
    ASSERT_EQ(json.Out.size(), dry.Out.size() + 1);
    EXPECT_EQ(json.Out.back(), "{\"Summary\": {\"Moved\": 2, \"Unchanged\": 1, \"Stayed\": 1, \"Reasons\": "
                               "[{\"Reason\": \"target exists\", \"Code\": \"target-exists\", \"Count\": 1}]}}");
    // The summary in the JSON comes on top of the line on standard error, it doesn't replace it.
    EXPECT_EQ(json.Err, dry.Err);
    EXPECT_EQ(Run("rename", with({"-n", "--json"})).Out.size(), dry.Out.size()) << "no summary object unasked";

    const Result real = Run("rename", with({}));
    EXPECT_EQ(real.Status, 1);
    EXPECT_EQ(real.Err, "sonikor-cli: 2 renamed, 1 unchanged, 1 stayed: target exists 1\n");

    // No --settings here: undo finds the run through its journal, which XDG_STATE_HOME put into
    // the test folder.
    const Result undone = RunCli(temp, {"undo"});
    EXPECT_EQ(undone.Status, 0) << undone.Err;
    EXPECT_EQ(undone.Err, "sonikor-cli: 2 moved back\n");
    // A run that was undone can't be undone again, and -q drops the summary but not an error
    // message.
    EXPECT_EQ(RunCli(temp, {"undo", "-n", "-q"}).Err, "sonikor-cli: no run to undo in " + temp / "state/sonikor/runs" +
                                                         ": 'sonikor-cli runs' lists them\n");
}

TEST_F(Companion, UsageErrorsGiveStatus2)
{
    // --jobs takes whole numbers from 1 to 1024. The cases lie just outside on both sides, have a
    // letter behind the digit, are empty, or are too large for 32 bits. The others lack a file or
    // a value, or use an option that the command doesn't have.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"suggest"}, {"suggest", "--dry-run", "x"}, {"rename", "--key"}, {"rename", "--bogus", "x"},
          {"suggest", "--jobs"}, {"suggest", "--jobs", "0", "x"}, {"suggest", "--jobs", "-1", "x"},
          {"rename", "--jobs", "1025", "x"}, {"suggest", "--jobs", "4x", "x"}, {"suggest", "--jobs", "", "x"},
          {"suggest", "--jobs", "99999999999", "x"}}) {
        const Result result = RunCli(temp, args);
        EXPECT_EQ(result.Status, 2) << args.back();
        EXPECT_FALSE(result.Err.empty());
    }
    // In the place of a command, a word with a dash is an option the program doesn't know.
    const Result option = RunCli(temp, {"--frob"});
    EXPECT_EQ(option.Status, 2);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the message begins with the text. The usage text behind it may change freely.
    EXPECT_EQ(option.Err.rfind("sonikor-cli: unknown option '--frob'\n\nUsage: sonikor-cli COMMAND", 0), 0u) << option.Err;
    const Result command = RunCli(temp, {"frob"});
    EXPECT_EQ(command.Status, 2);
    EXPECT_EQ(command.Err.rfind("sonikor-cli: unknown command 'frob'\n", 0), 0u) << command.Err;
}

// The environment of the companions started while it lives.
class ScopedVariable {
public:
    // A null value removes the variable for the lifetime of the object, which isn't the same as
    // setting it to an empty string.
    ScopedVariable(const char* name, const char* value) : variable(name)
    {
        if (const char* before = std::getenv(name)) {
            // The value is copied because the pointer from getenv may no longer hold it once the
            // variable is changed.
            saved = before;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        // A variable that wasn't there before is removed again, not left behind empty.
        if (saved) {
            ::setenv(variable, saved->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    }
    // A copy would put the old value back a second time, at the wrong moment.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must live as long as the object; the tests pass string
    // literals.
    const char* variable;
    std::optional<std::string> saved;
};

// LANG=pl_PL.UTF-8, as a Polish user has it: the messages, the summary and the reasons in Polish
// (the reasons in the window's words), from the catalogue of the build; the JSON as in English.
TEST_F(Companion, APolishLocaleGivesPolishMessages)
{
#ifndef SONIKOR_CATALOGUE
    GTEST_SKIP() << "built without gettext: English only";
#endif
    // Only a trial whether the system has the locale, so it is freed again at once. Without it the
    // companion would answer in English and the test would fail for no fault of the program.
    const locale_t installed = ::newlocale(LC_MESSAGES_MASK, "pl_PL.UTF-8", static_cast<locale_t>(nullptr));
    if (!installed) {
        GTEST_SKIP() << "the locale pl_PL.UTF-8 is not installed (tools/setup.sh makes it)";
    }
    ::freelocale(installed);
    WriteFile(Music("1.mp3"), TaggedMp3("A", "Same", "1"));
    WriteFile(Music("2.mp3"), TaggedMp3("A", "Same", "2"));
    WriteFile(Music("3.mp3"), TaggedMp3("B", "Moves", "3"));
    // nosuch.mp3 gives a message on standard error but no row, so that a system error is
    // translated too.
    const std::vector<std::string> args = {"-n", Music("1.mp3"), Music("2.mp3"), Music("3.mp3"), Music("nosuch.mp3")};
    // The English runs come before the variables are changed and use the environment of the test
    // itself, which therefore has to give English. Being dry, they leave the files as they are for
    // the Polish ones.
    const Result english = Run("rename", args);
    std::vector<std::string> json = args;
    json.insert(json.begin(), "--json");
    const Result englishJson = Run("rename", json);

    const ScopedVariable lang("LANG", "pl_PL.UTF-8");
    // LC_ALL and LC_MESSAGES go before LANG, and gettext looks at LANGUAGE before them, so all
    // three are removed to let LANG decide.
    const ScopedVariable all("LC_ALL", nullptr);
    const ScopedVariable messages("LC_MESSAGES", nullptr);
    const ScopedVariable language("LANGUAGE", nullptr);
    const Result polish = Run("rename", args);
    EXPECT_EQ(polish.Status, english.Status);
    // The noun changes with the count: "2 pliki" but "1 plik", so this also checks the plural
    // forms of the catalogue.
    EXPECT_EQ(polish.Err, "sonikor-cli: " + Music("nosuch.mp3") + ": nie ma takiego pliku ani katalogu\n"
                          "sonikor-cli: 2 pliki dostałyby nowe nazwy, 1 plik zostałby: plik o nowej nazwie już istnieje (1)\n");
    // Fatal, because the rows are reached by index below.
    ASSERT_EQ(polish.Out.size(), 3u);
    EXPECT_EQ(polish.Out[2], Music("1.mp3") + " -> " + Music("A - Same.mp3") +
                                 " (nazwa nie została zmieniona: plik o nowej nazwie już istnieje)");
    // A row without a reason has no words to translate, so it is the same in both languages.
    EXPECT_EQ(polish.Out[0], english.Out[0]);
    EXPECT_EQ(Run("rename", json).Out, englishJson.Out) << "JSON is the same in every language";
    EXPECT_EQ(RunCli(temp, {"--frob"}).Err.rfind("sonikor-cli: nieznana opcja '--frob'\n", 0), 0u);
    // English where the catalogue has no language of the locale's.
    const ScopedVariable plain("LANG", "C.UTF-8");
    EXPECT_EQ(Run("rename", args).Err, english.Err);
}

}  // namespace
}  // namespace sonikor
