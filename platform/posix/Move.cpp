#include "platform/Move.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/stat.h>

#include "platform/Interrupt.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/Volume.h"
#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sonikor::platform {
namespace {

// Every step below refuses an existing target atomically; nothing is ever checked first and then
// renamed, so a file that appears meanwhile is never replaced. The one exception is a reservation
// that a killed move left behind, which the next move onto that name takes over.

MoveResult Success() { return {MoveOutcome::Moved, 0, {}}; }

// What a failed step's errno means to the user. ENOENT and ENOTDIR name either path, so the
// caller tells them apart (SourceOrFolderMissing).
MoveResult FailureOf(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
        return {MoveOutcome::TargetExists, error, {}};
    case ENOENT:
    case ENOTDIR:
        return {MoveOutcome::TargetFolderMissing, error, {}};
    case ENAMETOOLONG:
        return {MoveOutcome::NameTooLong, error, {}};
    case EACCES:
    case EPERM:
    case EROFS:
        return {MoveOutcome::PermissionDenied, error, {}};
    case ENOSPC:
    case EDQUOT:
        return {MoveOutcome::NoSpace, error, {}};
    case EINVAL:
    case EILSEQ:
        return {MoveOutcome::InvalidName, error, {}};
    default:
        return {MoveOutcome::Failed, error, {}};
    }
}

// A missing path after a rename: the source when it is gone (a link counts as there), else the
// new path's folder.
MoveResult SourceOrFolderMissing(const std::string& from, int error)
{
    struct stat info {};
    if (Sys().Lstat(from.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return {MoveOutcome::SourceMissing, error, {}};
    }
    return {MoveOutcome::TargetFolderMissing, error, {}};
}

MoveResult RenameFailure(const std::string& from, int error)
{
    return error == ENOENT || error == ENOTDIR ? SourceOrFolderMissing(from, error) : FailureOf(error);
}

// ---- Reservations ----

// A reservation says who made it, so that a later move can tell one left by a killed run (to be
// taken over) from one being made at this moment by another run (to be respected), and from any
// file of the user's.
constexpr std::string_view ReservationHeader = "sonikor reservation\n";
constexpr std::size_t ReservationMaxSize = 256;

// This boot of the machine, so that a process number from an earlier boot is never taken for a
// process of this one; empty where the system doesn't say.
const std::string& BootId()
{
    static const std::string id = [] {
        std::string text;
        const int fd = Sys().Open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC, 0);
        if (fd >= 0) {
            char buffer[64] = {};
            const ssize_t got = Sys().Read(fd, buffer, sizeof buffer);
            Sys().Close(fd);
            if (got > 0) {
                text.assign(buffer, static_cast<std::size_t>(got));
            }
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text.find('\n') == std::string::npos ? text : std::string();
    }();
    return id;
}

// A small regular file of the running user's: what a reservation of this user's moves can be.
bool CouldBeOwnReservation(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == Sys().Geteuid() && info.st_size > 0 &&
           static_cast<std::size_t>(info.st_size) <= ReservationMaxSize;
}

std::string ReservationText()
{
    return std::string(ReservationHeader) + "boot " + BootId() + "\npid " + std::to_string(Sys().Getpid()) + "\n";
}

// Whether text is a reservation whose maker is gone.
bool IsStaleReservationText(std::string_view text)
{
    if (text.substr(0, ReservationHeader.size()) != ReservationHeader) {
        return false;
    }
    text.remove_prefix(ReservationHeader.size());
    const auto field = [&](std::string_view name, std::string_view& value) {
        if (text.substr(0, name.size()) != name) {
            return false;
        }
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        value = text.substr(name.size(), end - name.size());
        text.remove_prefix(end + 1);
        return true;
    };
    std::string_view boot;
    std::string_view pidText;
    if (!field("boot ", boot) || !field("pid ", pidText) || !text.empty()) {
        return false;
    }
    long long pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) {
        return false;
    }
    if (boot != BootId()) {
        return true;  // made before the machine last started, or on another machine
    }
    if (pid == Sys().Getpid()) {
        return false;  // this very run's, in the making
    }
    return Sys().Kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Reserves the new name with an exclusive create and renames onto the reservation: for file
// systems that refuse both the no-replace flag and hard links.
int RenameOntoReservation(const char* from, const char* to)
{
    const int fd = Sys().Open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    // Should the process be killed before the rename, this is how the next move knows the file.
    // A full disk leaves it empty, which costs nothing but that knowledge.
    posix::WriteAll(fd, ReservationText());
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

// Takes over a stale reservation at to; 0, or the errno of the rename.
int RenameOntoStaleReservation(const char* from, const char* to)
{
    return Sys().Rename(from, to) == 0 ? 0 : errno;
}

// ---- The moves ----

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// "/." makes a link to a folder count as the folder it leads to.
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat infoA {};
    struct stat infoB {};
    return Sys().Lstat((ContainingFolder(a) + "/.").c_str(), &infoA) == 0 &&
           Sys().Lstat((ContainingFolder(b) + "/.").c_str(), &infoB) == 0 && posix::SameFile(infoA, infoB);
}

// A case-insensitive file system sees the new name as taken by the file itself: step aside to a
// temporary name a user recognises, then take the new one, both without replacing.
MoveResult ChangeLetterCase(const std::string& from, const std::string& to)
{
    for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
        const std::string temporary =
            std::string(FolderPart(from)) + TemporaryMoveName(NamePart(from), Extension(to), MoveMarker, attempt);
        const int aside = RenameNoReplace(from.c_str(), temporary.c_str());
        if (aside == EEXIST) {
            continue;
        }
        if (aside != 0) {
            return RenameFailure(from, aside);
        }
        const int error = RenameNoReplace(temporary.c_str(), to.c_str());
        if (error == 0) {
            return Success();
        }
        const int back = RenameNoReplace(temporary.c_str(), from.c_str());
        if (back == 0) {
            return FailureOf(error);
        }
        // Whole, but under the temporary name: the user must be told where.
        return {MoveOutcome::UnderTemporaryName, back, temporary};
    }
    return {MoveOutcome::NoTemporaryName, EEXIST, {}};
}

