/*
 * Checks how paths, whole folders and dropped names become rows of a file list. A path is split
 * into a lower-cased folder and a name without its extension, while the row keeps the path as
 * given. Folder searches run on real temporary trees, whose expected paths are written out in
 * order, because the order of the rows is part of what is checked. An observer set on a list shows
 * that a batch arrives as one notification. Tests that depend on POSIX paths, links or mode bits
 * are left out on Windows.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Text.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/RecordingObserver.h"
#include "workflow/AddingFiles.h"

namespace sonikor {
namespace {

using test::TempDir;
using test::WriteFile;

// Paths in row order with repeats kept, so one comparison checks the content, the order and the
// number of rows.
std::vector<std::string> Paths(const TFileList& list)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        paths.push_back(list.Row(i).Path);
    }
    return paths;
}

#ifndef _WIN32  // POSIX path syntax (Windows: tests/windows)
// Folder and name are split at the last separator before an extension is looked for, so a dot in
// the folder doesn't count: "/My.Music/song" keeps the name "song". "/music/mp3" has no dot before
// "mp3" and stays whole too.
TEST(AddFileToList, SplitsThePathIntoFolderAndName)
{
    struct Case {
        std::string path;
        std::string baseFolder;
        std::string originalName;
    } cases[] = {
        {"/Music/Live.MP3", "/music/", "Live"},
        {"/music/a.mp3.mp3", "/music/", "a.mp3"},          // only the final ".mp3" goes
        {"/music/Song.Mp3", "/music/", "Song"},
        {"/music/notes.txt", "/music/", "notes.txt"},      // held whole
        {"/music/mp3", "/music/", "mp3"},
        {"/music/.mp3", "/music/", ""},                    // nothing but the extension
        {"/x.mp3", "/", "x"},
        {"/Muzyka/ŻÓŁW/Łąka.mp3", "/muzyka/żółw/", "Łąka"},  // national letters lower-cased too
        {"/music/noext", "/music/", "noext"},              // no extension, no dot in the folder
        {"/My.Music/song", "/my.music/", "song"},          // the only dot is in the folder
        {"/music.mp3/song", "/music.mp3/", "song"},
        {"Music/Song.mp3", "music/", "Song"},              // relative, with its folder as given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TFileList list;
        AddFileToList(list, c.path);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(list.Row(0).BaseFolder, c.baseFolder);
        EXPECT_EQ(list.Row(0).OriginalName, c.originalName);
        EXPECT_EQ(list.Row(0).SuggestedName, "");
        EXPECT_FALSE(list.Row(0).Selected);
        EXPECT_EQ(list.Row(0).Path, c.path);
    }
}

// Runs in another current folder for its lifetime.
class InFolder {
public:
    // The old folder is saved in the initializer, before the body changes it. The current folder
    // belongs to the whole process, so no other thread may rely on relative paths meanwhile.
    explicit InFolder(const std::string& folder) : saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(saved); }
    // A copy would set the old folder back a second time, perhaps in the middle of another
    // object's lifetime.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path saved;
};

// The last extension decides: "/m/c.flac.m4a" gives the name "c.flac" and the format M4a. An
// extension outside the formats asked for stays in the name, and the row then counts as Mp3, as
// "/m/d.wav" does.
TEST(AddFileToList, ANameLosesTheExtensionOfAListedFormatWhichTheRowKeeps)
{
    struct Case {
        std::string path;
        TFileFormats formats;
        std::string originalName;
        TFileFormat format;
    } cases[] = {
        {"/m/Song.FLAC", TFileFormats::Every(), "Song", TFileFormat::Flac},
        {"/m/a.ogg", TFileFormats::Every(), "a", TFileFormat::Ogg},
        {"/m/b.Opus", TFileFormats::Every(), "b", TFileFormat::Opus},
        {"/m/c.flac.m4a", TFileFormats::Every(), "c.flac", TFileFormat::M4a},
        {"/m/d.wav", TFileFormats::Every(), "d.wav", TFileFormat::Mp3},
        {"/m/e.MP3", TFileFormats::Every(), "e", TFileFormat::Mp3},
        // Without the formats a name is taken as it always was: only ".mp3" goes.
        {"/m/Song.flac", TFileFormats(), "Song.flac", TFileFormat::Mp3},
        {"/m/e.mp3", TFileFormats(), "e", TFileFormat::Mp3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TFileList list;
        AddFileToList(list, c.path, c.formats);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(list.Row(0).OriginalName, c.originalName);
        EXPECT_EQ(list.Row(0).Path, c.path);
        EXPECT_EQ(RowFormat(list.Row(0)), c.format);
    }
    TFileList list;
    AddFileToList(list, "/m/Song.FLAC", TFileFormats::Every());
    // The extension comes back in lower case, though the path was given with ".FLAC".
    EXPECT_EQ(RowExtension(list.Row(0)), ".flac");
}

TEST(AddFileToList, ABareNameLiesInTheCurrentFolder)
{
    TempDir dir;
    WriteFile(dir / "Song.mp3", "x");
    WriteFile(dir / "My.Music/song", "x");
    WriteFile(dir / "noext", "x");
    // Declared after dir and so destroyed before it: the process has left the folder by the time
    // it is removed.
    InFolder here(dir.Path());
    // Asked of the system after the change, since its answer has symbolic links resolved and may
    // differ from dir.Path().
    const std::string current = platform::LowerCase(std::filesystem::current_path().string()) + "/";
    TFileList list;
    AddFileToList(list, "Song.mp3");
    AddFileToList(list, "C:\\x.mp3");  // a name like any other on this system
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Row(0).BaseFolder, current);  // not "/"
    EXPECT_EQ(list.Row(0).OriginalName, "Song");
    EXPECT_EQ(list.Row(0).Path, "Song.mp3");     // the path itself stays as given
    EXPECT_EQ(list.Row(1).BaseFolder, current);
    EXPECT_EQ(list.Row(1).OriginalName, "C:\\x");

    // Dropped: a bare name is found where it lies; names without an MP3 extension are not listed.
    TFileList dropped;
    // "My.Music/song" and "noext" exist but have no extension, and "missing.mp3" has the extension
    // but no file, which leaves one row of four names.
    AddDroppedNames(dropped, {"Song.mp3", "My.Music/song", "noext", "missing.mp3"}, TRenameOptions{});
    ASSERT_EQ(dropped.Count(), 1u);
    EXPECT_EQ(dropped.Row(0).BaseFolder, current);
    EXPECT_EQ(dropped.Row(0).Path, "Song.mp3");
}
#endif

TEST(AddFileToList, AddingAListedFileAgainAddsASecondRow)
{
    TFileList list;
    AddFileToList(list, "/music/a.mp3");
    AddFileToList(list, "/music/a.mp3");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/music/a.mp3", "/music/a.mp3"}));
}

// Both lists get the same eight rows, one of them path by path and the other with its second four
// as a batch; equal rows show that the batch splits paths the same way.
TEST(AddFilesToList, AppendsTheRowsOfAddFileToListInOrderAtOnce)
{
    const std::vector<std::string> paths = {"/music/B.MP3", "/Music/a.mp3", "/music/a.mp3", "/x/notes.txt"};
    TFileList one;
    TFileList all;
    for (const std::string& path : paths) {
        AddFileToList(one, path);
        AddFileToList(all, path);
    }
    // Set after the first four rows, so the events tell of the batch alone: rows 4 to 7 added, 8
    // rows in the end.
    test::RecordingObserver observer(all);
    all.SetObserver(&observer);
    AddFilesToList(all, paths);
    AddFilesToList(all, {});  // nothing chosen: no notification
    for (const std::string& path : paths) {
        AddFileToList(one, path);
    }
    ASSERT_EQ(all.Count(), one.Count());
    for (std::size_t i = 0; i < one.Count(); ++i) {
        EXPECT_EQ(all.Row(i), one.Row(i));
    }
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"append 4-7", "end append 8"}));
}

#ifndef _WIN32  // hidden by a leading dot, mode bits, symbolic links and a sorted listing are POSIX
// root/ with files, a folder named like an MP3 file, a hidden, a read-only and a linked folder.
class FolderSearch : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so each one gets a fresh tree and may
    // add files to it without disturbing the others.
    void SetUp() override
    {
        for (const char* name : {"b.mp3", "a.MP3", ".hidden.mp3", "notes.txt", "folder.mp3/c.mp3", "sub1/x.mp3",
                                 "sub1/deep/y.mp3", "sub1/w.txt", "sub2/z.mp3", ".hiddendir/h.mp3", "rodir/r.mp3"}) {
            WriteFile(Root(name), "x");
        }
        // The mode is changed after r.mp3 has been written, because 0555 takes away the right to
        // create files in the folder.
        ASSERT_EQ(::chmod(Root("rodir").c_str(), 0555), 0);
        ASSERT_EQ(::symlink(Root("sub2").c_str(), Root("link").c_str()), 0);
    }
    std::string Root(const std::string& relative = {}) const
    {
        // Without an argument the path ends in "root" with no separator, which lets a test add the
        // final "/" itself.
        return temp / ("root" + (relative.empty() ? "" : "/" + relative));
    }
    std::vector<std::string> Rooted(std::initializer_list<const char*> names) const
    {
        std::vector<std::string> paths;
        for (const char* name : names) {
            paths.push_back(Root(name));
        }
        return paths;
    }
    TempDir temp;
};

TEST_F(FolderSearch, WithoutSubfoldersListsTheFolderOwnFilesHiddenIncluded)
{
    std::vector<std::string> found;
    FindFiles(Root(), "*.mp3", false, found);
    // "*.mp3" matches "a.MP3" as well, so case doesn't matter, and the folder "folder.mp3" is left
    // out though its name matches.
    EXPECT_EQ(found, Rooted({".hidden.mp3", "a.MP3", "b.mp3"}));
}

TEST_F(FolderSearch, WithSubfoldersGoesDepthFirstFilesBeforeFoldersSkippingHiddenReadOnlyAndLinks)
{
    std::vector<std::string> found;
    FindFiles(Root() + "/", "*.mp3", true, found);  // a final "/" is not doubled
    // sub1/x.mp3 comes before sub1/deep/y.mp3, as a folder's files go ahead of its subfolders.
    // sub2/z.mp3 is found once, though "link" leads to the same folder.
    EXPECT_EQ(found, Rooted({".hidden.mp3", "a.MP3", "b.mp3", "folder.mp3/c.mp3", "sub1/x.mp3", "sub1/deep/y.mp3",
                             "sub2/z.mp3"}));
}

// Being hidden, read-only or a link rules out a folder met on the way down, not the one the search
// starts from.
TEST_F(FolderSearch, ThePickedFolderIsAlwaysSearched)
{
    for (const char* picked : {".hiddendir", "rodir", "link"}) {
        SCOPED_TRACE(picked);
        std::vector<std::string> found;
        FindFiles(Root(picked), "*.mp3", true, found);
        ASSERT_EQ(found.size(), 1u);
        // The paths must begin with the folder as it was picked: for "link" that is the link's own
        // name, not sub2 where it leads. The extra character is the separator.
        EXPECT_EQ(found[0].substr(0, Root(picked).size() + 1), Root(picked) + "/");
    }
}

// The option is taken from each call's argument, so the same list can be filled first without
// subfolders and then with them. The second search appends, which is why sub1/x.mp3 stands there
// twice.
TEST_F(FolderSearch, AddFolderToListReadsPodkatalogiAtTheSearch)
{
    TFileList list;
    TRenameOptions options;
    options.Podkatalogi = false;
    AddFolderToList(list, Root("sub1"), options);
    EXPECT_EQ(Paths(list), Rooted({"sub1/x.mp3"}));
    options.Podkatalogi = true;
    AddFolderToList(list, Root("sub1"), options);
    EXPECT_EQ(Paths(list), Rooted({"sub1/x.mp3", "sub1/x.mp3", "sub1/deep/y.mp3"}));
    EXPECT_EQ(list.Row(2).BaseFolder, platform::LowerCase(Root("sub1/deep/")));  // the temp name has capitals
}

TEST_F(FolderSearch, AFolderSearchAppendsItsRowsAtOnce)
{
    TFileList list;
    test::RecordingObserver observer(list);
    list.SetObserver(&observer);
    TRenameOptions options;
    options.Podkatalogi = true;
    AddFolderToList(list, Root(), options);
    AddFolderToList(list, Root("notes.txt"), options);  // not a folder: nothing, no notification
    // Seven files: three in the root, then one each in folder.mp3, sub1, sub1/deep and sub2. They
    // are rows 0 to 6, told of once and not folder by folder.
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"append 0-6", "end append 7"}));
}

// Leftovers are known in two ways, by a mark in the name or by the text inside. A search goes by
// names alone, while a path named singly is also looked into, so Reserved.mp3 is found by the
// first and refused by the second.
TEST_F(FolderSearch, TheProgramsOwnLeftoversAreNeverListedAsSongs)
{
    for (const char* name : {"b.sonikor-copy.mp3", "b.sonikor-move-2.mp3", "sub1/x.sonikor-copy-100.mp3"}) {
        WriteFile(Root(name), "the first bytes of a song");
    }
    WriteFile(Root("Reserved.mp3"), "sonikor reservation\nboot x\npid 1\n");
    std::vector<std::string> found;
    // "Reserved.mp3" comes after "b.mp3" because the listing is sorted without regard to case; in
    // byte order the capital would come first.
    FindFiles(Root(), "*.mp3", false, found);
    // A search reads no file: a reservation, known by its text only, is refused by the rename.
    EXPECT_EQ(found, Rooted({".hidden.mp3", "a.MP3", "b.mp3", "Reserved.mp3"}));
    found.clear();
    FindFiles(Root(), "*.mp3", true, found);
    EXPECT_EQ(found, Rooted({".hidden.mp3", "a.MP3", "b.mp3", "Reserved.mp3", "folder.mp3/c.mp3", "sub1/x.mp3",
                             "sub1/deep/y.mp3", "sub2/z.mp3"}));

    // Named one by one, each is known by its name or its text.
    const std::vector<std::string> named =
        Rooted({"b.sonikor-copy.mp3", "Reserved.mp3", "b.mp3", "sub1/x.sonikor-copy-100.mp3"});
    TFileList dropped;
    AddDroppedNames(dropped, named, TRenameOptions());
    EXPECT_EQ(Paths(dropped), Rooted({"b.mp3"}));
    TFileList added;
    AddFilesToList(added, named);
    for (const std::string& path : named) {
        AddFileToList(added, path);
    }
    // Two rows, as b.mp3 passes once in the batch and once on its own; the three leftovers are
    // refused both ways.
    EXPECT_EQ(Paths(added), Rooted({"b.mp3", "b.mp3"}));
}

// A dropped folder is replaced by its files at its own place in the order, and "folder.mp3" is
// searched as a folder in spite of its name. Text files and missing ones are passed over, and
// b.mp3 dropped twice gives two rows.
TEST_F(FolderSearch, DroppedNamesAreHandledInTheirOrder)
{
    WriteFile(Root("UPPER.MP3"), "x");
    TFileList list;
    TRenameOptions options;
    AddDroppedNames(list,
                    {Root("notes.txt"), Root("sub2"), Root("UPPER.MP3"), Root("missing.mp3"), Root("folder.mp3"),
                     Root("b.mp3"), Root("sub1/w.txt"), Root("b.mp3")},
                    options);
    EXPECT_EQ(Paths(list), Rooted({"sub2/z.mp3", "UPPER.MP3", "folder.mp3/c.mp3", "b.mp3", "b.mp3"}));
    EXPECT_EQ(list.Row(1).OriginalName, "UPPER");
}
#endif

#ifndef _WIN32  // a sorted listing and POSIX paths
TEST(FolderSearchOfFormats, TheFilesOfTheListedFormatsInTheOrderOfOneListing)
{
    TempDir temp;
    // Beside them a copy a killed move left, which is the program's own, never a song.
    for (const char* name : {"b.mp3", "a.MP3", "c.FLAC", "d.ogg", "e.opus", "f.m4a", "g.wav", "h.flac.txt",
                             "sub/i.Opus", "sub/j.mp3", "sub/k.sonikor-copy.flac"}) {
        WriteFile(temp / name, "x");
    }
    const auto rooted = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names) {
            paths.push_back(temp / name);
        }
        return paths;
    };
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        TFileList mp3Only;
        TFileList every;
        TRenameOptions options;
        options.Podkatalogi = recursive;
        // The options' formats are still at their default here, which takes MP3 files alone.
        AddFolderToList(mp3Only, temp.Path(), options);
        options.Formaty = TFileFormats::Every();
        AddFolderToList(every, temp.Path(), options);
        EXPECT_EQ(Paths(mp3Only), recursive ? rooted({"a.MP3", "b.mp3", "sub/j.mp3"}) : rooted({"a.MP3", "b.mp3"}));
        EXPECT_EQ(Paths(every), recursive ? rooted({"a.MP3", "b.mp3", "c.FLAC", "d.ogg", "e.opus", "f.m4a",
                                                    "sub/i.Opus", "sub/j.mp3"})
                                          : rooted({"a.MP3", "b.mp3", "c.FLAC", "d.ogg", "e.opus", "f.m4a"}));
        EXPECT_EQ(every.Row(2).OriginalName, "c");
        EXPECT_EQ(RowFormat(every.Row(2)), TFileFormat::Flac);
    }
    // A drop takes a named file of a listed format; MP3 files need not be listed.
    TFileList dropped;
    TRenameOptions options;
    // The set replaces the default, so without "mp3" in it b.mp3 is refused, and so is sub/j.mp3
    // inside the dropped folder.
    options.Formaty = *ParseFormats("flac opus");
    AddDroppedNames(dropped, {temp / "c.FLAC", temp / "b.mp3", temp / "f.m4a", temp / "sub"}, options);
    EXPECT_EQ(Paths(dropped), rooted({"c.FLAC", "sub/i.Opus"}));
    TFileList mp3Drop;
    AddDroppedNames(mp3Drop, {temp / "c.FLAC", temp / "b.mp3"}, TRenameOptions{});
    EXPECT_EQ(Paths(mp3Drop), rooted({"b.mp3"}));
}
#endif

#ifndef _WIN32  // POSIX separators; Windows paths beyond MAX_PATH need the \\?\ form
TEST(DroppedNames, ALongNameIsTakenWhole)
{
    TempDir temp;
    std::string folder = temp.Path();
    for (int i = 0; i < 4; ++i) {
        // Each level adds 91 characters, 364 in all, and the file name 205 more with its
        // separator. Each single name stays under the 255 bytes common file systems allow, while
        // the whole path goes well past that.
        folder += "/" + std::string(90, static_cast<char>('a' + i));
    }
    const std::string path = folder + "/" + std::string(200, 'n') + ".mp3";
    WriteFile(path, "x");
    ASSERT_GT(path.size(), 255u);
    TFileList list;
    // The same file is reached twice, by its own path and by a search of its folder, so that both
    // ways are checked for cutting a long path.
    AddDroppedNames(list, {path, folder}, TRenameOptions{});
    EXPECT_EQ(Paths(list), (std::vector<std::string>{path, path}));
    EXPECT_EQ(list.Row(0).OriginalName, std::string(200, 'n'));
}
#endif

// This reads the machine's real root folder, whose content the test can't choose, so it checks the
// form of each path and skips when there are no files to check.
TEST(FindFiles, TheRootFolderIsSearchedWithoutADoubledSeparator)
{
    std::vector<std::string> found;
    FindFiles("/", "*", false, found);
    if (found.empty()) {
        GTEST_SKIP() << "no files directly in /";
    }
    for (const auto& path : found) {
        SCOPED_TRACE(path);
        // Stops the test before path[1] is read from a path too short to have it.
        ASSERT_GE(path.size(), 2u);
        EXPECT_EQ(path[0], '/');
        EXPECT_NE(path[1], '/');
    }
}

// A folder that can't be listed is no error to the caller: the search returns normally and the
// result stays as it was. An empty folder name is treated the same way and doesn't stand for the
// current folder.
TEST(FindFiles, AnUnreadableOrMissingFolderAddsNothing)
{
    TempDir temp;
    std::vector<std::string> found;
    FindFiles(temp / "missing", "*.mp3", true, found);
    FindFiles("", "*.mp3", true, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace sonikor
