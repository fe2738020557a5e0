#include "platform/FileSystem.h"

#include <windows.h>

#include <memory>

#include "platform/Text.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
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
};

std::string_view NameOf(const std::string& path) { return std::string_view(path).substr(win32::NameStart(path)); }

std::string FolderOf(const std::string& path)
{
    const std::size_t start = win32::NameStart(path);
    return start == 0 ? std::string(".") : path.substr(0, start);
}

bool SameFolder(const std::string& a, const std::string& b)
{
    win32::FileId folderA;
    win32::FileId folderB;
    return win32::IdentityOf(win32::Widen(FolderOf(a)), false, folderA) &&
           win32::IdentityOf(win32::Widen(FolderOf(b)), false, folderB) && folderA == folderB;
}

// A case-insensitive file system sees the new name as taken by the file itself: step aside to a
// temporary name, then take the new one, both without replacing.
bool ChangeLetterCase(const Paths& paths)
{
    const std::wstring folderPrefix = win32::Widen(std::string_view(paths.From).substr(0, win32::NameStart(paths.From)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = folderPrefix + win32::TemporaryName(L"sonikor");
        if (!::MoveFileExW(paths.WideFrom.c_str(), temporary.c_str(), NoReplace)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
                continue;
            }
            return false;
        }
        if (::MoveFileExW(temporary.c_str(), paths.WideTo.c_str(), NoReplace)) {
            return true;
        }
        ::MoveFileExW(temporary.c_str(), paths.WideFrom.c_str(), NoReplace);
        return false;
    }
    return false;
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
    if (NameOf(paths.From) == NameOf(paths.To)) {
        return OwnName::SamePath;
    }
    // Another name of the same file (a hard link) is a taken name, not a case change.
    return EqualsIgnoreCase(NameOf(paths.From), NameOf(paths.To)) ? OwnName::CaseOnly : OwnName::Taken;
}

bool CopyContents(HANDLE source, HANDLE target)
{
    constexpr DWORD ChunkSize = 128 * 1024;
    const std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(source, chunk.get(), ChunkSize, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!win32::WriteAll(target, chunk.get(), got)) {
            return false;
        }
    }
}

// Another volume: copy into a new temporary file in the target folder, flush it, give it the
// name without replacing, and only then delete the source.
bool MoveAcrossVolumes(const Paths& paths)
{
    win32::Handle source(::CreateFileW(paths.WideFrom.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!source.IsValid() || ::GetFileType(source.Get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(source.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const std::wstring folderPrefix = win32::Widen(std::string_view(paths.To).substr(0, win32::NameStart(paths.To)));
    std::wstring temporary;
    win32::Handle target(win32::CreateTemporary(folderPrefix, L"sonikor", temporary));
    if (!target.IsValid()) {
        return false;
    }
    bool ok = CopyContents(source.Get(), target.Get());
    if (ok) {
        ::SetFileTime(target.Get(), &info.ftCreationTime, &info.ftLastAccessTime, &info.ftLastWriteTime);
        ok = ::FlushFileBuffers(target.Get()) != 0;
    }
    ok = target.Close() && ok;
    source.Close();
    if (!ok || !::MoveFileExW(temporary.c_str(), paths.WideTo.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    // The copy keeps the attribute bits where the target can hold them.
    constexpr DWORD Kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    if ((info.dwFileAttributes & Kept) != 0) {
        ::SetFileAttributesW(paths.WideTo.c_str(), info.dwFileAttributes & Kept);
    }
    // When the source can't be deleted the user keeps both files, and the move counts as failed.
    return ::DeleteFileW(paths.WideFrom.c_str()) != 0;
}

}  // namespace

bool MoveFileNoReplace(const std::string& from, const std::string& to) noexcept
{
    try {
        const Paths paths{from, to, win32::Widen(from), win32::Widen(to)};
        // Before the move itself: Windows would carry out a case-only rename in one step, and wine
        // reports it done while keeping the old name.
        switch (ClassifyTarget(paths)) {
        case OwnName::SamePath:
            return true;
        case OwnName::CaseOnly:
            return ChangeLetterCase(paths);
        case OwnName::Taken:
            return false;
        case OwnName::No:
            break;
        }
        if (::MoveFileExW(paths.WideFrom.c_str(), paths.WideTo.c_str(), NoReplace)) {
            return true;
        }
        return ::GetLastError() == ERROR_NOT_SAME_DEVICE && MoveAcrossVolumes(paths);
    } catch (...) {
        return false;  // out of memory: the move counts as failed
    }
}

}  // namespace sonikor::platform
