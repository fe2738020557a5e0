#pragma once

// What the two TagLib readers share: the suggestion line they print for a file, with the key that
// run.sh and formats.sh give sonikor-cli ("%4. %1 - %2 [%3, %5, %6, %7]") and the program's
// default values for missing fields, and the output of a line per file.

#include <taglib/tag.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline std::string Or(const TagLib::String& value, const char* fallback)
{
    return value.isEmpty() ? std::string(fallback) : value.to8Bit(true);
}

inline std::string SuggestionLine(const TagLib::Tag& tag, const std::string& bitRate)
{
    const std::string artist = Or(tag.artist(), "Nieznany");
    const std::string title = Or(tag.title(), "Bez tytułu");
    const std::string album = Or(tag.album(), "Bez tytułu");
    const std::string genre = Or(tag.genre(), "Nieznany");
    const std::string track = tag.track() != 0 ? std::to_string(tag.track()) : "0";
    const std::string year = tag.year() != 0 ? std::to_string(tag.year()) : "0000";
    std::string line = track + ". " + artist + " - " + title + " [" + album + ", " + year + ", " + genre + ", " + bitRate + "]";
    for (char& c : line) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    return line;
}

// "PATH\tSUGGESTION" for each path, through one large buffer.
template <class Suggest>
int PrintSuggestions(const std::vector<std::string>& paths, Suggest suggest)
{
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    for (const std::string& path : paths) {
        const std::string suggestion = suggest(path);
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputc('\t', stdout);
        std::fwrite(suggestion.data(), 1, suggestion.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

}  // namespace bench
