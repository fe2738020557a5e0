// What a user would otherwise reach for, on the files of all five formats: TagLib's FileRef reads
// the same values as the program (title, artist, album, track, year, genre and the bit rate with
// fast audio properties) from whichever tag the format has, and prints a suggestion line per
// file with the program's default values for missing fields.
//   taglib_formats FOLDER...

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreeWalk.h"

namespace {

std::string Or(const TagLib::String& value, const char* fallback)
{
    return value.isEmpty() ? std::string(fallback) : value.to8Bit(true);
}

std::string Suggest(const std::string& path)
{
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
    const TagLib::Tag* tag = file.tag();
    const TagLib::AudioProperties* audio = file.audioProperties();
    if (file.isNull() || tag == nullptr || audio == nullptr) {
        return {};
    }
    // The key that formats.sh gives sonikor-cli as well: "%4. %1 - %2 [%3, %5, %6, %7]".
    const std::string artist = Or(tag->artist(), "Nieznany");
    const std::string title = Or(tag->title(), "Bez tytułu");
    const std::string album = Or(tag->album(), "Bez tytułu");
    const std::string genre = Or(tag->genre(), "Nieznany");
    const std::string track = tag->track() != 0 ? std::to_string(tag->track()) : "0";
    const std::string year = tag->year() != 0 ? std::to_string(tag->year()) : "0000";
    const std::string bitRate = std::to_string(audio->bitrate()) + "VBR";
    std::string line = track + ". " + artist + " - " + title + " [" + album + ", " + year + ", " + genre + ", " + bitRate + "]";
    for (char& c : line) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        bench::WalkAudio(argv[i], paths);
    }
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    for (const std::string& path : paths) {
        const std::string suggestion = Suggest(path);
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputc('\t', stdout);
        std::fwrite(suggestion.data(), 1, suggestion.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
