#pragma once

#include <functional>
#include <string>
#include <vector>

#include "workflow/WorkerSet.h"

namespace sonikor {

// What one folder of a search gives: its files to list and its subfolders to search, each in
// the folder's listing order, as full paths (subfolders ending in a separator).
struct TFolderListing {
    std::vector<std::string> Files;
    std::vector<std::string> Subfolders;
};

// The files of a depth-first search from prefix (ending in a separator): a folder's own files,
// then each subfolder's in turn, exactly the order of listing one folder after another. Folders
// are listed by up to `workers` threads at once (the calling thread among them, the others started
// by start); 1 lists them all on the calling thread. list(prefix) must be safe to call from
// several threads at once. When a listing throws, the search ends with the failure of the folder
// first in search order, as a search one folder after another would, and result is left as it was.
void WalkFolders(const std::string& prefix, unsigned workers,
                 const std::function<TFolderListing(const std::string&)>& list, std::vector<std::string>& result,
                 const TThreadStart& start = {});

}  // namespace sonikor
