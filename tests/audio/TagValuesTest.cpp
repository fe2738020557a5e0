/*
 * Checks how tag text and stream figures turn into a track, a year, a bit rate and trimmed text,
 * and how a Vorbis comment is read into such values. The comment tests build a comment's bytes,
 * wrap them in an in-memory source and hand that to the reader, which takes or skips bytes in
 * order. What comes back is gathered in one struct: whether the comment was read whole, the
 * values, and the vendor with the field count. Values read before a bad length are kept, so the
 * flag and the values are checked separately.
 */
#include "audio/TagValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/VorbisComment.h"
#include "tests/audio/FormatBuilders.h"

namespace sonikor {
namespace {

using test::VorbisCommentBody;

// Reading stops at the first character that isn't a digit, and a sign isn't one, so "-4" gives 0.
// A number past 32 bits also gives 0, but leading zeros don't count towards that limit.
TEST(TagValues, TheTrackIsTheNumberTheTextBeginsWith)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"5/12", 5}, {"05", 5}, {" 7 ", 7}, {"3 /12", 3}, {"12a", 12}, {"A1", 0}, {"", 0}, {"-4", 0},
        {"4294967295", 4294967295u}, {"4294967296", 0}, {"00000000000000000009", 9},
    };
    for (const auto& [text, track] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TrackNumber(text), track);
    }
}

// Blanks at the ends go first, so " 2001 " passes, while "95" is too short and "199x" has a letter
// among its four.
TEST(TagValues, TheYearIsTheDatesFirstFourCharactersWhenTheyAreDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2020-05-01", "2020"}, {"1995", "1995"}, {" 2001 ", "2001"}, {"2020-05-01T10:00:00Z", "2020"},
        {"95", ""},             {"Oct 1995", ""}, {"199x", ""},       {"", ""},
    };
    for (const auto& [date, year] : cases) {
        SCOPED_TRACE(date);
        EXPECT_EQ(YearOf(date), year);
    }
}

TEST(TagValues, TheAverageBitRateRoundsHalfToEvenAndAConstantRateIsItsOwn)
{
    TStreamInfo stream;
    stream.TimeScale = 1000;
    stream.Duration = 1000;  // one second
    const std::pair<std::int64_t, std::uint16_t> cases[] = {
        {16000, 128},  // 128 kbit/s
        {16062, 128},  // 128.496
        {16063, 129},  // 128.504
        {0, 0},
    };
    for (const auto& [bytes, kbits] : cases) {
        SCOPED_TRACE(bytes);
        stream.AudioBytes = bytes;
        EXPECT_EQ(AverageBitRate(stream), kbits);
    }
    // Exact halves: 128.5 and 129.5 kbit/s over two seconds.
    stream.Duration = 2000;
    // 32125 bytes are 257000 bits, 128500 a second: the half goes down to the even 128. 32375
    // bytes give 129.5, which goes up to the even 130.
    stream.AudioBytes = 32125;
    EXPECT_EQ(AverageBitRate(stream), 128);
    stream.AudioBytes = 32375;
    EXPECT_EQ(AverageBitRate(stream), 130);
    // A time scale of zero leaves no length to divide by, and the rate is 0.
    stream.TimeScale = 0;
    EXPECT_EQ(AverageBitRate(stream), 0);
    // The constant rate is used even though the time scale is still zero; 127.5 rounds to the even
    // 128.
    stream.ConstantBitRate = 127500;
    EXPECT_EQ(AverageBitRate(stream), 128);
}

TEST(TagValues, TextIsUtf8TrimmedWithItsInnerZeroBytes)
{
    EXPECT_EQ(TagText("  Zespół \t\n"), "Zespół");
    // The literal is split because "\xFFB" would be read as one hex escape.
    EXPECT_EQ(TagText("A\xFF"
                      "B"),
              "A\xEF\xBF\xBD"
              "B");
    // The length is given because a plain literal would end at its first zero byte. Of the seven
    // bytes, the last two zeros are trimmed and the inner one stays.
    EXPECT_EQ(TagText(std::string("A\0xyz\0\0", 7)), std::string("A\0xyz", 5));
}

