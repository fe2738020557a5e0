#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "audio/TagValues.h"

namespace sonikor::platform {
class FileReader;
}

namespace sonikor {

// An MP4 (M4A) file: its atom tree, walked where it leads to the values (moov, trak, mdia, minf,
// stbl, stsd; udta, meta, ilst), with 32-bit and 64-bit sizes. The tag is the ilst atom's ©ART,
// ©nam, ©alb, trkn, ©day, ©gen and gnre; the length comes from the sound track's mdhd (else
// mvhd), the audio bytes are those of the mdat atoms. The audio itself is not read.
class TMP4File : public TFormatRead {
public:
    TMP4File() noexcept { Reset(); }

    std::array<char, 4> MajorBrand{};  // of ftyp; zeros without one
    std::uint32_t MovieTimeScale = 0;  // mvhd
    std::uint64_t MovieDuration = 0;
    std::uint32_t TrackTimeScale = 0;  // the first sound track's mdhd
    std::uint64_t TrackDuration = 0;
    std::array<char, 4> Codec{};       // its sample entry: "mp4a", "alac", ...
    std::uint8_t ObjectType = 0;       // of an esds decoder configuration: 0x40 for AAC
    std::uint32_t MaximumBitRate = 0;  // bit/s, as the decoder configuration states them
    std::uint32_t AverageBitRate = 0;
    std::int64_t MediaDataBytes = 0;   // the bodies of the mdat atoms
    std::uint16_t GenreCode = 0;       // gnre: an ID3v1 genre code plus one; 0 without it
    // Stream (TFormatRead) is found with a moov atom; Tag with an ilst atom.

    void Reset() noexcept;
    // True when the file could be read, whether or not it is an MP4 file; callers look at
    // Outcome and the Found flags. The file is opened and closed here; from a FileReader, a file
    // open already, which stays open.
    bool Analyze(const std::string& FileName) noexcept;
    bool Analyze(platform::FileReader& file) noexcept;
};

}  // namespace sonikor
