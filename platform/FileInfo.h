#pragma once

#include <compare>
#include <cstdint>
#include <string>

// What a path names, asked without opening or changing anything: for forecasts such as the dry
// run, which must say what a move would meet.
namespace sonikor::platform {

// The same pair is the same file, however its path is spelt (links, "." and "..", letter case).
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

enum class EntryType {
    Missing,      // nothing of that name (or a folder on the way is missing)
    Unreachable,  // a folder on the way may not be searched
    File,         // a regular file
    Folder,
    Link,         // a symbolic link (only when links are not followed)
    Other,        // a FIFO, device or socket
};

struct EntryInfo {
    EntryType Type = EntryType::Missing;
    FileIdentity Id;
    std::uint64_t Size = 0;
    // The mount it is reached through, 0 where the system doesn't say: a rename between two
    // mounts of one file system (a bind mount) is a copy too.
    std::uint64_t Mount = 0;

    bool Exists() const noexcept { return Type != EntryType::Missing && Type != EntryType::Unreachable; }
};

// The entry path names itself: a link is not followed.
EntryInfo LookUpEntry(const std::string& path) noexcept;
// What path leads to, links followed (a link that leads nowhere is Missing).
EntryInfo LookUpTarget(const std::string& path) noexcept;
// Whose an entry is, as far as keeping a user's own files to themselves goes.
struct EntryOwner {
    EntryType Type = EntryType::Missing;  // a link not followed
    bool ByUser = false;                  // owned by the running user
    bool BySystem = false;                // owned by the administrator (root), whom every user trusts
    bool OthersMayWrite = false;          // its group or everyone may write it
};

// Whose the entry path names is (a link not followed). On Windows, where a user's own folders are
// kept private by access lists that the program doesn't read, every entry counts as the user's.
EntryOwner OwnerOf(const std::string& path) noexcept;

// Whether the running user may read the file, by the rights the system grants.
bool MayRead(const std::string& path) noexcept;
// Whether the running user may add, rename and remove entries of folder by its rights (a
// read-only mount counts too). Asked without trying; where only a real attempt can tell (the
// access lists of Windows), true.
bool MayChangeEntries(const std::string& folder) noexcept;

}  // namespace sonikor::platform
