/*
 * Stamps the entry a path names by opening it, querying the handle and passing the result to
 * StampOf.
 */
#include "platform/FileStamp.h"

#include <windows.h>

#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {

bool ReadFileStamp(const std::string& path, FileStamp& stamp) noexcept
{
    try {
        // The reparse flag stamps a link itself, not its target; sharing everything, delete
        // included, leaves other programs free to use the file.
        win32::Handle file(Sys().CreateFileW(win32::Widen(path).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                             nullptr));
        BY_HANDLE_FILE_INFORMATION info {};
        if (!file.IsValid() || !Sys().GetFileInformationByHandle(file.Get(), &info)) {
            return false;
        }
        // Reached only on success, so a failure leaves the caller's stamp untouched.
        stamp = win32::StampOf(info);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