// The new name is taken. It is still a success when it is taken by the file itself: its own path
// (nothing to do), or a letter-case change on a file system that ignores case. A reservation that
// a killed move left there is taken over.
MoveResult MoveOntoTakenName(const std::string& from, const std::string& to)
{
    struct stat source {};
    struct stat target {};
    const MoveResult taken = {MoveOutcome::TargetExists, EEXIST, {}};
    if (Sys().Lstat(from.c_str(), &source) != 0 || Sys().Lstat(to.c_str(), &target) != 0) {
        return taken;
    }
    if (!posix::SameFile(source, target) || !SameFolder(from, to)) {
        if (IsStaleReservation(to)) {
            const int error = RenameOntoStaleReservation(from.c_str(), to.c_str());
            return error == 0 ? Success() : RenameFailure(from, error);
        }
        return taken;
    }
    if (NamePart(from) == NamePart(to)) {
        return Success();
    }
    // Another name of the same file (a hard link) is a taken name, not a case change.
    return EqualsIgnoreCase(NamePart(from), NamePart(to)) ? ChangeLetterCase(from, to) : taken;
}

// The copy's own failures, not errnos, so never ones the system gives: a stop was requested, or
// every temporary name was taken.
constexpr int StoppedCopy = -1;
constexpr int NoFreeTemporaryName = -2;

// Copies source to target until the end of the source; 0, StoppedCopy, or the errno of the failed
// step. A read error is never taken for the end of the file.
int CopyContents(int source, int target)
{
    constexpr std::size_t ChunkSize = 128 * 1024;
    const std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    for (;;) {
        if (StopRequested()) {
            return StoppedCopy;
        }
        const ssize_t got = RetryInterrupted([&] { return Sys().Read(source, chunk.get(), ChunkSize); });
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        if (const int error = posix::WriteAll(target, std::string_view(chunk.get(), static_cast<std::size_t>(got)))) {
            return error;
        }
    }
}

// Creates the copy's temporary file in the target's folder, exclusively; its descriptor, with its
// path in temporary, or -1 with errno set. It is named after the file's old name, so that a
// leftover tells which file it was a copy of; after its new name where the target refuses a name
// made of the old one (a FAT stick through fusefat takes ASCII names only), as the new name was
// checked to fit the target.
int CreateCopyTemporary(const std::string& from, const std::string& to, std::string& temporary)
{
    const std::string_view names[] = {NamePart(from), NamePart(to)};
    const std::size_t tries = names[0] == names[1] ? 1 : 2;
    for (std::size_t n = 0; n < tries; ++n) {
        for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
            temporary = std::string(FolderPart(to)) + TemporaryMoveName(names[n], Extension(to), CopyMarker, attempt);
            const int fd = Sys().Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                return fd;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        if (errno == EEXIST) {
            return -1;  // every temporary name is taken: no other name would do better
        }
    }
    return -1;
}

