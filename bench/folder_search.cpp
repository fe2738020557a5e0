// The program's folder search with subfolders on, as "Dodaj katalog" runs it: prints how many
// files it found.
//   folder_search FOLDER...

#include <cstdio>
#include <string>
#include <vector>

#include "workflow/AddingFiles.h"

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        sonikor::FindFiles(argv[i], "*.mp3", true, paths);
    }
    std::printf("%zu\n", paths.size());
    return 0;
}
