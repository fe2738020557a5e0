// The rename run under faults, through the core: every case builds its own folder tree, takes a
// listing of every entry (hidden ones too) with sizes and digests right before the run, and
// checks after it that the tree is exactly the old one with the expected moves made (nothing
// lost, changed, duplicated or left half-written) and that the rows left are exactly the failed
// ones. The reasons are compared in the companion's words, which scripts know.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "cli/ReasonWords.h"
#include "platform/Interrupt.h"
#include "platform/MoveLeftovers.h"
#include "platform/Volume.h"
#include "platform/posix/Syscalls.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/Mp3Builder.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/NameSuggestion.h"
#include "workflow/Renaming.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using faults::Entry;

// One case's tree, list and options, and what the run must do to them.
struct Scene {
    test::TempDir Temp;
    test::TempDir Images;  // disk images, outside the tree that is checked
    TFileList List;
    TRenameOptions Options;
    std::vector<std::unique_ptr<faults::ScopedMount>> Mounts;
    std::string Skip;                                // why the case can't run here
    std::map<std::string, std::string> Moves;        // relative path -> relative path after the run
    std::map<std::string, std::string> Copies;       // relative path -> where a whole copy of it appears
    std::vector<std::string> Stayed;                 // relative paths of the rows left, top to bottom
    std::map<std::string, std::string> Reasons;      // relative path of each row that stays -> why
    std::vector<TNotice> Messages;                   // information boxes expected

    std::string At(const std::string& relative) const { return Temp / relative; }
    std::string Relative(const std::string& path) const
    {
        return fs::path(path).lexically_relative(Temp.Path()).string();  // links not resolved
    }
    // A file with content of its own (so that no two files of a case are alike).
    std::string File(const std::string& relative, std::size_t size = 1000)
    {
        std::string bytes = relative + ":";
        while (bytes.size() < size) {
            bytes += static_cast<char>('a' + bytes.size() * 7 % 26);
        }
        test::WriteFile(At(relative), bytes.substr(0, size));
        return At(relative);
    }
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(At(relative));
        return At(relative);
    }
    void Suggest(const std::string& relative, const std::string& name)
    {
        for (std::size_t i = 0; i < List.Count(); ++i) {
            if (List.Row(i).Path == At(relative)) {
                List.SetSuggestedName(i, name);
                return;
            }
        }
        ADD_FAILURE() << relative << " is not listed";
    }
    // A small tmpfs at relative, or a reason to skip.
    bool Tmpfs(const std::string& relative, std::uint64_t bytes)
    {
        auto mount = faults::MountTmpfs(Folder(relative), bytes, Skip);
        if (mount) {
            Mounts.push_back(std::move(mount));
        }
        return Skip.empty();
    }
    // The same, made the target folder of the run.
    bool TmpfsTarget(const std::string& relative, std::uint64_t bytes)
    {
        Options.TenSam = false;
        Options.Katalog = At(relative);
        return Tmpfs(relative, bytes);
    }
    // A FAT image mounted at "fat"; the file system's name as the reasons give it, or empty with a
    // reason to skip.
    std::string Fat()
    {
        auto mount = faults::MountFatImage(Images / "fat.img", Folder("fat"), Skip);
        if (!mount) {
            return {};
        }
        const std::string name = mount->ViaFuse() ? "fuse.fusefat" : "vfat";
        Mounts.push_back(std::move(mount));
        return name;
    }
};

struct Case {
    const char* Name;
    std::function<void(Scene&)> Setup;                  // tree, rows, suggestions, expectations
    std::function<void(Scene&)> BeforeRename = nullptr;  // what changes between listing and renaming
    std::function<void(Scene&)> MidCopy = nullptr;       // what happens halfway through the first copy
};

// Runs the case's MidCopy once, at the second read of a file of the tree that is opened for
// reading: the source of a copy, whose first chunk is written by then.
std::function<void()> midCopy;
std::string midCopyTree;
int copySource = -1;
int copyReads = 0;

int OpenNotingTheCopySource(const char* path, int flags, mode_t mode)
{
    const int fd = platform::RealSyscalls().Open(path, flags, mode);
    if ((flags & O_ACCMODE) == O_RDONLY && std::string_view(path).substr(0, midCopyTree.size()) == midCopyTree) {
        copySource = fd;
        copyReads = 0;
    }
    return fd;
}

