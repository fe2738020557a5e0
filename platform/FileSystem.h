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

// Replaces the whole content of path so that a crash or a full disk leaves either the old file or
// the new one, never a shortened file: writes a temporary file created exclusively in the same
// folder, flushes it, renames it over path and flushes the folder. False on any failure, with
// path unchanged.
bool ReplaceFileContents(const std::string& path, std::string_view content) noexcept;

// Reads the whole file into content; false when it can't be opened or read. A missing file is
// reported through exists = false (and a true result with empty content).
bool ReadWholeFile(const std::string& path, std::string& content, bool& exists) noexcept;

// The full path of the running program's executable file.
std::string ExecutablePath();
// The current folder's path (without a final separator but at a root); "." when the system can't
// tell it (the folder was removed meanwhile).
std::string CurrentFolder();
// The system's own words for one of its error numbers (errno, or GetLastError on Windows).
std::string SystemErrorText(int error);

}  // namespace sonikor::platform
