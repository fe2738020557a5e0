#include "audio/MP4File.h"

#include <algorithm>
#include <string_view>

#include "audio/Bytes.h"
#include "audio/ReaderFile.h"
#include "audio/ID3v1.h"
#include "audio/TagText.h"

namespace sonikor {
namespace {

using TAtomType = std::array<char, 4>;

constexpr std::int64_t AtomHeaderSize = 8;
constexpr std::int64_t LargeAtomHeaderSize = 16;
constexpr std::int64_t FullAtomHeader = 4;  // version and flags
// The fields of an audio sample entry up to its sample rate, and what versions 1 and 2 add.
constexpr std::size_t AudioEntrySize = 28;
constexpr std::size_t AudioEntryVersion1 = 16;
constexpr std::size_t AudioEntryVersion2 = 36;
// Of an esds atom, the descriptors up to the average bit rate, with room for a URL.
constexpr std::size_t EsdsRead = 64;
constexpr std::uint8_t EsDescriptorTag = 0x03;
constexpr std::uint8_t DecoderConfigTag = 0x04;
// The data atom's text kinds.
constexpr std::uint32_t ImplicitData = 0;
constexpr std::uint32_t Utf8Data = 1;
constexpr std::uint32_t Utf16Data = 2;

constexpr bool IsType(const TAtomType& type, std::string_view name) noexcept
{
    return std::string_view(type.data(), type.size()) == name;
}

bool ReadAt(platform::FileReader& file, std::int64_t position, std::uint8_t* to, std::size_t count) noexcept
{
    return file.Seek(position) && file.Read(to, count) == static_cast<std::int64_t>(count);
}

struct TAtom {
    TAtomType Type{};
    std::int64_t Body = 0;  // after the header
    std::int64_t End = 0;
};

// The atom at position inside a parent that ends at end; false when none fits there. An atom
// whose size reaches beyond its parent is none, unless cut is allowed (the file's own last atom,
// which a file cut short leaves shorter than its size): then it ends with its parent.
bool ReadAtom(platform::FileReader& file, std::int64_t position, std::int64_t end, TAtom& atom, bool cut = false) noexcept
{
    std::array<std::uint8_t, LargeAtomHeaderSize> header{};
    if (end - position < AtomHeaderSize || !ReadAt(file, position, header.data(), AtomHeaderSize)) {
        return false;
    }
    std::copy_n(header.begin() + 4, 4, reinterpret_cast<std::uint8_t*>(atom.Type.data()));
    std::uint64_t size = BigEndian32(header, 0);
    std::int64_t headerSize = AtomHeaderSize;
    if (size == 1) {
        if (end - position < LargeAtomHeaderSize || !ReadAt(file, position + AtomHeaderSize, header.data() + 8, 8)) {
            return false;
        }
        size = std::uint64_t{BigEndian32(header, 8)} << 32 | BigEndian32(header, 12);
        headerSize = LargeAtomHeaderSize;
    } else if (size == 0) {
        size = static_cast<std::uint64_t>(end - position);  // to the end of the file
    }
    if (size < static_cast<std::uint64_t>(headerSize)) {
        return false;
    }
    if (size > static_cast<std::uint64_t>(end - position)) {
        if (!cut) {
            return false;
        }
        size = static_cast<std::uint64_t>(end - position);
    }
    atom.Body = position + headerSize;
    atom.End = position + static_cast<std::int64_t>(size);
    return true;
}

// Calls visit for each child atom of [from, end), in order, until one doesn't fit.
template <class Visit>
void ForEachChild(platform::FileReader& file, std::int64_t from, std::int64_t end, Visit&& visit)
{
    TAtom atom;
    for (std::int64_t position = from; ReadAtom(file, position, end, atom); position = atom.End) {
        visit(atom);
    }
}

// Up to count bytes of an atom's body from offset on; the number read.
std::size_t ReadBody(platform::FileReader& file, const TAtom& atom, std::int64_t offset, std::uint8_t* to,
                     std::size_t count) noexcept
{
    const std::int64_t available = atom.End - atom.Body - offset;
    if (available <= 0) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(available, static_cast<std::int64_t>(count)));
    return ReadAt(file, atom.Body + offset, to, wanted) ? wanted : 0;
}

// mvhd and mdhd: version, flags, creation and change times (4 or 8 bytes each), the time scale,
// the duration (4 or 8 bytes).
bool ReadTimes(platform::FileReader& file, const TAtom& atom, std::uint32_t& timeScale, std::uint64_t& duration) noexcept
{
    std::array<std::uint8_t, 32> b{};
    const std::size_t got = ReadBody(file, atom, 0, b.data(), b.size());
    const bool wide = ByteAt(b, 0) == 1;
    const std::size_t needed = wide ? 32 : 20;
    if (got < needed) {
        return false;
    }
    if (wide) {
        timeScale = BigEndian32(b, 20);
        duration = std::uint64_t{BigEndian32(b, 24)} << 32 | BigEndian32(b, 28);
    } else {
        timeScale = BigEndian32(b, 12);
        duration = BigEndian32(b, 16);
    }
    return true;
}

// What one trak atom holds of a sound track.
struct TTrack {
    TAtomType Handler{};
    std::uint32_t TimeScale = 0;
    std::uint64_t Duration = 0;
    TAtomType Codec{};
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint8_t ObjectType = 0;
    std::uint32_t MaximumBitRate = 0;
    std::uint32_t AverageBitRate = 0;
};

// The length of a descriptor: one to four bytes of seven bits, the top bit saying one follows.
bool DescriptorLength(ByteSpan b, std::size_t& at) noexcept
{
    for (int k = 0; k < 4; ++k) {
        if (at >= b.size()) {
            return false;
        }
        if ((b[at++] & 0x80) == 0) {
            return true;
        }
    }
    return true;
}

// The esds atom's ES descriptor and its decoder configuration: the object type and the bit rates.
void ReadEsds(ByteSpan b, TTrack& track) noexcept
{
    std::size_t at = 0;
    if (ByteAt(b, at) == EsDescriptorTag) {
        ++at;
        if (!DescriptorLength(b, at)) {
            return;
        }
        at += 2;  // ES_ID
        const std::uint8_t flags = ByteAt(b, at++);
        if ((flags & 0x80) != 0) {
            at += 2;  // the stream it depends on
        }
        if ((flags & 0x40) != 0) {
            at += 1u + ByteAt(b, at);  // a URL
        }
        if ((flags & 0x20) != 0) {
            at += 2;  // the OCR stream
        }
    }
    if (ByteAt(b, at) != DecoderConfigTag) {
        return;
    }
    ++at;
    // The object type, the stream type, the 24-bit buffer size, the two rates.
    if (!DescriptorLength(b, at) || at + 13 > b.size()) {
        return;
    }
    track.ObjectType = b[at];
    track.MaximumBitRate = BigEndian32(b, at + 5);
    track.AverageBitRate = BigEndian32(b, at + 9);
}

void ReadSampleDescriptions(platform::FileReader& file, const TAtom& stsd, TTrack& track)
{
    // Version and flags, the number of entries, then the first entry: the track's codec.
    TAtom entry;
    if (!ReadAtom(file, stsd.Body + FullAtomHeader + 4, stsd.End, entry)) {
        return;
    }
    track.Codec = entry.Type;
    std::array<std::uint8_t, AudioEntrySize> b{};
    if (ReadBody(file, entry, 0, b.data(), b.size()) < b.size()) {
        return;
    }
    track.Channels = static_cast<std::uint16_t>(b[16] << 8 | b[17]);
    track.SampleRate = BigEndian32(b, 24) >> 16;  // 16.16 fixed point
    const std::uint16_t version = static_cast<std::uint16_t>(b[8] << 8 | b[9]);
    const std::size_t extra = version == 1 ? AudioEntryVersion1 : version == 2 ? AudioEntryVersion2 : 0;
    ForEachChild(file, entry.Body + static_cast<std::int64_t>(AudioEntrySize + extra), entry.End, [&](const TAtom& child) {
        if (IsType(child.Type, "esds")) {
            std::array<std::uint8_t, EsdsRead> esds{};
            const std::size_t got = ReadBody(file, child, FullAtomHeader, esds.data(), esds.size());
            ReadEsds(ByteSpan(esds.data(), got), track);
        }
    });
}

void ReadMediaAtom(platform::FileReader& file, const TAtom& mdia, TTrack& track)
{
    ForEachChild(file, mdia.Body, mdia.End, [&](const TAtom& atom) {
        if (IsType(atom.Type, "mdhd")) {
            ReadTimes(file, atom, track.TimeScale, track.Duration);
        } else if (IsType(atom.Type, "hdlr")) {
            std::array<std::uint8_t, 12> b{};  // version, flags, a zero, the handler type
            if (ReadBody(file, atom, 0, b.data(), b.size()) == b.size()) {
                std::copy_n(b.begin() + 8, 4, reinterpret_cast<std::uint8_t*>(track.Handler.data()));
            }
        } else if (IsType(atom.Type, "minf")) {
            ForEachChild(file, atom.Body, atom.End, [&](const TAtom& stbl) {
                if (IsType(stbl.Type, "stbl")) {
                    ForEachChild(file, stbl.Body, stbl.End, [&](const TAtom& stsd) {
                        if (IsType(stsd.Type, "stsd")) {
                            ReadSampleDescriptions(file, stsd, track);
                        }
                    });
                }
            });
        }
    });
}

// The items of ilst that give values, each by its atom's type: the four bytes as the file has
// them (0xA9 is the "©" of Mac Roman) and the name in UTF-8.
struct TItem {
    std::string_view Atom;
    TagValueIndex Value;
    std::string_view Name;
};
constexpr std::array<TItem, 7> Items{{
    {"\xA9" "ART", ArtistValue, "©ART"},
    {"\xA9" "nam", TitleValue, "©nam"},
    {"\xA9" "alb", AlbumValue, "©alb"},
    {"trkn", TrackValue, "trkn"},
    {"\xA9" "day", YearValue, "©day"},
    {"\xA9" "gen", GenreValue, "©gen"},
    {"gnre", GenreValue, "gnre"},
}};
constexpr std::size_t GnreItem = 6;

// The tag as it is read: the first item of each kind; ©gen and gnre apart until both are known.
struct TItemValues {
    std::array<bool, Items.size()> Present{};
    std::array<std::string, Items.size()> Text{};
    std::uint32_t Track = 0;
    std::uint16_t GenreCode = 0;
};

// An item's first data atom: the kind of its data, then a locale, then the value (at most
// TagValueMaxRead bytes of it).
void ReadItem(platform::FileReader& file, const TAtom& item, std::size_t index, TItemValues& values)
{
    bool done = false;
    ForEachChild(file, item.Body, item.End, [&](const TAtom& data) {
        if (done || !IsType(data.Type, "data")) {
            return;
        }
        done = true;
        std::array<std::uint8_t, 8 + TagValueMaxRead> b{};
        const std::size_t got = ReadBody(file, data, 0, b.data(), b.size());
        if (got < 8) {
            return;
        }
        const std::uint32_t kind = BigEndian32(b, 0) & 0xFFFFFF;
        const ByteSpan value(b.data() + 8, got - 8);
        const bool whole = data.End - data.Body == static_cast<std::int64_t>(got);
        values.Present[index] = true;
        const std::string_view text = BytesText(value, 0, value.size());
        switch (Items[index].Value) {
        case TrackValue:
            values.Track = value.size() >= 4 ? static_cast<std::uint32_t>(value[2] << 8 | value[3]) : 0;
            break;
        case GenreValue:
            if (index == GnreItem) {
                values.GenreCode = value.size() >= 2 ? static_cast<std::uint16_t>(value[0] << 8 | value[1]) : 0;
                break;
            }
            [[fallthrough]];
        default:
            if (kind == Utf16Data) {
                values.Text[index] = std::string(Trim(DecodeUtf16(value, nullptr, Utf16Order::BigEndian)));
            } else if (kind == Utf8Data || kind == ImplicitData) {
                values.Text[index] = TagText(text.substr(0, whole ? text.size() : WithoutSplitCharacter(value)));
            }
            break;
        }
    });
}

void ReadItemList(platform::FileReader& file, const TAtom& ilst, TItemValues& values)
{
    ForEachChild(file, ilst.Body, ilst.End, [&](const TAtom& item) {
        for (std::size_t i = 0; i < Items.size(); ++i) {
            if (IsType(item.Type, Items[i].Atom) && !values.Present[i]) {
                ReadItem(file, item, i, values);
            }
        }
    });
}

// The meta atom is a full atom in MP4 files, a plain one in QuickTime's: its children begin at
// its body, or four bytes on.
void ReadMetaAtom(platform::FileReader& file, const TAtom& meta, TItemValues& values, bool& found)
{
    std::array<std::uint8_t, 8> b{};
    const bool plain = ReadBody(file, meta, 0, b.data(), b.size()) == b.size() && BytesEqual(b, 4, "hdlr");
    ForEachChild(file, meta.Body + (plain ? 0 : FullAtomHeader), meta.End, [&](const TAtom& atom) {
        if (IsType(atom.Type, "ilst") && !found) {
            found = true;
            ReadItemList(file, atom, values);
        }
    });
}

// The values of the items, in TTagValues: ©gen gives the genre when it gives one, gnre's code
// through the genre table otherwise.
void TakeValues(TItemValues&& items, TMP4File& mp4)
{
    TTagValues& tag = mp4.Tag;
    for (std::size_t i = 0; i < GnreItem; ++i) {
        tag.Fields[Items[i].Value] = Items[i].Name;
        tag.Present[Items[i].Value] = items.Present[i];
    }
    tag.Artist = std::move(items.Text[0]);
    tag.Title = std::move(items.Text[1]);
    tag.Album = std::move(items.Text[2]);
    tag.Track = items.Track;
    tag.Year = YearOf(items.Text[4]);
    tag.Genre = std::move(items.Text[5]);
    mp4.GenreCode = items.GenreCode;
    if (tag.Genre.empty() && items.Present[GnreItem]) {
        tag.Fields[GenreValue] = Items[GnreItem].Name;
        tag.Present[GenreValue] = true;
        if (items.GenreCode >= 1 && items.GenreCode <= GenreCount) {
            tag.Genre = std::string(GenreTable[items.GenreCode - 1u]);
        }
    }
}

bool IsAac(const TTrack& track) noexcept
{
    // MPEG-4 audio, or MPEG-2 AAC of one of its three profiles.
    return IsType(track.Codec, "mp4a") &&
           (track.ObjectType == 0x40 || (track.ObjectType >= 0x66 && track.ObjectType <= 0x68));
}

}  // namespace

