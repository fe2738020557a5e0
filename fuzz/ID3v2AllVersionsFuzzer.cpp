#include <cstddef>
#include <cstdint>

#include "audio/ID3v2.h"
#include "fuzz/MemoryFile.h"
#include "platform/AnsiText.h"

using namespace sonikor;

// ReadTag with the frames of every version read, beside the default reader on the same file: the
// option changes only the values, and those only for tags of versions 4 and 2, whose text frames
// give their first value. And the value rules with version 4's on the input as one raw value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    file.Fill(data, size);
    TID3v2 tag;
    tag.AllVersions = true;
    const bool result = tag.ReadTag(file.Path());
    TID3v2 plain;
    const bool plainResult = plain.ReadTag(file.Path());
    fuzz::Require(result == (size >= TagHeaderSize), "read when 10 bytes are there");
    fuzz::Require(result == plainResult && tag.Found == plain.Found && tag.Version == plain.Version &&
                      tag.TagSize == plain.TagSize,
                  "the option changes no header field");
    fuzz::Require(tag.AllVersions, "a read keeps the option");
    fuzz::Require(tag.TagSize >= 0 && static_cast<std::size_t>(tag.TagSize) <= size, "tag inside the file");
    for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Genre, &tag.Comment}) {
        fuzz::Require(platform::IsValidUtf8(*text), "ID3v2 text is UTF-8");
        fuzz::Require(text->size() <= 4 * FrameValueBufferSize, "text from one value buffer");
    }
    // In FrameIds order: a value only from a frame the reader says it read.
    const bool given[FrameIdCount] = {!tag.Title.empty(), !tag.Artist.empty(), !tag.Album.empty(), tag.Track != 0,
                                      !tag.Year.empty(),  !tag.Genre.empty(),  !tag.Comment.empty()};
    for (std::size_t i = 0; i < FrameIdCount; ++i) {
        fuzz::Require(!given[i] || (tag.Frames == TFramesRead::Read && tag.ValueFrames[i].Present),
                      "a value from a recorded frame");
    }
    if (tag.Version == 4) {
        for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Genre}) {
            fuzz::Require(text->find('\0') == std::string::npos, "a version 4 text frame gives its first value");
        }
    }
    if (tag.Version != 4 && tag.Version != 2) {
        fuzz::Require(tag.Title == plain.Title && tag.Artist == plain.Artist && tag.Album == plain.Album &&
                          tag.Track == plain.Track && tag.Year == plain.Year && tag.Genre == plain.Genre &&
                          tag.Comment == plain.Comment,
                      "other versions read as without the option");
    }

    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    fuzz::Require(platform::IsValidUtf8(FrameText(raw, FrameRules::Version4)), "text rule gives UTF-8");
    fuzz::Require(platform::IsValidUtf8(FrameComment(raw, FrameRules::Version4)), "comment rule gives UTF-8");
    fuzz::Require(platform::IsValidUtf8(FrameGenre(raw, FrameRules::Version4)), "genre rule gives UTF-8");
    (void)FrameTrack(raw, FrameRules::Version4);
    return 0;
}
