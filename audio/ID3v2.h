#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audio/Bytes.h"

namespace sonikor::platform {
class FileReader;
}

namespace sonikor {

inline constexpr std::size_t FrameIdCount = 7;
// A frame identifier: four letters, or a version 2 tag's three and a zero byte.
using TFrameId = std::array<char, 4>;
// The kept frames, in the order of TagInfo::FrameValues: TIT2, TPE1, TALB, TRCK, TYER, TCON, COMM.
extern const std::array<TFrameId, FrameIdCount> FrameIds;
// Positions in FrameIds, TagInfo::FrameValues and TID3v2::ValueFrames.
enum FrameIndex : std::size_t { TitleFrame, ArtistFrame, AlbumFrame, TrackFrame, YearFrame, GenreFrame, CommentFrame };

inline constexpr std::size_t TagHeaderSize = 10;
inline constexpr std::size_t FrameHeaderSize = 10;
// A kept value is read into a zero-filled buffer of this size; at most one byte less is read,
// so a value always ends in at least one zero byte.
inline constexpr std::size_t FrameValueBufferSize = 250;
inline constexpr std::size_t FrameValueMaxRead = FrameValueBufferSize - 1;
// A kept value holds the bytes read and this many of the buffer's zero bytes after them (fewer
// where the buffer ends): every decoding of a value, from an odd or an even byte, meets its
// first 0x0000 unit where it would in the whole buffer, and the zero bytes beyond change none.
inline constexpr std::size_t FrameValueZeroTail = 3;

// The working record of one ReadTag.
struct TagInfo {
    std::array<char, 3> Id{};
    std::uint8_t Version = 0;
    std::uint8_t Revision = 0;
    std::uint8_t Flags = 0;
    std::array<std::uint8_t, 4> SizeBytes{};
    std::int64_t FileSize = 0;
    // Raw value of the last frame of each id: the bytes read (less a UTF-8 character split where a
    // long value was cut), then FrameValueZeroTail zero bytes.
    std::array<std::string, FrameIdCount> FrameValues;
    // The same of a version 4 tag's "TDRC" (recording time), which stands in for a missing "TYER".
    std::string RecordingTime;
};

// Reads the 10-byte header and the file size; true when all 10 bytes arrived. The operations
// with a FileReader read a file open already (an analysis opens each file once) and leave it
// open; those with a name open and close the file themselves.
bool ReadHeader(const std::string& FileName, TagInfo& Tag) noexcept;
bool ReadHeader(platform::FileReader& file, TagInfo& Tag) noexcept;
// b1*2^21 + b2*2^14 + b3*2^7 + b4 + 10 (bit 7 not cleared), or 0 when larger than the file.
std::int32_t ComputeTagSize(const TagInfo& Tag) noexcept;
// The frame walk of the tag's major version (3, or 4 and 2 whose frames are read on request);
// fills FrameValues, never fails to the caller.
void ReadFrames(const std::string& FileName, TagInfo& Tag) noexcept;
void ReadFrames(platform::FileReader& file, TagInfo& Tag) noexcept;

// Header bytes: "ID3", major version, revision, flags, four size bytes.
void DecodeTagHeader(std::span<const std::uint8_t, TagHeaderSize> bytes, TagInfo& Tag) noexcept;
// The index into FrameIds of a frame identifier (exact bytes), or FrameIdCount for others.
std::size_t FrameIdIndex(ByteSpan id) noexcept;
// The frame walk of ReadFrames over bytes that hold the start of the file (header included).
void WalkFrames(ByteSpan fileStart, TagInfo& Tag);

// Four size bytes of seven bits each, most significant first, as version 4 writes its sizes;
// false when a byte has bit 7 set, so the bytes can't be such a size.
bool SyncsafeValue(ByteSpan bytes, std::uint32_t& value) noexcept;
// Undoes unsynchronisation in place: the zero byte written after each 0xFF goes away. Returns
// the number of bytes left.
std::size_t Resynchronise(std::span<std::uint8_t> bytes) noexcept;

// The rules of a tag version for the values of its frames. A frame's first byte names its text
// encoding: 0 8-bit and 1 UTF-16 with a byte-order mark in every version; version 4 adds 2,
// UTF-16 big-endian without a mark, and 3, UTF-8. Version 4 also separates the values of one text
// frame by a zero byte (a zero unit in UTF-16) and names a genre by its number. Version 2 tags
// follow version 3's rules but for the genre, whose references ("(17)") they read as version 4
// does: the rule that cuts them away is version 3's alone.
enum class FrameRules { Version3, Version4, Version2 };

// The value rules, applied to a raw value (a frame's 250-byte buffer, or empty).
// Text: decoded by its encoding byte (8-bit text made UTF-8 from codePage, 0 the locale's: see
// platform::AnsiToSystemText) and trimmed of bytes of 0x20 or less at both ends. Of a version 4
// frame only the first value; a version 3 value keeps its zero bytes.
std::string FrameText(std::string_view raw, FrameRules rules = FrameRules::Version3, unsigned codePage = 0);
// The number before the first "/" as the file's track, its low eight bits; 0 when not a number.
std::uint8_t FrameTrack(std::string_view raw, FrameRules rules = FrameRules::Version3, unsigned codePage = 0);
// Version 3: the text after the last ")" (a leading "(17)" genre reference goes away). Versions 4
// and 2: a genre number ("17", "(17)", "(17)(18)") gives its name from GenreTable (none for a number
// without a name), "RX" and "CR" (or "(RX)", "(CR)") "Remix" and "Cover"; text after references
// is the genre; other text is kept as it is.
std::string FrameGenre(std::string_view raw, FrameRules rules = FrameRules::Version3, unsigned codePage = 0);
// A "COMM" value: encoding byte, three-byte language, description, zero, text; gives
// description + zero byte + text, trimmed.
std::string FrameComment(std::string_view raw, FrameRules rules = FrameRules::Version3, unsigned codePage = 0);
// Signed 32-bit conversion of decimal, "$"/"x"/"0x" hexadecimal, with an optional sign; stops at
// the first zero byte. False for anything else.
bool ParseTrackNumber(std::string_view text, std::int32_t& number) noexcept;

// Whether the frames of a tag of this major version are read only on request (AllVersions):
// versions 4 and 2.
constexpr bool ReadOnRequest(std::uint8_t version) noexcept { return version == 4 || version == 2; }

// Whether the frames of a found tag were read, and if not, why: what the reader decided, kept
// so that an explanation of the values never decides it again.
enum class TFramesRead : std::uint8_t {
    Read,
    NotRequested,       // version 4 or 2 without AllVersions; with it they would be read
    VersionNotRead,     // a version whose frames are not read (nor would be with AllVersions)
    TagLargerThanFile,  // the header claims more bytes than the file has
};

// The frame that gave a value, or the one the reader looked for when Present is false.
struct TFrameOrigin {
    TFrameId Id{};
    bool Present = false;

