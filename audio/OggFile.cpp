#include "audio/OggFile.h"

#include <algorithm>
#include <array>

#include "audio/Bytes.h"
#include "audio/ReaderFile.h"
#include "audio/VorbisComment.h"

namespace sonikor {
namespace {

constexpr std::size_t PageHeaderSize = 27;
constexpr std::size_t MostSegments = 255;
constexpr std::uint8_t PacketContinues = 255;  // a segment of 255 bytes: the packet goes on
// The longest page: its header, 255 segments of 255 bytes.
constexpr std::int64_t LongestPage = PageHeaderSize + MostSegments + MostSegments * 255;
constexpr std::uint32_t OpusRate = 48000;
constexpr std::int64_t NoGranule = -1;

std::uint32_t Little32(ByteSpan b, std::size_t at) noexcept
{
    return std::uint32_t{ByteAt(b, at)} | std::uint32_t{ByteAt(b, at + 1)} << 8 |
           std::uint32_t{ByteAt(b, at + 2)} << 16 | std::uint32_t{ByteAt(b, at + 3)} << 24;
}

std::int64_t Little64(ByteSpan b, std::size_t at) noexcept
{
    return static_cast<std::int64_t>(std::uint64_t{Little32(b, at)} | std::uint64_t{Little32(b, at + 4)} << 32);
}

bool ReadAt(platform::FileReader& file, std::int64_t position, std::uint8_t* to, std::size_t count) noexcept
{
    return file.Seek(position) && file.Read(to, count) == static_cast<std::int64_t>(count);
}

struct TPage {
    std::int64_t DataStart = 0;
    std::int64_t End = 0;
    std::int64_t Granule = NoGranule;
    std::uint32_t Serial = 0;
    std::size_t SegmentCount = 0;
    std::array<std::uint8_t, MostSegments> Segments{};
};

// The page whose header (and segment table) bytes begin: false when they are no page's, or the
// file ends inside it.
bool DecodePage(ByteSpan bytes, std::int64_t size, std::int64_t position, TPage& page) noexcept
{
    if (!BytesEqual(bytes, 0, "OggS") || ByteAt(bytes, 4) != 0 || bytes.size() < PageHeaderSize) {
        return false;
    }
    page.Granule = Little64(bytes, 6);
    page.Serial = Little32(bytes, 14);
    page.SegmentCount = bytes[26];
    if (bytes.size() < PageHeaderSize + page.SegmentCount) {
        return false;
    }
    std::copy_n(bytes.begin() + PageHeaderSize, page.SegmentCount, page.Segments.begin());
    std::int64_t body = 0;
    for (std::size_t i = 0; i < page.SegmentCount; ++i) {
        body += page.Segments[i];
    }
    page.DataStart = position + static_cast<std::int64_t>(PageHeaderSize + page.SegmentCount);
    page.End = page.DataStart + body;
    return page.End <= size;
}

// The page at position: false when it is none, or the file ends inside it.
bool ReadPage(platform::FileReader& file, std::int64_t size, std::int64_t position, TPage& page) noexcept
{
    std::array<std::uint8_t, PageHeaderSize + MostSegments> bytes{};
    if (!ReadAt(file, position, bytes.data(), PageHeaderSize)) {
        return false;
    }
    const std::size_t segments = bytes[26];
    if (!ReadAt(file, position + static_cast<std::int64_t>(PageHeaderSize), bytes.data() + PageHeaderSize, segments)) {
        return false;
    }
    return DecodePage(ByteSpan(bytes.data(), PageHeaderSize + segments), size, position, page);
}

// The packets of one logical stream, one after the other, across its pages; the pages of other
// streams are passed over. Every length comes from the segment tables of pages that the file
// holds whole.
class TOggPackets : public ICommentBytes {
public:
    TOggPackets(platform::FileReader& reader, std::int64_t fileSize, const TPage& first) noexcept
        : file(reader), size(fileSize), page(first), at(first.DataStart)
    {
    }
    bool Read(std::uint8_t* to, std::size_t count) noexcept override { return Advance(count, to); }
    bool Skip(std::uint64_t count) noexcept override
    {
        // No packet holds more than what is left of the file.
        return count <= static_cast<std::uint64_t>(size - at) && Advance(count, nullptr);
    }
    // Passes over the rest of the packet; the next read begins the next one. False when the
    // stream ends first.
    bool EndPacket() noexcept
    {
        while (!ended) {
            if (left > 0) {
                at += static_cast<std::int64_t>(left);
                left = 0;
                ended = segmentLength != PacketContinues;
            } else if (!NextSegment()) {
                return false;
            }
        }
        ended = false;
        return true;
    }
    std::int64_t PageEnd() const noexcept { return page.End; }
    std::uint32_t Pages() const noexcept { return pages; }

private:
    bool Advance(std::uint64_t count, std::uint8_t* to) noexcept
    {
        while (count > 0) {
            if (left == 0) {
                if (ended || !NextSegment()) {
                    return false;
                }
                continue;
            }
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, count));
            if (to) {
                if (!ReadAt(file, at, to, take)) {
                    return false;
                }
                to += take;
            }
            at += static_cast<std::int64_t>(take);
            left -= take;
            count -= take;
            ended = left == 0 && segmentLength != PacketContinues;
        }
        return true;
    }
    // Enters the next segment, on the stream's next page when this one has no more.
    bool NextSegment() noexcept
    {
        while (next == page.SegmentCount) {
            const std::uint32_t serial = page.Serial;
            std::int64_t position = page.End;
            do {
                if (!ReadPage(file, size, position, page)) {
                    return false;
                }
                position = page.End;
            } while (page.Serial != serial);
            ++pages;
            next = 0;
            at = page.DataStart;
        }
        segmentLength = page.Segments[next++];
        left = segmentLength;
        ended = segmentLength == 0;  // a packet of a multiple of 255 bytes ends with an empty segment
        return true;
    }

