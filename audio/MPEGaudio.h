#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "audio/ID3v1.h"
#include "audio/ID3v2.h"

namespace sonikor {

// The first MPEG audio frame found, with its decoded four-byte header.
struct TFrameInfo {
    bool Found = false;
    std::int32_t Position = 0;  // within the search buffer, not the file
    std::uint16_t Size = 0;
    bool ZeroAfterHeader = false;
    std::array<std::uint8_t, 4> HeaderBytes{};
    std::uint8_t VersionCode = 0;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    std::uint8_t LayerCode = 0;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
    bool HasCrc = false;
    std::uint16_t BitRateIndex = 0;
    std::uint16_t SampleRateIndex = 0;
    bool Padded = false;
    bool PrivateFlag = false;
    std::uint8_t ChannelMode = 0;
    std::uint8_t ModeExtension = 0;
    bool CopyrightFlag = false;
    bool OriginalFlag = false;
    std::uint8_t EmphasisCode = 0;
};

// A "Xing" or "VBRI" header in the first frame.
struct TVbrInfo {
    bool Found = false;
    std::array<char, 4> Signature{};
    std::int32_t FrameCount = 0;
    std::int32_t ByteCount = 0;
    std::uint8_t Quality = 0;
    std::array<char, 8> EncoderText{};
};

inline constexpr std::size_t SearchBufferSize = 3458;
using FrameHeaderBytes = std::span<const std::uint8_t, 4>;

bool IsValidHeader(FrameHeaderBytes bytes) noexcept;
void DecodeHeader(FrameHeaderBytes bytes, TFrameInfo& frame) noexcept;
std::uint16_t BitRate(const TFrameInfo& frame) noexcept;
std::uint16_t SampleRate(const TFrameInfo& frame) noexcept;
std::uint8_t PaddingSize(const TFrameInfo& frame) noexcept;
std::uint16_t FrameCoefficient(const TFrameInfo& frame) noexcept;
std::uint16_t FrameLength(const TFrameInfo& frame) noexcept;
std::uint8_t VbrTagOffset(const TFrameInfo& frame) noexcept;
// The VBR header at buffer[index]; bytes beyond the buffer read as zero.
TVbrInfo ReadVbrHeader(std::span<const std::uint8_t> buffer, std::size_t index) noexcept;
TFrameInfo FindFirstFrame(std::span<const std::uint8_t, SearchBufferSize> buffer, TVbrInfo& VbrHeader) noexcept;

// How an analysis ended: the tags and the frame count only when the file was read and a frame
// found (otherwise everything is reset).
enum class TAnalysisOutcome : std::uint8_t { Analysed, FileUnreadable, NoAudioFrame };

// Where the average bit rate comes from.
enum class TBitRateSource : std::uint8_t { FirstFrame, VbrHeader };

// Analyses one MP3 file at a time: both tags, the first confirmed audio frame and its VBR header.
class TMPEGaudio {
public:
    TMPEGaudio() noexcept { Reset(); }
    virtual ~TMPEGaudio() = default;
    TMPEGaudio(const TMPEGaudio&) = delete;
    TMPEGaudio& operator=(const TMPEGaudio&) = delete;

    std::int64_t FileLength = 0;
    TVbrInfo VbrHeader;
    TFrameInfo FirstFrame;
    TID3v1 ID3v1Tag;
    TID3v2 ID3v2Tag;
    TAnalysisOutcome Outcome = TAnalysisOutcome::Analysed;

    // How the analysis reads, not what it found: Reset keeps it. The ID3v1 text of a file that
    // has an ID3v2 tag too: a run that only makes names skips it, since a name is never made of
    // it then (ChooseValues), and it is most of the ID3v1 tag's decoding.
    TID3v1Text ID3v1TextBesideID3v2 = TID3v1Text::Decoded;

    // The code page of both tags' 8-bit text for the files analysed from now on (0: the locale's),
    // as a run reads them; Reset keeps it.
    void SetCodePage(unsigned codePage) noexcept
    {
        ID3v1Tag.CodePage = codePage;
        ID3v2Tag.CodePage = codePage;
    }

    void Reset() noexcept;
    // True when the file was read through the analysis; callers look at the Found flags.
    bool Analyze(const std::string& FileName) noexcept;
    std::uint16_t AverageBitRate() const noexcept;
    // The VBR header when it counts the frames, else the first frame's header.
    TBitRateSource AverageBitRateSource() const noexcept;

    // The window an analysis reads its file through: a file up to this size is read whole in one
    // read, a larger one FileWindowFill bytes at a time (its head holds the tag header, the
    // frames and the first audio block of almost every file), its ID3v1 block last.
    static constexpr std::size_t FileWindowSize = 64 * 1024;
    static constexpr std::size_t FileWindowFill = 16 * 1024;

private:
    std::array<unsigned char, FileWindowSize> window;  // filled by each read before it is used
};

}  // namespace sonikor
