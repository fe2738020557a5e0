#pragma once

#include <cstdint>
#include <string>

// The file system a folder lies on, as far as a move into it cares: which names it takes, whether
// it can be written, and how much room it has left.
namespace sonikor::platform {

// Whose naming rules the file system keeps. Windows: the FAT, exFAT, NTFS and SMB families, with
// the characters, endings and device names that Windows refuses, and names of at most 255 UTF-16
// units; Posix: any byte but "/" and the zero byte.
enum class NameRules { Posix, Windows };

struct VolumeInfo {
    // The type as the system names it: "ext4", "tmpfs", "vfat", "exfat", "ntfs3", "cifs", and for
    // FUSE the type with its subtype ("fuse.fusefat", "fuse.exfat", "fuseblk" for ntfs-3g).
    std::string Name;
    NameRules Rules = NameRules::Posix;
    std::uint64_t NameMax = 255;  // the longest name, in bytes
    bool ReadOnly = false;        // mounted read-only (iso9660 and udf usually are)
    bool IgnoresCase = false;     // names that differ only in letter case are one name
    bool AsciiOnly = false;       // the driver takes no character beyond ASCII (fusefat)
    std::uint64_t FreeBytes = 0;  // what the running user may still write
    std::uint64_t BlockSize = 1;  // files take room in whole blocks of this size
    std::uint64_t Device = 0;     // as in the FileIdentity of every file on it
};

// What folder lies on; false when it can't be told (the folder is missing).
bool LookUpVolume(const std::string& folder, VolumeInfo& volume) noexcept;

// The rules and case behaviour of a file system type by its name (as VolumeInfo::Name has it).
NameRules RulesOfFileSystem(const std::string& name) noexcept;
bool FileSystemIgnoresCase(const std::string& name) noexcept;
bool FileSystemTakesAsciiOnly(const std::string& name) noexcept;

}  // namespace sonikor::platform