// A comment's bytes from memory.
class MemoryComment : public ICommentBytes {
public:
    explicit MemoryComment(std::string bytes) : data(std::move(bytes)) {}
    bool Read(std::uint8_t* to, std::size_t count) noexcept override
    {
        // The count is compared with what is left rather than added to the position, since a huge
        // count could wrap the sum. The position never passes the size, so the subtraction can't
        // wrap. A refused read moves nothing.
        if (count > data.size() - at) {
            return false;
        }
        std::memcpy(to, data.data() + at, count);
        at += count;
        return true;
    }
    bool Skip(std::uint64_t count) noexcept override
    {
        // The check on the full 64 bits comes before the cast, so the cast can't lose any of the
        // count.
        if (count > data.size() - at) {
            return false;
        }
        at += static_cast<std::size_t>(count);
        return true;
    }

private:
    std::string data;
    std::size_t at = 0;
};

struct CommentRead {
    bool Whole = false;
    TTagValues Values;
    TVorbisCommentInfo Info;
};

CommentRead Read(const std::string& bytes)
{
    MemoryComment comment(bytes);
    CommentRead read;
    read.Whole = ReadVorbisComment(comment, read.Values, read.Info);
    return read;
}

TEST(VorbisComment, NamesInAnyCaseTheFirstOfEachNameAndTheFieldsOfEachValue)
{
    const CommentRead read = Read(VorbisCommentBody(
        "vendor 1.0", {"artist=Kapela", "TITLE=Poranek", "Artist=Second", "COMMENT=x", "NoEquals", "tracknumber=5/12",
                       "date=2020-05-01", "GENRE=", "ALBUMARTIST=Other"}));
    EXPECT_TRUE(read.Whole);
    EXPECT_EQ(read.Info.Vendor, "vendor 1.0");
    // Counts the second artist, the unused names and the entry without an equals sign too.
    EXPECT_EQ(read.Info.FieldCount, 9u);
    EXPECT_EQ(read.Values.Artist, "Kapela");
    EXPECT_EQ(read.Values.Title, "Poranek");
    EXPECT_EQ(read.Values.Album, "");
    EXPECT_EQ(read.Values.Track, 5u);
    EXPECT_EQ(read.Values.Year, "2020");
    EXPECT_EQ(read.Values.Genre, "");
    // The genre counts as present although its value is empty; only the album has no field.
    EXPECT_EQ(read.Values.Present, (std::array<bool, TagValueCount>{true, true, false, true, true, true}));
    // The field names are in capitals however the comment spells them, and the album has its name
    // although it is absent.
    EXPECT_EQ(read.Values.Fields[TrackValue], "TRACKNUMBER");
    EXPECT_EQ(read.Values.Fields[AlbumValue], "ALBUM");
}

TEST(VorbisComment, AValueLongerThanTheBoundIsCutOnAWholeCharacter)
{
    // 248 bytes and a two-byte letter: the letter would be split at 249, so it goes.
    const std::string longTitle = std::string(248, 'a') + "\xC5\xBC" + "tail";
    const CommentRead read = Read(VorbisCommentBody("v", {"TITLE=" + longTitle, "ARTIST=" + std::string(300, 'b')}));
    EXPECT_TRUE(read.Whole);
    EXPECT_EQ(read.Values.Title, std::string(248, 'a'));
    EXPECT_EQ(read.Values.Artist, std::string(TagValueMaxRead, 'b'));
}

TEST(VorbisComment, LengthsBeyondTheCommentEndItWithTheValuesReadBefore)
{
    // A count of three fields that holds one, and one of two whose second claims more than is
    // left. The count stands after the vendor's length and its one byte.
    std::string counted = VorbisCommentBody("v", {"ARTIST=A"});
    // The vendor takes bytes 0 to 4, four for its length and one for "v", so byte 5 is the low
    // byte of the little-endian count.
    counted[5] = 3;
    std::string claims = VorbisCommentBody("v", {"ARTIST=A"}) + test::Little32(0xFFFFFFF0u) + "TITLE=T";
    claims[5] = 2;
    const std::string cutVendor = test::Little32(1000) + "vendor";
    for (const std::string& bytes : {counted, claims}) {
        const CommentRead read = Read(bytes);
        EXPECT_FALSE(read.Whole);
        EXPECT_EQ(read.Values.Artist, "A");
        EXPECT_EQ(read.Values.Title, "");
    }
    // The vendor claims 1000 bytes where six follow.
    EXPECT_FALSE(Read(cutVendor).Whole);
}

}  // namespace
}  // namespace sonikor
