#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/TagValues.h"
#include "fuzz/MemoryFile.h"
#include "platform/AnsiText.h"
#include "platform/FileReader.h"

// What every reader of the formats beyond MP3 must hold to on any input, checked the same way
// for each: the results say how it ended, nothing of a file that is no stream survives, every
// text is UTF-8 and bounded, and the read from an open file gives what the read by name gives.
namespace sonikor::fuzz {

template <class Reader>
void CheckFormatReader(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    static Reader reader;  // reused across inputs, as one run of suggestions does
    file.Fill(data, size);
    const bool result = reader.Analyze(file.Path());
    Require(result == (reader.Outcome != TReadOutcome::FileUnreadable), "false only for an unreadable file");
    const TStreamInfo& stream = reader.Stream;
    const TTagValues& tag = reader.Tag;
    if (reader.Outcome != TReadOutcome::Read) {
        Require(!stream.Found && !tag.Found && tag.Artist.empty() && stream.AudioBytes == 0, "no stream, no values");
    } else {
        Require(stream.Found, "a read file is a stream");
        Require(stream.FileSize == static_cast<std::int64_t>(size), "the file's size");
        Require(stream.AudioBytes >= 0 && stream.AudioBytes <= stream.FileSize, "the audio lies in the file");
    }
    for (const std::string* text : {&tag.Artist, &tag.Title, &tag.Album, &tag.Year, &tag.Genre}) {
        Require(platform::IsValidUtf8(*text), "tag text is UTF-8");
        // At most the bytes read, each invalid one becoming three.
        Require(text->size() <= 3 * TagValueMaxRead, "a value is bounded");
    }
    Require(tag.Year.empty() || tag.Year.size() == 4, "a year is four digits");
    (void)AverageBitRate(stream);
    (void)LengthSeconds(stream);

    platform::FileReader open;
    Reader again;
    Require(open.Open(file.Path()) && again.Analyze(open) == result, "an open file reads as its name");
    Require(open.IsOpen(), "the open file stays open");
    Require(again.Stream == stream && again.Tag == tag, "the same values from the open file");
}

}  // namespace sonikor::fuzz