    platform::FileReader& file;
    std::int64_t size;
    TPage page;
    std::int64_t at;           // the file position of the next byte
    std::size_t next = 0;      // the next segment of the page
    std::size_t left = 0;      // bytes left in the current segment
    std::uint8_t segmentLength = PacketContinues;
    bool ended = false;        // the current packet has ended
    std::uint32_t pages = 1;
};

void DecodeVorbisIdentification(ByteSpan b, TOggFile& ogg) noexcept
{
    ogg.VorbisVersion = Little32(b, 7);
    ogg.Stream.Channels = ByteAt(b, 11);
    ogg.Stream.SampleRate = Little32(b, 12);
    ogg.MaximumBitRate = static_cast<std::int32_t>(Little32(b, 16));
    ogg.NominalBitRate = static_cast<std::int32_t>(Little32(b, 20));
    ogg.MinimumBitRate = static_cast<std::int32_t>(Little32(b, 24));
}

void DecodeOpusIdentification(ByteSpan b, TOggFile& ogg) noexcept
{
    ogg.OpusVersion = ByteAt(b, 8);
    ogg.Stream.Channels = ByteAt(b, 9);
    ogg.PreSkip = static_cast<std::uint16_t>(ByteAt(b, 10) | ByteAt(b, 11) << 8);
    ogg.InputSampleRate = Little32(b, 12);
    ogg.Stream.SampleRate = ogg.InputSampleRate;
}

// The granule position of the stream's last whole page that has one: its start lies within the
// longest page of the end (a few more bytes allowed for junk after it), searched backwards.
std::int64_t FindLastGranule(platform::FileReader& file, std::int64_t size, std::uint32_t serial) noexcept
{
    constexpr std::int64_t Chunk = 4096;
    const std::int64_t limit = std::max<std::int64_t>(0, size - LongestPage - Chunk);
    std::array<std::uint8_t, Chunk + 3> buffer{};
    for (std::int64_t end = size; end > limit;) {
        const std::int64_t from = std::max(limit, end - Chunk);
        // Three bytes beyond the chunk, for a capture pattern that straddles its end.
        const auto count = static_cast<std::size_t>(std::min(size, end + 3) - from);
        if (!ReadAt(file, from, buffer.data(), count)) {
            return NoGranule;
        }
        for (std::size_t i = count >= 4 ? count - 4 + 1 : 0; i-- > 0;) {
            if (!BytesEqual(ByteSpan(buffer.data(), count), i, "OggS")) {
                continue;
            }
            // A header that the chunk holds whole is taken from it, without another read.
            TPage page;
            const std::int64_t position = from + static_cast<std::int64_t>(i);
            const ByteSpan rest(buffer.data() + i, count - i);
            const bool whole = rest.size() >= PageHeaderSize && rest.size() >= PageHeaderSize + rest[26];
            const bool found = whole ? DecodePage(rest, size, position, page) : ReadPage(file, size, position, page);
            if (found && page.Serial == serial && page.Granule >= 0) {
                return page.Granule;
            }
        }
        end = from;
    }
    return NoGranule;
}

}  // namespace