// Some drivers (fusefat) refuse a write with EPERM or EACCES when their file system is full. The
// copy is a file this move created and may write, so such a refusal is for want of room when what
// is still to be written no longer fits.
int CopyWriteFailure(int error, int target, const struct stat& source, const std::string& to)
{
    if (error != EPERM && error != EACCES) {
        return error;
    }
    struct stat copy {};
    VolumeInfo volume;
    if (Sys().Fstat(target, &copy) != 0 || !LookUpVolume(ContainingFolder(to), volume)) {
        return error;
    }
    const auto left = static_cast<std::uint64_t>(source.st_size > copy.st_size ? source.st_size - copy.st_size : 0);
    return volume.FreeBytes < left ? ENOSPC : error;
}

// The source's extended attributes on the copy, each that the target takes from the running user
// (user.* where the file system has them; security.* and trusted.* for root): one refused is left
// out, and a target without extended attributes is no failure.
void CopyExtendedAttributes(int source, int target)
{
    const ssize_t listed = Sys().Flistxattr(source, nullptr, 0);
    if (listed <= 0) {
        return;
    }
    std::string names(static_cast<std::size_t>(listed), '\0');
    const ssize_t got = Sys().Flistxattr(source, names.data(), names.size());
    if (got <= 0) {
        return;  // grown meanwhile, or unreadable: the copy goes without
    }
    names.resize(static_cast<std::size_t>(got));
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::min(names.find('\0', at), names.size());
        const std::string name = names.substr(at, end - at);
        at = end + 1;
        const ssize_t size = name.empty() ? -1 : Sys().Fgetxattr(source, name.c_str(), nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = Sys().Fgetxattr(source, name.c_str(), value.data(), value.size());
        if (read >= 0) {
            Sys().Fsetxattr(target, name.c_str(), value.data(), static_cast<std::size_t>(read), 0);
        }
    }
}

// Gives the copy what the source had, each where the target can hold it: a FAT stick keeps
// neither owners nor every mode, and that is no reason to refuse the move. The owner and group
// first (root may always give them, a user the group of a group of theirs), since a change of
// owner clears the set-user-ID bit and a file's capabilities; then the extended attributes, the
// mode and the times. A copy that can't keep its owner loses the set-user-ID and set-group-ID
// bits, as mv does, so that no program of another user's becomes one that runs as whoever moved
// it; one that keeps the owner but not the group loses set-group-ID.
void KeepAttributes(int source, int target, const struct stat& info)
{
    if (Sys().Fchown(target, info.st_uid, info.st_gid) != 0) {
        Sys().Fchown(target, static_cast<uid_t>(-1), info.st_gid);
    }
    mode_t mode = info.st_mode & 07777;
    struct stat copy {};
    if (Sys().Fstat(target, &copy) != 0 || copy.st_uid != info.st_uid) {
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    } else if (copy.st_gid != info.st_gid) {
        mode &= ~static_cast<mode_t>(S_ISGID);
    }
    CopyExtendedAttributes(source, target);
    Sys().Fchmod(target, mode);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    Sys().Futimens(target, times);
}

// Copies source into a new exclusive temporary file in the target's folder, flushed and closed;
// 0 with its path in temporary, StoppedCopy, NoFreeTemporaryName, or the errno of the failed step
// (nothing is then left behind).
int CopyToTemporary(int source, const struct stat& info, const std::string& from, const std::string& to,
                    std::string& temporary)
{
    const int target = CreateCopyTemporary(from, to, temporary);
    if (target < 0) {
        return errno == EEXIST ? NoFreeTemporaryName : errno;
    }
    int error = CopyContents(source, target);
    if (error > 0) {
        error = CopyWriteFailure(error, target, info, to);
    }
    if (error == 0) {
        KeepAttributes(source, target, info);
        if (Sys().Fsync(target) != 0) {
            error = errno;
        }
    }
    if (Sys().Close(target) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        Sys().Unlink(temporary.c_str());
    }
    return error;
}

