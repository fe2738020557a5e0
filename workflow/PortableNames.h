#pragma once

#include <string>
#include <string_view>

#include "settings/RenameOptions.h"
#include "workflow/FileList.h"

namespace sonikor {

// The suggestion made to fit the names that the FAT, exFAT, NTFS and SMB families take, so that it
// can be moved onto any target: each character they refuse becomes "_", a folder part (a
// suggestion with "/") loses its trailing dots and blanks, a device name ("CON", "lpt1.x") gets
// "_" after it, and a name over 255 UTF-16 units is cut on a whole character, the file's name
// keeping room for its extension (".mp3"). Nothing else changes; "." and ".." as folder parts stay.
// For a target that takes ASCII only (asciiOnly), each character beyond it is first spelt in ASCII
// (AsciiSpelt: "Zażółć" -> "Zazolc"), and one without a spelling becomes "_".
std::string PortableName(std::string_view suggestion, bool asciiOnly = false,
                         std::string_view extension = ".mp3");

// Every row's suggestion made portable, keeping room for the row's extension, spelt in ASCII where
// the folder it moves into (by options) lies on a file system that takes nothing else.
void MakePortableNames(TFileList& list, const TRenameOptions& options);

}  // namespace sonikor
