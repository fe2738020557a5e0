// What a user would otherwise reach for: TagLib reads the same fields (title, artist, album,
// track, year, genre from the ID3v2 tag, else from the ID3v1 tag, and the bit rate with fast
// audio properties) and prints a suggestion line per file, with the program's default values
// for missing fields.
//   taglib_reader FOLDER...

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>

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
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Fast);
    if (!file.isValid()) {
        return {};
    }
    const TagLib::Tag* tag = nullptr;
    if (file.hasID3v2Tag()) {
        tag = file.ID3v2Tag();
    } else if (file.hasID3v1Tag()) {
        tag = file.ID3v1Tag();
    }
    const TagLib::MPEG::Properties* audio = file.audioProperties();
    if (tag == nullptr || audio == nullptr) {
        return {};
    }
    // The key that run.sh gives sonikor-cli as well: "%4. %1 - %2 [%3, %5, %6, %7]".
    const std::string artist = Or(tag->artist(), "Nieznany");
    const std::string title = Or(tag->title(), "Bez tytułu");
    const std::string album = Or(tag->album(), "Bez tytułu");
    const std::string genre = Or(tag->genre(), "Nieznany");
    const std::string track = tag->track() != 0 ? std::to_string(tag->track()) : "0";
    const std::string year = tag->year() != 0 ? std::to_string(tag->year()) : "0000";
    const std::string bitRate = std::to_string(audio->bitrate()) + (audio->xingHeader() != nullptr ? "VBR" : "CBR");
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
        bench::WalkMp3(argv[i], paths);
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
