#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/FileStamp.h"

// What the move, the whole-file replacement and the other POSIX files share: one rule each for
// writing, reading, reading a link, naming a temporary file, flushing a folder and telling two
// entries apart. Errors come back as errno values, 0 for success.
namespace sonikor::platform::posix {

// Writes all of data, retrying short writes and interruptions; a write that makes no progress
// counts as a full disk (ENOSPC).
int WriteAll(int fd, std::string_view data) noexcept;

// Reads from the descriptor's position to the end of the file into content (replacing what it
// held), retrying interruptions; room for the whole file is taken at once, so the string holds
// the file and nothing more. On a failure content is empty. May throw std::bad_alloc.
int ReadAll(int fd, std::string& content);

// The whole text of the symbolic link at path (replacing what text held); on a failure text is
// empty. May throw std::bad_alloc.
int ReadLink(const char* path, std::string& text);

// Whether two entries are one file (the same device and inode).
inline bool SameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What tells the file of info apart from another and from its later versions.
inline FileStamp StampOf(const struct stat& info) noexcept
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// A fresh hidden name, ".sonikor-" and 16 hex digits ".tmp": random, with a counter mixed in so
// that no two names of one process are alike. The exclusive create or the no-replace rename that
// uses it still refuses a clash, and the caller then asks for another.
std::string TemporaryName();
inline constexpr int TemporaryNameAttempts = 100;

// Creates a new file under a temporary name in the folder part folderPrefix (exclusively, so
// that nobody else's file is ever opened); its descriptor, with its path in path, or -1 with
// errno set.
int CreateTemporary(std::string_view folderPrefix, mode_t mode, std::string& path);

// Flushes a folder's entries so that a rename in it survives a crash; 0 or the errno. A file
// system that has nothing to flush for a folder (EINVAL) counts as flushed; EACCES says that the
// folder may not be opened to be flushed (the user may not read it), anything else that the flush
// failed.
int FlushFolder(const std::string& folder) noexcept;

}  // namespace sonikor::platform::posix
