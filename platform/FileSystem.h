#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Path.h"

namespace sonikor::platform {

// Attribute bits of a folder entry, with the values the rename workflow tests.
enum Attribute : std::uint32_t {
    AttrReadOnly = 0x1,     // the owner has no write permission
    AttrHidden = 0x2,       // the name begins with "."
    AttrSystem = 0x4,       // never set on this system
    AttrVolumeLabel = 0x8,  // never set on this system
    AttrDirectory = 0x10,   // a folder (links are not followed)
    AttrArchive = 0x20,     // never set on this system
    AttrLink = 0x400,       // a symbolic link
};

struct DirEntry {
    std::string Name;  // bytes as the file system gives them
    std::uint32_t Attributes = 0;
};

// Whether ListFolder asks the file system for the read-only bit of entries that are not folders
// (one extra call per entry; the folder search only ever looks at the bits of folders).
enum class FileReadOnly { NotAsked, Exact };

// The entries of folder whose names match mask, never "." or "..". Ordered as a case-insensitive
// file system lists them: by the upper-cased name (simple upper case, as Text.h maps it), ties by
// the raw bytes. A folder that can't be opened yields nothing; a listing that breaks off halfway
// yields the entries read until then.
// Bits: AttrDirectory from the entry itself (links are not followed), AttrHidden, and AttrLink for
// a symbolic link; a link to a folder carries AttrDirectory | AttrLink, a link to anything else
// (or to nothing) AttrLink alone. AttrReadOnly is exact for folders that are not links; for other
// entries only with FileReadOnly::Exact (never set with NotAsked), and never on a link.
std::vector<DirEntry> ListFolder(const std::string& folder, std::string_view mask,
                                 FileReadOnly fileReadOnly = FileReadOnly::NotAsked);

// Whether path names an existing folder (links followed).
bool IsExistingFolder(const std::string& path) noexcept;
// Whether path names an existing file that is not a folder (links followed).
bool IsExistingFile(const std::string& path) noexcept;

// One read-modify-write of a whole file that other copies of the program may be updating at the
// same moment. Open waits for an advisory lock that every other update of the file takes too (no
// other program is held back by it), reads the file, and keeps the lock until the object goes,
// so that no other update can fall between the reading and the replacement.
//
// A symbolic link is followed to the file it leads to, also when that file is missing: that file
// is read and replaced, in its own folder, and the links stay as they are. Only a file the user
// may write is opened; a file without any write permission is refused also where the system
// would let the administrator write it. A missing file is created empty (its folder must exist)
// and removed again when the update ends without a replacement. Where the file system keeps no
// locks the update goes on without one.
class FileUpdate {
public:
    FileUpdate() noexcept = default;
    ~FileUpdate();
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    // Takes the lock and reads the whole file into content; false, with nothing held and content
    // empty, when the file may not be written, is no regular file, can't be read, or its folder
    // doesn't exist. Once per object.
    bool Open(const std::string& path, std::string& content) noexcept;
    // Gives the file the new content at once: written to a new file in the same folder with the
    // old file's permissions (and its owner and group, as far as the user may give them), flushed,
    // and renamed over it; a crash or a full disk leaves the old file or the new one, never a
    // shortened one. False on any failure, with the file unchanged. Once per object.
    bool Replace(std::string_view content) noexcept;
    // The file itself, links followed (after Open).
    const std::string& Target() const noexcept { return target; }

private:
    // Gives up the file and the lock; an empty file that Open created and nothing replaced goes.
    void Release() noexcept;

    std::string target;
    std::intptr_t file = -1;  // the open file, which on POSIX carries the lock
    std::intptr_t lock = -1;  // Windows: the named lock of the file
    bool created = false;     // created empty by Open and not replaced since
};

// One whole update that gives the file content, whatever it held: Open, then Replace.
inline bool ReplaceFileContents(const std::string& path, std::string_view content) noexcept
{
    FileUpdate update;
    std::string old;
    return update.Open(path, old) && update.Replace(content);
}

// Reads the whole file into content; false when it can't be opened or read. A missing file is
// reported through exists = false (and a true result with empty content). Throws std::bad_alloc,
// with the file closed, when there is no memory to hold it: that is no unreadable file.
bool ReadWholeFile(const std::string& path, std::string& content, bool& exists);

// The full path of the running program's executable file.
std::string ExecutablePath();
// The current folder's path (without a final separator but at a root); "." when the system can't
// tell it (the folder was removed meanwhile).
std::string CurrentFolder();
// The system's own words for one of its error numbers (errno, or GetLastError on Windows).
std::string SystemErrorText(int error);

}  // namespace sonikor::platform
