#include "audio/ID3v2.h"

#include <algorithm>
#include <cstring>

#include "audio/TagText.h"
#include "platform/AnsiText.h"
#include "platform/Ascii.h"
#include "platform/FileReader.h"

namespace sonikor {

const std::array<std::array<char, 4>, FrameIdCount> FrameIds{{
    {'T', 'I', 'T', '2'},
    {'T', 'P', 'E', '1'},
    {'T', 'A', 'L', 'B'},
    {'T', 'R', 'C', 'K'},
    {'T', 'Y', 'E', 'R'},
    {'T', 'C', 'O', 'N'},
    {'C', 'O', 'M', 'M'},
}};

namespace {

// Positions in FrameIds and TagInfo::FrameValues.
enum FrameIndex : std::size_t { TitleFrame, ArtistFrame, AlbumFrame, TrackFrame, YearFrame, GenreFrame, CommentFrame };

constexpr std::uint8_t Utf16Encoding = 1;
// Encoding byte and three-byte language code in front of a comment's description.
constexpr std::size_t CommentTextOffset = 4;

// Reads the tag through the analysed file.
class FileSource {
public:
    explicit FileSource(platform::FileReader& reader) noexcept : file(reader) {}
    bool Seek(std::int64_t position) noexcept { return file.Seek(position); }
    std::int64_t Read(std::uint8_t* destination, std::size_t count) noexcept
    {
        return file.Read(destination, count);
    }
    ByteSpan Buffered() const noexcept { return file.Buffered(); }

private:
    platform::FileReader& file;
};

// Reads the tag from bytes in memory, with the same short reads at the end.
class SpanSource {
public:
    explicit SpanSource(ByteSpan data) noexcept : bytes(data) {}
    bool Seek(std::int64_t newPosition) noexcept
    {
        if (newPosition < 0) {
            return false;
        }
        position = static_cast<std::uint64_t>(newPosition);
        return true;
    }
    std::int64_t Read(std::uint8_t* destination, std::size_t count) noexcept
    {
        if (position >= bytes.size()) {
            return 0;
        }
        const std::size_t offset = static_cast<std::size_t>(position);
        const std::size_t take = std::min(count, bytes.size() - offset);
        std::memcpy(destination, bytes.data() + offset, take);
        position += take;
        return static_cast<std::int64_t>(take);
    }
    ByteSpan Buffered() const noexcept
    {
        return position >= bytes.size() ? ByteSpan() : bytes.subspan(static_cast<std::size_t>(position));
    }

private:
    ByteSpan bytes;
    std::uint64_t position = 0;
};

// Ten zero bytes: a step through the padding. A comparison of a fixed size, which the compiler
// makes two loads instead of a loop over the bytes.
bool AllZeroHeader(const std::uint8_t* bytes) noexcept
{
    static constexpr std::array<std::uint8_t, FrameHeaderSize> Zeros{};
    return std::memcmp(bytes, Zeros.data(), Zeros.size()) == 0;
}

// How many bytes at the start are zero, eight at a time while they last.
std::size_t LeadingZeroBytes(ByteSpan bytes) noexcept
{
    std::size_t count = 0;
    for (std::uint64_t word = 0; count + sizeof word <= bytes.size(); count += sizeof word) {
        std::memcpy(&word, bytes.data() + count, sizeof word);
        if (word != 0) {
            break;
        }
    }
    while (count < bytes.size() && bytes[count] == 0) {
        ++count;
    }
    return count;
}

// Frames follow the header directly: four identifier bytes, a 32-bit big-endian data size, two
// flag bytes, the data. An extended header is walked as if it were a frame, and the zero padding
// after the last frame as frames with four zero identifier bytes and no data.
template <typename Source>
void Walk(Source& source, TagInfo& tag)
{
    const std::int64_t tagEnd = ComputeTagSize(tag);
    std::int64_t position = static_cast<std::int64_t>(TagHeaderSize);
    std::array<std::uint8_t, FrameValueBufferSize> value;  // filled before each use
    while (position < tagEnd && position < tag.FileSize) {
        std::array<std::uint8_t, FrameHeaderSize> header{};
        if (!source.Seek(position) ||
            source.Read(header.data(), header.size()) != static_cast<std::int64_t>(header.size())) {
            return;
        }
        const std::int64_t dataStart = position + static_cast<std::int64_t>(FrameHeaderSize);
        const std::uint32_t dataSize = BigEndian32(header, 4);
        const std::size_t index = FrameIdIndex(ByteSpan(header).first(4));
        if (index < FrameIdCount) {
            // Read only up to the buffer's bound; the zero bytes kept after it stand for the rest
            // of the buffer.
            const std::size_t count = std::min<std::size_t>(dataSize, FrameValueMaxRead);
            const std::size_t kept = std::min(count + FrameValueZeroTail, value.size());
            if (source.Read(value.data(), count) != static_cast<std::int64_t>(count)) {
                return;
            }
            std::fill(value.begin() + static_cast<std::ptrdiff_t>(count), value.begin() + static_cast<std::ptrdiff_t>(kept), 0);
            tag.FrameValues[index].assign(reinterpret_cast<const char*>(value.data()), kept);
        } else if (AllZeroHeader(header.data())) {
            // Padding: each further ten zero bytes would be a step that changes nothing, so pass
            // over the steps the bytes already read allow at once, without a read of their own:
            // the next header is read where the steps would have read it.
            const std::int64_t limit = std::min(tagEnd, tag.FileSize);
            const auto zeroSteps = static_cast<std::int64_t>(LeadingZeroBytes(source.Buffered()) / FrameHeaderSize);
            // A step is taken only from a position before the limit.
            const std::int64_t allowedSteps =
                limit > dataStart ? (limit - dataStart + static_cast<std::int64_t>(FrameHeaderSize) - 1) /
                                        static_cast<std::int64_t>(FrameHeaderSize)
                                  : 0;
            position = dataStart + std::min(zeroSteps, allowedSteps) * static_cast<std::int64_t>(FrameHeaderSize);
            continue;
        }
        // A passed-over frame that the file ends inside puts the next position beyond the end
        // of the file (or of the bytes in memory), which ends the walk as a failed read would.
        position = dataStart + static_cast<std::int64_t>(dataSize);
    }
}

bool IsUtf16(std::string_view raw) noexcept
{
    return !raw.empty() && static_cast<std::uint8_t>(raw[0]) == Utf16Encoding;
}

}  // namespace

void DecodeTagHeader(std::span<const std::uint8_t, TagHeaderSize> bytes, TagInfo& Tag) noexcept
{
    std::copy_n(bytes.begin(), Tag.Id.size(), reinterpret_cast<std::uint8_t*>(Tag.Id.data()));
    Tag.Version = bytes[3];
    Tag.Revision = bytes[4];
    Tag.Flags = bytes[5];
    std::copy_n(bytes.begin() + 6, Tag.SizeBytes.size(), Tag.SizeBytes.begin());
}

bool ReadHeader(const std::string& FileName, TagInfo& Tag) noexcept
{
    platform::FileReader file;
    std::array<std::uint8_t, TagHeaderSize> bytes{};
    if (!file.Open(FileName)) {
        return false;
    }
    const std::int64_t got = file.Read(bytes.data(), bytes.size());
    std::int64_t size = 0;
    const bool sized = file.Size(size);
    const bool closed = file.Close();
    DecodeTagHeader(bytes, Tag);
    Tag.FileSize = size;
    return got == static_cast<std::int64_t>(bytes.size()) && sized && closed;
}

std::int32_t ComputeTagSize(const TagInfo& Tag) noexcept
{
    // Seven bits a byte in the format, but bit 7 is deliberately kept: a size byte of 0x80
    // counts as 128.
    const auto& b = Tag.SizeBytes;
    const std::int64_t size = (std::int64_t{b[0]} << 21) + (std::int64_t{b[1]} << 14) +
                              (std::int64_t{b[2]} << 7) + std::int64_t{b[3]} +
                              static_cast<std::int64_t>(TagHeaderSize);
    return size > Tag.FileSize ? 0 : static_cast<std::int32_t>(size);
}

void WalkFrames(ByteSpan fileStart, TagInfo& Tag)
{
    SpanSource source(fileStart);
    Walk(source, Tag);
}

void ReadFrames(const std::string& FileName, TagInfo& Tag) noexcept
{
    platform::FileReader file;
    try {
        if (file.Open(FileName)) {
            FileSource source(file);
            Walk(source, Tag);
        }
    } catch (...) {
        // Out of memory for a value: the values found so far remain.
    }
    // Nothing of the walk reaches the caller; a failed close can't take back what was read.
    file.Close();
}

std::size_t FrameIdIndex(ByteSpan id) noexcept
{
    if (id.size() != 4) {
        return FrameIdCount;
    }
    // A fixed-size comparison: one four-byte compare per identifier, asked for every frame.
    for (std::size_t i = 0; i < FrameIds.size(); ++i) {
        if (std::memcmp(id.data(), FrameIds[i].data(), 4) == 0) {
            return i;
        }
    }
    return FrameIdCount;
}

std::string FrameText(std::string_view raw)
{
    if (IsUtf16(raw)) {
        std::string text = DecodeUtf16(AsBytes(raw.substr(1)));
        TrimInPlace(text);
        return text;
    }
    return platform::AnsiToSystemText(Trim(raw));
}

bool ParseTrackNumber(std::string_view text, std::int32_t& number) noexcept
{
    text = text.substr(0, text.find('\0'));
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) {
        return false;
    }
    if (hex) {
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const int digit = platform::HexDigit(text[i]);
            if (digit < 0) {
                return false;
            }
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu) {
                return false;
            }
        }
        // A 32-bit pattern, its sign applied with wrapping.
        const auto bits = static_cast<std::uint32_t>(value);
        number = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{0x80000000}) {
            return false;
        }
    }
    if (!negative && value > std::int64_t{0x7FFFFFFF}) {
        return false;
    }
    number = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}

