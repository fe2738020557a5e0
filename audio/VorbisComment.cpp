#include "audio/VorbisComment.h"

#include <algorithm>
#include <array>

#include "audio/TagText.h"
#include "platform/Ascii.h"

namespace sonikor {

const std::array<std::string_view, TagValueCount> VorbisFieldNames{"ARTIST", "TITLE",      "ALBUM",
                                                                    "TRACKNUMBER", "DATE", "GENRE"};

namespace {

// The longest name read and its "=": a field whose name is longer is none of them.
constexpr std::size_t NameLookahead = 12;

bool ReadLength(ICommentBytes& bytes, std::uint32_t& length) noexcept
{
    std::array<std::uint8_t, 4> b{};
    if (!bytes.Read(b.data(), b.size())) {
        return false;
    }
    length = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return true;
}

// The first TagValueMaxRead bytes of a stretch of length bytes that begins with what head holds,
// the rest passed over; a value cut short loses a UTF-8 character that the cut splits.
bool ReadKept(ICommentBytes& bytes, std::string_view head, std::uint64_t length, std::string& kept)
{
    std::array<std::uint8_t, TagValueMaxRead> buffer{};
    const std::size_t fromHead = std::min(head.size(), buffer.size());
    std::copy_n(head.begin(), fromHead, buffer.begin());
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    if (wanted > fromHead && !bytes.Read(buffer.data() + fromHead, wanted - fromHead)) {
        return false;
    }
    const std::string_view read(reinterpret_cast<const char*>(buffer.data()), wanted);
    kept.assign(read.substr(0, length > wanted ? WithoutSplitCharacter(AsBytes(read)) : wanted));
    return length <= wanted || bytes.Skip(length - wanted);
}

std::size_t FieldIndex(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < VorbisFieldNames.size(); ++i) {
        if (platform::EqualsAsciiIgnoreCase(name, VorbisFieldNames[i])) {
            return i;
        }
    }
    return TagValueCount;
}

void SetValue(TTagValues& values, std::size_t index, std::string_view raw)
{
    switch (index) {
    case ArtistValue:
        values.Artist = TagText(raw);
        break;
    case TitleValue:
        values.Title = TagText(raw);
        break;
    case AlbumValue:
        values.Album = TagText(raw);
        break;
    case TrackValue:
        values.Track = TrackNumber(raw);
        break;
    case YearValue:
        values.Year = YearOf(raw);
        break;
    case GenreValue:
        values.Genre = TagText(raw);
        break;
    default:
        break;
    }
}

// One field of length bytes; false when the comment ends inside it.
bool ReadField(ICommentBytes& bytes, std::uint32_t length, TTagValues& values)
{
    std::array<std::uint8_t, NameLookahead> head{};
    const std::size_t headLength = std::min<std::size_t>(length, head.size());
    if (!bytes.Read(head.data(), headLength)) {
        return false;
    }
    const std::string_view headText(reinterpret_cast<const char*>(head.data()), headLength);
    const std::size_t equals = headText.find('=');
    const std::size_t index = equals == std::string_view::npos ? TagValueCount : FieldIndex(headText.substr(0, equals));
    if (index == TagValueCount || values.Present[index]) {
        return bytes.Skip(length - headLength);
    }
    std::string raw;
    if (!ReadKept(bytes, headText.substr(equals + 1), length - equals - 1, raw)) {
        return false;
    }
    values.Present[index] = true;
    SetValue(values, index, raw);
    return true;
}

}  // namespace

bool ReadVorbisComment(ICommentBytes& bytes, TTagValues& values, TVorbisCommentInfo& info) noexcept
{
    info = TVorbisCommentInfo{};
    values.Fields = VorbisFieldNames;
    try {
        std::uint32_t vendorLength = 0;
        if (!ReadLength(bytes, vendorLength) || !ReadKept(bytes, {}, vendorLength, info.Vendor)) {
            return false;
        }
        info.Vendor = TagText(info.Vendor);
        if (!ReadLength(bytes, info.FieldCount)) {
            return false;
        }
        // Each field takes at least its four length bytes: a count the comment can't hold ends
        // where the bytes do.
        for (; info.FieldsRead < info.FieldCount; ++info.FieldsRead) {
            std::uint32_t length = 0;
            if (!ReadLength(bytes, length) || !ReadField(bytes, length, values)) {
                return false;
            }
        }
    } catch (...) {
        // Out of memory for a value: the values read so far remain.
        return false;
    }
    return true;
}

}  // namespace sonikor
