#include "platform/Move.h"

#include <windows.h>

#include <memory>

#include "platform/Interrupt.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

// MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses an existing target atomically, and
// without MOVEFILE_COPY_ALLOWED it never copies: the copy below is ours, so it is safe.
constexpr DWORD NoReplace = 0;

struct Paths {
    std::string From;
    std::string To;
    std::wstring WideFrom;
    std::wstring WideTo;
    IMoveSteps* Steps = nullptr;
};

MoveResult Success() { return {MoveOutcome::Moved, 0, {}}; }

MoveResult FailureOf(DWORD error)
{
    const int code = static_cast<int>(error);
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return {MoveOutcome::TargetExists, code, {}};
    case ERROR_FILE_NOT_FOUND:
        return {MoveOutcome::SourceMissing, code, {}};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return {MoveOutcome::TargetFolderMissing, code, {}};
    case ERROR_FILENAME_EXCED_RANGE:
        return {MoveOutcome::NameTooLong, code, {}};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return {MoveOutcome::PermissionDenied, code, {}};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {MoveOutcome::NoSpace, code, {}};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return {MoveOutcome::InvalidName, code, {}};
    default:
        return {MoveOutcome::Failed, code, {}};
    }
}

// A path that isn't there after a failed step: the source when it is gone, else the new path's
// folder.
MoveResult Failure(const Paths& paths, DWORD error)
{
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
        const DWORD attributes = Sys().GetFileAttributesW(paths.WideFrom.c_str());
        return attributes == INVALID_FILE_ATTRIBUTES ? MoveResult{MoveOutcome::SourceMissing, static_cast<int>(error), {}}
                                                     : MoveResult{MoveOutcome::TargetFolderMissing, static_cast<int>(error), {}};
    }
    return FailureOf(error);
}

bool SameFolder(const std::string& a, const std::string& b)
{
    win32::FileId folderA;
    win32::FileId folderB;
    return win32::IdentityOf(win32::Widen(ContainingFolder(a)), false, folderA) &&
           win32::IdentityOf(win32::Widen(ContainingFolder(b)), false, folderB) && folderA == folderB;
}

// A case-insensitive file system sees the new name as taken by the file itself: step aside to a
// temporary name a user recognises, then take the new one, both without replacing.
MoveResult ChangeLetterCase(const Paths& paths)
{
    const std::string folderPrefix(FolderPart(paths.From));
    for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
        const std::string temporary =
            folderPrefix + TemporaryMoveName(NamePart(paths.From), Extension(paths.To), MoveMarker, attempt);
        const std::wstring wideTemporary = win32::Widen(temporary);
        TellStep(paths.Steps, MoveStep::Aside, temporary);
        if (!Sys().MoveFileExW(paths.WideFrom.c_str(), wideTemporary.c_str(), NoReplace)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
                continue;
            }
            return Failure(paths, error);
        }
        if (Sys().MoveFileExW(wideTemporary.c_str(), paths.WideTo.c_str(), NoReplace)) {
            return Success();
        }
        const DWORD error = ::GetLastError();
        if (!Sys().MoveFileExW(wideTemporary.c_str(), paths.WideFrom.c_str(), NoReplace)) {
            // Whole, but under the temporary name: the user must be told where.
            return {MoveOutcome::UnderTemporaryName, static_cast<int>(::GetLastError()), temporary};
        }
        return FailureOf(error);
    }
    return {MoveOutcome::NoTemporaryName, ERROR_FILE_EXISTS, {}};
}

// Whether the target names the source file itself; then the move is its own path (nothing to
// do) or a change of letter case only, else it is a failure like any taken name.
enum class OwnName { No, SamePath, CaseOnly, Taken };

OwnName ClassifyTarget(const Paths& paths)
{
    win32::FileId source;
    win32::FileId target;
    // The target first: it is usually missing, which settles it with one call.
    if (!win32::IdentityOf(paths.WideTo, true, target) || !win32::IdentityOf(paths.WideFrom, true, source)) {
        return OwnName::No;
    }
    if (!(source == target) || !SameFolder(paths.From, paths.To)) {
        return OwnName::Taken;
    }
    if (NamePart(paths.From) == NamePart(paths.To)) {
        return OwnName::SamePath;
    }
    // Another name of the same file (a hard link) is a taken name, not a case change.
    return EqualsIgnoreCase(NamePart(paths.From), NamePart(paths.To)) ? OwnName::CaseOnly : OwnName::Taken;
}

// The copy's own failure when a stop was requested; no system error has this number.
constexpr DWORD StoppedCopy = 0xFFFFFFFF;

// 0, StoppedCopy or the error of the failed step; a read error is never taken for the end of the
// file.
DWORD CopyContents(HANDLE source, HANDLE target)
{
    constexpr DWORD ChunkSize = 128 * 1024;
    const std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    for (;;) {
        if (StopRequested()) {
            return StoppedCopy;
        }
        DWORD got = 0;
        if (!Sys().ReadFile(source, chunk.get(), ChunkSize, &got, nullptr)) {
            return ::GetLastError();
        }
        if (got == 0) {
            return 0;
        }
        if (const DWORD error = win32::WriteAll(target, std::string_view(chunk.get(), got))) {
            return error;
        }
    }
}

