#include "platform/FileSystem.h"

#include <windows.h>

#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace win32 {

bool IdentityOf(const std::wstring& path, bool noFollow, FileId& id, DWORD* attributes) noexcept
{
    // No access asked: only the identity is wanted, so any file can be opened. Backup semantics
    // open folders too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0u);
    Handle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!file.IsValid() || !::GetFileInformationByHandle(file.Get(), &info)) {
        return false;
    }
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    if (attributes) {
        *attributes = info.dwFileAttributes;
    }
    return true;
}

}  // namespace win32

namespace {

bool IsDot(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

// The attributes of what path names with links followed; false when it doesn't exist.
bool FollowedAttributes(const std::string& path, DWORD& attributes) noexcept
{
    try {
        const std::wstring wide = win32::Widen(path);
        attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return false;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            return true;
        }
        // A link or junction: what it leads to counts, and a dangling one names nothing.
        win32::FileId id;
        return win32::IdentityOf(wide, false, id, &attributes);
    } catch (...) {
        return false;
    }
}

}  // namespace

// The system does the listing: its order (by name on NTFS, by creation on FAT) and its attribute
// bits as they are. The system's own mask matching would also match the 8.3 short names ("*.mp3"
// finds "a.mp3x"), so every name is asked for and matched here against the long name only.
std::vector<DirEntry> ListFolder(const std::string& folder, std::string_view mask, FileReadOnly)
{
    std::vector<DirEntry> entries;
    if (folder.empty()) {
        return entries;
    }
    std::wstring pattern = win32::Widen(folder);
    if (pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern.push_back(L'\\');
    }
    pattern.push_back(L'*');
    WIN32_FIND_DATAW data {};
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return entries;
    }
    const TMask compiled(mask);
    do {
        if (IsDot(data.cFileName)) {
            continue;
        }
        std::string name = win32::Narrow(data.cFileName);
        if (compiled.Matches(name)) {
            entries.push_back({std::move(name), data.dwFileAttributes});
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return entries;
}

bool IsExistingFolder(const std::string& path) noexcept
{
    DWORD attributes = 0;
    return FollowedAttributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFile(const std::string& path) noexcept
{
    DWORD attributes = 0;
    return FollowedAttributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace sonikor::platform