std::uint8_t FrameTrack(std::string_view raw)
{
    const std::string text = FrameText(raw);
    std::int32_t number = 0;
    if (!ParseTrackNumber(std::string_view(text).substr(0, text.find('/')), number)) {
        return 0;
    }
    return static_cast<std::uint8_t>(number & 0xFF);
}

std::string FrameGenre(std::string_view raw)
{
    std::string text = FrameText(raw);
    if (const std::size_t close = text.rfind(')'); close != std::string::npos) {
        text.erase(0, close + 1);
    }
    return text;
}

std::string FrameComment(std::string_view raw)
{
    if (raw.size() <= CommentTextOffset) {
        return {};
    }
    const std::string_view rest = raw.substr(CommentTextOffset);
    if (!IsUtf16(raw)) {
        return platform::AnsiToSystemText(Trim(rest));
    }
    // Description and text each carry their own byte-order mark.
    std::size_t used = 0;
    std::string joined = DecodeUtf16(AsBytes(rest), &used);
    joined += '\0';
    joined += DecodeUtf16(AsBytes(rest.substr(used)));
    TrimInPlace(joined);
    return joined;
}

void TID3v2::Reset() noexcept
{
    Found = false;
    Version = 0;
    TagSize = 0;
    Title.clear();
    Artist.clear();
    Album.clear();
    Track = 0;
    Year.clear();
    Genre.clear();
    Comment.clear();
}