ssize_t ReadWithAnEventMidCopy(int fd, void* buffer, size_t count)
{
    if (fd == copySource && ++copyReads == 2 && midCopy) {
        midCopy();
        midCopy = nullptr;
    }
    return platform::RealSyscalls().Read(fd, buffer, count);
}

// A file of 512 KiB, copied in several chunks, with content of its own.
std::string LargeContent(const std::string& seed)
{
    std::string bytes;
    while (bytes.size() < (512u << 10)) {
        bytes += seed;
        bytes += static_cast<char>(bytes.size() % 251);
    }
    return bytes;
}

const Case Cases[] = {
    {"TwoRowsWithTheSameNewName",
     [](Scene& r) {
         test::WriteFile(r.At("a.mp3"), test::TaggedMp3("Band", "Song", "first"));
         test::WriteFile(r.At("b.mp3"), test::TaggedMp3("Band", "Song", "second"));
         AddFolderToList(r.List, r.Temp.Path(), r.Options);
         test::RecordingProgress progress;
         test::RecordingMessages messages;
         SuggestNames(r.List, r.Options, progress, messages);
         r.Moves = {{"b.mp3", "Band - Song.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "target exists"}};
     }},
    {"NewNameTakenOutsideTheList",
     [](Scene& r) {
         r.File("taken.mp3");
         r.File("Other.mp3");
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("c.mp3")}, r.Options);
         r.Suggest("a.mp3", "taken");
         r.Suggest("c.mp3", "other");  // another letter case on a case-sensitive file system
         r.Moves = {{"c.mp3", "other.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "target exists"}};
     }},
    {"LetterCaseOnACaseInsensitiveMount",
     [](Scene& r) {
         if (r.Fat().empty()) {
             return;
         }
         r.File("fat/a.mp3");
         r.File("fat/B.mp3");
         r.File("fat/c.mp3");
         AddFolderToList(r.List, r.At("fat"), r.Options);
         r.Suggest("fat/a.mp3", "b");  // B.mp3 is that name in another case
         r.Suggest("fat/B.mp3", "B");  // its own name
         r.Suggest("fat/c.mp3", "C");  // only the case changes
         r.Moves = {{"fat/c.mp3", "fat/C.mp3"}};
         r.Stayed = {"fat/a.mp3"};
         r.Reasons = {{"fat/a.mp3", "target exists"}};
     }},
    {"TargetFolderMissing",
     [](Scene& r) {
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         r.Suggest("b.mp3", "y");
         r.Options.TenSam = false;
         r.Options.Katalog = r.At("missing");
         r.Stayed = {"a.mp3", "b.mp3"};
         r.Messages = {TNotice::NoTargetFolder};
     }},
    {"TargetFolderReadOnly",
     [](Scene& r) {
         r.Folder("target");
         r.File("target/kept.mp3");
         if (::geteuid() == 0) {
             auto mount = faults::MountReadOnlyBind(r.At("target"), r.Folder("readonly"), r.Skip);
             if (!mount) {
                 return;
             }
             r.Mounts.push_back(std::move(mount));
             r.Options.Katalog = r.At("readonly");
         } else {
             ::chmod(r.At("target").c_str(), 0555);
             r.Options.Katalog = r.At("target");
         }
         r.Options.TenSam = false;
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         r.Suggest("b.mp3", "kept2");
         r.Stayed = {"a.mp3", "b.mp3"};
         r.Reasons = {{"a.mp3", "permission denied"}, {"b.mp3", "permission denied"}};
     }},
    {"TargetFileSystemFillsUpHalfwayThroughACopy",
     [](Scene& r) {
         if (!r.TmpfsTarget("small", 1 << 20)) {
             return;
         }
         AddDroppedNames(r.List, {r.File("one.mp3", 64 << 10), r.File("big.mp3", 2 << 20), r.File("two.mp3", 64 << 10)},
                         r.Options);
         r.Suggest("one.mp3", "1");
         r.Suggest("big.mp3", "big");
         r.Suggest("two.mp3", "2");
         // The bottom row moves first, the big copy runs out of room, the top row still fits.
         r.Moves = {{"two.mp3", "small/2.mp3"}, {"one.mp3", "small/1.mp3"}};
         r.Stayed = {"big.mp3"};
         r.Reasons = {{"big.mp3", "no space on the target"}};
     }},
    {"SourceVanishesBetweenListingAndRenaming",
     [](Scene& r) {
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         r.Suggest("b.mp3", "y");
         r.Moves = {{"b.mp3", "y.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "source missing"}};
     },
     [](Scene& r) { fs::remove(r.At("a.mp3")); }},
    {"SourceReplacedByAFifoInItsFolder",
     [](Scene& r) {
         AddDroppedNames(r.List, {r.File("a.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         // Within one file system this is a rename of the entry: nothing is opened or read.
         r.Moves = {{"a.mp3", "x.mp3"}};
     },
     [](Scene& r) {
         fs::remove(r.At("a.mp3"));
         ASSERT_EQ(::mkfifo(r.At("a.mp3").c_str(), 0644), 0) << std::strerror(errno);
     }},
    {"SourceReplacedByAFifoAcrossFileSystems",
     [](Scene& r) {
         if (!r.TmpfsTarget("other", 1 << 20)) {
             return;
         }
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         r.Suggest("b.mp3", "y");
         // A FIFO is never read: no hang, no partial copy.
         r.Moves = {{"b.mp3", "other/y.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "not a regular file"}};
     },
     [](Scene& r) {
         fs::remove(r.At("a.mp3"));
         ASSERT_EQ(::mkfifo(r.At("a.mp3").c_str(), 0644), 0) << std::strerror(errno);
     }},
    {"SourceLosesReadPermission",
     [](Scene& r) {
         AddDroppedNames(r.List, {r.File("a.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         // A rename within one file system needs no read permission: it is made, for anyone.
         r.Moves = {{"a.mp3", "x.mp3"}};
     },
     [](Scene& r) { ::chmod(r.At("a.mp3").c_str(), 0); }},
    {"SourceLosesReadPermissionAcrossFileSystems",
     [](Scene& r) {
         if (!r.TmpfsTarget("other", 1 << 20)) {
             return;
         }
         AddDroppedNames(r.List, {r.File("a.mp3")}, r.Options);
         r.Suggest("a.mp3", "x");
         // Root reads it anyway and the whole copy is made; anyone else can't, and nothing moves.
         if (::geteuid() == 0) {
             r.Moves = {{"a.mp3", "other/x.mp3"}};
         } else {
             r.Stayed = {"a.mp3"};
             r.Reasons = {{"a.mp3", "permission denied"}};
         }
     },
     [](Scene& r) { ::chmod(r.At("a.mp3").c_str(), 0); }},
    {"SourceFolderReadOnlyAcrossFileSystems",
     [](Scene& r) {
         r.File("music/a.mp3");
         auto mount = faults::MountReadOnlyBind(r.At("music"), r.Folder("readonly"), r.Skip);
         if (!mount || !r.TmpfsTarget("other", 1 << 20)) {
             return;
         }
         r.Mounts.push_back(std::move(mount));
         AddDroppedNames(r.List, {r.At("readonly/a.mp3")}, r.Options);
         r.Suggest("readonly/a.mp3", "x");
         // The whole copy is made but the source can't be removed: both stay, the row too.
         r.Copies = {{"readonly/a.mp3", "other/x.mp3"}};
         r.Stayed = {"readonly/a.mp3"};
         r.Reasons = {{"readonly/a.mp3", "source can't be removed: both files kept"}};
     }},
    {"IntoAFatFolderAcrossFileSystems",
     [](Scene& r) {
         const std::string fs = r.Fat();
         if (fs.empty()) {
             return;
         }
         const std::string refusal = "not allowed on " + fs + ": '?'";  // never tried
         r.File("fat/Taken.mp3");
         r.Options.TenSam = false;
         r.Options.Katalog = r.At("fat");
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3"), r.File("c.mp3")}, r.Options);
         r.Suggest("a.mp3", "Moved");
         r.Suggest("b.mp3", "TAKEN");     // taken in another letter case
         r.Suggest("c.mp3", "what?<>");  // characters FAT refuses
         r.Moves = {{"a.mp3", "fat/Moved.mp3"}};
         r.Stayed = {"b.mp3", "c.mp3"};
         r.Reasons = {{"b.mp3", "target exists"}, {"c.mp3", refusal}};
     }},
    {"SourceIsALinkAcrossFileSystems",
     [](Scene& r) {
         if (!r.TmpfsTarget("other", 1 << 20)) {
             return;
         }
         r.File("real.mp3");
         fs::create_symlink("real.mp3", r.At("link.mp3"));
         AddDroppedNames(r.List, {r.At("link.mp3")}, r.Options);
         r.Suggest("link.mp3", "x");
         // Only a regular file is copied: neither the link nor the file it names is moved.
         r.Stayed = {"link.mp3"};
         r.Reasons = {{"link.mp3", "not a regular file"}};
     }},
    {"SuggestionWithAMissingSubfolder",
     [](Scene& r) {
         r.Folder("sub");
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("a.mp3", "nosuch/a");
         r.Suggest("b.mp3", "sub/b");
         r.Moves = {{"b.mp3", "sub/b.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "folder missing"}};
     }},
    {"SuggestionOfDotDotDotOrEmpty",
     [](Scene& r) {
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3"), r.File("c.mp3"), r.File("d.mp3")}, r.Options);
         r.Suggest("a.mp3", "first");
         r.Suggest("b.mp3", ".");
         r.Suggest("c.mp3", "..");
         // "." and ".." are names like any other once ".mp3" follows: the files stay whole and
         // findable, only hidden. An empty suggestion further down is skipped.
         r.Moves = {{"a.mp3", "first.mp3"}, {"b.mp3", "..mp3"}, {"c.mp3", "...mp3"}};
         r.Stayed = {"d.mp3"};
         r.Reasons = {{"d.mp3", "no suggestion"}};
     }},
    {"SourceReplacedDuringACopyAcrossFileSystems",
     [](Scene& r) {
         if (!r.TmpfsTarget("other", 2 << 20)) {
             return;
         }
         test::WriteFile(r.At("big.mp3"), LargeContent("old version"));
         test::WriteFile(r.At("big.mp3.new"), "the version another program saved meanwhile");
         AddDroppedNames(r.List, {r.At("big.mp3")}, r.Options);
         r.Suggest("big.mp3", "x");
         // The copy is of the old version; the new one keeps the name. Nothing is removed.
         r.Moves = {{"big.mp3", "other/x.mp3"}, {"big.mp3.new", "big.mp3"}};
         r.Stayed = {"big.mp3"};
         r.Reasons = {{"big.mp3", "source changed during the move"}};
     },
     nullptr,
     [](Scene& r) {
         // Saved the usual safe way: a new file renamed over the old name.
         ASSERT_EQ(::rename(r.At("big.mp3.new").c_str(), r.At("big.mp3").c_str()), 0) << std::strerror(errno);
     }},
    {"SourceWrittenToDuringACopyAcrossFileSystems",
     [](Scene& r) {
         if (!r.TmpfsTarget("other", 2 << 20)) {
             return;
         }
         test::WriteFile(r.At("big.mp3"), LargeContent("tags being edited"));
         AddDroppedNames(r.List, {r.At("big.mp3")}, r.Options);
         r.Suggest("big.mp3", "x");
         // The copy holds some bytes of each version, or of the old one only: it never gets the
         // new name, and the file keeps its own.
         r.Stayed = {"big.mp3"};
         r.Reasons = {{"big.mp3", "source changed during the move"}};
     },
     nullptr,
     [](Scene& r) {
         // An editor rewrites the file in place with the same bytes: it is another version all the
         // same (its times changed), so it is kept.
         test::WriteFile(r.At("big.mp3"), LargeContent("tags being edited"));
     }},
    {"StopRequestedDuringACopyAcrossFileSystems",
     [](Scene& r) {
         if (!r.TmpfsTarget("other", 2 << 20)) {
             return;
         }
         test::WriteFile(r.At("big.mp3"), LargeContent("big"));
         AddDroppedNames(r.List, {r.File("first.mp3"), r.At("big.mp3")}, r.Options);
         r.Suggest("first.mp3", "1");
         r.Suggest("big.mp3", "2");
         // The copy is abandoned and its temporary removed; the row above is not reached.
         r.Stayed = {"first.mp3", "big.mp3"};
         r.Reasons = {{"big.mp3", "interrupted"}};
     },
     nullptr,
     [](Scene&) { platform::RequestStop(); }},
    {"NewNameTakenOnAnotherFileSystem",
     [](Scene& r) {
         if (!r.TmpfsTarget("small", 256 << 10)) {
             return;
         }
         r.File("small/taken.mp3");
         AddDroppedNames(r.List, {r.File("big.mp3", 1 << 20)}, r.Options);
         r.Suggest("big.mp3", "taken");
         // Seen before a byte is copied (the copy wouldn't even fit).
         r.Stayed = {"big.mp3"};
         r.Reasons = {{"big.mp3", "target exists"}};
     }},
    {"DanglingLinkUnderTheNewName",
     [](Scene& r) {
         fs::create_symlink("nowhere", r.At("link.mp3"));
         AddDroppedNames(r.List, {r.File("a.mp3")}, r.Options);
         r.Suggest("a.mp3", "link");
         // A link is a name like any other, even one that leads nowhere: never replaced.
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "target exists"}};
     }},
    {"NameTooLongForTheTargetFileSystem",
     [](Scene& r) {
         platform::VolumeInfo volume;
         if (!platform::LookUpVolume(r.Temp.Path(), volume) || volume.NameMax >= 348) {
             r.Skip = "the temporary folder takes names of 348 bytes";
             return;
         }
         // Two long values of a version 2.3 tag make a name of 348 bytes.
         test::WriteFile(r.At("a.mp3"), test::TaggedMp3(std::string(170, 'A'), std::string(171, 'T')));
         AddDroppedNames(r.List, {r.At("a.mp3"), r.File("b.mp3")}, r.Options);
         test::RecordingProgress progress;
         test::RecordingMessages messages;
         SuggestNames(r.List, r.Options, progress, messages);
         r.Moves = {{"b.mp3", "b.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "name too long for " + volume.Name + ": 348 bytes"}};
     }},
    {"SourceFolderReadOnly",
     [](Scene& r) {
         r.File("music/a.mp3");
         r.File("music/b.mp3");
         std::string folder = "music";
         if (::geteuid() == 0) {
             auto mount = faults::MountReadOnlyBind(r.At("music"), r.Folder("readonly"), r.Skip);
             if (!mount) {
                 return;
             }
             r.Mounts.push_back(std::move(mount));
             folder = "readonly";
         } else {
             ::chmod(r.At("music").c_str(), 0555);
         }
         AddDroppedNames(r.List, {r.At(folder + "/a.mp3"), r.At(folder + "/b.mp3")}, r.Options);
         r.Suggest(folder + "/a.mp3", "x");
         r.Suggest(folder + "/b.mp3", "b");  // its own name: nothing to do, and no right needed
         r.Stayed = {folder + "/a.mp3"};
         r.Reasons = {{folder + "/a.mp3", "permission denied"}};
         if (::geteuid() == 0) {
             // On a read-only mount even a move onto its own name is refused.
             r.Stayed = {folder + "/a.mp3", folder + "/b.mp3"};
             r.Reasons[folder + "/b.mp3"] = "permission denied";
         }
     }},
    {"TheSameFileNamedTwice",
     [](Scene& r) {
         r.Folder("music");
         AddDroppedNames(r.List, {r.File("music/with space.mp3"), r.At("music/./with space.mp3")}, r.Options);
         r.List.SetSuggestedName(0, "first");
         r.List.SetSuggestedName(1, "second");
         // Two spellings of one file: the lower row moves it, the upper one finds it gone.
         r.Moves = {{"music/with space.mp3", "music/second.mp3"}};
         r.Stayed = {"music/with space.mp3"};
         r.Reasons = {{"music/with space.mp3", "source missing"}};
     }},
    {"TheLastCopyDoesNotFit",
     [](Scene& r) {
         if (!r.TmpfsTarget("small", 1 << 20)) {
             return;
         }
         AddDroppedNames(r.List, {r.File("a.mp3", 400 << 10), r.File("b.mp3", 400 << 10), r.File("c.mp3", 400 << 10)},
                         r.Options);
         r.Suggest("a.mp3", "a");
         r.Suggest("b.mp3", "b");
         r.Suggest("c.mp3", "c");
         r.Moves = {{"c.mp3", "small/c.mp3"}, {"b.mp3", "small/b.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "no space on the target"}};
     }},
    {"NewNamesThatDifferOnlyInLetterCaseOnFat",
     [](Scene& r) {
         if (r.Fat().empty()) {
             return;
         }
         AddDroppedNames(r.List, {r.File("fat/a.mp3"), r.File("fat/b.mp3")}, r.Options);
         r.Suggest("fat/a.mp3", "Song");
         r.Suggest("fat/b.mp3", "SONG");  // one name to FAT
         r.Moves = {{"fat/b.mp3", "fat/SONG.mp3"}};
         r.Stayed = {"fat/a.mp3"};
         r.Reasons = {{"fat/a.mp3", "target exists"}};
     }},
    {"NamesFatDoesNotTake",
     [](Scene& r) {
         const std::string fs = r.Fat();
         if (fs.empty()) {
             return;
         }
         AddDroppedNames(r.List, {r.File("fat/a.mp3"), r.File("fat/b.mp3"), r.File("fat/c.mp3"), r.File("fat/d.mp3"),
                                  r.File("fat/e.mp3"), r.File("fat/f.mp3")},
                         r.Options);
         std::string polish;
         for (int i = 0; i < 297; ++i) {
             polish += "\xc5\xbc";  // "ż": 297 of them and ".mp3" are 301 UTF-16 units
         }
         r.Suggest("fat/a.mp3", "Artist: Title");
         r.Suggest("fat/b.mp3", "con");
         r.Suggest("fat/c.mp3", polish);
         r.Suggest("fat/d.mp3", "line\nbreak");
         r.Suggest("fat/e.mp3", "Fine - Name");
         r.Suggest("fat/f.mp3", "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87");  // "Zażółć"
         // Refused before they are tried, with the file system and the rule.
         r.Moves = {{"fat/e.mp3", "fat/Fine - Name.mp3"}};
         r.Stayed = {"fat/a.mp3", "fat/b.mp3", "fat/c.mp3", "fat/d.mp3"};
         if (fs == "fuse.fusefat") {
             // The FUSE driver takes no name beyond ASCII; the kernel's FAT does.
             r.Stayed.push_back("fat/f.mp3");
             r.Reasons["fat/f.mp3"] = "not allowed on " + fs + ": '\xc5\xbc' (it takes ASCII characters only)";
         } else {
             r.Moves["fat/f.mp3"] = "fat/Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.mp3";
         }
         r.Reasons["fat/a.mp3"] = "not allowed on " + fs + ": ':'";
         r.Reasons["fat/b.mp3"] = "not allowed on " + fs + ": the device name 'con'";
         r.Reasons["fat/c.mp3"] = "name too long for " + fs + ": 301 UTF-16 units";
         r.Reasons["fat/d.mp3"] = "not allowed on " + fs + ": control character 0x0A";
     }},
    {"ACopyThatFillsTheRoomLeftExactly",
     [](Scene& r) {
         if (!r.TmpfsTarget("small", 1 << 20)) {
             return;
         }
         AddDroppedNames(r.List, {r.File("tiny.mp3", 1), r.File("exact.mp3", 512 << 10), r.File("first.mp3", 512 << 10)},
                         r.Options);
         r.Suggest("tiny.mp3", "t");
         r.Suggest("exact.mp3", "e");
         r.Suggest("first.mp3", "f");
         // The second copy takes the last block; then not even one byte fits.
         r.Moves = {{"first.mp3", "small/f.mp3"}, {"exact.mp3", "small/e.mp3"}};
         r.Stayed = {"tiny.mp3"};
         r.Reasons = {{"tiny.mp3", "no space on the target"}};
     }},
    {"BetweenTwoMountsOfOneFileSystem",
     [](Scene& r) {
         r.File("music/a.mp3");
         r.Folder("music/out");
         // The source reached through a bind mount outside the tree: a rename between two mounts
         // fails as one between file systems, so the file is copied and its source removed.
         const std::string bound = r.Images / "bound";
         std::filesystem::create_directory(bound);
         auto mount = faults::MountBind(r.At("music"), bound, r.Skip);
         if (!mount) {
             return;
         }
         r.Mounts.push_back(std::move(mount));
         r.Options.TenSam = false;
         r.Options.Katalog = r.At("music/out");
         AddDroppedNames(r.List, {bound + "/a.mp3"}, r.Options);
         r.List.SetSuggestedName(0, "x");
         r.Moves = {{"music/a.mp3", "music/out/x.mp3"}};
     }},
    {"NamesThatDifferOnlyInLetterCaseAcrossTwoFatFolders",
     [](Scene& r) {
         if (r.Fat().empty()) {
             return;
         }
         r.File("fat/two/a.mp3");
         r.Options.TenSam = false;
         r.Options.Katalog = r.At("fat/two");
         AddDroppedNames(r.List, {r.File("fat/one/a.mp3"), r.File("fat/one/b.mp3")}, r.Options);
         r.Suggest("fat/one/a.mp3", "A");  // another file's name in another case
         r.Suggest("fat/one/b.mp3", "B");
         r.Moves = {{"fat/one/b.mp3", "fat/two/B.mp3"}};
         r.Stayed = {"fat/one/a.mp3"};
         r.Reasons = {{"fat/one/a.mp3", "target exists"}};
     }},
    {"EveryTemporaryNameTakenOnAFatTarget",
     [](Scene& r) {
         if (r.Fat().empty()) {
             return;
         }
         // Files of others under every name the copy could take; nothing under the new name.
         for (int attempt = 0; attempt < platform::TemporaryMoveNameAttempts; ++attempt) {
             r.File("fat/" + platform::TemporaryMoveName("a.mp3", ".mp3", platform::CopyMarker, attempt), 10);
         }
         r.Options.TenSam = false;
         r.Options.Katalog = r.At("fat");
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("a.mp3", "New");
         r.Suggest("b.mp3", "Other");
         r.Moves = {{"b.mp3", "fat/Other.mp3"}};
         r.Stayed = {"a.mp3"};
         r.Reasons = {{"a.mp3", "every temporary name is taken"}};
     }},
    {"AFullFatTarget",
     [](Scene& r) {
         if (r.Fat().empty()) {
             return;
         }
         // Filled to 64 KiB of its room: fusefat refuses the write of a copy with EPERM.
         platform::VolumeInfo volume;
         ASSERT_TRUE(platform::LookUpVolume(r.At("fat"), volume));
         ASSERT_GT(volume.FreeBytes, 64u << 10);
         r.File("fat/filler", static_cast<std::size_t>(volume.FreeBytes - (64 << 10)));
         r.Options.TenSam = false;
         r.Options.Katalog = r.At("fat");
         AddDroppedNames(r.List, {r.File("big.mp3", 512 << 10)}, r.Options);
         r.Suggest("big.mp3", "Big");
         r.Stayed = {"big.mp3"};
         r.Reasons = {{"big.mp3", "no space on the target"}};
     }},
    {"EmptySuggestionInTheFirstRow",
     [](Scene& r) {
         AddDroppedNames(r.List, {r.File("a.mp3"), r.File("b.mp3")}, r.Options);
         r.Suggest("b.mp3", "x");
         r.Stayed = {"a.mp3", "b.mp3"};
         r.Messages = {TNotice::NoSuggestions};
     }},
};

std::vector<Entry> Expected(std::vector<Entry> before, const Scene& r)
{
    for (const auto& [from, to] : r.Copies) {
        for (std::size_t i = 0, n = before.size(); i < n; ++i) {
            if (before[i].RelativePath == from) {
                Entry copy = before[i];
                copy.RelativePath = to;
                before.push_back(copy);
            }
        }
    }
    return faults::AfterMoves(std::move(before), r.Moves);
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

class RenameFaults : public ::testing::TestWithParam<Case> {};

// One row's outcome, with paths relative to the tree, as the dry run and the real run report it.
struct Row {
    std::string From;
    std::string To;
    bool Moved = false;
    std::string Reason;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.From << " -> " << row.To << (row.Moved ? " moved" : " stays: " + row.Reason);
}

// Every case is also a forecast: the dry run on the same tree must foretell the real run row by
// row, and change nothing. (What happens in the middle of a copy can't be foreseen.)
class RenameForecasts : public ::testing::TestWithParam<Case> {};

std::vector<Case> ForeseeableCases()
{
    std::vector<Case> foreseeable;
    for (const Case& c : Cases) {
        if (!c.MidCopy) {
            foreseeable.push_back(c);
        }
    }
    return foreseeable;
}

TEST_P(RenameForecasts, TheDryRunForetellsTheRealRun)
{
    Scene r;
    GetParam().Setup(r);
    if (!r.Skip.empty()) {
        GTEST_SKIP() << r.Skip;
    }
    if (GetParam().BeforeRename) {
        GetParam().BeforeRename(r);
    }
    const auto run = [&](IFileMover* dryRun) {
        std::vector<Row> rows;
        test::RecordingProgress progress;
        test::RecordingMessages messages;
        const auto report = [&](const TRenameOutcome& o) {
            rows.push_back({r.Relative(o.From), o.To.empty() ? "" : r.Relative(o.To), o.Moved(),
                            o.Reason ? cli::ReasonText(*o.Reason) : ""});
        };
        ::alarm(60);
        if (dryRun) {
            TFileList list = r.List;
            RenameFiles(list, r.Options, progress, messages, *dryRun, report);
        } else {
            RenameFiles(r.List, r.Options, progress, messages, report);
        }
        ::alarm(0);
        return rows;
    };
    const std::vector<Entry> before = faults::Listing(r.Temp.Path());
    TDryRunMover dryRun;
    const std::vector<Row> foretold = run(&dryRun);
    EXPECT_EQ(faults::Listing(r.Temp.Path()), before) << "the dry run changed the tree";
    EXPECT_EQ(foretold, run(nullptr));
}

TEST_P(RenameFaults, NothingLostAndOnlyTheFailedRowsStay)
{
    Scene r;
    GetParam().Setup(r);
    if (!r.Skip.empty()) {
        GTEST_SKIP() << r.Skip;
    }
    if (GetParam().BeforeRename) {
        GetParam().BeforeRename(r);
    }
    const std::vector<Entry> before = faults::Listing(r.Temp.Path());

    test::RecordingProgress progress;
    test::RecordingMessages messages;
    std::map<std::string, std::string> reasons;
    midCopy = GetParam().MidCopy ? std::function<void()>([&] { GetParam().MidCopy(r); }) : nullptr;
    midCopyTree = r.Temp.Path() + "/";
    copySource = -1;
    platform::Syscalls seam = platform::RealSyscalls();
    seam.Open = OpenNotingTheCopySource;
    seam.Read = ReadWithAnEventMidCopy;
    ::alarm(60);  // a move that blocks (on a FIFO, say) ends the test instead of hanging it
    {
        platform::ScopedSyscalls events(seam);
        RenameFiles(r.List, r.Options, progress, messages, [&](const TRenameOutcome& outcome) {
            if (outcome.Reason) {
                reasons[r.Relative(outcome.From)] = cli::ReasonText(*outcome.Reason);
            }
        });
    }
    ::alarm(0);
    platform::ClearStopRequest();
    midCopy = nullptr;

    const std::vector<Entry> after = faults::Listing(r.Temp.Path());
    EXPECT_EQ(after, Expected(before, r)) << "before:\n" << faults::Describe(before) << "after:\n"
                                                << faults::Describe(after);
    EXPECT_EQ(faults::Temporaries(after), faults::Temporaries(before)) << "a temporary file left behind";
    std::vector<std::string> stayed;
    std::map<std::string, std::string> kept;  // the reasons the rows themselves keep
    for (std::size_t i = 0; i < r.List.Count(); ++i) {
        const TFileRow& row = r.List.Row(i);
        stayed.push_back(r.Relative(row.Path));
        if (row.StayReason) {
            kept[r.Relative(row.Path)] = cli::ReasonText(*row.StayReason);
        }
    }
    EXPECT_EQ(stayed, r.Stayed);
    EXPECT_EQ(reasons, r.Reasons);
    EXPECT_EQ(kept, r.Reasons);
    EXPECT_EQ(messages.Notices, r.Messages);
}

INSTANTIATE_TEST_SUITE_P(Matrix, RenameFaults, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.Name); });
INSTANTIATE_TEST_SUITE_P(Matrix, RenameForecasts, ::testing::ValuesIn(ForeseeableCases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace sonikor
