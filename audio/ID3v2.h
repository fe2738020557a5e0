#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audio/Bytes.h"

namespace sonikor {

inline constexpr std::size_t FrameIdCount = 7;
// The kept frames, in the order of TagInfo::FrameValues: TIT2, TPE1, TALB, TRCK, TYER, TCON, COMM.
extern const std::array<std::array<char, 4>, FrameIdCount> FrameIds;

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
    // Raw value of the last frame of each id: the bytes read, then FrameValueZeroTail zero bytes.
    std::array<std::string, FrameIdCount> FrameValues;
};

// Reads the 10-byte header and the file size; true when all 10 bytes arrived.
bool ReadHeader(const std::string& FileName, TagInfo& Tag) noexcept;
// b1*2^21 + b2*2^14 + b3*2^7 + b4 + 10 (bit 7 not cleared), or 0 when larger than the file.
std::int32_t ComputeTagSize(const TagInfo& Tag) noexcept;
// The frame walk of a version 3 tag; fills FrameValues, never fails to the caller.
void ReadFrames(const std::string& FileName, TagInfo& Tag) noexcept;

// Header bytes: "ID3", major version, revision, flags, four size bytes.
void DecodeTagHeader(std::span<const std::uint8_t, TagHeaderSize> bytes, TagInfo& Tag) noexcept;
// The index into FrameIds of a frame identifier (exact bytes), or FrameIdCount for others.
std::size_t FrameIdIndex(ByteSpan id) noexcept;
// The frame walk of ReadFrames over bytes that hold the start of the file (header included).
void WalkFrames(ByteSpan fileStart, TagInfo& Tag);

// The value rules, applied to a raw value (a frame's 250-byte buffer, or empty).
// Text: the encoding byte 1 means UTF-16, decoded; anything else is 8-bit text, trimmed and made
// UTF-8. Both are trimmed of bytes of 0x20 or less at both ends.
std::string FrameText(std::string_view raw);
// The number before the first "/" as the file's track, its low eight bits; 0 when not a number.
std::uint8_t FrameTrack(std::string_view raw);
// The text after the last ")" (a leading "(17)" genre reference goes away).
std::string FrameGenre(std::string_view raw);
// A "COMM" value: encoding byte, three-byte language, description, zero, text; gives
// description + zero byte + text, trimmed.
std::string FrameComment(std::string_view raw);
// Signed 32-bit conversion of decimal, "$"/"x"/"0x" hexadecimal, with an optional sign; stops at
// the first zero byte. False for anything else.
bool ParseTrackNumber(std::string_view text, std::int32_t& number) noexcept;

// The ID3v2 tag at the start of a file; frames are read from version 3 tags only.
class TID3v2 {
public:
    TID3v2() noexcept { Reset(); }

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

    void Reset() noexcept;
    // True when the first 10 bytes could be read, whether or not they begin a tag.
    bool ReadTag(const std::string& FileName) noexcept;
};

}  // namespace sonikor