void TOggFile::Reset() noexcept
{
    static_cast<TFormatRead&>(*this) = TFormatRead{};
    Codec = TOggCodec::None;
    Serial = 0;
    VorbisVersion = 0;
    MaximumBitRate = 0;
    NominalBitRate = 0;
    MinimumBitRate = 0;
    OpusVersion = 0;
    PreSkip = 0;
    InputSampleRate = 0;
    HeaderPages = 0;
    LastGranule = NoGranule;
    Tag.Fields = VorbisFieldNames;
    Vendor.clear();
}

bool TOggFile::Analyze(const std::string& FileName) noexcept
{
    platform::FileReader file;
    return AnalyzeFile(*this, file, FileName);
}

bool TOggFile::Analyze(platform::FileReader& file) noexcept
{
    Reset();
    std::int64_t size = 0;
    std::array<std::uint8_t, 4> capture{};
    if (!ReadHead(file, size, capture)) {
        return Unreadable(*this);
    }
    TPage first;
    if (!ReadPage(file, size, 0, first)) {
        Outcome = TReadOutcome::NoStream;
        return true;
    }
    TOggPackets packets(file, size, first);
    // The identification header: "\x01vorbis" and 23 bytes, or "OpusHead" and 11.
    std::array<std::uint8_t, 30> identification{};
    if (packets.Read(identification.data(), 8)) {
        if (BytesEqual(identification, 0, "\x01vorbis") && packets.Read(identification.data() + 8, 22)) {
            Codec = TOggCodec::Vorbis;
            DecodeVorbisIdentification(identification, *this);
        } else if (BytesEqual(identification, 0, "OpusHead") && packets.Read(identification.data() + 8, 11)) {
            Codec = TOggCodec::Opus;
            DecodeOpusIdentification(identification, *this);
        }
    }
    if (Codec == TOggCodec::None) {
        Reset();
        Outcome = TReadOutcome::NoStream;
        return true;
    }
    Serial = first.Serial;
    Stream.Found = true;
    Stream.FileSize = size;
    const std::string_view signature = Codec == TOggCodec::Vorbis ? std::string_view("\x03vorbis") : "OpusTags";
    std::array<std::uint8_t, 8> mark{};
    bool headers = packets.EndPacket() && packets.Read(mark.data(), signature.size());
    if (headers && BytesEqual(mark, 0, signature)) {
        Tag.Found = true;
        TVorbisCommentInfo comment;
        ReadVorbisComment(packets, Tag, comment);
        Vendor = std::move(comment.Vendor);
    }
    // A Vorbis stream's setup header follows its comment; the audio begins on a page of its own.
    headers = headers && packets.EndPacket() && (Codec == TOggCodec::Opus || packets.EndPacket());
    HeaderPages = packets.Pages();
    Stream.AudioBytes = headers ? size - packets.PageEnd() : 0;
    LastGranule = FindLastGranule(file, size, Serial);
    if (LastGranule >= 0) {
        const bool opus = Codec == TOggCodec::Opus;
        const auto granule = static_cast<std::uint64_t>(LastGranule);
        Stream.Duration = opus ? (granule > PreSkip ? granule - PreSkip : 0) : granule;
        Stream.TimeScale = opus ? OpusRate : Stream.SampleRate;
    }
    return true;
}

}  // namespace sonikor
