/*
 * Picks a program's data folder by comparing its own folder with the install prefix fixed at
 * compile time.
 */
#include "settings/InstallFolders.h"

#include "platform/Path.h"
#include "platform/UserFolders.h"

namespace sonikor {

std::string InstalledProgramFolder() { return SONIKOR_INSTALL_BINDIR; }

std::string MessageCatalogueFolder(const std::string& programPath)
{
    const std::string folder(platform::FolderPart(programPath));
    if (platform::IsSameFolder(folder, InstalledProgramFolder())) {
        return SONIKOR_INSTALL_LOCALEDIR;
    }
    // FolderPart keeps the trailing slash: /opt/x/bin/app gives /opt/x/bin/../share/locale.
    return folder + "../share/locale";
}

}  // namespace sonikor
