#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "platform/Mask.h"
#include "platform/Text.h"
#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

bool IsDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

std::uint32_t ReadOnlyBit(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0 ? AttrReadOnly : 0u; }

// The attribute bits of one entry. The entry type of the listing says most; the file system is
// asked only for what it doesn't say.
std::uint32_t AttributesOf(int dirFd, const char* name, unsigned char type, FileReadOnly fileReadOnly)
{
    std::uint32_t attributes = name[0] == '.' ? AttrHidden : 0u;
    struct stat info {};
    bool haveInfo = false;
    if (type == DT_UNKNOWN) {
        if (Sys().Fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return attributes;  // vanished meanwhile: listed as a plain file
        }
        haveInfo = true;
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_LNK) {
        // A link to a folder carries the folder bit as well, so the search never enters it.
        struct stat target {};
        attributes |= AttrLink;
        if (Sys().Fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) {
            attributes |= AttrDirectory;
        }
        return attributes;
    }
    if (type == DT_DIR) {
        attributes |= AttrDirectory;
    }
    if (type != DT_DIR && fileReadOnly == FileReadOnly::NotAsked) {
        return attributes;
    }
    if (haveInfo || Sys().Fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        attributes |= ReadOnlyBit(info);
    }
    return attributes;
}

// The order of a case-insensitive file system: by the upper-cased name, ties by the bytes. The
// keys share one buffer, so a folder of many files costs no allocation per name.
void SortAsCaseInsensitive(std::vector<DirEntry>& entries)
{
    struct Key {
        std::size_t Offset;
        std::size_t Length;
        std::size_t Index;
    };
    std::string keys;
    std::vector<Key> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].Name;
        const std::size_t offset = keys.size();
        if (IsAscii(name)) {
            keys += name;
            for (std::size_t k = offset; k < keys.size(); ++k) {
                if (keys[k] >= 'a' && keys[k] <= 'z') {
                    keys[k] = static_cast<char>(keys[k] - 32);
                }
            }
        } else {
            keys += UpperCase(name);
        }
        order.push_back({offset, keys.size() - offset, i});
    }
    const std::string_view all(keys);
    std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
        const int byKey = all.substr(a.Offset, a.Length).compare(all.substr(b.Offset, b.Length));
        return byKey != 0 ? byKey < 0 : entries[a.Index].Name < entries[b.Index].Name;
    });
    std::vector<DirEntry> sorted;
    sorted.reserve(entries.size());
    for (const Key& key : order) {
        sorted.push_back(std::move(entries[key.Index]));
    }
    entries = std::move(sorted);
}

}  // namespace

std::vector<DirEntry> ListFolder(const std::string& folder, std::string_view mask, FileReadOnly fileReadOnly)
{
    std::vector<DirEntry> entries;
    // The kernel's records read directly: opendir would ask for the folder's status besides, a
    // call per folder that a search of many small folders feels.
    const int dirFd = Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK, 0);
    if (dirFd < 0) {
        return entries;
    }
    struct Closing {
        int Fd;
        ~Closing() { Sys().Close(Fd); }  // also when memory runs out for an entry
    } closing{dirFd};
    const TMask compiled(mask);
    alignas(dirent64) char records[32 * 1024];
    // A listing that breaks off halfway keeps what it read until then, as the end of it would.
    for (;;) {
        const ssize_t got = RetryInterrupted([&] { return Sys().Getdents64(dirFd, records, sizeof records); });
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(records + at);
            if (entry->d_reclen == 0) {
                break;
            }
            at += entry->d_reclen;
            if (IsDot(entry->d_name) || !compiled.Matches(entry->d_name)) {
                continue;
            }
            entries.push_back({entry->d_name, AttributesOf(dirFd, entry->d_name, entry->d_type, fileReadOnly)});
        }
    }

    SortAsCaseInsensitive(entries);
    return entries;
}

bool IsExistingFolder(const std::string& path) noexcept
{
    struct stat info {};
    return Sys().Stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsExistingFile(const std::string& path) noexcept
{
    struct stat info {};
    return Sys().Stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ExecutablePath()
{
    std::string path;
    posix::ReadLink("/proc/self/exe", path);  // empty when it can't be read
    return path;
}

std::string CurrentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (Sys().Getcwd(buffer.data(), buffer.size()) != nullptr) {
            return std::string(buffer.data());
        }
        if (errno != ERANGE) {
            return ".";
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string SystemErrorText(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r gives its text back, which may or may not be the buffer.
    return std::string(::strerror_r(error, buffer, sizeof buffer));
}

}  // namespace sonikor::platform