    bool operator==(const TFrameOrigin&) const = default;
};

// The ID3v2 tag at the start of a file; frames are read from version 3 tags, and from version 4
// and 2 tags when AllVersions is set.
class TID3v2 {
public:
    TID3v2() noexcept { Reset(); }

    // How the reader reads, not what it found: Reset leaves them alone. Off, a version 4 or 2 tag
    // is found with its size but gives no values; on, its frames fill the same values.
    bool AllVersions = false;
    // The code page of the frames' 8-bit text (FrameText); 0: the locale's.
    unsigned CodePage = 0;

    bool Found = false;
    std::uint8_t Version = 0;
    std::int32_t TagSize = 0;  // bytes at the start of the file, header included
    std::string Title;
    std::string Artist;
    std::string Album;
    std::uint8_t Track = 0;
    std::string Year;
    std::string Genre;
    std::string Comment;
    // Of a found tag: whether its frames were read, and the frame of each value (in FrameIds
    // order; the year's is "TDRC" where a version 4 tag's recording time gave it).
    TFramesRead Frames = TFramesRead::Read;
    std::array<TFrameOrigin, FrameIdCount> ValueFrames{};

    void Reset() noexcept;
    // True when the first 10 bytes could be read, whether or not they begin a tag. The file is
    // opened once; from a FileReader, a file open already, which stays open.
    bool ReadTag(const std::string& FileName) noexcept;
    bool ReadTag(platform::FileReader& file) noexcept;

private:
    // The working record of the last ReadTag, kept so that the buffers of its raw values serve
    // the next file's: an analysis reads the tags of thousands of files with one reader.
    TagInfo frames;
};

}  // namespace sonikor
