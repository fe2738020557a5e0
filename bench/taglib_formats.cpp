// What a user would otherwise reach for, on the files of all five formats: TagLib's FileRef reads
// the same values as the program (title, artist, album, track, year, genre and the bit rate with
// fast audio properties) from whichever tag the format has, and prints a suggestion line per
// file with the program's default values for missing fields.
//   taglib_formats FOLDER...

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <string>
#include <vector>

#include "TagLibLine.h"
#include "TreeWalk.h"

namespace {

std::string Suggest(const std::string& path)
{
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
    const TagLib::Tag* tag = file.tag();
    const TagLib::AudioProperties* audio = file.audioProperties();
    if (file.isNull() || tag == nullptr || audio == nullptr) {
        return {};
    }
    return bench::SuggestionLine(*tag, std::to_string(audio->bitrate()) + "VBR");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        bench::WalkAudio(argv[i], paths);
    }
    return bench::PrintSuggestions(paths, Suggest);
}
