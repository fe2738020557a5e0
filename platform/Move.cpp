#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/Syscalls.h"
#include "platform/Text.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sonikor::platform {
namespace {

// Every step below refuses an existing target atomically; nothing is ever checked first and then
// renamed, so a file that appears meanwhile is never replaced.

std::string::size_type NameStart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string_view NameOf(const std::string& path) { return std::string_view(path).substr(NameStart(path)); }

// The folder part, ready to have a name appended ("" for a bare name).
std::string FolderPrefix(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string FolderOf(const std::string& path)
{
    const std::string prefix = FolderPrefix(path);
    return prefix.empty() ? std::string(".") : prefix;
}

// A name nobody else uses: the exclusive create or the no-replace rename still refuses a clash.
std::string TemporaryName()
{
    static std::uint64_t counter = 0;
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
               (static_cast<std::uint64_t>(::getpid()) << 48);
    }
    bits ^= ++counter * 0x9E3779B97F4A7C15u;
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = ".sonikor-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(hex[(bits >> shift) & 0xF]);
    }
    return name + ".tmp";
}

constexpr int TemporaryNameAttempts = 100;

// Reserves the new name with an exclusive create and renames onto the reservation: for file
// systems that refuse both the no-replace flag and hard links.
int RenameOntoReservation(const char* from, const char* to)
{
    const int fd = Sys().Open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    Sys().Close(fd);
    if (Sys().Rename(from, to) == 0) {
        return 0;
    }
    const int error = errno;
    Sys().Unlink(to);
    return error;
}

// Renames without ever replacing; 0 or the errno of the failure (EEXIST: the name is taken).
int RenameNoReplace(const char* from, const char* to)
{
    if (Sys().Renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // The file system refuses the flag (NFS, FUSE): a hard link fails on an existing name too.
    if (Sys().Link(from, to) == 0) {
        if (Sys().Unlink(from) == 0) {
            return 0;
        }
        error = errno;
        Sys().Unlink(to);
        return error;
    }
    error = errno;
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) {
        return error;
    }
    return RenameOntoReservation(from, to);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// "/." makes a link to a folder count as the folder it leads to.
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat infoA {};
    struct stat infoB {};
    return Sys().Lstat((FolderOf(a) + "/.").c_str(), &infoA) == 0 &&
           Sys().Lstat((FolderOf(b) + "/.").c_str(), &infoB) == 0 && SameFile(infoA, infoB);
}

// A case-insensitive file system sees the new name as taken by the file itself: step aside to a
// temporary name, then take the new one, both without replacing.
bool ChangeLetterCase(const std::string& from, const std::string& to)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        const std::string temporary = FolderPrefix(from) + TemporaryName();
        const int error = RenameNoReplace(from.c_str(), temporary.c_str());
        if (error == EEXIST) {
            continue;
        }
        if (error != 0) {
            return false;
        }
        if (RenameNoReplace(temporary.c_str(), to.c_str()) == 0) {
            return true;
        }
        RenameNoReplace(temporary.c_str(), from.c_str());
        return false;
    }
    return false;
}

// The new name is taken. It is still a success when it is taken by the file itself: its own path
// (nothing to do), or a letter-case change on a file system that ignores case.
bool MoveOntoTakenName(const std::string& from, const std::string& to)
{
    struct stat source {};
    struct stat target {};
    if (Sys().Lstat(from.c_str(), &source) != 0 || Sys().Lstat(to.c_str(), &target) != 0 ||
        !SameFile(source, target) || !SameFolder(from, to)) {
        return false;
    }
    if (NameOf(from) == NameOf(to)) {
        return true;
    }
    return EqualsIgnoreCase(NameOf(from), NameOf(to)) && ChangeLetterCase(from, to);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = Sys().Write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CopyContents(int source, int target)
{
    constexpr std::size_t ChunkSize = 128 * 1024;
    const std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    for (;;) {
        const ssize_t got = Sys().Read(source, chunk.get(), ChunkSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(target, chunk.get(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

// Copies source into a new exclusive temporary file in the target's folder, flushed and closed;
// the temporary's path, or "" when anything failed (nothing is then left behind).
std::string CopyToTemporary(int source, const struct stat& info, const std::string& to)
{
    std::string temporary;
    int target = -1;
    for (int attempt = 0; attempt < TemporaryNameAttempts && target < 0; ++attempt) {
        temporary = FolderPrefix(to) + TemporaryName();
        target = Sys().Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (target < 0 && errno != EEXIST) {
            return {};
        }
    }
    if (target < 0) {
        return {};
    }
    bool ok = CopyContents(source, target);
    if (ok) {
        // Kept where the target can hold them: a FAT stick can't store every mode, and that is
        // no reason to refuse the move.
        Sys().Fchmod(target, info.st_mode & 07777);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        Sys().Futimens(target, times);
        ok = Sys().Fsync(target) == 0;
    }
    ok = Sys().Close(target) == 0 && ok;
    if (!ok) {
        Sys().Unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

bool FlushFolder(const std::string& path)
{
    const int fd = Sys().Open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // EINVAL: the file system has nothing to flush for a folder.
    const bool ok = Sys().Fsync(fd) == 0 || errno == EINVAL;
    Sys().Close(fd);
    return ok;
}

// Another file system: copy, name the copy, flush, and only then remove the source.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    const int source = Sys().Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (source < 0) {
        return false;
    }
    struct stat info {};
    std::string temporary;
    if (Sys().Fstat(source, &info) == 0 && S_ISREG(info.st_mode)) {
        temporary = CopyToTemporary(source, info, to);
    }
    Sys().Close(source);
    if (temporary.empty()) {
        return false;
    }
    if (RenameNoReplace(temporary.c_str(), to.c_str()) != 0) {
        Sys().Unlink(temporary.c_str());
        return false;
    }
    if (!FlushFolder(to)) {
        Sys().Unlink(to.c_str());  // our own copy; the source is still whole
        return false;
    }
    // When the source can't be removed the user keeps both files, and the move counts as failed.
    return Sys().Unlink(from.c_str()) == 0;
}

}  // namespace

bool MoveFileNoReplace(const std::string& from, const std::string& to) noexcept
{
    try {
        switch (RenameNoReplace(from.c_str(), to.c_str())) {
        case 0:
            return true;
        case EEXIST:
            return MoveOntoTakenName(from, to);
        case EXDEV:
            return MoveAcrossFileSystems(from, to);
        default:
            return false;
        }
    } catch (...) {
        return false;  // out of memory: the move counts as failed
    }
}

}  // namespace sonikor::platform
