#include <cstddef>
#include <cstdint>

#include "audio/ID3v2.h"
#include "fuzz/MemoryFile.h"
#include "platform/AnsiText.h"

using namespace sonikor;

// ReadTag on the input as a file (header, size, frame walk, value rules), and the value rules
// on the input as one raw value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    file.Fill(data, size);
    TID3v2 tag;
    const bool result = tag.ReadTag(file.Path());
    fuzz::Require(result == (size >= TagHeaderSize), "read when 10 bytes are there");
    fuzz::Require(tag.TagSize >= 0 && static_cast<std::size_t>(tag.TagSize) <= size, "tag inside the file");
    for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Genre, &tag.Comment}) {
        fuzz::Require(platform::IsValidUtf8(*text), "ID3v2 text is UTF-8");
        fuzz::Require(text->size() <= 4 * FrameValueBufferSize, "text from one value buffer");
    }

    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    fuzz::Require(platform::IsValidUtf8(FrameText(raw)), "text rule gives UTF-8");
    fuzz::Require(platform::IsValidUtf8(FrameComment(raw)), "comment rule gives UTF-8");
    fuzz::Require(platform::IsValidUtf8(FrameGenre(raw)), "genre rule gives UTF-8");
    (void)FrameTrack(raw);
    return 0;
}
