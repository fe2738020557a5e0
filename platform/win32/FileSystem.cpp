#include "platform/FileSystem.h"

#include <windows.h>

#include "platform/Mask.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace win32 {

bool IdentityOf(const std::wstring& path, bool noFollow, FileId& id, DWORD* attributes) noexcept
{
    // No access asked: only the identity is wanted, so any file can be opened. Backup semantics
    // open folders too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0u);
    Handle file(Sys().CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!file.IsValid() || !Sys().GetFileInformationByHandle(file.Get(), &info)) {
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
        attributes = Sys().GetFileAttributesW(wide.c_str());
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
    const HANDLE find = Sys().FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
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
    } while (Sys().FindNextFileW(find, &data));
    Sys().FindClose(find);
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

std::string ExecutablePath()
{
    // The result doesn't say whether it was cut short, so grow until it leaves room.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = Sys().GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return win32::Narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentFolder()
{
    const DWORD needed = Sys().GetCurrentDirectoryW(0, nullptr);
    std::wstring buffer(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : Sys().GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed) {
        return ".";
    }
    buffer.resize(length);
    return win32::Narrow(buffer);
}

std::string SystemErrorText(int error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    // The system's texts end with a full stop and a line break.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' ||
                                message.back() == L' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : win32::Narrow(message);
}

}  // namespace sonikor::platform
