// What a user would otherwise reach for: TagLib reads the same fields (title, artist, album,
// track, year, genre from the ID3v2 tag, else from the ID3v1 tag, and the bit rate with fast
// audio properties) and prints a suggestion line per file, with the program's default values
// for missing fields.
//   taglib_reader FOLDER...

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>

#include <string>
#include <vector>

#include "TagLibLine.h"
#include "TreeWalk.h"

namespace {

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
    return bench::SuggestionLine(*tag, std::to_string(audio->bitrate()) + (audio->xingHeader() != nullptr ? "VBR" : "CBR"));
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        bench::WalkMp3(argv[i], paths);
    }
    return bench::PrintSuggestions(paths, Suggest);
}