void TMP4File::Reset() noexcept
{
    static_cast<TFormatRead&>(*this) = TFormatRead{};
    MajorBrand = {};
    MovieTimeScale = 0;
    MovieDuration = 0;
    TrackTimeScale = 0;
    TrackDuration = 0;
    Codec = {};
    ObjectType = 0;
    MaximumBitRate = 0;
    AverageBitRate = 0;
    MediaDataBytes = 0;
    GenreCode = 0;
    for (std::size_t i = 0; i < GnreItem; ++i) {
        Tag.Fields[Items[i].Value] = Items[i].Name;
    }
}

bool TMP4File::Analyze(const std::string& FileName) noexcept
{
    platform::FileReader file;
    return AnalyzeFile(*this, file, FileName);
}

bool TMP4File::Analyze(platform::FileReader& file) noexcept
{
    Reset();
    std::int64_t size = 0;
    std::array<std::uint8_t, 8> head{};
    if (!ReadHead(file, size, head)) {
        return Unreadable(*this);
    }
    Stream.FileSize = size;
    try {
        bool movie = false;
        bool sound = false;
        TItemValues items;
        TAtom atom;
        // The file's top-level atoms, the last of which a file cut short may leave short.
        for (std::int64_t position = 0; ReadAtom(file, position, size, atom, true); position = atom.End) {
            if (IsType(atom.Type, "ftyp")) {
                std::array<std::uint8_t, 4> brand{};
                if (ReadBody(file, atom, 0, brand.data(), brand.size()) == brand.size()) {
                    std::copy(brand.begin(), brand.end(), reinterpret_cast<std::uint8_t*>(MajorBrand.data()));
                }
            } else if (IsType(atom.Type, "mdat")) {
                MediaDataBytes += atom.End - atom.Body;
            } else if (IsType(atom.Type, "moov") && !movie) {
                movie = true;
                Stream.Found = true;
                ForEachChild(file, atom.Body, atom.End, [&](const TAtom& child) {
                    if (IsType(child.Type, "mvhd")) {
                        ReadTimes(file, child, MovieTimeScale, MovieDuration);
                    } else if (IsType(child.Type, "trak")) {
                        TTrack track;
                        ForEachChild(file, child.Body, child.End, [&](const TAtom& mdia) {
                            if (IsType(mdia.Type, "mdia")) {
                                ReadMediaAtom(file, mdia, track);
                            }
                        });
                        if (IsType(track.Handler, "soun") && !sound) {
                            sound = true;
                            TrackTimeScale = track.TimeScale;
                            TrackDuration = track.Duration;
                            Codec = track.Codec;
                            ObjectType = track.ObjectType;
                            MaximumBitRate = track.MaximumBitRate;
                            AverageBitRate = track.AverageBitRate;
                            Stream.Channels = static_cast<std::uint8_t>(std::min<std::uint16_t>(track.Channels, 255));
                            Stream.SampleRate = track.SampleRate;
                            if (IsAac(track) && track.AverageBitRate != 0 &&
                                track.MaximumBitRate == track.AverageBitRate) {
                                Stream.ConstantBitRate = track.AverageBitRate;
                            }
                        }
                    } else if (IsType(child.Type, "udta")) {
                        ForEachChild(file, child.Body, child.End, [&](const TAtom& meta) {
                            if (IsType(meta.Type, "meta")) {
                                ReadMetaAtom(file, meta, items, Tag.Found);
                            }
                        });
                    } else if (IsType(child.Type, "meta")) {
                        ReadMetaAtom(file, child, items, Tag.Found);
                    }
                });
            }
        }
        if (!movie) {
            Reset();
            Stream.FileSize = size;
            Outcome = TReadOutcome::NoStream;
            return true;
        }
        TakeValues(std::move(items), *this);
    } catch (...) {
        // Out of memory for a value: the values found so far remain.
    }
    const bool trackTimed = TrackTimeScale != 0 && TrackDuration != 0;
    Stream.Duration = trackTimed ? TrackDuration : MovieDuration;
    Stream.TimeScale = trackTimed ? TrackTimeScale : MovieTimeScale;
    if (Stream.SampleRate == 0) {
        Stream.SampleRate = TrackTimeScale;
    }
    Stream.AudioBytes = MediaDataBytes;
    return true;
}

}  // namespace sonikor
