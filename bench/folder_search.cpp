// The program's folder search with subfolders on, as "Dodaj katalog" runs it: prints how many
// files it found. --jobs N lists the folders on N threads (default: the program's own choice;
// 1: one folder after the other, like for like with the readdir walk).
//   folder_search [--jobs N] FOLDER...

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "workflow/AddingFiles.h"

int main(int argc, char** argv)
{
    unsigned jobs = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--jobs") == 0) {
        jobs = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        first = 3;
    }
    std::vector<std::string> paths;
    for (int i = first; i < argc; ++i) {
        sonikor::FindFiles(argv[i], "*.mp3", true, paths, jobs);
    }
    std::printf("%zu\n", paths.size());
    return 0;
}
