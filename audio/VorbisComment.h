#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/TagValues.h"

namespace sonikor {

// The bytes of one Vorbis comment in their order: a stretch of a file (a FLAC block) or the
// segments of the Ogg pages that carry the comment packet.
class ICommentBytes {
public:
    virtual ~ICommentBytes() = default;
    // The next count bytes into to; false when the comment (or the file) ends first.
    virtual bool Read(std::uint8_t* to, std::size_t count) noexcept = 0;
    // Passes over the next count bytes; false when the comment (or the file) ends first.
    virtual bool Skip(std::uint64_t count) noexcept = 0;
};

// The field names read, in TagValueIndex order: ARTIST, TITLE, ALBUM, TRACKNUMBER, DATE, GENRE.
extern const std::array<std::string_view, TagValueCount> VorbisFieldNames;

// What a comment says besides its values.
struct TVorbisCommentInfo {
    std::string Vendor;             // as the other values, cut at TagValueMaxRead bytes
    std::uint32_t FieldCount = 0;   // as the comment states it
    std::uint32_t FieldsRead = 0;   // the fields that were there to read
};

// Reads a comment (little-endian lengths: the vendor, the number of fields, each field
// "NAME=value") into values, whose Found the caller sets. The field names are compared without
// regard to ASCII case; the first field of a name gives its value, as the first of several
// values does in an ID3v2.4 frame. Every length is checked against what remains: a comment that
// ends early keeps the values read before. True when every field stated was read.
bool ReadVorbisComment(ICommentBytes& bytes, TTagValues& values, TVorbisCommentInfo& info) noexcept;

}  // namespace sonikor
