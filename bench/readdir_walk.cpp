// The floor of a folder search: prints how many "*.mp3" files the folders hold.
//   readdir_walk FOLDER...

#include <cstdio>
#include <string>
#include <vector>

#include "TreeWalk.h"

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        bench::WalkMp3(argv[i], paths);
    }
    std::printf("%zu\n", paths.size());
    return 0;
}
