/*
 * Reads the 128-byte ID3v1 block at the end of a file and turns its fixed-width fields into the
 * strings and numbers of a TID3v1. The overload taking a name opens the file, hands over to the
 * one taking a reader, and closes it again. That one resets the tag, fetches the block and passes
 * it to DecodeID3v1Block, which can also be called on a block already in memory. A return of true
 * means only that the block was read; Found tells whether it held a tag.
 */
#include "audio/ID3v1.h"

#include "audio/Bytes.h"
#include "audio/TagText.h"
#include "platform/AnsiText.h"
#include "platform/FileReader.h"

namespace sonikor {

// The position is the genre code, so entries must keep their order: code 17 gives "Rock". The
// ID3v2 reader looks up its numeric genre references here too. An initializer with too few names
// would still compile and leave empty ones at the end.
const std::array<std::string_view, GenreCount> GenreTable{
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Trash Metal", "Anime", "JPop", "Synthpop",
};

namespace {

// Block layout: "TAG", title 3..32, artist 33..62, album 63..92, year 93..96, comment 97..126
// (97..124 when 125..126 hold a track number), genre code 127.
struct TextField {
    // A pointer to member lets one loop fill all four strings. The comment field is not in the
    // table because its length depends on the track number.
    std::string TID3v1::*Field;
    std::size_t Offset;
    std::size_t Length;
};
constexpr std::array<TextField, 4> TextFields{{
    {&TID3v1::Title, 3, 30},
    {&TID3v1::Artist, 33, 30},
    {&TID3v1::Album, 63, 30},
    {&TID3v1::Year, 93, 4},
}};
constexpr std::size_t CommentOffset = 97;
constexpr std::size_t TrackMarkOffset = 125;
constexpr std::size_t TrackOffset = 126;
constexpr std::size_t GenreOffset = 127;

// A zero byte inside the range doesn't end the text; only the end is trimmed.
std::string FieldText(ByteSpan block, std::size_t offset, std::size_t length, unsigned codePage)
{
    return platform::AnsiToSystemText(TrimEnd(BytesText(block, offset, length)), codePage);
}

bool ReadLastBlock(platform::FileReader& file, std::array<std::uint8_t, ID3v1BlockSize>& block) noexcept
{
    std::int64_t size = 0;
    // The size test must come before the subtraction: a file of 100 bytes would otherwise give a
    // seek to -28. Such a short file counts as unread, not as one without a tag.
    return file.Size(size) && size >= static_cast<std::int64_t>(ID3v1BlockSize) &&
           file.Seek(size - static_cast<std::int64_t>(ID3v1BlockSize)) &&
           file.Read(block.data(), block.size()) == static_cast<std::int64_t>(block.size());
}

}  // namespace

void TID3v1::Reset() noexcept
{
    Found = false;
    Version = 1;
    Title.clear();
    Artist.clear();
    Album.clear();
    Year.clear();
    Comment.clear();
    Track = 0;
    // Not 0, which is the code of "Blues"; 255 lies outside the table, so GenreName gives an empty
    // string.
    GenreCode = 255;
}

void DecodeID3v1Block(std::span<const std::uint8_t, ID3v1BlockSize> block, TID3v1& tag, TID3v1Text text)
{
    if (!BytesEqual(block, 0, "TAG")) {
        return;
    }
    const std::uint8_t mark = block[TrackMarkOffset];
    const std::uint8_t track = block[TrackOffset];
    // Bytes 0 and 7 mean track 7. Two zeros or two blanks are taken as the padding of a 30-byte
    // comment, hence no track.
    const bool hasTrack = (mark == 0 && track != 0) || (mark == ' ' && track != ' ');
    tag.Version = hasTrack ? 2 : 1;
    if (text == TID3v1Text::Decoded) {
        for (const TextField& field : TextFields) {
            tag.*field.Field = FieldText(block, field.Offset, field.Length, tag.CodePage);
        }
        tag.Comment = FieldText(block, CommentOffset, hasTrack ? 28 : 30, tag.CodePage);
    }
    tag.Track = hasTrack ? track : 0;
    tag.GenreCode = block[GenreOffset];
    // Set last, so that an exception from a text conversion leaves Found false in a reset tag.
    tag.Found = true;
}

bool TID3v1::ReadTag(const std::string& FileName) noexcept
{
    platform::FileReader file;
    const bool read = file.Open(FileName) && ReadTag(file);
    // Close stands first in the condition so that it runs even after a failed read.
    if (!file.Close() || !read) {
        Reset();
        return false;
    }
    return true;
}

bool TID3v1::ReadTag(platform::FileReader& file, TID3v1Text text) noexcept
{
    // Clears the values of an earlier file before anything can fail.
    Reset();
    std::array<std::uint8_t, ID3v1BlockSize> block{};
    if (!ReadLastBlock(file, block)) {
        return false;
    }
    try {
        DecodeID3v1Block(block, *this, text);
    } catch (...) {
        // Out of memory for a 30-byte text: report the file as unread rather than half a tag.
        Reset();
        return false;
    }
    return true;
}

std::string TID3v1::GenreName() const
{
    return GenreCode < GenreCount ? std::string(GenreTable[GenreCode]) : std::string();
}

}  // namespace sonikor
