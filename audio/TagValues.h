#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the readers of the formats beyond MP3 (FLAC, Ogg Vorbis and Opus, MP4) share: the values
// of a name as their tags give them, and what the stream says of its length and its audio bytes.
namespace sonikor {

// The values in the order of the placeholders %1 to %6.
enum TagValueIndex : std::size_t { ArtistValue, TitleValue, AlbumValue, TrackValue, YearValue, GenreValue };
inline constexpr std::size_t TagValueCount = 6;

// A value is kept up to this many bytes, as an ID3v2 frame's value is, less a UTF-8 character
// that the cut splits.
inline constexpr std::size_t TagValueMaxRead = 249;

// The tag of a file (a Vorbis comment, an MP4 ilst atom) as its reader found it.
struct TTagValues {
    bool Found = false;  // the tag is there, whether or not it gives values
    std::string Artist;
    std::string Title;
    std::string Album;
    std::uint32_t Track = 0;  // 0: none
    std::string Year;         // four digits, or empty
    std::string Genre;
    // In TagValueIndex order: the field that gave each value ("ARTIST", "©ART"), or the one looked
    // for when none did; and whether such a field was there at all, even one that gives nothing.
    // The names are the readers' own static texts, in UTF-8.
    std::array<std::string_view, TagValueCount> Fields{};
    std::array<bool, TagValueCount> Present{};

    bool operator==(const TTagValues&) const = default;
};

// How a reader's Analyze ended: read (the stream found, with or without a tag), or the file
// could not be read, or it is no stream of the reader's format (any tag then is not used).
enum class TReadOutcome : std::uint8_t { Read, FileUnreadable, NoStream };

// What the stream says of its length and of the bytes of its audio.
struct TStreamInfo {
    bool Found = false;  // the file begins a stream of the format
    std::uint32_t SampleRate = 0;
    std::uint8_t Channels = 0;
    // The length: Duration units of 1/TimeScale seconds (0 and 0 when unknown).
    std::uint64_t Duration = 0;
    std::uint32_t TimeScale = 0;
    std::int64_t FileSize = 0;
    // The audio data: the file less its headers and tags, as each reader counts it.
    std::int64_t AudioBytes = 0;
    // Bit/s when the stream's header says its rate is constant (an AAC decoder configuration
    // whose maximum is its average); 0 for a variable rate.
    std::uint32_t ConstantBitRate = 0;

    bool operator==(const TStreamInfo&) const = default;
};

// What each reader of these formats gives: how its read ended, the stream and the tag.
struct TFormatRead {
    TReadOutcome Outcome = TReadOutcome::Read;
    TStreamInfo Stream;  // found with the stream's own header
    TTagValues Tag;

    bool operator==(const TFormatRead&) const = default;
};

// The length in seconds, 0 when unknown.
double LengthSeconds(const TStreamInfo& stream) noexcept;
// In kbit/s: for a constant rate that rate; otherwise AudioBytes * 8 / the length / 1000. Rounded
// half to even as an MP3's average is, its low 16 bits; 0 without a length.
std::uint16_t AverageBitRate(const TStreamInfo& stream) noexcept;

// The value rules of the tags that store UTF-8 text: invalid bytes become U+FFFD, bytes of 0x20
// and less at both ends are trimmed (inner zero bytes stay: the name ends there).
std::string TagText(std::string_view utf8);
// The track number of a text: the decimal digits it begins with ("5/12" gives 5, "05" 5), after
// the trimming; 0 for a text that begins with no digit or a number above 4294967295.
std::uint32_t TrackNumber(std::string_view text) noexcept;
// The year of a date: its first four characters when they are digits ("2020-05-01" gives
// "2020"), after the trimming; otherwise empty.
std::string YearOf(std::string_view date);

}  // namespace sonikor
