#pragma once

#include <string>
#include <string_view>

#include "workflow/FileList.h"

namespace sonikor {

// The suggestion made to fit the names that the FAT, exFAT, NTFS and SMB families take, so that it
// can be moved onto any target: each character they refuse becomes "_", a folder part (a
// suggestion with "/") loses its trailing dots and blanks, a device name ("CON", "lpt1.x") gets
// "_" after it, and a name over 255 UTF-16 units is cut on a whole character, the file's name
// keeping room for its ".mp3". Nothing else changes; "." and ".." as folder parts stay.
std::string PortableName(std::string_view suggestion);

// Every row's suggestion made portable.
void MakePortableNames(TFileList& list);

}  // namespace sonikor
