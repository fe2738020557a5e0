#include "platform/UserFolders.h"

#include <windows.h>

#include <cstdlib>

#include "platform/Path.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {

// A Windows program keeps its settings beside itself.
std::string UserConfigFolder() { return {}; }

std::string UserStateFolder()
{
    try {
        const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
        return local && *local ? win32::Narrow(local) : std::string();
    } catch (...) {
        return {};
    }
}

bool IsWritableFolder(const std::string& folder) noexcept
{
    try {
        if (folder.empty()) {
            return false;
        }
        // The rights come from access lists that only a real attempt reads right: a file made
        // and removed again at once.
        std::wstring path;
        win32::Handle probe(win32::CreateTemporary(win32::Widen(WithSeparator(folder)), path));
        if (!probe.IsValid()) {
            return false;
        }
        probe.Close();
        Sys().DeleteFileW(path.c_str());
        return true;
    } catch (...) {
        return false;
    }
}

bool IsSameFolder(const std::string& a, const std::string& b) noexcept
{
    try {
        win32::FileId idA;
        win32::FileId idB;
        DWORD attributes = 0;
        return !a.empty() && !b.empty() && win32::IdentityOf(win32::Widen(a), false, idA, &attributes) &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && win32::IdentityOf(win32::Widen(b), false, idB) &&
               idA == idB;
    } catch (...) {
        return false;
    }
}

bool CreatePrivateFolders(const std::string& folder) noexcept
{
    try {
        // Each folder below the root from the top down, with the rights it inherits from the
        // folder above; one that exists is left as it is.
        const std::size_t root = RootLength(folder);
        for (std::size_t i = root; i <= folder.size(); ++i) {
            if (i == folder.size() || IsPathSeparator(folder[i])) {
                const std::string part = folder.substr(0, i);
                if (part.size() > root && !IsPathSeparator(part.back())) {
                    Sys().CreateDirectoryW(win32::Widen(part).c_str(), nullptr);
                }
            }
        }
        const DWORD attributes = Sys().GetFileAttributesW(win32::Widen(folder).c_str());
        return !folder.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