// Creates the copy's temporary file beside the new name, one that nobody else has (CREATE_NEW).
HANDLE CreateCopyTemporary(const Paths& paths, std::wstring& temporary)
{
    const std::string folderPrefix(FolderPart(paths.To));
    for (int attempt = 0; attempt < TemporaryMoveNameAttempts; ++attempt) {
        const std::string name = folderPrefix + TemporaryMoveName(NamePart(paths.From), Extension(paths.To), CopyMarker, attempt);
        TellStep(paths.Steps, MoveStep::CopyTemporary, name);
        temporary = win32::Widen(name);
        const HANDLE file =
            Sys().CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = ::GetLastError();
        if (file != INVALID_HANDLE_VALUE || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
            return file;
        }
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Whether the name From still is the file that was opened and copied, unchanged.
bool StillTheCopiedFile(const Paths& paths, const BY_HANDLE_FILE_INFORMATION& copied)
{
    win32::Handle file(Sys().CreateFileW(paths.WideFrom.c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION now {};
    return file.IsValid() && Sys().GetFileInformationByHandle(file.Get(), &now) &&
           now.dwVolumeSerialNumber == copied.dwVolumeSerialNumber && now.nFileIndexHigh == copied.nFileIndexHigh &&
           now.nFileIndexLow == copied.nFileIndexLow && now.nFileSizeHigh == copied.nFileSizeHigh &&
           now.nFileSizeLow == copied.nFileSizeLow &&
           ::CompareFileTime(&now.ftLastWriteTime, &copied.ftLastWriteTime) == 0;
}

// Another volume: copy into a new temporary file in the target folder, flush it, give it the
// name without replacing, and only then delete the source, if its name still is that file.
MoveResult MoveAcrossVolumes(const Paths& paths)
{
    // Shared for reading only: while it is open nobody writes, renames or replaces the source.
    win32::Handle source(Sys().CreateFileW(paths.WideFrom.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.IsValid()) {
        return Failure(paths, ::GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (Sys().GetFileType(source.Get()) != FILE_TYPE_DISK || !Sys().GetFileInformationByHandle(source.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {MoveOutcome::NotAFile, 0, {}};
    }
    std::wstring temporary;
    win32::Handle target(CreateCopyTemporary(paths, temporary));
    if (!target.IsValid()) {
        // Every temporary name taken is not the new name taken.
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS ? MoveResult{MoveOutcome::NoTemporaryName, static_cast<int>(error), {}}
                                          : FailureOf(error);
    }
    DWORD error = CopyContents(source.Get(), target.Get());
    if (error == 0) {
        Sys().SetFileTime(target.Get(), &info.ftCreationTime, &info.ftLastAccessTime, &info.ftLastWriteTime);
        if (!Sys().FlushFileBuffers(target.Get())) {
            error = ::GetLastError();
        }
    }
    if (error == 0) {
        BY_HANDLE_FILE_INFORMATION made {};
        FileStamp stamp;
        if (Sys().GetFileInformationByHandle(target.Get(), &made)) {
            stamp = win32::StampOf(made);
        }
        TellStep(paths.Steps, MoveStep::NameCopy, paths.To, &stamp);
    }
    if (!target.Close() && error == 0) {
        error = ::GetLastError();
    }
    if (error == 0 && !Sys().MoveFileExW(temporary.c_str(), paths.WideTo.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
    }
    if (error != 0) {
        Sys().DeleteFileW(temporary.c_str());
        return error == StoppedCopy ? MoveResult{MoveOutcome::Interrupted, 0, {}} : FailureOf(error);
    }
    // The copy keeps the attribute bits where the target can hold them.
    constexpr DWORD Kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    if ((info.dwFileAttributes & Kept) != 0) {
        Sys().SetFileAttributesW(paths.WideTo.c_str(), info.dwFileAttributes & Kept);
    }
    source.Close();
    if (!StillTheCopiedFile(paths, info)) {
        return {MoveOutcome::SourceChanged, 0, {}};
    }
    // When the source can't be deleted the user keeps both files.
    if (!Sys().DeleteFileW(paths.WideFrom.c_str())) {
        return {MoveOutcome::BothKept, static_cast<int>(::GetLastError()), {}};
    }
    return Success();
}

bool HasZeroByte(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

// A reservation is never made here: every rename refuses to replace by itself.
bool IsStaleReservation(const std::string&) noexcept { return false; }
bool IsReservation(const std::string&) noexcept { return false; }

MoveResult MoveFileNoReplace(const std::string& from, const std::string& to, IMoveSteps* steps) noexcept
{
    // A zero byte would end the name early at the system call and move the file somewhere else.
    if (HasZeroByte(from) || HasZeroByte(to)) {
        return {MoveOutcome::InvalidName, ERROR_INVALID_NAME, {}};
    }
    try {
        const Paths paths{from, to, win32::Widen(from), win32::Widen(to), steps};
        // Before the move itself: Windows would carry out a case-only rename in one step, and wine
        // reports it done while keeping the old name.
        switch (ClassifyTarget(paths)) {
        case OwnName::SamePath:
            return Success();
        case OwnName::CaseOnly:
            return ChangeLetterCase(paths);
        case OwnName::Taken:
            return {MoveOutcome::TargetExists, ERROR_ALREADY_EXISTS, {}};
        case OwnName::No:
            break;
        }
        if (Sys().MoveFileExW(paths.WideFrom.c_str(), paths.WideTo.c_str(), NoReplace)) {
            return Success();
        }
        const DWORD error = ::GetLastError();
        return error == ERROR_NOT_SAME_DEVICE ? MoveAcrossVolumes(paths) : Failure(paths, error);
    } catch (...) {
        return {MoveOutcome::Failed, ERROR_NOT_ENOUGH_MEMORY, {}};  // the move counts as failed
    }
}

}  // namespace sonikor::platform
