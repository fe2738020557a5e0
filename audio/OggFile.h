#pragma once

#include <cstdint>
#include <string>

#include "audio/TagValues.h"

namespace sonikor::platform {
class FileReader;
}

namespace sonikor {

// The codec of an Ogg stream, by its identification header.
enum class TOggCodec : std::uint8_t { None, Vorbis, Opus };

// The first logical stream of an Ogg file, Vorbis or Opus: the identification and comment
// headers (also when the comment spans pages) and the length from the granule position of the
// stream's last page, found from the end of the file. The audio packets are not read.
class TOggFile : public TFormatRead {
public:
    TOggFile() noexcept { Reset(); }

    TOggCodec Codec = TOggCodec::None;
    std::uint32_t Serial = 0;  // of the stream read: the first page's
    // The Vorbis identification header's own fields.
    std::uint32_t VorbisVersion = 0;
    std::int32_t MaximumBitRate = 0;
    std::int32_t NominalBitRate = 0;
    std::int32_t MinimumBitRate = 0;
    // The Opus identification header's own fields (its output is always at 48000 Hz).
    std::uint8_t OpusVersion = 0;
    std::uint16_t PreSkip = 0;
    std::uint32_t InputSampleRate = 0;
    std::uint32_t HeaderPages = 0;  // the pages the header packets were read from
    std::int64_t LastGranule = -1;  // of the stream's last page; -1 when none was found
    // Stream (TFormatRead) is found with an identification header, its audio is the pages
    // after the headers; Tag is found with a comment header.
    std::string Vendor;

    void Reset() noexcept;
    // True when the file could be read, whether or not it is an Ogg Vorbis or Opus stream;
    // callers look at Outcome and the Found flags. The file is opened and closed here; from a
    // FileReader, a file open already, which stays open.
    bool Analyze(const std::string& FileName) noexcept;
    bool Analyze(platform::FileReader& file) noexcept;
};

}  // namespace sonikor
