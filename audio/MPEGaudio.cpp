#include "audio/MPEGaudio.h"

#include <algorithm>
#include <optional>

#include "audio/Bytes.h"
#include "audio/Rounding.h"
#include "platform/FileReader.h"

namespace sonikor {
namespace {

// Codes of the header fields.
constexpr std::uint8_t Mpeg1 = 3;
constexpr std::uint8_t LayerI = 3;
constexpr std::uint8_t LayerII = 2;
constexpr std::uint8_t LayerIII = 1;
constexpr std::uint8_t Mono = 3;

using BitRateRow = std::array<std::uint16_t, 16>;
// kbit/s by bit-rate index; index 0 (free format) and 15 (bad) give 0.
constexpr BitRateRow NoBitRates{};
constexpr BitRateRow Mpeg1LayerI{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr BitRateRow Mpeg1LayerII{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr BitRateRow Mpeg1LayerIII{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr BitRateRow Mpeg2LayerI{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr BitRateRow Mpeg2LayerIIandIII{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// [version code][layer code]: MPEG 2.5 shares the MPEG 2 rows; reserved codes have no rates.
constexpr std::array<std::array<BitRateRow, 4>, 4> BitRates{{
    {NoBitRates, Mpeg2LayerIIandIII, Mpeg2LayerIIandIII, Mpeg2LayerI},  // MPEG 2.5
    {NoBitRates, NoBitRates, NoBitRates, NoBitRates},                   // reserved
    {NoBitRates, Mpeg2LayerIIandIII, Mpeg2LayerIIandIII, Mpeg2LayerI},  // MPEG 2
    {NoBitRates, Mpeg1LayerIII, Mpeg1LayerII, Mpeg1LayerI},             // MPEG 1
}};

// Hz by [version code][sampling-frequency index]; index 3 is reserved.
constexpr std::array<std::array<std::uint16_t, 4>, 4> SampleRates{{
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
}};

// The longest frame of the standard (MPEG 1 Layer II, 384 kbit/s, 32000 Hz, padded): every
// candidate position leaves room for a whole frame and the next header behind it.
constexpr std::size_t LongestFrame = 1729;

// Xing: "Xing", flags (not read), frames at 8, bytes at 12, quality at 119, encoder text at 120.
constexpr std::size_t XingFrames = 8;
constexpr std::size_t XingBytes = 12;
constexpr std::size_t XingQuality = 119;
constexpr std::size_t XingEncoder = 120;
// VBRI: "VBRI", version, delay, quality (low byte at 9), bytes at 10, frames at 14.
constexpr std::size_t VbriQuality = 9;
constexpr std::size_t VbriBytes = 10;
constexpr std::size_t VbriFrames = 14;

std::int32_t Signed32(ByteSpan bytes, std::size_t index) noexcept
{
    return static_cast<std::int32_t>(BigEndian32(bytes, index));
}

using SearchBlock = std::span<const std::uint8_t, SearchBufferSize>;

// The search block at position, or nothing when it can't be read. Where the reader's window
// holds the whole block (nearly every file), the block is the window's own bytes: a copy of
// them cost more time than the search itself. Otherwise it is read into buffer, whose rest a
// short read leaves is zero-filled, so nothing of an earlier read stays.
std::optional<SearchBlock> ReadBlock(platform::FileReader& file, std::int64_t position,
                                     std::array<std::uint8_t, SearchBufferSize>& buffer, std::int64_t& got) noexcept
{
    if (!file.Seek(position)) {
        got = -1;
        return std::nullopt;
    }
    if (const auto held = file.Buffered(); held.size() >= SearchBufferSize) {
        got = static_cast<std::int64_t>(SearchBufferSize);
        return held.first<SearchBufferSize>();
    }
    got = file.Read(buffer.data(), buffer.size());
    const auto kept = static_cast<std::size_t>(std::max<std::int64_t>(got, 0));
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(kept), buffer.end(), std::uint8_t{0});
    return got >= 0 ? std::optional<SearchBlock>(buffer) : std::nullopt;
}

TFrameInfo ResetFrameInfo() noexcept
{
    // Reserved codes, or for the mode fields a value no header can hold: a reset frame never
    // describes a real one.
    TFrameInfo frame;
    frame.VersionCode = 1;
    frame.SampleRateIndex = 3;
    frame.ChannelMode = 4;
    frame.ModeExtension = 4;
    frame.EmphasisCode = 2;
    return frame;
}

}  // namespace

bool IsValidHeader(FrameHeaderBytes bytes) noexcept
{
    const std::uint8_t versionCode = (bytes[1] >> 3) & 0x3;
    const std::uint8_t layerCode = (bytes[1] >> 1) & 0x3;
    const std::uint8_t bitRateIndex = (bytes[2] >> 4) & 0xF;
    const std::uint8_t sampleRateIndex = (bytes[2] >> 2) & 0x3;
    const std::uint8_t emphasisCode = bytes[3] & 0x3;
    return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && versionCode != 1 && layerCode != 0 &&
           bitRateIndex != 0 && bitRateIndex != 15 && sampleRateIndex != 3 && emphasisCode != 2;
}

void DecodeHeader(FrameHeaderBytes bytes, TFrameInfo& frame) noexcept
{
    std::copy(bytes.begin(), bytes.end(), frame.HeaderBytes.begin());
    frame.VersionCode = static_cast<std::uint8_t>((bytes[1] >> 3) & 0x3);
    frame.LayerCode = static_cast<std::uint8_t>((bytes[1] >> 1) & 0x3);
    frame.HasCrc = (bytes[1] & 0x1) == 0;
    frame.BitRateIndex = static_cast<std::uint16_t>((bytes[2] >> 4) & 0xF);
    frame.SampleRateIndex = static_cast<std::uint16_t>((bytes[2] >> 2) & 0x3);
    frame.Padded = (bytes[2] & 0x2) != 0;
    frame.PrivateFlag = (bytes[2] & 0x1) != 0;
    frame.ChannelMode = static_cast<std::uint8_t>((bytes[3] >> 6) & 0x3);
    frame.ModeExtension = static_cast<std::uint8_t>((bytes[3] >> 4) & 0x3);
    frame.CopyrightFlag = (bytes[3] & 0x8) != 0;
    frame.OriginalFlag = (bytes[3] & 0x4) != 0;
    frame.EmphasisCode = static_cast<std::uint8_t>(bytes[3] & 0x3);
}

std::uint16_t BitRate(const TFrameInfo& frame) noexcept
{
    if (frame.VersionCode >= 4 || frame.LayerCode >= 4 || frame.BitRateIndex >= 16) {
        return 0;
    }
    return BitRates[frame.VersionCode][frame.LayerCode][frame.BitRateIndex];
}

std::uint16_t SampleRate(const TFrameInfo& frame) noexcept
{
    if (frame.VersionCode >= 4 || frame.SampleRateIndex >= 4) {
        return 0;
    }
    return SampleRates[frame.VersionCode][frame.SampleRateIndex];
}

std::uint8_t PaddingSize(const TFrameInfo& frame) noexcept
{
    if (!frame.Padded) {
        return 0;
    }
    return frame.LayerCode == LayerI ? 4 : 1;
}

std::uint16_t FrameCoefficient(const TFrameInfo& frame) noexcept
{
    switch (frame.LayerCode) {
    case LayerI:
        return 48;
    case LayerII:
        return 144;
    case LayerIII:
        return frame.VersionCode == Mpeg1 ? 144 : 72;
    default:
        return 0;  // the reserved layer
    }
}

std::uint16_t FrameLength(const TFrameInfo& frame) noexcept
{
    const std::uint32_t sampleRate = SampleRate(frame);
    if (sampleRate == 0) {
        return 0;  // a reserved code: no frame to measure
    }
    // The one formula for every layer, Layer I included (the standard counts Layer I in slots
    // of four bytes; this doesn't).
    const std::uint32_t length = std::uint32_t{FrameCoefficient(frame)} * BitRate(frame) * 1000 / sampleRate;
    return static_cast<std::uint16_t>(length + PaddingSize(frame));
}

std::uint8_t VbrTagOffset(const TFrameInfo& frame) noexcept
{
    const bool mono = frame.ChannelMode == Mono;
    if (frame.VersionCode == Mpeg1) {
        return mono ? 21 : 36;
    }
    return mono ? 13 : 21;
}

TVbrInfo ReadVbrHeader(std::span<const std::uint8_t> buffer, std::size_t index) noexcept
{
    TVbrInfo info;
    if (BytesEqual(buffer, index, "Xing")) {
        info.Found = true;
        info.Signature = {'X', 'i', 'n', 'g'};
        info.FrameCount = Signed32(buffer, index + XingFrames);
        info.ByteCount = Signed32(buffer, index + XingBytes);
        info.Quality = ByteAt(buffer, index + XingQuality);
        for (std::size_t k = 0; k < info.EncoderText.size(); ++k) {
            info.EncoderText[k] = static_cast<char>(ByteAt(buffer, index + XingEncoder + k));
        }
    } else if (BytesEqual(buffer, index, "VBRI")) {
        info.Found = true;
        info.Signature = {'V', 'B', 'R', 'I'};
        info.Quality = ByteAt(buffer, index + VbriQuality);
        info.ByteCount = Signed32(buffer, index + VbriBytes);
        info.FrameCount = Signed32(buffer, index + VbriFrames);
    }
    return info;
}

TFrameInfo FindFirstFrame(std::span<const std::uint8_t, SearchBufferSize> buffer, TVbrInfo& VbrHeader) noexcept
{
    TFrameInfo frame;
    const auto headerAt = [&](std::size_t p) { return FrameHeaderBytes(buffer.data() + p, 4); };
    for (std::size_t p = 0; p <= SearchBufferSize - LongestFrame; ++p) {
        if (!IsValidHeader(headerAt(p))) {
            continue;
        }
        DecodeHeader(headerAt(p), frame);
        const std::size_t next = p + FrameLength(frame);
        // The second header is only tested for validity, not compared with the first.
        if (next + 4 > SearchBufferSize || !IsValidHeader(headerAt(next))) {
            continue;
        }
        frame.Found = true;
        frame.Position = static_cast<std::int32_t>(p);
        frame.Size = FrameLength(frame);
        frame.ZeroAfterHeader = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(p + 4),
                                            buffer.begin() + static_cast<std::ptrdiff_t>(p + 10),
                                            [](std::uint8_t b) { return b == 0; });
        VbrHeader = ReadVbrHeader(buffer, p + VbrTagOffset(frame));
        break;
    }
    return frame;
}

void TMPEGaudio::Reset() noexcept
{
    FileLength = 0;
    VbrHeader = TVbrInfo{};
    FirstFrame = ResetFrameInfo();
    ID3v1Tag.Reset();
    ID3v2Tag.Reset();
    Outcome = TAnalysisOutcome::Analysed;
}

bool TMPEGaudio::Analyze(const std::string& FileName) noexcept
{
    Reset();
    bool result = false;
    // One open for the whole analysis, its reads in the order of the file: the ID3v2 tag and the
    // audio from the head, the ID3v1 block at the end last. A file the ID3v1 reader can't read
    // (shorter than its block) fails the analysis before anything is read, as it would first.
    // Its head and its tail only: a larger file is read without the system's read-ahead.
    platform::FileReader file(window, FileWindowFill, platform::FileReader::ReadAhead::None);
    std::int64_t size = 0;
    if (file.Open(FileName) && file.Size(size) && size >= static_cast<std::int64_t>(ID3v1BlockSize) &&
        ID3v2Tag.ReadTag(file)) {
        std::array<std::uint8_t, SearchBufferSize> buffer;  // each read into it fills it whole
        std::int64_t got = 0;
        const std::int64_t tagSize = ID3v2Tag.TagSize;
        FileLength = size;
        std::optional<SearchBlock> block = ReadBlock(file, tagSize, buffer, got);
        bool read = block.has_value();
        if (read) {
            FirstFrame = FindFirstFrame(*block, VbrHeader);
            if (!FirstFrame.Found && got == static_cast<std::int64_t>(SearchBufferSize)) {
                // Some files carry junk (or an unknown tag) in front: try the middle of the audio.
                block = ReadBlock(file, (FileLength - tagSize) / 2, buffer, got);
                read = block.has_value();
                if (read) {
                    FirstFrame = FindFirstFrame(*block, VbrHeader);
                }
            }
        }
        result = read && ID3v1Tag.ReadTag(file, ID3v2Tag.Found ? ID3v1TextBesideID3v2 : TID3v1Text::Decoded);
    }
    if (!file.Close()) {
        result = false;
    }
    if (!result) {
        FirstFrame.Found = false;
    }
    if (!FirstFrame.Found) {
        Reset();
        Outcome = result ? TAnalysisOutcome::NoAudioFrame : TAnalysisOutcome::FileUnreadable;
    }
    return result;
}

TBitRateSource TMPEGaudio::AverageBitRateSource() const noexcept
{
    const bool counted = VbrHeader.Found && VbrHeader.FrameCount > 0 && FrameCoefficient(FirstFrame) != 0;
    return counted ? TBitRateSource::VbrHeader : TBitRateSource::FirstFrame;
}

std::uint16_t TMPEGaudio::AverageBitRate() const noexcept
{
    if (AverageBitRateSource() == TBitRateSource::FirstFrame) {
        return BitRate(FirstFrame);
    }
    const std::uint16_t coefficient = FrameCoefficient(FirstFrame);
    const double frameLength = static_cast<double>(VbrHeader.ByteCount) / VbrHeader.FrameCount;
    const double kbits = (frameLength - PaddingSize(FirstFrame)) * SampleRate(FirstFrame) / coefficient / 1000;
    return KbitsValue(kbits);
}

}  // namespace sonikor
