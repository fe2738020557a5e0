#include "platform/Move.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/stat.h>

#include "platform/Interrupt.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Process.h"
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

std::string ReservationText()
{
    const ProcessMark self = ThisProcess();
    return std::string(ReservationHeader) + "boot " + self.Boot + "\npid " + std::to_string(self.Pid) + "\n";
}

// Whether text is a reservation, with who made it.
bool ParseReservation(std::string_view text, ProcessMark& maker)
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
    std::uint64_t pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid == 0) {
        return false;
    }
    maker = {std::string(boot), pid};
    return true;
}

// A small regular file: what a reservation can be.
bool CouldBeReservation(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_size > 0 && static_cast<std::size_t>(info.st_size) <= ReservationMaxSize;
}

// The text of a small regular file at path, for telling a reservation by it, and whether it is
// the running user's: never a device or a FIFO that happens to be there is opened, nor anything
// through a link. Empty for anything else.
std::string SmallFileText(const std::string& path, bool& usersOwn)
{
    struct stat entry {};
    if (Sys().Lstat(path.c_str(), &entry) != 0 || !CouldBeReservation(entry)) {
        return {};
    }
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    std::string text;
    if (Sys().Fstat(fd, &info) == 0 && CouldBeReservation(info)) {
        text.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t got = Sys().Pread(fd, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        usersOwn = info.st_uid == Sys().Geteuid();
    }
    Sys().Close(fd);
    return text;
}

// Reserves the new name with an exclusive create and renames onto the reservation: for file
// systems that refuse both the no-replace flag and hard links.
int RenameOntoReservation(const std::string& from, const std::string& to, IMoveSteps* steps)
{
    TellStep(steps, MoveStep::Reservation, to);
    const int fd = Sys().Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    // Should the process be killed before the rename, this is how the next move knows the file.
    // A full disk leaves it empty, which costs nothing but that knowledge.
    posix::WriteAll(fd, ReservationText());
    Sys().Close(fd);
    if (Sys().Rename(from.c_str(), to.c_str()) == 0) {
        return 0;
    }
    const int error = errno;
    Sys().Unlink(to.c_str());
    return error;
}

// Renames without ever replacing; 0 or the errno of the failure (EEXIST: the name is taken).
int RenameNoReplace(const std::string& from, const std::string& to, IMoveSteps* steps)
{
    if (Sys().Renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // The file system refuses the flag (NFS, FUSE): a hard link fails on an existing name too.
    if (Sys().Link(from.c_str(), to.c_str()) == 0) {
        if (Sys().Unlink(from.c_str()) == 0) {
            return 0;
        }
        error = errno;
        Sys().Unlink(to.c_str());
        return error;
    }
    error = errno;
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) {
        return error;
    }
    return RenameOntoReservation(from, to, steps);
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
MoveResult ChangeLetterCase(const std::string& from, const std::string& to, IMoveSteps* steps)
{
    for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
        const std::string temporary =
            std::string(FolderPart(from)) + TemporaryMoveName(NamePart(from), Extension(to), MoveMarker, attempt);
        TellStep(steps, MoveStep::Aside, temporary);
        int aside = RenameNoReplace(from, temporary, steps);
        if (aside == EEXIST && IsStaleReservation(temporary)) {
            // Left by a move killed at this very step: taken over, not stepped around for good.
            aside = RenameOntoStaleReservation(from.c_str(), temporary.c_str());
        }
        if (aside == EEXIST) {
            continue;
        }
        if (aside != 0) {
            return RenameFailure(from, aside);
        }
        const int error = RenameNoReplace(temporary, to, steps);
        if (error == 0) {
            return Success();
        }
        const int back = RenameNoReplace(temporary, from, steps);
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
MoveResult MoveOntoTakenName(const std::string& from, const std::string& to, IMoveSteps* steps)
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
    return EqualsIgnoreCase(NamePart(from), NamePart(to)) ? ChangeLetterCase(from, to, steps) : taken;
}

// The copy's own failures, not errnos, so never ones the system gives: a stop was requested,
// every temporary name was taken, or the source was written to while it was copied.
constexpr int StoppedCopy = -1;
constexpr int NoFreeTemporaryName = -2;
constexpr int SourceChangedUnderCopy = -3;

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

// The copy being made in the target's folder: a file without a name where the file system has
// them, which nobody sees before it is whole and which a kill leaves nothing of; else a file
// under a temporary name.
struct CopyFile {
    int Fd = -1;
    std::string Temporary;  // empty for a file without a name
};

// Creates the copy, exclusively; false with errno set.
bool CreateCopy(const std::string& from, const std::string& to, IMoveSteps* steps, CopyFile& copy)
{
    copy.Temporary.clear();
    copy.Fd = Sys().Open(ContainingFolder(to).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (copy.Fd >= 0) {
        return true;
    }
    // FAT, exFAT and FUSE have no such files (EOPNOTSUPP), nor has a kernel before 3.11 (EISDIR),
    // and a driver may say so in words of its own: a named file is tried, whose failure, if any,
    // is the one to report (a missing folder, the rights, a full disk). It is named after the
    // file's old name, so that a leftover tells which file it was a copy of; after its new name
    // where the target refuses a name made of the old one (a FAT stick through fusefat takes
    // ASCII names only), as the new name was checked to fit the target.
    const std::string_view names[] = {NamePart(from), NamePart(to)};
    const std::size_t tries = names[0] == names[1] ? 1 : 2;
    for (std::size_t n = 0; n < tries; ++n) {
        for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
            copy.Temporary =
                std::string(FolderPart(to)) + TemporaryMoveName(names[n], Extension(to), CopyMarker, attempt);
            TellStep(steps, MoveStep::CopyTemporary, copy.Temporary);
            copy.Fd = Sys().Open(copy.Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (copy.Fd >= 0) {
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        if (errno == EEXIST) {
            break;  // every temporary name is taken: no other name would do better
        }
    }
    copy.Temporary.clear();
    return false;
}

// Closes the copy, and names it no longer when it has a temporary name.
void DiscardCopy(CopyFile& copy)
{
    if (copy.Fd >= 0) {
        Sys().Close(copy.Fd);
        copy.Fd = -1;
    }
    if (!copy.Temporary.empty()) {
        Sys().Unlink(copy.Temporary.c_str());
    }
}

// Whether the open source is as it was when the copy began: a file written to meanwhile gave the
// copy some of its old bytes and some of its new ones.
bool UnchangedSince(int source, const struct stat& before)
{
    struct stat now {};
    return Sys().Fstat(source, &now) == 0 && now.st_size == before.st_size && SameTime(now.st_mtim, before.st_mtim);
}

// Copies source into a new copy in the target's folder and flushes it; 0 with the copy open in
// copy, StoppedCopy, NoFreeTemporaryName, SourceChangedUnderCopy, or the errno of the failed step
// (nothing is then left behind).
int WriteCopy(int source, const struct stat& info, const std::string& from, const std::string& to,
              IMoveSteps* steps, CopyFile& copy)
{
    if (!CreateCopy(from, to, steps, copy)) {
        return errno == EEXIST ? NoFreeTemporaryName : errno;
    }
    int error = CopyContents(source, copy.Fd);
    if (error > 0) {
        error = CopyWriteFailure(error, copy.Fd, info, to);
    }
    if (error == 0) {
        KeepAttributes(source, copy.Fd, info);
        if (Sys().Fsync(copy.Fd) != 0) {
            error = errno;
        }
    }
    if (error == 0 && !UnchangedSince(source, info)) {
        error = SourceChangedUnderCopy;
    }
    // A named copy is renamed closed; one without a name needs its descriptor to get one.
    if (!copy.Temporary.empty()) {
        const int fd = copy.Fd;
        copy.Fd = -1;
        if (Sys().Close(fd) != 0 && error == 0) {
            error = errno;
        }
    }
    if (error != 0) {
        DiscardCopy(copy);
    }
    return error;
}

// Gives the copy without a name the name to, never replacing; 0 or the errno. Through
// /proc/self/fd as anyone may, else by the descriptor itself, which needs the right to search
// every folder (root).
int LinkCopy(int fd, const std::string& to)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (Sys().Linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    if (error == ENOENT && Sys().Linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    return error;
}

// Gives the whole copy the name to, never replacing (a reservation a killed move left there is
// taken over); 0 or the errno. The copy is closed afterwards either way.
int NameCopy(CopyFile& copy, const std::string& to, IMoveSteps* steps)
{
    if (copy.Temporary.empty()) {
        int error = LinkCopy(copy.Fd, to);
        if (Sys().Close(copy.Fd) != 0 && error == 0) {
            error = errno;
            Sys().Unlink(to.c_str());  // our own copy, not known to be whole on the disk
        }
        copy.Fd = -1;
        return error;
    }
    int renamed = RenameNoReplace(copy.Temporary, to, steps);
    if (renamed == EEXIST && IsStaleReservation(to)) {
        renamed = RenameOntoStaleReservation(copy.Temporary.c_str(), to.c_str());
    }
    if (renamed != 0) {
        Sys().Unlink(copy.Temporary.c_str());
    }
    return renamed;
}

// Whether the name from still is the file that was opened and copied: the same file, of the same
// size, unchanged since. Another program may have saved a new version under that name meanwhile.
bool StillTheCopiedFile(const std::string& from, const struct stat& copied)
{
    struct stat now {};
    return Sys().Lstat(from.c_str(), &now) == 0 && posix::SameFile(now, copied) && now.st_size == copied.st_size &&
           SameTime(now.st_mtim, copied.st_mtim) && SameTime(now.st_ctim, copied.st_ctim);
}

// Whether path is the entry of the file stamp names (the same device and inode).
bool IsEntryOf(const std::string& path, const FileStamp& stamp)
{
    struct stat now {};
    return Sys().Lstat(path.c_str(), &now) == 0 && static_cast<std::uint64_t>(now.st_dev) == stamp.Device &&
           static_cast<std::uint64_t>(now.st_ino) == stamp.Inode;
}

// Another file system: copy, name the copy, flush, and only then remove the source.
MoveResult MoveAcrossFileSystems(const std::string& from, const std::string& to, IMoveSteps* steps)
{
    const int source = Sys().Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (source < 0) {
        const int error = errno;
        return error == ELOOP ? MoveResult{MoveOutcome::NotAFile, error, {}} : RenameFailure(from, error);
    }
    struct stat info {};
    CopyFile copy;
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
        error = WriteCopy(source, info, from, to, steps, copy);
    }
    Sys().Close(source);
    if (error == StoppedCopy) {
        return {MoveOutcome::Interrupted, 0, {}};
    }
    if (error == NoFreeTemporaryName) {
        return {MoveOutcome::NoTemporaryName, EEXIST, {}};
    }
    if (error == SourceChangedUnderCopy) {
        return {MoveOutcome::SourceChanged, 0, {}};
    }
    if (error != 0) {
        return FailureOf(error);
    }
    FileStamp made;
    struct stat copied {};
    if (copy.Fd >= 0 ? Sys().Fstat(copy.Fd, &copied) == 0 : Sys().Lstat(copy.Temporary.c_str(), &copied) == 0) {
        made = posix::StampOf(copied);
    }
    TellStep(steps, MoveStep::NameCopy, to, &made);
    if (const int renamed = NameCopy(copy, to, steps)) {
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
    // stays, and so does the copy, the only one left of the old version. A version written into
    // the file itself leaves the copy a stale duplicate of it: that goes.
    if (!StillTheCopiedFile(from, info)) {
        if (IsEntryOf(from, posix::StampOf(info)) && IsEntryOf(to, made)) {
            Sys().Unlink(to.c_str());
        }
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
        // Only one of the running user's own: another user's file in a folder open to all may say
        // anything.
        bool usersOwn = false;
        ProcessMark maker;
        return ParseReservation(SmallFileText(path, usersOwn), maker) && usersOwn && HasEnded(maker);
    } catch (...) {
        return false;
    }
}

bool IsReservation(const std::string& path) noexcept
{
    try {
        bool usersOwn = false;
        ProcessMark maker;
        return ParseReservation(SmallFileText(path, usersOwn), maker);
    } catch (...) {
        return false;
    }
}

MoveResult MoveFileNoReplace(const std::string& from, const std::string& to, IMoveSteps* steps) noexcept
{
    // A zero byte would end the name early at the system call and move the file somewhere else.
    if (HasZeroByte(from) || HasZeroByte(to)) {
        return {MoveOutcome::InvalidName, EINVAL, {}};
    }
    try {
        const int error = RenameNoReplace(from, to, steps);
        switch (error) {
        case 0:
            return Success();
        case EEXIST:
            return MoveOntoTakenName(from, to, steps);
        case EXDEV:
            return MoveAcrossFileSystems(from, to, steps);
        default:
            return RenameFailure(from, error);
        }
    } catch (...) {
        return {MoveOutcome::Failed, ENOMEM, {}};  // out of memory: the move counts as failed
    }
}

}  // namespace sonikor::platform
