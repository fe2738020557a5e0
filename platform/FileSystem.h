#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Whether name matches mask: "*" any run of characters, "?" one character, without regard to
// case, against the whole (long) name. "*.*" matches every name, with or without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// A mask prepared once for matching many names, with the rules of MatchesMask.
class TMask {
public:
    explicit TMask(std::string_view mask);
    bool Matches(std::string_view name) const;

private:
    std::string text;
    bool everything;
    bool asciiMask;
    bool endingOnly;              // "*" and ASCII without wildcards, as "*.mp3"
    std::vector<char32_t> units;  // the mask folded, for names that aren't ASCII
};

// Whether ListFolder asks the file system for the read-only bit of entries that are not folders
// (one extra call per entry; the folder search only ever looks at the bits of folders).
enum class FileReadOnly { NotAsked, Exact };

// The entries of folder whose names match mask, never "." or "..". Ordered as a case-insensitive
// file system lists them: by the upper-cased name (simple upper case, as Text.h maps it), ties by
// the raw bytes. A folder that can't be opened yields nothing.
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

// Moves a file without ever replacing an existing one and without creating a folder; true on
// success. A move onto the file's own path succeeds without touching it; a move that changes
// only the letter case of the name is performed. Across file systems the file is copied to a
// temporary name in the target folder, flushed, given its name without replacing, and only then
// is the source removed; on any failure the source stays as it was and no partial file remains.
// Only a regular file is copied (its mode and times kept where the target file system can hold
// them); when the source can't be removed after the copy, both files stay and the move fails.
bool MoveFileNoReplace(const std::string& from, const std::string& to) noexcept;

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

// The folder separator of this system.
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

}  // namespace sonikor::platform
