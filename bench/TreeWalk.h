#pragma once

// The least a recursive search for "*.mp3" (or the files of all five formats) can do: readdir
// with the entry type it gives, an lstat only where the file system leaves the type unknown, and
// the full path of each match. Files of a folder come before its subfolders, as in the program's
// search.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline bool EndsWithMp3(const char* name) noexcept
{
    const std::size_t length = std::strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".mp3") == 0;
}

inline bool EndsWithAudio(const char* name) noexcept
{
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) {
        return false;
    }
    for (const char* extension : {".mp3", ".flac", ".ogg", ".opus", ".m4a"}) {
        if (strcasecmp(dot, extension) == 0) {
            return true;
        }
    }
    return false;
}

// One folder: its files that match onto paths, its subfolders onto subfolders.
template <class Matches>
void ListFiles(const std::string& folder, std::vector<std::string>& paths, std::vector<std::string>& subfolders,
               Matches matches)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            subfolders.push_back(prefix + name);
        } else if (matches(name)) {
            paths.push_back(prefix + name);
        }
    }
    ::closedir(dir);
}

// One folder's "*.mp3" files and subfolders.
inline void ListMp3(const std::string& folder, std::vector<std::string>& paths, std::vector<std::string>& subfolders)
{
    ListFiles(folder, paths, subfolders, EndsWithMp3);
}

template <class Matches>
void WalkFiles(const std::string& folder, std::vector<std::string>& paths, Matches matches)
{
    std::vector<std::string> subfolders;
    ListFiles(folder, paths, subfolders, matches);
    for (const std::string& subfolder : subfolders) {
        WalkFiles(subfolder, paths, matches);
    }
}

inline void WalkMp3(const std::string& folder, std::vector<std::string>& paths)
{
    WalkFiles(folder, paths, EndsWithMp3);
}

inline void WalkAudio(const std::string& folder, std::vector<std::string>& paths)
{
    WalkFiles(folder, paths, EndsWithAudio);
}

}  // namespace bench
