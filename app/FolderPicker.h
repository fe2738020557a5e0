#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace sonikor {

// The system folder picker as the main window offers it, to its own commands and to the options
// dialog; the dialog knows only this, so the two forms don't include each other.
class IFolderPicker {
public:
    virtual ~IFolderPicker() = default;
    // The chosen folder's path, or empty text when the user cancelled. Flag 1: only folders of
    // the file system can be chosen.
    virtual std::string BrowseForFolder(const QString& title, std::uint32_t flags) = 0;
};

}  // namespace sonikor
