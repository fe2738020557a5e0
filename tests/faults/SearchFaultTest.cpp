// The folder search on trees that could lead it astray, and the analyser on a file over 2 GiB.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "audio/MPEGaudio.h"
#include "platform/posix/Syscalls.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"
#include "workflow/Renaming.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

std::vector<std::string> Paths(const TFileList& list)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        paths.push_back(list.Row(i).Path);
    }
    return paths;
}

// Removes a tree whose paths may be longer than the system takes, a folder at a time.
void RemoveTreeAt(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    for (const std::string& child : names) {
        RemoveTreeAt(fd, child.c_str());
    }
    ::closedir(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A chain of depth folders named folderName, each holding "fN.mp3" (N its depth, from 0 at the
// top); their paths in the order a depth-first search lists them.
std::vector<std::string> DeepTree(const std::string& root, int depth, const std::string& folderName)
{
    std::vector<std::string> expected;
    std::string path = root;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level <= depth && fd >= 0; ++level) {
        const std::string file = "f" + std::to_string(level) + ".mp3";
        const int out = ::openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(out, 0) << std::strerror(errno);
        EXPECT_EQ(::write(out, file.data(), file.size()), static_cast<ssize_t>(file.size()));
        ::close(out);
        expected.push_back(path + "/" + file);
        if (level == depth) {
            break;
        }
        EXPECT_EQ(::mkdirat(fd, folderName.c_str(), 0755), 0);
        const int next = ::openat(fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path += "/" + folderName;
    }
    ::close(fd);
    return expected;
}

TEST(SearchFaults, AHundredLevelDeepTreeIsSearchedDepthFirstAndRenamed)
{
    test::TempDir temp;
    const std::vector<std::string> expected = DeepTree(temp.Path(), 100, "d");
    TRenameOptions options;
    options.Podkatalogi = true;
    TFileList list;
    AddFolderToList(list, temp.Path(), options);
    ASSERT_EQ(Paths(list), expected);

    for (std::size_t i = 0; i < list.Count(); ++i) {
        list.SetSuggestedName(i, "g" + std::to_string(i));
    }
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    RenameFiles(list, options, progress, messages);
    EXPECT_EQ(list.Count(), 0u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string folder = expected[i].substr(0, expected[i].rfind('/') + 1);
        EXPECT_EQ(test::ReadFile(folder + "g" + std::to_string(i) + ".mp3"), "f" + std::to_string(i) + ".mp3");
    }
}

TEST(SearchFaults, ATreeDeeperThanTheLongestPathEndsTheSearchWhereTheSystemDoes)
{
    test::TempDir temp;
    const std::string folderName(60, 'd');
    const std::vector<std::string> all = DeepTree(temp.Path(), 100, folderName);
    ASSERT_GT(all.back().size(), static_cast<std::size_t>(PATH_MAX));
    TRenameOptions options;
    options.Podkatalogi = true;
    TFileList list;
    AddFolderToList(list, temp.Path(), options);
    const std::vector<std::string> found = Paths(list);
    // The files of every folder the system can still open, in order, each once; the rest is out
    // of reach and simply not listed.
    ASSERT_LE(found.size(), all.size());
    EXPECT_EQ(found, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(found.size())));
    for (const std::string& path : all) {
        if (path.size() + 1 < PATH_MAX - 6) {  // its folder opens, with "/*.mp3" to spare
            EXPECT_NE(std::find(found.begin(), found.end(), path), found.end()) << path.size();
        }
    }
    const int root = ::open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    RemoveTreeAt(root, folderName.c_str());
    ::close(root);
}

TEST(SearchFaults, LinkLoopsEndTheSearchAndEachFileIsListedOnce)
{
    test::TempDir temp;
    test::WriteFile(temp / "music/a.mp3", "a");
    test::WriteFile(temp / "music/sub/b.mp3", "b");
    fs::create_directory_symlink("..", temp / "music/sub/up");
    fs::create_directory_symlink(".", temp / "music/self");
    fs::create_directory_symlink(temp / "music", temp / "music/sub/absolute");
    fs::create_symlink("loop.mp3", temp / "music/sub/loop.mp3");  // a link to itself
    TRenameOptions options;
    options.Podkatalogi = true;

    TFileList list;
    AddDroppedNames(list, {temp / "music", temp / "music/sub/up"}, options);
    const std::vector<std::string> once = {temp / "music/a.mp3", temp / "music/sub/b.mp3",
                                           temp / "music/sub/loop.mp3"};
    std::vector<std::string> twice = once;
    // The dropped link is searched like the folder it leads to (under its own name).
    for (const char* name : {"music/sub/up/a.mp3", "music/sub/up/sub/b.mp3", "music/sub/up/sub/loop.mp3"}) {
        twice.push_back(temp / name);
    }
    EXPECT_EQ(Paths(list), twice);

    // The looping link is never read as a file: its suggestion is its own name.
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    TFileList single;
    AddFolderToList(single, temp / "music", options);
    ASSERT_EQ(Paths(single), once);
    SuggestNames(single, options, progress, messages);
    EXPECT_EQ(single.Row(2).SuggestedName, "loop");
}

// The listing of one folder breaks off after a few entries (a disk error, a folder removed
// under the search): readdir reports the error once that folder's DIR has given Survivors entries.
// Each worker of the search has a table of open files of its own: a descriptor is the broken
// folder's only on the thread that opened it.
struct BrokenListing {
    std::string Folder;
    int Survivors = 0;  // entries given before the break, at most
    int Fd = -1;
    std::thread::id Thread;
    int Reads = 0;
    bool Closed = false;

    bool Is(int fd) const { return fd == Fd && std::this_thread::get_id() == Thread; }
};
BrokenListing broken;
std::mutex brokenMutex;  // the search lists folders on several threads at once

int OpenNoting(const char* path, int flags, mode_t mode)
{
    const int fd = platform::RealSyscalls().Open(path, flags, mode);
    const std::lock_guard lock(brokenMutex);
    if (broken.Folder == path && fd >= 0) {
        broken.Fd = fd;
        broken.Thread = std::this_thread::get_id();
        broken.Reads = 0;
    }
    return fd;
}

int CloseNoting(int fd)
{
    {
        const std::lock_guard lock(brokenMutex);
        if (broken.Is(fd)) {
            broken.Fd = -1;  // the next folder opened may get the same number
            broken.Closed = true;
        }
    }
    return platform::RealSyscalls().Close(fd);
}

// The first read gives a few entries (as many records as fit in room for the survivors, each at
// least 24 bytes), the next one fails.
ssize_t GetdentsBreaking(int fd, void* buffer, size_t size)
{
    {
        const std::lock_guard lock(brokenMutex);
        if (broken.Is(fd) && broken.Reads++ > 0) {
            errno = EIO;
            return -1;
        }
        if (broken.Is(fd)) {
            size = std::min<size_t>(size, 24 * static_cast<size_t>(broken.Survivors) + 23);
        }
    }
    return platform::RealSyscalls().Getdents64(fd, buffer, size);
}

TEST(SearchFaults, AListingThatBreaksOffHalfwayEndsThatFolderOnlyAndTheSearchGoesOn)
{
    test::TempDir temp;
    std::vector<std::string> others;
    std::vector<std::string> inBroken;
    for (const char* folder : {"a", "b", "c"}) {
        for (const char* file : {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}) {
            const std::string path = temp / (std::string(folder) + "/" + file);
            test::WriteFile(path, path);
            (std::string(folder) == "b" ? inBroken : others).push_back(path);
        }
    }
    test::WriteFile(temp / "b/deeper/5.mp3", "5");  // the broken listing may or may not have met it
    test::WriteFile(temp / "top.mp3", "top");
    others.push_back(temp / "top.mp3");
    TRenameOptions options;
    options.Podkatalogi = true;

    broken = BrokenListing{temp / "b/", 3};  // "." and ".." may be among the three
    platform::Syscalls fake = platform::RealSyscalls();
    fake.Open = OpenNoting;
    fake.Getdents64 = GetdentsBreaking;
    fake.Close = CloseNoting;
    TFileList list;
    {
        platform::ScopedSyscalls seam(fake);
        AddFolderToList(list, temp.Path(), options);
    }
    ASSERT_TRUE(broken.Closed) << "the folder was never listed, or never closed";
    const std::vector<std::string> found = Paths(list);
    for (const std::string& path : others) {
        EXPECT_EQ(std::count(found.begin(), found.end(), path), 1) << path;
    }
    std::size_t fromBroken = 0;
    for (const std::string& path : found) {
        if (std::find(others.begin(), others.end(), path) == others.end()) {
            const bool ofBroken = std::find(inBroken.begin(), inBroken.end(), path) != inBroken.end() ||
                                  path == temp / "b/deeper/5.mp3";
            EXPECT_TRUE(ofBroken) << path;
            EXPECT_EQ(std::count(found.begin(), found.end(), path), 1) << path;
            ++fromBroken;
        }
    }
    EXPECT_LE(fromBroken, 3u);  // what was read before the break, nothing made up

    // The rows found are renamed as usual.
    for (std::size_t i = 0; i < list.Count(); ++i) {
        list.SetSuggestedName(i, "r" + std::to_string(i));
    }
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    RenameFiles(list, options, progress, messages);
    EXPECT_TRUE(list.Empty());
}

// A 16 MiB ID3v2 tag (mostly padding), the audio after it, and an ID3v1 block at
// the end of a file over 2 GiB: every offset is past what 32 bits hold.
TEST(SearchFaults, TheAnalyserReadsAFileOver2GiB)
{
    test::TempDir temp;
    const std::string path = temp / "huge.mp3";
    constexpr std::uint64_t Size = (2ull << 30) + 12345;
    constexpr std::uint32_t TagBodySize = 16u << 20;  // synchsafe 08 00 00 00
    std::string tag = std::string("ID3\x03\x00\x00\x08\x00\x00\x00", 10);
    const std::string title = std::string(1, '\0') + "Deep";
    tag += std::string("TIT2\0\0\0", 7) + static_cast<char>(title.size()) + std::string(2, '\0') + title;
    std::string frames;
    for (int i = 0; i < 3; ++i) {
        std::string frame(417, '\0');
        frame[0] = '\xFF';
        frame[1] = '\xFB';
        frame[2] = '\x90';
        frames += frame;
    }
    std::string v1 = "TAG" + std::string(125, '\0');
    v1.replace(3, 4, "Tail");
    v1[127] = '\x11';
    faults::WriteSparseFile(path, Size,
                            {{0, tag}, {10 + std::uint64_t{TagBodySize}, frames}, {Size - 128, v1}});

    TMPEGaudio audio;
    ASSERT_TRUE(audio.Analyze(path));
    EXPECT_EQ(audio.FileLength, static_cast<std::int64_t>(Size));
    EXPECT_TRUE(audio.ID3v2Tag.Found);
    EXPECT_EQ(audio.ID3v2Tag.TagSize, static_cast<std::int32_t>(10 + TagBodySize));
    EXPECT_EQ(audio.ID3v2Tag.Title, "Deep");
    EXPECT_TRUE(audio.ID3v1Tag.Found);
    EXPECT_EQ(audio.ID3v1Tag.Title, "Tail");
    EXPECT_TRUE(audio.FirstFrame.Found);
    EXPECT_EQ(audio.FirstFrame.Position, 0);
    EXPECT_EQ(audio.AverageBitRate(), 128);
}

}  // namespace
}  // namespace sonikor
