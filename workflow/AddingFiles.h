#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/RenameOptions.h"
#include "workflow/FileList.h"

// None of them ever lists one of the program's own leftovers (platform/MoveLeftovers.h) as a
// song: a folder search passes over the temporary names of moves (it reads no file, so a
// reservation, known only by its text, is refused later, by the rename); a file named on its own
// is passed over by its name or its text.
namespace sonikor {

// Appends one row for the file at path (absolute). Its name loses the extension of a format on
// the list (formats), or ".mp3"; a name of another extension is kept whole.
void AddFileToList(TFileList& list, const std::string& path, TFileFormats formats = {});
// Appends one row for each file at paths (absolute), in their order, all at once, as AddFileToList.
void AddFilesToList(TFileList& list, std::vector<std::string> paths, TFileFormats formats = {});
// Appends to result the full path of every file under folder whose name matches mask: the
// folder's own files first, then (when recursive) each plain subfolder, depth first. The folders
// of a recursive search are listed on `jobs` threads at once (0: DefaultWorkerCount(); 1: one
// after the other on the calling thread); the order is the same for every number.
void FindFiles(const std::string& folder, std::string_view mask, bool recursive, std::vector<std::string>& result,
               unsigned jobs = 0);
// The same for the names that match any of masks, in the order one listing gives them.
void FindFiles(const std::string& folder, const std::vector<std::string>& masks, bool recursive,
               std::vector<std::string>& result, unsigned jobs = 0);
// Appends a row for each "*.mp3" file of folder (each file of a format of options.Formaty), all at
// once; options.Podkatalogi is read now.
void AddFolderToList(TFileList& list, const std::string& folder, const TRenameOptions& options, unsigned jobs = 0);
// Names dropped on the window, in their order: a folder is searched, an existing file ending in
// ".mp3" (an extension of options.Formaty, in any case) is listed, anything else is ignored. Names are taken whole, however long; all
// rows of one drop are appended at once.
void AddDroppedNames(TFileList& list, const std::vector<std::string>& names, const TRenameOptions& options,
                     unsigned jobs = 0);

}  // namespace sonikor
