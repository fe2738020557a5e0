#include "platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/posix/FileOps.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The home folder: $HOME when it is absolute, else the account's entry (a service started
// without an environment still has one).
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        return home;
    }
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsAbsolute(found->pw_dir)) {
        return found->pw_dir;
    }
    return {};
}

// $variable when it is an absolute path, else the folder under the home folder.
std::string XdgFolder(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    if (IsAbsolute(value)) {
        return value;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : WithSeparator(home) + underHome;
}

}  // namespace

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

bool IsWritableFolder(const std::string& folder) noexcept
{
    return !folder.empty() && IsExistingFolder(folder) && MayChangeEntries(folder);
}

bool IsSameFolder(const std::string& a, const std::string& b) noexcept
{
    struct stat infoA{};
    struct stat infoB{};
    return !a.empty() && !b.empty() && Sys().Stat(a.c_str(), &infoA) == 0 &&
           Sys().Stat(b.c_str(), &infoB) == 0 &&
           S_ISDIR(infoA.st_mode) && posix::SameFile(infoA, infoB);
}

bool CreatePrivateFolders(const std::string& folder) noexcept
{
    try {
        if (folder.empty()) {
            return false;
        }
        // Each folder from the top down; one that exists (or that another process makes at the
        // same moment) is left as it is.
        for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            const std::string part = folder.substr(0, slash);
            if (!part.empty() && part.back() != '/' && Sys().Mkdir(part.c_str(), 0700) != 0 && !IsExistingFolder(part)) {
                return false;
            }
            if (slash == std::string::npos) {
                break;
            }
        }
        return IsExistingFolder(folder);
    } catch (...) {
        return false;
    }
}

}  // namespace sonikor::platform
