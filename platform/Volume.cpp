#include "platform/Volume.h"

#include <string_view>

#include "platform/Ascii.h"

namespace sonikor::platform {
namespace {

// The type without a FUSE prefix ("fuse.fusefat" is fusefat), lower-cased (Windows says "FAT32").
std::string BaseName(std::string_view name)
{
    for (const std::string_view prefix : {std::string_view("fuse."), std::string_view("fuseblk.")}) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    std::string base(name);
    for (char& c : base) {
        c = AsciiLower(c);
    }
    return base;
}

bool OneOf(const std::string& base, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        if (base == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

NameRules RulesOfFileSystem(const std::string& name) noexcept
{
    try {
        // A FUSE mount of a block device without a subtype is ntfs-3g or an exFAT driver.
        const std::string base = BaseName(name);
        return OneOf(base, {"vfat", "msdos", "fat", "fat12", "fat16", "fat32", "exfat", "ntfs", "ntfs3", "ntfs-3g",
                            "cifs", "smb3", "smbfs", "smb", "fusefat", "exfat-fuse", "fuseblk", "refs"})
                   ? NameRules::Windows
                   : NameRules::Posix;
    } catch (...) {
        return NameRules::Posix;
    }
}

bool FileSystemIgnoresCase(const std::string& name) noexcept
{
    try {
        // NTFS keeps letter case apart under Linux; the FAT family and SMB shares don't.
        return OneOf(BaseName(name), {"vfat", "msdos", "fat", "fat12", "fat16", "fat32", "exfat", "fusefat",
                                      "exfat-fuse", "cifs", "smb3", "smbfs", "smb"});
    } catch (...) {
        return false;
    }
}

bool FileSystemTakesAsciiOnly(const std::string& name) noexcept
{
    try {
        // fusefat refuses every name with a byte beyond ASCII (EPERM), whatever its encoding.
        return BaseName(name) == "fusefat";
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
