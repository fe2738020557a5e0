#pragma once

#include <string>

// The folders the build installs into, as its prefix was configured: how a program tells its
// installed copy from a build or a portable one, and where each finds its data.
namespace sonikor {

// The folder the programs are installed into (the prefix's bindir).
std::string InstalledProgramFolder();

// The message catalogues (LANG/LC_MESSAGES/DOMAIN.mo) of the program at programPath: the
// prefix's locale folder when the program runs from the folder it is installed into, otherwise
// share/locale beside the program's own folder, where a build (and a copied tree) keeps them.
std::string MessageCatalogueFolder(const std::string& programPath);

}  // namespace sonikor
