// Memory of the file list: adds a folder with subfolders as "Dodaj katalog" does and reports how
// much the resident set grew per row.
//   row_memory FOLDER

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "settings/RenameOptions.h"
#include "workflow/AddingFiles.h"
#include "workflow/FileList.h"

namespace {

long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: row_memory FOLDER\n");
        return 2;
    }
    sonikor::TRenameOptions options;
    options.Podkatalogi = true;
    sonikor::TFileList list;
    ::malloc_trim(0);
    const long before = ResidentBytes();
    sonikor::AddFolderToList(list, argv[1], options);
    // The search's own list of paths is gone by now; give its pages back so only rows remain.
    ::malloc_trim(0);
    const long after = ResidentBytes();
    const std::size_t rows = list.Count();
    std::printf("{\"rows\": %zu, \"rss_growth_bytes\": %ld, \"bytes_per_row\": %.1f, \"sizeof_row\": %zu}\n", rows,
                after - before, rows == 0 ? 0.0 : static_cast<double>(after - before) / static_cast<double>(rows),
                sizeof(sonikor::TFileRow));
    return 0;
}
