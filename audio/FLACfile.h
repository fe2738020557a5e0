#pragma once

#include <cstdint>
#include <string>

#include "audio/TagValues.h"

namespace sonikor::platform {
class FileReader;
}

namespace sonikor {

// The metadata of a FLAC file: STREAMINFO (the length) and the VORBIS_COMMENT block (the tag),
// wherever it stands among the metadata blocks; an ID3v2 tag in front of the stream, as some
// programs write one, is passed over. The audio frames are not read.
class TFLACfile : public TFormatRead {
public:
    TFLACfile() noexcept { Reset(); }

    std::int64_t ID3v2Size = 0;  // the bytes of an ID3v2 tag before "fLaC"
    // STREAMINFO as it stands.
    std::uint16_t MinBlockSize = 0;
    std::uint16_t MaxBlockSize = 0;
    std::uint32_t MinFrameSize = 0;
    std::uint32_t MaxFrameSize = 0;
    std::uint8_t BitsPerSample = 0;
    std::uint64_t TotalSamples = 0;
    std::uint32_t MetadataBlocks = 0;  // the blocks walked
    // Stream (TFormatRead) is found with STREAMINFO, its audio is everything after the last
    // metadata block; Tag is found with a VORBIS_COMMENT block.
    std::string Vendor;

    void Reset() noexcept;
    // True when the file could be read, whether or not it is a FLAC stream; callers look at
    // Outcome and the Found flags. The file is opened and closed here; from a FileReader, a file
    // open already, which stays open.
    bool Analyze(const std::string& FileName) noexcept;
    bool Analyze(platform::FileReader& file) noexcept;
};

}  // namespace sonikor