// Whether the name from still is the file that was opened and copied: the same file, of the same
// size, unchanged since. Another program may have saved a new version under that name meanwhile.
bool StillTheCopiedFile(const std::string& from, const struct stat& copied)
{
    struct stat now {};
    return Sys().Lstat(from.c_str(), &now) == 0 && posix::SameFile(now, copied) && now.st_size == copied.st_size &&
           SameTime(now.st_mtim, copied.st_mtim) && SameTime(now.st_ctim, copied.st_ctim);
}

// Another file system: copy, name the copy, flush, and only then remove the source.
MoveResult MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    const int source = Sys().Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (source < 0) {
        const int error = errno;
        return error == ELOOP ? MoveResult{MoveOutcome::NotAFile, error, {}} : RenameFailure(from, error);
    }
    struct stat info {};
    std::string temporary;
    int error = 0;
    struct stat existing {};
    if (Sys().Fstat(source, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        Sys().Close(source);
        return {MoveOutcome::NotAFile, 0, {}};
    } else if (Sys().Lstat(to.c_str(), &existing) == 0 && !IsStaleReservation(to)) {
        // A taken name fails before the copy, not after it; the final step still refuses to
        // replace whatever appears meanwhile.
        Sys().Close(source);
        return {MoveOutcome::TargetExists, EEXIST, {}};
    } else {
        error = CopyToTemporary(source, info, from, to, temporary);
    }
    Sys().Close(source);
    if (error == StoppedCopy) {
        return {MoveOutcome::Interrupted, 0, {}};
    }
    if (error == NoFreeTemporaryName) {
        return {MoveOutcome::NoTemporaryName, EEXIST, {}};
    }
    if (error != 0) {
        return FailureOf(error);
    }
    int renamed = RenameNoReplace(temporary.c_str(), to.c_str());
    if (renamed == EEXIST && IsStaleReservation(to)) {
        renamed = RenameOntoStaleReservation(temporary.c_str(), to.c_str());
    }
    if (renamed != 0) {
        Sys().Unlink(temporary.c_str());
        return FailureOf(renamed);
    }
    // The copy is whole and flushed under its new name; a folder the user may not open (a shared
    // drop box, mode 1733) leaves only that name's durability unknown, which is no reason to undo
    // the move. Any other failure to flush (an I/O error) leaves the copy not known to be on the
    // disk: it goes, and the source stays.
    if (const int flushed = posix::FlushFolder(ContainingFolder(to)); flushed != 0 && flushed != EACCES) {
        Sys().Unlink(to.c_str());  // our own copy; the source is still whole
        return FailureOf(flushed);
    }
    // Only the file that was copied is removed: a new version saved under its name meanwhile
    // stays, and so does the copy.
    if (!StillTheCopiedFile(from, info)) {
        return {MoveOutcome::SourceChanged, 0, {}};
    }
    // When the source can't be removed the user keeps both files.
    if (Sys().Unlink(from.c_str()) != 0) {
        return {MoveOutcome::BothKept, errno, {}};
    }
    return Success();
}

bool HasZeroByte(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

bool IsStaleReservation(const std::string& path) noexcept
{
    try {
        // Only a small regular file is opened: never a device or a FIFO that happens to be there.
        // And only one of the running user's own: another user's file in a folder open to all may
        // say anything.
        struct stat entry {};
        if (Sys().Lstat(path.c_str(), &entry) != 0 || !CouldBeOwnReservation(entry)) {
            return false;
        }
        const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        struct stat info {};
        std::string text;
        if (Sys().Fstat(fd, &info) == 0 && CouldBeOwnReservation(info)) {
            text.resize(static_cast<std::size_t>(info.st_size));
            const ssize_t got = Sys().Pread(fd, text.data(), text.size(), 0);
            text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        Sys().Close(fd);
        return IsStaleReservationText(text);
    } catch (...) {
        return false;
    }
}

MoveResult MoveFileNoReplace(const std::string& from, const std::string& to) noexcept
{
    // A zero byte would end the name early at the system call and move the file somewhere else.
    if (HasZeroByte(from) || HasZeroByte(to)) {
        return {MoveOutcome::InvalidName, EINVAL, {}};
    }
    try {
        const int error = RenameNoReplace(from.c_str(), to.c_str());
        switch (error) {
        case 0:
            return Success();
        case EEXIST:
            return MoveOntoTakenName(from, to);
        case EXDEV:
            return MoveAcrossFileSystems(from, to);
        default:
            return RenameFailure(from, error);
        }
    } catch (...) {
        return {MoveOutcome::Failed, ENOMEM, {}};  // out of memory: the move counts as failed
    }
}

}  // namespace sonikor::platform
