#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sonikor::test {

struct Id3v1Fields {
    std::string Title;
    std::string Artist;
    std::string Album;
    std::string Year;
    std::uint8_t Track = 0;  // 0: a version 1 tag (30 comment bytes)
    std::uint8_t Genre = 255;
};

// A small MP3 file: an optional ID3v2 tag of text frames, a few MPEG-1 Layer III frames
// (128 kbit/s, 44100 Hz, 417 bytes each) and an optional ID3v1 block.
struct Mp3File {
    bool HasV2 = false;
    std::uint8_t V2Version = 3;
    // Frame id and text; the text goes after a zero encoding byte.
    std::vector<std::pair<std::string, std::string>> V2Frames;
    std::optional<Id3v1Fields> V1;
    // A "Xing" header in the first frame: frame count and byte count.
    std::optional<std::pair<std::int32_t, std::int32_t>> Xing;
    int AudioFrames = 3;
    // Written inside the last audio frame so that files of equal tags differ in content.
    std::string Salt;
};

std::string Mp3Bytes(const Mp3File& file);

// An ID3v2.3 file with the given artist and title, and a salt.
std::string TaggedMp3(const std::string& artist, const std::string& title, const std::string& salt = {});

}  // namespace sonikor::test
