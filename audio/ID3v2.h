#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sonikor {

inline constexpr std::size_t FrameIdCount = 7;
// The kept frames, in the order of TagInfo::FrameValues: TIT2, TPE1, TALB, TRCK, TYER, TCON, COMM.
extern const std::array<std::array<char, 4>, FrameIdCount> FrameIds;

// The working record of one ReadTag.
struct TagInfo {
    std::array<char, 3> Id{};
    std::uint8_t Version = 0;
    std::uint8_t Revision = 0;
    std::uint8_t Flags = 0;
    std::array<std::uint8_t, 4> SizeBytes{};
    std::int64_t FileSize = 0;
    std::array<std::string, FrameIdCount> FrameValues;  // raw value of the last frame of each id
};

// Reads the 10-byte header and the file size; true when all 10 bytes arrived.
bool ReadHeader(const std::string& FileName, TagInfo& Tag) noexcept;
// b1*2^21 + b2*2^14 + b3*2^7 + b4 + 10 (bit 7 not cleared), or 0 when larger than the file.
std::int32_t ComputeTagSize(const TagInfo& Tag) noexcept;
// The frame walk of a version 3 tag; fills FrameValues, never fails to the caller.
void ReadFrames(const std::string& FileName, TagInfo& Tag) noexcept;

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
