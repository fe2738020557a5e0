#include "audio/FLACfile.h"

#include <array>

#include "audio/Bytes.h"
#include "audio/ReaderFile.h"
#include "audio/VorbisComment.h"

namespace sonikor {
namespace {

constexpr std::uint8_t StreamInfoBlock = 0;
constexpr std::uint8_t CommentBlock = 4;
constexpr std::uint8_t InvalidBlock = 127;
constexpr std::size_t StreamInfoSize = 34;
constexpr std::size_t BlockHeaderSize = 4;
constexpr std::size_t ID3v2HeaderSize = 10;
constexpr std::uint8_t ID3v2FooterFlag = 0x10;

// Exactly count bytes at position.
bool ReadAt(platform::FileReader& file, std::int64_t position, std::uint8_t* to, std::size_t count) noexcept
{
    return file.Seek(position) && file.Read(to, count) == static_cast<std::int64_t>(count);
}

// The bytes [position, end) of the file: a block's, whose length was checked against the file.
class TFileStretch : public ICommentBytes {
public:
    TFileStretch(platform::FileReader& reader, std::int64_t from, std::int64_t to) noexcept
        : file(reader), position(from), end(to)
    {
    }
    bool Read(std::uint8_t* to, std::size_t count) noexcept override
    {
        if (static_cast<std::uint64_t>(end - position) < count || !ReadAt(file, position, to, count)) {
            return false;
        }
        position += static_cast<std::int64_t>(count);
        return true;
    }
    bool Skip(std::uint64_t count) noexcept override
    {
        if (static_cast<std::uint64_t>(end - position) < count) {
            return false;
        }
        position += static_cast<std::int64_t>(count);
        return true;
    }

private:
    platform::FileReader& file;
    std::int64_t position;
    std::int64_t end;
};

// The bytes an ID3v2 tag at the start takes, header and footer included; 0 when there is none
// or its size bytes can't be a size.
std::int64_t ID3v2TagSize(ByteSpan header) noexcept
{
    if (!BytesEqual(header, 0, "ID3")) {
        return 0;
    }
    std::int64_t size = 0;
    for (std::size_t i = 6; i < ID3v2HeaderSize; ++i) {
        if ((ByteAt(header, i) & 0x80) != 0) {
            return 0;
        }
        size = size << 7 | ByteAt(header, i);
    }
    const bool footer = (ByteAt(header, 5) & ID3v2FooterFlag) != 0;
    return size + static_cast<std::int64_t>(ID3v2HeaderSize) * (footer ? 2 : 1);
}

void DecodeStreamInfo(ByteSpan b, TFLACfile& flac) noexcept
{
    flac.MinBlockSize = static_cast<std::uint16_t>(ByteAt(b, 0) << 8 | ByteAt(b, 1));
    flac.MaxBlockSize = static_cast<std::uint16_t>(ByteAt(b, 2) << 8 | ByteAt(b, 3));
    flac.MinFrameSize = std::uint32_t{ByteAt(b, 4)} << 16 | std::uint32_t{ByteAt(b, 5)} << 8 | ByteAt(b, 6);
    flac.MaxFrameSize = std::uint32_t{ByteAt(b, 7)} << 16 | std::uint32_t{ByteAt(b, 8)} << 8 | ByteAt(b, 9);
    // 20 bits of sample rate, 3 of channels less one, 5 of bits per sample less one, 36 of samples.
    flac.Stream.SampleRate = std::uint32_t{ByteAt(b, 10)} << 12 | std::uint32_t{ByteAt(b, 11)} << 4 | ByteAt(b, 12) >> 4;
    flac.Stream.Channels = static_cast<std::uint8_t>(((ByteAt(b, 12) >> 1) & 0x7) + 1);
    flac.BitsPerSample = static_cast<std::uint8_t>(((ByteAt(b, 12) & 0x1) << 4 | ByteAt(b, 13) >> 4) + 1);
    flac.TotalSamples = std::uint64_t{ByteAt(b, 13) & 0xFu} << 32 | BigEndian32(b, 14);
}

}  // namespace

void TFLACfile::Reset() noexcept
{
    static_cast<TFormatRead&>(*this) = TFormatRead{};
    ID3v2Size = 0;
    MinBlockSize = 0;
    MaxBlockSize = 0;
    MinFrameSize = 0;
    MaxFrameSize = 0;
    BitsPerSample = 0;
    TotalSamples = 0;
    MetadataBlocks = 0;
    Tag.Fields = VorbisFieldNames;
    Vendor.clear();
}

bool TFLACfile::Analyze(const std::string& FileName) noexcept
{
    platform::FileReader file;
    return AnalyzeFile(*this, file, FileName);
}

bool TFLACfile::Analyze(platform::FileReader& file) noexcept
{
    Reset();
    std::int64_t size = 0;
    std::array<std::uint8_t, ID3v2HeaderSize> head{};
    if (!ReadHead(file, size, head)) {
        return Unreadable(*this);
    }
    Stream.FileSize = size;
    ID3v2Size = ID3v2TagSize(head);
    if (ID3v2Size > size) {
        ID3v2Size = 0;  // a size the file can't hold is no tag's
    }
    std::array<std::uint8_t, 4> marker{};
    if (!file.Seek(ID3v2Size) || file.Read(marker.data(), marker.size()) < 0) {
        return Unreadable(*this);
    }
    if (!BytesEqual(marker, 0, "fLaC")) {
        Outcome = TReadOutcome::NoStream;
        return true;
    }
    std::int64_t position = ID3v2Size + 4;
    bool last = false;
    // Every block's length is checked against the file; a block that can't be there ends the
    // walk, with what was read before it.
    while (!last) {
        std::array<std::uint8_t, BlockHeaderSize> header{};
        if (!ReadAt(file, position, header.data(), header.size())) {
            break;
        }
        const std::uint8_t type = header[0] & 0x7F;
        const bool lastBlock = (header[0] & 0x80) != 0;
        const std::int64_t length = std::int64_t{header[1]} << 16 | std::int64_t{header[2]} << 8 | header[3];
        const std::int64_t body = position + static_cast<std::int64_t>(BlockHeaderSize);
        if (type == InvalidBlock || length > size - body) {
            break;
        }
        if (type == StreamInfoBlock && !Stream.Found && length >= static_cast<std::int64_t>(StreamInfoSize)) {
            std::array<std::uint8_t, StreamInfoSize> info{};
            if (!ReadAt(file, body, info.data(), info.size())) {
                break;
            }
            DecodeStreamInfo(info, *this);
            Stream.Found = true;
        } else if (type == CommentBlock && !Tag.Found) {
            Tag.Found = true;
            TFileStretch bytes(file, body, body + length);
            TVorbisCommentInfo comment;
            ReadVorbisComment(bytes, Tag, comment);
            Vendor = std::move(comment.Vendor);
        }
        ++MetadataBlocks;
        position = body + length;
        last = lastBlock;
    }
    if (!Stream.Found) {
        // No STREAMINFO, no stream: a tag alone names nothing.
        const std::int64_t tagSize = ID3v2Size;
        Reset();
        ID3v2Size = tagSize;
        Stream.FileSize = size;
        Outcome = TReadOutcome::NoStream;
        return true;
    }
    Stream.Duration = TotalSamples;
    Stream.TimeScale = Stream.SampleRate;
    // The audio frames follow the last metadata block; a walk that broke off found none.
    Stream.AudioBytes = last ? size - position : 0;
    return true;
}

}  // namespace sonikor
