// Memory of the analysis alone: one analyser for the whole run, as a run of suggestions keeps it,
// over the paths read one by one from standard input, so nothing else grows with the number of
// files. Prints each file's bit rate.
//   find CORPUS -iname '*.mp3' | analyse

#include <cstdio>
#include <iostream>
#include <string>

#include "audio/MPEGaudio.h"

int main()
{
    std::ios::sync_with_stdio(false);
    sonikor::TMPEGaudio analyser;
    std::string path;
    while (std::getline(std::cin, path)) {
        analyser.Analyze(path);
        std::printf("%u\n", static_cast<unsigned>(analyser.AverageBitRate()));
    }
    return 0;
}
