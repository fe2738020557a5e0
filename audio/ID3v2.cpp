#include "audio/ID3v2.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "audio/ID3v1.h"
#include "audio/TagText.h"
#include "platform/AnsiText.h"
#include "platform/Ascii.h"
#include "platform/FileReader.h"

namespace sonikor {

const std::array<TFrameId, FrameIdCount> FrameIds{{
    {'T', 'I', 'T', '2'},
    {'T', 'P', 'E', '1'},
    {'T', 'A', 'L', 'B'},
    {'T', 'R', 'C', 'K'},
    {'T', 'Y', 'E', 'R'},
    {'T', 'C', 'O', 'N'},
    {'C', 'O', 'M', 'M'},
}};

namespace {

constexpr std::uint8_t Utf16Encoding = 1;
constexpr std::uint8_t Utf16BigEndianEncoding = 2;  // version 4
constexpr std::uint8_t Utf8Encoding = 3;            // version 4
// Encoding byte and three-byte language code in front of a comment's description.
constexpr std::size_t CommentTextOffset = 4;

// Tag header flags of versions 4 and 2.
constexpr std::uint8_t TagUnsynchronised = 0x80;
constexpr std::uint8_t ExtendedHeader = 0x40;      // version 4
constexpr std::int64_t MinExtendedHeaderSize = 6;  // its size, the count of flag bytes, one flag byte
constexpr std::uint8_t Version2Compressed = 0x40;  // version 2: no scheme was ever defined
// A version 4 frame's format flags, its second flag byte. Grouping puts a group byte in front
// of the data, a data-length indicator four bytes of the size before unsynchronisation.
constexpr std::uint8_t Grouped = 0x40;
constexpr std::uint8_t Compressed = 0x08;
constexpr std::uint8_t Encrypted = 0x04;
constexpr std::uint8_t FrameUnsynchronised = 0x02;
constexpr std::uint8_t DataLengthIndicator = 0x01;

// Version 2 frames: a three-letter identifier and a 24-bit big-endian data size.
constexpr std::size_t Version2FrameHeaderSize = 6;
constexpr std::size_t Version2FrameIdSize = 3;
constexpr std::array<TFrameId, FrameIdCount> Version2FrameIds{{
    {'T', 'T', '2'}, {'T', 'P', '1'}, {'T', 'A', 'L'}, {'T', 'R', 'K'}, {'T', 'Y', 'E'}, {'T', 'C', 'O'}, {'C', 'O', 'M'},
}};
constexpr TFrameId RecordingTimeId{'T', 'D', 'R', 'C'};
constexpr std::size_t YearCharacters = 4;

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

// The text encoding that a frame's first byte names.
enum class Encoding { EightBit, Utf16, Utf16BigEndian, Utf8 };

Encoding EncodingOf(std::string_view raw, FrameRules rules) noexcept
{
    const std::uint8_t code = raw.empty() ? 0 : static_cast<std::uint8_t>(raw[0]);
    if (code == Utf16Encoding) {
        return Encoding::Utf16;
    }
    if (rules == FrameRules::Version4 && code == Utf16BigEndianEncoding) {
        return Encoding::Utf16BigEndian;
    }
    if (rules == FrameRules::Version4 && code == Utf8Encoding) {
        return Encoding::Utf8;
    }
    return Encoding::EightBit;
}

Utf16Order UnmarkedOrder(Encoding encoding) noexcept
{
    return encoding == Encoding::Utf16BigEndian ? Utf16Order::BigEndian : Utf16Order::LittleEndian;
}

bool IsUtf16(Encoding encoding) noexcept { return encoding == Encoding::Utf16 || encoding == Encoding::Utf16BigEndian; }

// How many of a cut value's bytes to keep: all, less a UTF-8 character that the cut splits when
// the value is UTF-8, by its encoding byte or, for 8-bit text, by being valid UTF-8 up to that
// character (the conversion would otherwise take the whole value for text of a code page).
std::size_t WholeCharacters(ByteSpan value, FrameRules rules) noexcept
{
    const Encoding encoding = EncodingOf(BytesText(value, 0, 1), rules);
    if (IsUtf16(encoding)) {
        return value.size();
    }
    const std::size_t whole = WithoutSplitCharacter(value);
    if (whole == value.size()) {
        return value.size();
    }
    if (encoding == Encoding::Utf8 || platform::IsValidUtf8(BytesText(value, 0, whole))) {
        return whole;
    }
    return value.size();
}

// Keeps the first count (at most FrameValueMaxRead) bytes of buffer as a frame's raw value,
// with the zero bytes that stand for the rest of the value buffer. A value cut short of its
// frame's end loses a UTF-8 character that the cut splits.
void KeepValue(std::string& slot, std::span<std::uint8_t> buffer, std::size_t count, bool cut, FrameRules rules)
{
    if (cut) {
        count = WholeCharacters(ByteSpan(buffer).first(count), rules);
    }
    const std::size_t kept = std::min(count + FrameValueZeroTail, FrameValueBufferSize);
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(count), buffer.begin() + static_cast<std::ptrdiff_t>(kept), 0);
    slot.assign(reinterpret_cast<const char*>(buffer.data()), kept);
}

// Ten zero bytes: a step through the padding. A comparison of a fixed size, which the compiler
// makes two loads instead of a loop over the bytes.
bool AllZeroHeader(const std::uint8_t* bytes) noexcept
{
    static constexpr std::array<std::uint8_t, FrameHeaderSize> Zeros{};
    return std::memcmp(bytes, Zeros.data(), Zeros.size()) == 0;
}

// How many bytes at the start are zero: a tag's padding runs for a kilobyte or more, so 64 at a
// time while they last, then eight, then one.
std::size_t LeadingZeroBytes(ByteSpan bytes) noexcept
{
    std::size_t count = 0;
    for (std::array<std::uint64_t, 8> words{}; count + sizeof words <= bytes.size(); count += sizeof words) {
        std::memcpy(words.data(), bytes.data() + count, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) != 0) {
            break;
        }
    }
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
            if (source.Read(value.data(), count) != static_cast<std::int64_t>(count)) {
                return;
            }
            KeepValue(tag.FrameValues[index], value, count, dataSize > count, FrameRules::Version3);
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

// Exactly count bytes at position.
template <typename Source>
bool ReadAt(Source& source, std::int64_t position, std::uint8_t* destination, std::size_t count) noexcept
{
    return source.Seek(position) && source.Read(destination, count) == static_cast<std::int64_t>(count);
}

// A frame header of versions 4 and 2; false where the frames end: at a failed read, or at the
// padding's zero bytes.
template <typename Source, std::size_t Size>
bool ReadFrameHeader(Source& source, std::int64_t position, std::array<std::uint8_t, Size>& header) noexcept
{
    return ReadAt(source, position, header.data(), Size) && header[0] != 0;
}

// Frame identifiers are capital letters and digits; a zero byte where one begins is the padding.
bool IsFrameIdByte(std::uint8_t b) noexcept { return (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'); }

// Whether a frame of a version 4 tag may end at position: at the tag's end, before the
// identifier of another frame, or before padding (zero bytes up to a frame header's length or
// the tag's end).
template <typename Source>
bool EndsAtAFrameBoundary(Source& source, std::int64_t position, std::int64_t tagEnd) noexcept
{
    if (position >= tagEnd) {
        return position == tagEnd;
    }
    std::array<std::uint8_t, FrameHeaderSize> next{};
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(FrameHeaderSize, tagEnd - position));
    if (!ReadAt(source, position, next.data(), want)) {
        return false;
    }
    if (want >= 4 && std::all_of(next.begin(), next.begin() + 4, IsFrameIdByte)) {
        return true;
    }
    return std::all_of(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(want), [](std::uint8_t b) { return b == 0; });
}

// A version 4 frame's data size. Some writers put plain 32-bit sizes there: a size whose bytes
// can't be syncsafe is plain, and so is one whose syncsafe reading ends the frame nowhere that a
// frame can end while the plain reading does.
template <typename Source>
std::uint32_t Version4FrameSize(Source& source, ByteSpan sizeBytes, std::int64_t dataStart, std::int64_t tagEnd) noexcept
{
    const std::uint32_t plain = BigEndian32(sizeBytes, 0);
    std::uint32_t syncsafe = 0;
    if (!SyncsafeValue(sizeBytes, syncsafe)) {
        return plain;
    }
    if (syncsafe == plain || EndsAtAFrameBoundary(source, dataStart + syncsafe, tagEnd)) {
        return syncsafe;
    }
    return EndsAtAFrameBoundary(source, dataStart + plain, tagEnd) ? plain : syncsafe;
}

// Where a version 4 frame's value goes: one of the seven, "TDRC", or nowhere.
std::string* Version4Slot(TagInfo& tag, ByteSpan id) noexcept
{
    if (const std::size_t index = FrameIdIndex(id); index < FrameIdCount) {
        return &tag.FrameValues[index];
    }
    return std::memcmp(id.data(), RecordingTimeId.data(), RecordingTimeId.size()) == 0 ? &tag.RecordingTime : nullptr;
}

// Version 4: syncsafe sizes (see Version4FrameSize), an extended header to skip, and flags per
// frame. A frame's value is read from its data behind the group byte and the data-length
// indicator, resynchronised when the frame or the whole tag says so; compressed and encrypted
// frames are passed over. The walk stays inside the tag: it ends at the padding, at a header
// that doesn't fit, and at a frame larger than what is left of the tag.
template <typename Source>
void WalkVersion4(Source& source, TagInfo& tag)
{
    const std::int64_t tagEnd = ComputeTagSize(tag);
    std::int64_t position = static_cast<std::int64_t>(TagHeaderSize);
    if (tag.Flags & ExtendedHeader) {
        std::array<std::uint8_t, 4> sizeBytes{};
        if (!ReadAt(source, position, sizeBytes.data(), sizeBytes.size())) {
            return;
        }
        std::uint32_t size = 0;
        if (!SyncsafeValue(sizeBytes, size)) {
            size = BigEndian32(sizeBytes, 0);
        }
        // The size counts the whole extended header, its own four bytes included. A size that no
        // extended header has, or one beyond the tag, is a flag set in error: the bytes are the
        // first frame's.
        if (size >= MinExtendedHeaderSize && size <= tagEnd - position) {
            position += size;
        }
    }
    const bool allUnsynchronised = (tag.Flags & TagUnsynchronised) != 0;
    // Stored bytes enough for a whole value even when every other byte is a dropped zero.
    std::array<std::uint8_t, 2 * FrameValueMaxRead> value;  // filled before each use
    while (position + static_cast<std::int64_t>(FrameHeaderSize) <= tagEnd) {
        std::array<std::uint8_t, FrameHeaderSize> header{};
        if (!ReadFrameHeader(source, position, header)) {
            return;
        }
        const std::int64_t dataStart = position + static_cast<std::int64_t>(FrameHeaderSize);
        const std::uint32_t dataSize = Version4FrameSize(source, ByteSpan(header).subspan(4, 4), dataStart, tagEnd);
        if (dataStart + dataSize > tagEnd) {
            return;
        }
        const std::uint8_t format = header[9];
        std::string* slot = Version4Slot(tag, ByteSpan(header).first(4));
        const std::int64_t prefix = ((format & Grouped) ? 1 : 0) + ((format & DataLengthIndicator) ? 4 : 0);
        if (slot && (format & (Compressed | Encrypted)) == 0 && prefix <= dataSize) {
            const bool unsynchronised = allUnsynchronised || (format & FrameUnsynchronised) != 0;
            const std::size_t count = std::min<std::size_t>(dataSize - static_cast<std::uint32_t>(prefix),
                                                            unsynchronised ? value.size() : FrameValueMaxRead);
            if (!ReadAt(source, dataStart + prefix, value.data(), count)) {
                return;
            }
            const std::size_t restored = unsynchronised ? Resynchronise(std::span(value).first(count)) : count;
            const bool cut = restored > FrameValueMaxRead || count < dataSize - static_cast<std::uint32_t>(prefix);
            KeepValue(*slot, value, std::min(restored, FrameValueMaxRead), cut, FrameRules::Version4);
        }
        position = dataStart + dataSize;
    }
}

// The bytes of an unsynchronised tag as they were before a zero byte was put behind each 0xFF.
// Positions count the restored bytes from the start of the file; the walk only moves forward
// (a seek back starts again behind the tag header).
template <typename Source>
class Resynchronised {
public:
    Resynchronised(Source& stored, std::int64_t tagEnd) noexcept : source(stored), end(tagEnd) {}

    bool Seek(std::int64_t newPosition) noexcept
    {
        if (newPosition < static_cast<std::int64_t>(TagHeaderSize)) {
            return false;
        }
        if (newPosition < position) {
            raw = position = static_cast<std::int64_t>(TagHeaderSize);
            afterFF = false;
            chunkAt = chunkLength = 0;
        }
        target = newPosition;
        return true;
    }
    std::int64_t Read(std::uint8_t* destination, std::size_t count) noexcept
    {
        std::uint8_t byte = 0;
        while (position < target) {
            if (!Next(byte)) {
                return 0;
            }
        }
        std::size_t got = 0;
        while (got < count && Next(byte)) {
            destination[got++] = byte;
        }
        target = position;
        return static_cast<std::int64_t>(got);
    }

private:
    bool Next(std::uint8_t& byte) noexcept
    {
        for (;;) {
            if (chunkAt == chunkLength) {
                if (raw >= end || !source.Seek(raw)) {
                    return false;
                }
                const std::int64_t got = source.Read(chunk.data(), static_cast<std::size_t>(std::min(ChunkSize, end - raw)));
                if (got <= 0) {
                    return false;
                }
                raw += got;
                chunkLength = static_cast<std::size_t>(got);
                chunkAt = 0;
            }
            byte = chunk[chunkAt++];
            if (afterFF && byte == 0) {
                afterFF = false;  // the inserted zero
                continue;
            }
            afterFF = byte == 0xFF;
            ++position;
            return true;
        }
    }

    Source& source;
    std::int64_t end;
    std::int64_t raw = static_cast<std::int64_t>(TagHeaderSize);       // next byte to fetch
    std::int64_t position = static_cast<std::int64_t>(TagHeaderSize);  // next restored byte
    std::int64_t target = static_cast<std::int64_t>(TagHeaderSize);
    bool afterFF = false;
    static constexpr std::int64_t ChunkSize = 256;
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::size_t chunkAt = 0;
    std::size_t chunkLength = 0;
};

std::size_t Version2FrameIdIndex(ByteSpan id) noexcept
{
    for (std::size_t i = 0; i < Version2FrameIds.size(); ++i) {
        if (std::memcmp(id.data(), Version2FrameIds[i].data(), Version2FrameIdSize) == 0) {
            return i;
        }
    }
    return FrameIdCount;
}

// Version 2 frames: six-byte headers without flags, inside the tag as version 4 frames are.
template <typename Source>
void WalkVersion2Frames(Source& source, std::int64_t tagEnd, TagInfo& tag)
{
    std::int64_t position = static_cast<std::int64_t>(TagHeaderSize);
    std::array<std::uint8_t, FrameValueBufferSize> value;  // filled before each use
    while (position + static_cast<std::int64_t>(Version2FrameHeaderSize) <= tagEnd) {
        std::array<std::uint8_t, Version2FrameHeaderSize> header{};
        if (!ReadFrameHeader(source, position, header)) {
            return;
        }
        const std::int64_t dataStart = position + static_cast<std::int64_t>(Version2FrameHeaderSize);
        const std::uint32_t dataSize = (std::uint32_t{header[3]} << 16) | (std::uint32_t{header[4]} << 8) | header[5];
        if (dataStart + dataSize > tagEnd) {
            return;
        }
        const std::size_t index = Version2FrameIdIndex(ByteSpan(header).first(Version2FrameIdSize));
        if (index < FrameIdCount) {
            const std::size_t count = std::min<std::size_t>(dataSize, FrameValueMaxRead);
            if (!ReadAt(source, dataStart, value.data(), count)) {
                return;  // an unsynchronised tag restores to fewer bytes than it claims
            }
            KeepValue(tag.FrameValues[index], value, count, dataSize > count, FrameRules::Version3);
        }
        position = dataStart + dataSize;
    }
}

// Version 2: the whole tag behind its header unsynchronised or not; a compressed tag has no
// frames that could be read.
template <typename Source>
void WalkVersion2(Source& source, TagInfo& tag)
{
    const std::int64_t tagEnd = ComputeTagSize(tag);
    if (tag.Flags & Version2Compressed) {
        return;
    }
    if (tag.Flags & TagUnsynchronised) {
        Resynchronised<Source> restored(source, tagEnd);
        WalkVersion2Frames(restored, tagEnd, tag);
    } else {
        WalkVersion2Frames(source, tagEnd, tag);
    }
}

// The walk of the tag's major version.
template <typename Source>
void WalkTag(Source& source, TagInfo& tag)
{
    if (tag.Version == 4) {
        WalkVersion4(source, tag);
    } else if (tag.Version == 2) {
        WalkVersion2(source, tag);
    } else {
        Walk(source, tag);
    }
}

// Single-byte text, trimmed: 8-bit text from the user's code page, or UTF-8 where it says so.
std::string ByteText(std::string_view bytes, Encoding encoding, unsigned codePage)
{
    return encoding == Encoding::Utf8 ? RepairUtf8(Trim(bytes)) : platform::AnsiToSystemText(Trim(bytes), codePage);
}

// The first value of a version 4 text frame in a single-byte encoding: the bytes behind the
// encoding byte up to the zero byte that ends it. A first byte that names no encoding is text.
std::string_view FirstValue(std::string_view raw) noexcept
{
    if (!raw.empty() && (raw[0] == 0 || raw[0] == static_cast<char>(Utf8Encoding))) {
        raw.remove_prefix(1);
    }
    return raw.substr(0, raw.find('\0'));
}

// A genre reference of version 4: the number of a genre, or "RX" and "CR". The name it gives
// (empty for a number without one); nothing for other text.
std::optional<std::string_view> GenreReference(std::string_view text) noexcept
{
    if (text == "RX") {
        return "Remix";
    }
    if (text == "CR") {
        return "Cover";
    }
    const std::optional<unsigned> number = platform::ShortDecimal(text, 9);
    if (!number) {
        return std::nullopt;
    }
    return *number < GenreCount ? GenreTable[*number] : std::string_view();
}

// A version 4 genre: a reference alone, or references in parentheses ("(17)(18)") with the text
// after them, which names the genre more closely ("(4)Eurodisco"); any other text is the genre.
std::string Version4Genre(const std::string& text)
{
    if (const auto name = GenreReference(text)) {
        return std::string(*name);
    }
    std::optional<std::string_view> first;
    std::size_t at = 0;
    while (at < text.size() && text[at] == '(') {
        const std::size_t close = text.find(')', at);
        if (close == std::string::npos) {
            break;
        }
        const auto name = GenreReference(std::string_view(text).substr(at + 1, close - at - 1));
        if (!name) {
            break;
        }
        if (!first) {
            first = name;
        }
        at = close + 1;
    }
    if (!first) {
        return text;
    }
    const std::string_view rest = Trim(std::string_view(text).substr(at));
    return std::string(rest.empty() ? *first : rest);
}

// A recording time begins with the year ("2020-05-01"); one that doesn't ("Oct 3, 1995") gives
// no year.
std::string RecordingYear(std::string_view time)
{
    const std::string_view year = time.substr(0, YearCharacters);
    return year.size() == YearCharacters && platform::ShortDecimal(year, YearCharacters) ? std::string(year)
                                                                                         : std::string();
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
    if (!file.Open(FileName)) {
        return false;
    }
    const bool read = ReadHeader(file, Tag);
    const bool closed = file.Close();
    return read && closed;
}

bool ReadHeader(platform::FileReader& file, TagInfo& Tag) noexcept
{
    std::array<std::uint8_t, TagHeaderSize> bytes{};
    const std::int64_t got = file.Seek(0) ? file.Read(bytes.data(), bytes.size()) : -1;
    std::int64_t size = 0;
    const bool sized = file.Size(size);
    DecodeTagHeader(bytes, Tag);
    Tag.FileSize = size;
    return got == static_cast<std::int64_t>(bytes.size()) && sized;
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
    WalkTag(source, Tag);
}

void ReadFrames(const std::string& FileName, TagInfo& Tag) noexcept
{
    platform::FileReader file;
    if (file.Open(FileName)) {
        ReadFrames(file, Tag);
    }
    // Nothing of the walk reaches the caller; a failed close can't take back what was read.
    file.Close();
}

void ReadFrames(platform::FileReader& file, TagInfo& Tag) noexcept
{
    try {
        FileSource source(file);
        WalkTag(source, Tag);
    } catch (...) {
        // Out of memory for a value: the values found so far remain.
    }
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

bool SyncsafeValue(ByteSpan bytes, std::uint32_t& value) noexcept
{
    value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint8_t b = ByteAt(bytes, k);
        if (b & 0x80) {
            return false;
        }
        value = (value << 7) | b;
    }
    return true;
}

std::size_t Resynchronise(std::span<std::uint8_t> bytes) noexcept
{
    std::size_t kept = 0;
    bool afterFF = false;
    for (const std::uint8_t b : bytes) {
        if (afterFF && b == 0) {
            afterFF = false;  // the inserted zero; a zero after it is the data's own
            continue;
        }
        bytes[kept++] = b;
        afterFF = b == 0xFF;
    }
    return kept;
}

std::string FrameText(std::string_view raw, FrameRules rules, unsigned codePage)
{
    const Encoding encoding = EncodingOf(raw, rules);
    if (IsUtf16(encoding)) {
        // Decoding ends at the first zero unit, which in version 4 ends the first value.
        std::string text = DecodeUtf16(AsBytes(raw.substr(1)), nullptr, UnmarkedOrder(encoding));
        TrimInPlace(text);
        return text;
    }
    return ByteText(rules == FrameRules::Version4 ? FirstValue(raw) : raw, encoding, codePage);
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

std::uint8_t FrameTrack(std::string_view raw, FrameRules rules, unsigned codePage)
{
    const std::string text = FrameText(raw, rules, codePage);
    std::int32_t number = 0;
    if (!ParseTrackNumber(std::string_view(text).substr(0, text.find('/')), number)) {
        return 0;
    }
    return static_cast<std::uint8_t>(number & 0xFF);
}

std::string FrameGenre(std::string_view raw, FrameRules rules, unsigned codePage)
{
    std::string text = FrameText(raw, rules, codePage);
    if (rules != FrameRules::Version3) {
        return Version4Genre(text);
    }
    if (const std::size_t close = text.rfind(')'); close != std::string::npos) {
        text.erase(0, close + 1);
    }
    return text;
}

std::string FrameComment(std::string_view raw, FrameRules rules, unsigned codePage)
{
    if (raw.size() <= CommentTextOffset) {
        return {};
    }
    const std::string_view rest = raw.substr(CommentTextOffset);
    const Encoding encoding = EncodingOf(raw, rules);
    if (!IsUtf16(encoding)) {
        return ByteText(rest, encoding, codePage);
    }
    // Description and text each carry their own byte-order mark (or, in encoding 2, none).
    std::size_t used = 0;
    std::string joined = DecodeUtf16(AsBytes(rest), &used, UnmarkedOrder(encoding));
    joined += '\0';
    joined += DecodeUtf16(AsBytes(rest.substr(used)), nullptr, UnmarkedOrder(encoding));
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
    Frames = TFramesRead::Read;
    ValueFrames = {};
}

bool TID3v2::ReadTag(const std::string& FileName) noexcept
{
    platform::FileReader file;
    const bool read = file.Open(FileName) && ReadTag(file);
    if (!file.Close() || !read) {
        Reset();  // as when the header's bytes can't be read
        return false;
    }
    return true;
}

bool TID3v2::ReadTag(platform::FileReader& file) noexcept
{
    Reset();
    TagInfo& tag = frames;  // the header's fields are all read anew
    if (!ReadHeader(file, tag)) {
        return false;
    }
    if (std::string_view(tag.Id.data(), tag.Id.size()) != "ID3") {
        return true;
    }
    Found = true;
    Version = tag.Version;
    TagSize = ComputeTagSize(tag);
    // Other major versions lay their frames out differently: recognised, and read only on request.
    const bool readsFrames = Version == 3 || (AllVersions && ReadOnRequest(Version));
    if (!readsFrames) {
        Frames = ReadOnRequest(Version) && TagSize > 0 ? TFramesRead::NotRequested : TFramesRead::VersionNotRead;
        return true;
    }
    if (TagSize == 0) {
        Frames = TFramesRead::TagLargerThanFile;
        return true;
    }
    // The walk fills the values of the frames it finds: those of the last file go first.
    for (std::string& value : tag.FrameValues) {
        value.clear();
    }
    tag.RecordingTime.clear();
    ReadFrames(file, tag);
    const std::array<TFrameId, FrameIdCount>& ids = Version == 2 ? Version2FrameIds : FrameIds;
    for (std::size_t i = 0; i < FrameIdCount; ++i) {
        ValueFrames[i] = {ids[i], !tag.FrameValues[i].empty()};
    }
    const FrameRules rules = Version == 4   ? FrameRules::Version4
                             : Version == 2 ? FrameRules::Version2
                                            : FrameRules::Version3;
    try {
        std::string title = FrameText(tag.FrameValues[TitleFrame], rules, CodePage);
        std::string artist = FrameText(tag.FrameValues[ArtistFrame], rules, CodePage);
        std::string album = FrameText(tag.FrameValues[AlbumFrame], rules, CodePage);
        const std::uint8_t track = FrameTrack(tag.FrameValues[TrackFrame], rules, CodePage);
        std::string year = FrameText(tag.FrameValues[YearFrame], rules, CodePage);
        if (tag.FrameValues[YearFrame].empty() && !tag.RecordingTime.empty()) {
            year = RecordingYear(FrameText(tag.RecordingTime, rules, CodePage));
            ValueFrames[YearFrame] = {RecordingTimeId, true};
        }
        std::string genre = FrameGenre(tag.FrameValues[GenreFrame], rules, CodePage);
        std::string comment = FrameComment(tag.FrameValues[CommentFrame], rules, CodePage);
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
