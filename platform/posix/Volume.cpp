/*
 * Finds out what file system a folder lies on and what it allows: its type, naming rules, longest
 * name, free space and device. LookUpVolume takes the device number from stat and the limits and
 * flags from statfs, then MountType searches the mount table for that device. Only when this gives
 * no type does NameOfMagic turn the number from statfs into a name. The name has to be settled
 * first, because the rules, case and ASCII answers are derived from it.
 */
#include "platform/Volume.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

// Names of the types that mountinfo can't be asked about, by the magic number statfs gives.
struct Magic {
    unsigned long Type;
    const char* Name;
};
constexpr Magic Magics[] = {
    {0xEF53, "ext4"},       {0x58465342, "xfs"},   {0x9123683E, "btrfs"},  {0x01021994, "tmpfs"},
    {0x4d44, "vfat"},       {0x2011BAB0, "exfat"}, {0x5346544e, "ntfs"},   {0xFF534D42, "cifs"},
    {0xFE534D42, "smb3"},   {0x517B, "smbfs"},     {0x9660, "iso9660"},    {0x15013346, "udf"},
    {0x6969, "nfs"},        {0x65735546, "fuse"},  {0xF2F52010, "f2fs"},   {0x794c7630, "overlay"},
};

std::string NameOfMagic(unsigned long type)
{
    for (const Magic& magic : Magics) {
        if (magic.Type == type) {
            return magic.Name;
        }
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = "type 0x";
    // Leading zeros are skipped but the last digit is always kept: 0x1234 becomes "type 0x1234"
    // and 0 becomes "type 0x0". Only the low 32 bits are shown.
    bool digits = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const unsigned digit = (type >> shift) & 0xF;
        if (digit != 0 || digits || shift == 0) {
            name.push_back(hex[digit]);
            digits = true;
        }
    }
    return name;
}

std::string ReadSmallFile(const char* path)
{
    std::string content;
    const int fd = Sys().Open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return content;
    }
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = RetryInterrupted([&] { return Sys().Read(fd, buffer, sizeof buffer); });
        // Zero is the end of the file and a negative result an error; both end the loop, so after
        // a failed read the caller gets what came before it.
        if (got <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    Sys().Close(fd);
    return content;
}

// The type of the mount of device in /proc/self/mountinfo ("ext4", "fuse.fusefat"), or empty.
// A line: ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPEROPTIONS.
std::string MountType(dev_t device)
{
    const std::string mountinfo = ReadSmallFile("/proc/self/mountinfo");
    // The spaces on both sides make the match exact: " 8:1 " fits neither 8:17 nor 18:1.
    const std::string wanted = " " + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + " ";
    std::string type;
    std::size_t line = 0;
    while (line < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', line);
        if (end == std::string::npos) {
            end = mountinfo.size();
        }
        const std::string_view text(mountinfo.data() + line, end - line);
        const std::size_t id = text.find(' ');
        const std::size_t parent = id == std::string_view::npos ? id : text.find(' ', id + 1);
        const std::size_t separator = text.find(" - ");
        // In "36 25 8:1 / / rw - ext4 /dev/sda1 rw" parent is 5, the space before 8:1, and the
        // type starts three characters after the separator's first space. A line without these
        // parts is skipped.
        if (parent != std::string_view::npos && separator != std::string_view::npos &&
            text.substr(parent, wanted.size()) == wanted) {
            const std::string_view rest = text.substr(separator + 3);
            type = std::string(rest.substr(0, rest.find(' ')));  // the last such mount is the one on top
        }
        line = end + 1;
    }
    return type;
}

}  // namespace

bool LookUpVolume(const std::string& folder, VolumeInfo& volume) noexcept
{
    try {
        struct stat info {};
        struct statfs fs {};
        if (Sys().Stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || Sys().Statfs(folder.c_str(), &fs) != 0) {
            return false;
        }
        // Until here a failure leaves the caller's volume as it was; an exception further down
        // returns false with it partly filled.
        volume = {};
        volume.Name = MountType(info.st_dev);
        if (volume.Name.empty()) {
            volume.Name = NameOfMagic(static_cast<unsigned long>(fs.f_type));
        }
        volume.Rules = RulesOfFileSystem(volume.Name);
        volume.IgnoresCase = FileSystemIgnoresCase(volume.Name);
        volume.AsciiOnly = FileSystemTakesAsciiOnly(volume.Name);
        // A file system that reports no name length gets 255.
        volume.NameMax = fs.f_namelen > 0 ? static_cast<std::uint64_t>(fs.f_namelen) : 255;
        volume.ReadOnly = (fs.f_flags & ST_RDONLY) != 0;
        volume.BlockSize = fs.f_frsize > 0 ? static_cast<std::uint64_t>(fs.f_frsize) : 1;
        // Root may use the blocks kept back for it.
        const auto blocks = static_cast<std::uint64_t>(::geteuid() == 0 ? fs.f_bfree : fs.f_bavail);
        // 1000 free blocks of 4096 bytes give 4096000.
        volume.FreeBytes = blocks * volume.BlockSize;
        volume.Device = static_cast<std::uint64_t>(info.st_dev);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
