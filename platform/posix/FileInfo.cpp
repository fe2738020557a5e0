/*
 * Answers questions about a path from its metadata, without opening the entry. The two lookups
 * share LookUp and differ only in whether a final link is followed; a failed lookup comes back as
 * an entry type rather than an error code. Ownership is read from the entry itself, and the access
 * questions go to the kernel.
 */
#include "platform/FileInfo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

EntryType TypeOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return EntryType::File;
    }
    if (S_ISDIR(mode)) {
        return EntryType::Folder;
    }
    return S_ISLNK(mode) ? EntryType::Link : EntryType::Other;
}

// Reads errno, so it must run before another call can change it. Only EACCES gives Unreachable;
// ENOTDIR, ELOOP or an I/O error count as Missing too.
EntryInfo Failure() { return {errno == EACCES ? EntryType::Unreachable : EntryType::Missing, {}, 0, 0}; }

// statx says which mount the entry is reached through; where it is missing, stat says the rest.
EntryInfo LookUp(const std::string& path, bool follow)
{
    struct statx info {};
    if (Sys().Statx(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &info) ==
        0) {
        // makedev joins the two halves into the form st_dev has, so ids from here and from the
        // stat fallback compare equal. A mount id of 0 means it isn't known.
        return {TypeOf(info.stx_mode),
                {static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)), info.stx_ino},
                info.stx_size,
                (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0};
    }
    if (errno != ENOSYS) {
        return Failure();
    }
    struct stat old {};
    if ((follow ? Sys().Stat(path.c_str(), &old) : Sys().Lstat(path.c_str(), &old)) != 0) {
        return Failure();
    }
    return {TypeOf(old.st_mode), {static_cast<std::uint64_t>(old.st_dev), static_cast<std::uint64_t>(old.st_ino)},
            static_cast<std::uint64_t>(old.st_size), 0};
}

}  // namespace

EntryInfo LookUpEntry(const std::string& path) noexcept { return LookUp(path, false); }
EntryInfo LookUpTarget(const std::string& path) noexcept { return LookUp(path, true); }

EntryOwner OwnerOf(const std::string& path) noexcept
{
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) != 0) {
        return {Failure().Type, false, false, false};
    }
    return {TypeOf(info.st_mode), info.st_uid == Sys().Geteuid(), info.st_uid == 0,
            (info.st_mode & (S_IWGRP | S_IWOTH)) != 0};
}

// AT_EACCESS has the effective user and group judged, as an open would, not the real ones.
bool MayRead(const std::string& path) noexcept
{
    return Sys().Faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

bool MayChangeEntries(const std::string& folder) noexcept
{
    // X_OK to reach the entries, W_OK to add, rename and remove them; EROFS for a read-only mount.
    return Sys().Faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace sonikor::platform