bool TID3v2::ReadTag(const std::string& FileName) noexcept
{
    Reset();
    TagInfo tag;
    if (!ReadHeader(FileName, tag)) {
        return false;
    }
    if (std::string_view(tag.Id.data(), tag.Id.size()) != "ID3") {
        return true;
    }
    Found = true;
    Version = tag.Version;
    TagSize = ComputeTagSize(tag);
    // Other major versions lay their frames out differently: recognised, not read.
    if (Version != 3 || TagSize == 0) {
        return true;
    }
    ReadFrames(FileName, tag);
    try {
        std::string title = FrameText(tag.FrameValues[TitleFrame]);
        std::string artist = FrameText(tag.FrameValues[ArtistFrame]);
        std::string album = FrameText(tag.FrameValues[AlbumFrame]);
        const std::uint8_t track = FrameTrack(tag.FrameValues[TrackFrame]);
        std::string year = FrameText(tag.FrameValues[YearFrame]);
        std::string genre = FrameGenre(tag.FrameValues[GenreFrame]);
        std::string comment = FrameComment(tag.FrameValues[CommentFrame]);
        Title = std::move(title);
        Artist = std::move(artist);
        Album = std::move(album);
        Track = track;
        Year = std::move(year);
        Genre = std::move(genre);
        Comment = std::move(comment);
    } catch (...) {
        // Out of memory while decoding: the tag counts as found, without values.
    }
    return true;
}

}  // namespace sonikor
