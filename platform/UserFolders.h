#pragma once

#include <string>

// Where a program may keep a user's settings, and what the running user may do in a folder.
namespace sonikor::platform {

// The folder of the user's own configuration files: $XDG_CONFIG_HOME when it is an absolute path,
// else .config in the home folder ($HOME when absolute, else the account's home folder). Empty
// when there is none, and on Windows, where a program keeps its settings beside itself.
std::string UserConfigFolder();

// The folder of the user's own state (such as journals that outlive a run): $XDG_STATE_HOME when
// it is an absolute path, else .local/state in the home folder; on Windows the local application
// data folder (%LOCALAPPDATA%). Empty when there is none.
std::string UserStateFolder();

// Whether the running user may create, replace and remove files in folder (by the rights the
// system grants, so root and read-only mounts count too). False for an empty path.
bool IsWritableFolder(const std::string& folder) noexcept;

// Whether a and b name the same existing folder, however each is spelt (links, "..", case).
bool IsSameFolder(const std::string& a, const std::string& b) noexcept;

// Creates folder and every missing folder above it, each open to its owner alone (POSIX mode
// 0700); folders that exist keep their rights. True when folder is a folder afterwards.
bool CreatePrivateFolders(const std::string& folder) noexcept;

}  // namespace sonikor::platform
