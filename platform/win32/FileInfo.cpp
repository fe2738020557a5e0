/*
 * Tells what a path names, its identity and its size, and whether it can be read. LookUpEntry and
 * LookUpTarget share LookUp and differ only in whether a link is described itself or followed.
 * LookUp reads the attributes by name first, then asks IdentityOf for the file's identity, and
 * turns both into one EntryInfo. Exceptions don't leave these functions.
 */
#include "platform/FileInfo.h"

#include <windows.h>

#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

EntryInfo LookUp(const std::string& path, bool noFollow) noexcept
{
    try {
        const std::wstring wide = win32::Widen(path);
        WIN32_FILE_ATTRIBUTE_DATA data {};
        if (!Sys().GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
            // Only a refused access counts as unreachable; every other error is reported as
            // missing.
            return {::GetLastError() == ERROR_ACCESS_DENIED ? EntryType::Unreachable : EntryType::Missing, {}, 0, 0};
        }
        EntryInfo entry;
        // The attributes read by name are those of the link itself, not of what it leads to, so
        // this holds in both modes.
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        win32::FileId id;
        DWORD attributes = data.dwFileAttributes;
        if (!win32::IdentityOf(wide, noFollow, id, &attributes)) {
            // A link that leads nowhere when followed; anything else that can't be opened is there.
            return {link && !noFollow ? EntryType::Missing : EntryType::Other, {}, 0, 0};
        }
        if (link && noFollow) {
            entry.Type = EntryType::Link;
        } else {
            entry.Type = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::Folder : EntryType::File;
        }
        // The two halves of the index form one 64-bit number: high 1 and low 2 give 0x100000002.
        entry.Id = {id.Volume, (static_cast<std::uint64_t>(id.IndexHigh) << 32) | id.IndexLow};
        // Links and folders get no size here.
        if (entry.Type == EntryType::File) {
            if (link) {
                // The size of what the link leads to.
                win32::Handle file(Sys().CreateFileW(wide.c_str(), 0,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
                LARGE_INTEGER size {};
                if (file.IsValid() && Sys().GetFileSizeEx(file.Get(), &size)) {
                    entry.Size = static_cast<std::uint64_t>(size.QuadPart);
                }
            } else {
                // Without a link in between, the size read by name is already the file's own, and
                // a second open is saved.
                entry.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            }
        }
        return entry;
    } catch (...) {
        return {};
    }
}

}  // namespace

EntryInfo LookUpEntry(const std::string& path) noexcept { return LookUp(path, true); }
EntryInfo LookUpTarget(const std::string& path) noexcept { return LookUp(path, false); }

// Only the type is looked up; the other three values are the same for every path.
EntryOwner OwnerOf(const std::string& path) noexcept { return {LookUp(path, true).Type, true, false, false}; }

bool MayRead(const std::string& path) noexcept
{
    try {
        // A real attempt to open is the test. It also fails for a file that another program holds
        // without sharing reads, and for a folder, which would need FILE_FLAG_BACKUP_SEMANTICS.
        win32::Handle file(Sys().CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        return file.IsValid();
    } catch (...) {
        return false;
    }
}

// The access lists are read right only by a real attempt, which a forecast never makes.
bool MayChangeEntries(const std::string&) noexcept { return true; }

}  // namespace sonikor::platform
