/*
 * Checks the ID3v2 reader from its smallest rules up to whole files. Sizes, track numbers and
 * frame values are tried as plain functions first, the values mostly in two forms, Raw and Kept,
 * which must give the same. Then tags built byte by byte are written to a temporary file and read
 * with ReadTag. ID3v2ReadTag leaves AllVersions off, so only version 3 frames are read;
 * ID3v2AllVersions can turn it on for versions 2 and 4. Their helpers return the tag and leave
 * ReadTag's answer in result, which the next read overwrites.
 */
#include "audio/ID3v2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

#include "platform/AnsiText.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"

namespace sonikor {
namespace {

using test::Bytes;
using test::Frame;
using test::Tag3;
using test::TagHeader;

// A string of length one, because a zero byte inside a plain literal would end it when it is
// appended. In the frames below it stands for the encoding byte 0, 8-bit text, as well as for the
// end of a text.
const std::string Zero(1, '\0');
const std::string LeMark = Bytes({0xFF, 0xFE});
const std::string BeMark = Bytes({0xFE, 0xFF});
// One UTF-16 unit of zero, which ends a text in that encoding. A single zero byte doesn't, since
// it is half of each plain Latin letter.
const std::string Utf16Zero = Bytes({0, 0});
// "Zażółć" in UTF-8, in UTF-16 and in the 8-bit code page 1250.
const std::string Zazolc = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";
// BF can't begin a UTF-8 character, so these bytes can't be mistaken for UTF-8 and have to be
// converted from a code page.
const std::string Zazolc1250 = "Za\xBF\xF3\xB3\xE6";

// The seven values of a tag, in the reader's order.
struct Values {
    // The tests fill this by position, so a changed order would compare the wrong fields, mostly
    // without an error from the compiler as the types are the same.
    std::string Title, Artist, Album;
    std::uint8_t Track = 0;
    std::string Year, Genre, Comment;
};

void ExpectValues(const TID3v2& tag, const Values& values)
{
    EXPECT_EQ(tag.Title, values.Title);
    EXPECT_EQ(tag.Artist, values.Artist);
    EXPECT_EQ(tag.Album, values.Album);
    EXPECT_EQ(tag.Track, values.Track);
    EXPECT_EQ(tag.Year, values.Year);
    EXPECT_EQ(tag.Genre, values.Genre);
    EXPECT_EQ(tag.Comment, values.Comment);
}

void ExpectNoValues(const TID3v2& tag) { ExpectValues(tag, {}); }

// A reset tag has Frames at TFramesRead::Read although no frame was read, so Frames means
// something only once Found is true. No value has a frame of origin.
void ExpectReset(const TID3v2& tag)
{
    EXPECT_FALSE(tag.Found);
    EXPECT_EQ(tag.Version, 0);
    EXPECT_EQ(tag.TagSize, 0);
    ExpectNoValues(tag);
    EXPECT_EQ(tag.Frames, TFramesRead::Read);
    EXPECT_EQ(tag.ValueFrames, (std::array<TFrameOrigin, FrameIdCount>{}));
}

// Each size byte counts 128 times the one after it, and the ten header bytes are added: 00 00 02
// 01 is 2 * 128 + 1 + 10 = 267. Bit 7 isn't masked off, so 80 in the last byte counts as 128 and
// gives 138. Four bytes of FF still fit the 32-bit result. A tag that would be larger than its
// file gets size 0; the files of 2^40 bytes keep that limit out of the way.
TEST(ComputeTagSize, AddsTheHeaderAndKeepsBit7)
{
    struct Case {
        std::array<std::uint8_t, 4> SizeBytes;
        std::int64_t FileSize;
        std::int32_t TagSize;
    };
    const Case cases[] = {
        {{0, 0, 2, 1}, 1000, 267},
        {{0, 0, 0, 0x80}, 1000, 138},
        {{0, 0, 0, 0}, 10, 10},
        {{0, 0, 2, 1}, 267, 267},           // fills the file exactly
        {{0, 0, 2, 1}, 266, 0},             // one byte more than the file
        {{0x7F, 0x7F, 0x7F, 0x7F}, std::int64_t{1} << 40, 268435455 + 10},
        {{0xFF, 0xFF, 0xFF, 0xFF}, std::int64_t{1} << 40, 255 * (2097152 + 16384 + 128 + 1) + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TagSize);
        TagInfo info;
        info.SizeBytes = c.SizeBytes;
        info.FileSize = c.FileSize;
        EXPECT_EQ(ComputeTagSize(info), c.TagSize);
    }
}

// Decimal text has to fit a signed 32-bit number, while hexadecimal may fill all 32 bits and is
// taken as signed afterwards: $FFFFFFFF is -1 and $100000000 is refused. Leading zeros don't count
// towards that width, and a sign may stand before the prefix, so -$10 is -16. A zero byte ends the
// text. Blanks are refused at both ends, so a caller has to trim first.
TEST(ParseTrackNumber, AcceptsSignedDecimalAndHexadecimalOnly)
{
    struct Case {
        std::string Text;
        bool Valid;
        std::int32_t Number;
    };
    const Case cases[] = {
        {"5", true, 5}, {"007", true, 7}, {"+12", true, 12}, {"-1", true, -1}, {"0", true, 0},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
        {"$1F", true, 31}, {"x1f", true, 31}, {"X1F", true, 31}, {"0x1F", true, 31}, {"0X1f", true, 31},
        {"-$10", true, -16}, {"$FFFFFFFF", true, -1}, {"$0000000000FF", true, 255},
        {"$100000000", false, 0}, {"$", false, 0}, {"x", false, 0}, {"0x", false, 0}, {"$G", false, 0},
        {"", false, 0}, {"+", false, 0}, {"-", false, 0}, {"3 ", false, 0}, {" 3", false, 0},
        {"1a", false, 0}, {"abc", false, 0}, {"1.5", false, 0}, {"--1", false, 0},
        {std::string("5\0x", 3), true, 5}, {Zero, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        std::int32_t number = 0;
        EXPECT_EQ(ParseTrackNumber(c.Text, number), c.Valid);
        // The number is compared only after success; what a refused text leaves in it is not laid
        // down here.
        if (c.Valid) {
            EXPECT_EQ(number, c.Number);
        }
    }
}

// A raw value as it would be in the whole zero-filled buffer: the bytes read, then zero bytes up
// to 250. The rules must give the same from it as from the value the walk keeps.
std::string Raw(std::string_view data)
{
    std::string raw(data.substr(0, FrameValueMaxRead));
    raw.resize(FrameValueBufferSize, '\0');
    return raw;
}

// The value the walk keeps of the same bytes.
std::string Kept(std::string_view data)
{
    std::string raw(data.substr(0, FrameValueMaxRead));
    // The zero tail lets a two-byte rule read a whole unit when the data ends in an odd byte. The
    // minimum keeps a long value inside the buffer: after 249 bytes there is room for one zero
    // byte only.
    raw.resize(std::min(raw.size() + FrameValueZeroTail, FrameValueBufferSize), '\0');
    return raw;
}

// The text is trimmed, cut at the first slash and parsed, and the number is then narrowed to one
// byte: 300 becomes 300 - 256 = 44 and -1 becomes 255. Trimming comes before the cut, so " 9 "
// gives 9, but "3 /12" leaves "3 " with its blank, which is refused. A refused number gives 0, the
// same as no track.
TEST(FrameValueRules, TrackIsTheNumberBeforeTheFirstSlash)
{
    struct Case {
        std::string Data;
        std::uint8_t Track;
    };
    const Case cases[] = {
        {Zero + "5/12", 5}, {Zero + "7", 7}, {Zero + "300", 44}, {Zero + "-1", 255},
        {Zero + "3 /12", 0}, {Zero + "abc", 0}, {Zero + "/12", 0}, {"", 0}, {Zero, 0},
        {Zero + " 9 ", 9}, {Zero + "$0A", 10},
        {"\x01" + LeMark + test::Utf16Le("5/12"), 5},
        {"\x01" + BeMark + test::Utf16Be("300"), 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Data));
        // An empty frame is handed over as an empty string. Padding it would turn it into a value
        // with encoding byte 0 and some text of zero bytes, a different input.
        EXPECT_EQ(FrameTrack(c.Data.empty() ? std::string() : Raw(c.Data)), c.Track);
        EXPECT_EQ(FrameTrack(c.Data.empty() ? std::string() : Kept(c.Data)), c.Track);
    }
}

// These are the version 3 rules, the default. The last closing parenthesis counts wherever it
// stands, so "Rock (live)" leaves nothing, as "(17)" does. Trimming is done before the cut, which
// is why "(17) Rock" keeps the blank in front of "Rock".
TEST(FrameValueRules, GenreDropsEverythingUpToTheLastClosingParenthesis)
{
    struct Case {
        std::string Data;
        std::string Genre;
    };
    const Case cases[] = {
        {Zero + "(17)", ""},
        {Zero + "(17)Rock", "Rock"},
        {Zero + "(17) Rock", " Rock"},
        {Zero + "Rock", "Rock"},
        {Zero + "Rock (live)", ""},
        {Zero + "(1)(2)Pop", "Pop"},
        {"\x01" + LeMark + test::Utf16Le("(17)Rock"), "Rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Data));
        EXPECT_EQ(FrameGenre(Raw(c.Data)), c.Genre);
        EXPECT_EQ(FrameGenre(Kept(c.Data)), c.Genre);
    }
}

TEST(FrameValueRules, TextIsTrimmedAndTwoByteTextDecoded)
{
    struct Case {
        const char* Name;
        std::string Data;
        std::string Text;
    };
    // Unlike ID3v1 text, this is trimmed at both ends. UTF-16 without a mark is read with the low
    // byte first, and half of a surrogate pair becomes U+FFFD while the letter after it survives.
    // In the case of 248 bytes only one zero byte follows the text, so decoding has to stop at the
    // end of the buffer as well as at a zero unit. Some literals are split, as in "\xBD" "a",
    // because a hexadecimal escape would take in the letter after it.
    const Case cases[] = {
        {"8-bit", Zero + "Title", "Title"},
        {"8-bit, padded", Zero + "  Title \x01", "Title"},
        {"a zero byte inside stays", Zero + "Ti" + Zero + "tle", "Ti" + Zero + "tle"},
        {"8-bit in the user's code page", Zero + Zazolc1250, platform::AnsiToSystemText(Zazolc1250, 0)},
        {"UTF-8 stays", "\x03" + Zazolc, Zazolc},
        {"UTF-16, little-endian mark", "\x01" + LeMark + test::Utf16Le(Zazolc) + Utf16Zero, Zazolc},
        {"UTF-16, big-endian mark", "\x01" + BeMark + test::Utf16Be(Zazolc), Zazolc},
        {"UTF-16, no mark", "\x01" + test::Utf16Le("Title"), "Title"},
        {"UTF-16, trimmed after decoding", "\x01" + LeMark + test::Utf16Le(" Title\t"), "Title"},
        {"UTF-16, ends at the zero unit", "\x01" + LeMark + test::Utf16Le("Ab") + Utf16Zero + test::Utf16Le("Cd"), "Ab"},
        {"UTF-16, lone surrogate", "\x01" + LeMark + Bytes({0x00, 0xD8, 'a', 0}), "\xEF\xBF\xBD" "a"},
        {"UTF-16, an odd last byte pairs with a zero", "\x01" + LeMark + test::Utf16Le("Ab") + "x", "Abx"},
        {"UTF-16, 248 bytes, the last unit from the buffer's end", "\x01" + test::Utf16Le(std::string(124, 'a')),
         std::string(124, 'a')},
        {"empty frame", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FrameText(c.Data.empty() ? std::string() : Raw(c.Data)), c.Text);
        EXPECT_EQ(FrameText(c.Data.empty() ? std::string() : Kept(c.Data)), c.Text);
    }
}

// The data is an encoding byte, three letters of language, a description, its end and the text.
// The description and the text come out joined by one zero byte, but an empty description leaves
// no zero in front. In UTF-16 each part has its own mark, so one frame can hold a description with
// the low byte first and a text with the high byte first. Data that ends inside the language gives
// an empty comment.
TEST(FrameValueRules, CommentKeepsItsDescriptionBeforeAZeroByte)
{
    struct Case {
        const char* Name;
        std::string Data;
        std::string Comment;
    };
    const Case cases[] = {
        {"empty description", Zero + "eng" + Zero + "The text", "The text"},
        {"with description", Zero + "eng" + "Desc" + Zero + "The text", "Desc" + Zero + "The text"},
        {"8-bit text in the user's code page", Zero + "pol" + Zero + Zazolc1250,
         platform::AnsiToSystemText(Zazolc1250, 0)},
        {"UTF-16, each part with its mark", "\x01" "eng" + LeMark + test::Utf16Le("Desc") + Utf16Zero + BeMark +
                                                test::Utf16Be(Zazolc) + Utf16Zero,
         "Desc" + Zero + Zazolc},
        {"UTF-16, empty description", "\x01" "eng" + LeMark + Utf16Zero + LeMark + test::Utf16Le("Text"), "Text"},
        {"UTF-16, description only", "\x01" "eng" + LeMark + test::Utf16Le("Desc"), "Desc"},
        {"UTF-16, an odd last byte pairs with a zero", "\x01" "eng" + LeMark + test::Utf16Le("Desc") + Utf16Zero +
                                                           test::Utf16Le("Te") + "x",
         "Desc" + Zero + "Tex"},
        {"UTF-16, description ending in an odd byte", "\x01" "eng" + LeMark + test::Utf16Le("De") + "s", "Des"},
        {"no text at all", Zero + "en", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FrameComment(Raw(c.Data)), c.Comment);
        EXPECT_EQ(FrameComment(Kept(c.Data)), c.Comment);
    }
    EXPECT_EQ(FrameComment(""), "");
}

// The answer is the position in FrameIds, which is also the index of the frame's value, or
// FrameIdCount when nothing matches. The list of others includes "TIT", three bytes long, so the
// length of the span counts too. Four zero bytes, the start of padding, match nothing.
TEST(FrameIdIndex, MatchesTheSevenIdentifiersExactly)
{
    for (std::size_t i = 0; i < FrameIds.size(); ++i) {
        EXPECT_EQ(FrameIdIndex(AsBytes(std::string_view(FrameIds[i].data(), 4))), i);
    }
    for (const char* other : {"tit2", "TIT1", "TXXX", "APIC", "TIT"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(FrameIdIndex(AsBytes(other)), FrameIdCount);
    }
    EXPECT_EQ(FrameIdIndex(AsBytes(std::string(4, '\0'))), FrameIdCount);
}

// Read writes to the same path each time and reads with a new TID3v2, so two reads in one test
// share nothing but the file name and result. path is made from dir and has to stay declared after
// it.
class ID3v2ReadTag : public testing::Test {
protected:
    TID3v2 Read(const std::string& bytes)
    {
        test::WriteFile(path, bytes);
        TID3v2 tag;
        result = tag.ReadTag(path);
        return tag;
    }

    test::TempDir dir;
    std::string path = dir / "song.mp3";
    bool result = false;
};

TEST_F(ID3v2ReadTag, ReadsTheSevenFramesOfAVersion3Tag)
{
    const std::string frames = Frame("TIT2", Zero + "Title") + Frame("TPE1", Zero + "Artist") +
                               Frame("TALB", Zero + "Album") + Frame("TRCK", Zero + "5/12") +
                               Frame("TYER", Zero + "1999") + Frame("TCON", Zero + "(17)Rock") +
                               Frame("COMM", Zero + "eng" + Zero + "Comment") + std::string(40, '\0');
    const TID3v2 tag = Read(Tag3(frames) + std::string(1000, 'a'));
    EXPECT_TRUE(result);
    EXPECT_TRUE(tag.Found);
    EXPECT_EQ(tag.Version, 3);
    // The 40 bytes of padding belong to the tag and count in its size; the 1000 bytes of audio
    // after it don't.
    EXPECT_EQ(tag.TagSize, static_cast<std::int32_t>(10 + frames.size()));
    ExpectValues(tag, {"Title", "Artist", "Album", 5, "1999", "Rock", "Comment"});
}

// One reader serves many files and keeps its working buffers between them: each file gives what
// a new reader gives, nothing of the one before.
TEST_F(ID3v2ReadTag, AReaderOfManyFilesGivesEachWhatANewReaderGives)
{
    const std::string all = Frame("TIT2", Zero + "Title") + Frame("TPE1", Zero + "Artist") +
                            Frame("TALB", Zero + "Album") + Frame("TRCK", Zero + "5") + Frame("TYER", Zero + "1999") +
                            Frame("TCON", Zero + "Rock") + Frame("COMM", Zero + "eng" + Zero + "Comment");
    // Poorer files follow richer ones, so that anything left over has a place to show: "Only" must
    // come without the title "Four" before it, "No time" without the year read two files earlier,
    // and the file without a tag comes right after a full one.
    const std::string files[] = {
        Tag3(all),
        test::Tag(4, test::Frame4("TIT2", Zero + "Four") + test::Frame4("TDRC", Zero + "2001-02-03")),
        Tag3(Frame("TPE1", Zero + "Only")),
        test::Tag(4, test::Frame4("TIT2", Zero + "No time")),
        Tag3(all),
        "no tag at all",
        Tag3(""),
    };
    TID3v2 reused;
    reused.AllVersions = true;
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        test::WriteFile(path, bytes + std::string(200, 'a'));
        TID3v2 fresh;
        fresh.AllVersions = true;
        ASSERT_EQ(reused.ReadTag(path), fresh.ReadTag(path));
        EXPECT_EQ(reused.Found, fresh.Found);
        EXPECT_EQ(reused.Version, fresh.Version);
        ExpectValues(reused, {fresh.Title, fresh.Artist, fresh.Album, fresh.Track, fresh.Year, fresh.Genre,
                              fresh.Comment});
        EXPECT_EQ(reused.ValueFrames, fresh.ValueFrames);
    }
}

TEST_F(ID3v2ReadTag, ReadsTwoByteTextFrames)
{
    const std::string frames = Frame("TIT2", "\x01" + LeMark + test::Utf16Le(Zazolc) + Utf16Zero) +
                               Frame("TPE1", "\x01" + BeMark + test::Utf16Be("Art\xC4\x99") + Utf16Zero) +
                               Frame("COMM", "\x01" "pol" + LeMark + Utf16Zero + LeMark + test::Utf16Le("Tekst"));
    const TID3v2 tag = Read(Tag3(frames));
    EXPECT_EQ(tag.Title, Zazolc);
    EXPECT_EQ(tag.Artist, "Art\xC4\x99");
    EXPECT_EQ(tag.Comment, "Tekst");
}

// Every 8-bit value in the code page the reader is given, one read after another; a reset
// keeps it. UTF-16 and UTF-8 text is the same in every code page.
TEST_F(ID3v2ReadTag, ReadsEightBitTextInItsCodePage)
{
    const std::string zaiuizh = "Za\xD1\x97\xD1\x83\xD1\x96\xD0\xB6";  // "Zaїуіж": Zazolc1250 read in 1251
    // The year holds a word here, because version 3 gives the text of TYER as it stands. Being
    // UTF-16, it must come out the same in all three rounds, while the 8-bit values change with
    // the code page.
    const std::string frames = Frame("TIT2", Zero + Zazolc1250) + Frame("TPE1", Zero + Zazolc1250) +
                               Frame("TALB", Zero + Zazolc1250) + Frame("TCON", Zero + "(17)" + Zazolc1250) +
                               Frame("COMM", Zero + "pol" + Zero + Zazolc1250) +
                               Frame("TYER", "\x01" + LeMark + test::Utf16Le(Zazolc) + Utf16Zero);
    test::WriteFile(path, Tag3(frames));
    TID3v2 tag;
    for (const auto& [codePage, text] : {std::pair{1250u, Zazolc}, std::pair{1251u, zaiuizh}, std::pair{1250u, Zazolc}}) {
        SCOPED_TRACE(codePage);
        tag.CodePage = codePage;
        ASSERT_TRUE(tag.ReadTag(path));
        ExpectValues(tag, {text, text, text, 0, Zazolc, text, text});
        tag.Reset();
        EXPECT_EQ(tag.CodePage, codePage);
    }
}

// Found, Version and TagSize come from the ten header bytes alone, so they are filled even when
// the frames behind them are left unread.
TEST_F(ID3v2ReadTag, OtherMajorVersionsAreFoundButNotRead)
{
    for (const std::uint8_t version : {2, 4, 0, 255}) {
        SCOPED_TRACE(version);
        const std::string frames = Frame("TIT2", Zero + "Title") + Frame("TRCK", Zero + "5");
        const TID3v2 tag = Read(TagHeader(version, static_cast<std::uint32_t>(frames.size())) + frames + "audio");
        EXPECT_TRUE(result);
        EXPECT_TRUE(tag.Found);
        EXPECT_EQ(tag.Version, version);
        EXPECT_EQ(tag.TagSize, static_cast<std::int32_t>(10 + frames.size()));
        ExpectNoValues(tag);
    }
}

TEST_F(ID3v2ReadTag, ATagLargerThanTheFileHasNoSizeAndNoValues)
{
    const std::string frames = Frame("TIT2", Zero + "Title");
    // The frame takes 16 bytes, so the file has 26. This header claims 17 and with them a tag of
    // 27 bytes: the size becomes 0 and the title isn't read, although its frame is complete.
    const TID3v2 tooLarge = Read(TagHeader(3, static_cast<std::uint32_t>(frames.size() + 1)) + frames);
    EXPECT_TRUE(result);
    EXPECT_TRUE(tooLarge.Found);
    EXPECT_EQ(tooLarge.Version, 3);
    EXPECT_EQ(tooLarge.TagSize, 0);
    ExpectNoValues(tooLarge);

    const TID3v2 exact = Read(TagHeader(3, static_cast<std::uint32_t>(frames.size())) + frames);
    EXPECT_EQ(exact.TagSize, static_cast<std::int32_t>(10 + frames.size()));
    EXPECT_EQ(exact.Title, "Title");
}

// The smallest tag there is: a size of 0 plus the header. The walk has no frame header to read,
// which is no failure.
TEST_F(ID3v2ReadTag, AHeaderAloneIsATagOfTenBytes)
{
    const TID3v2 tag = Read(TagHeader(3, 0));
    EXPECT_TRUE(result);
    EXPECT_TRUE(tag.Found);
    EXPECT_EQ(tag.TagSize, 10);
    ExpectNoValues(tag);
}

TEST_F(ID3v2ReadTag, ALowerCaseIdentifierIsNoTag)
{
    // The version and the size after the identifier stay valid, so the letters alone decide.
    const TID3v2 tag = Read("id3" + TagHeader(3, 20).substr(3) + Frame("TIT2", Zero + "Title"));
    EXPECT_TRUE(result);
    ExpectReset(tag);
}

// A later frame replaces the value kept so far even if it has no data; an empty frame counts as
// present, not as missing.
TEST_F(ID3v2ReadTag, TheLastOfTwoFramesWinsEvenWhenEmpty)
{
    EXPECT_EQ(Read(Tag3(Frame("TIT2", Zero + "First") + Frame("TIT2", Zero + "Second"))).Title, "Second");
    EXPECT_EQ(Read(Tag3(Frame("TIT2", Zero + "First") + Frame("TIT2", ""))).Title, "");
}

TEST_F(ID3v2ReadTag, LongFramesGiveTheirFirst249Bytes)
{
    // The letters change with their position, so a value that is cut or begins at the wrong byte
    // doesn't compare equal.
    const auto text = [](std::size_t size) {
        std::string data = Zero;
        for (std::size_t i = 1; i < size; ++i) {
            data += static_cast<char>('a' + i % 26);
        }
        return data;
    };
    for (const std::size_t size : {248, 249, 250, 251, 300, 1000}) {
        SCOPED_TRACE(size);
        const std::string data = text(size);
        const TID3v2 tag = Read(Tag3(Frame("TIT2", data) + Frame("TPE1", Zero + "After")));
        // The encoding byte is one of the 249, so at most 248 letters are left: a frame of 1000
        // bytes gives 248 of them, a frame of 248 bytes gives 247.
        EXPECT_EQ(tag.Title, data.substr(1, std::min<std::size_t>(size, 249) - 1));
        EXPECT_EQ(tag.Artist, "After");  // the walk goes on at the end of the long frame
    }
}

TEST_F(ID3v2ReadTag, OtherFramesAndLowerCaseIdentifiersArePassedOver)
{
    const TID3v2 tag = Read(Tag3(Frame("tit2", Zero + "Lower") + Frame("TXXX", Zero + "x" + Zero + "y") +
                                 Frame("TIT2", Zero + "Title")));
    EXPECT_EQ(tag.Title, "Title");
}

TEST_F(ID3v2ReadTag, AFrameOf16MiBOrMoreIsPassedOverAsAWhole)
{
    // Sparse: only the frame headers are written.
    const std::uint32_t bigSize = 0x01000010;
    // A version 3 frame has a plain size with the high byte first, here 01 00 00 10, which is
    // 16777232. With the top byte left out it would be 16 and the walk would go on inside the
    // frame's data.
    const std::string big = Frame("TALB", "") .substr(0, 4) + Bytes({0x01, 0x00, 0x00, 0x10, 0, 0});
    const std::string after = Frame("TIT2", Zero + "After");
    const std::uint32_t tagSize = static_cast<std::uint32_t>(big.size()) + bigSize + static_cast<std::uint32_t>(after.size());
    {
        // The stream closes at the end of this block, so its buffered bytes are in the file before
        // ReadTag opens it.
        std::ofstream file(path, std::ios::binary);
        const std::string head = TagHeader(3, tagSize) + big;
        file.write(head.data(), static_cast<std::streamsize>(head.size()));
        // Seeking past the end and writing there leaves a gap that reads as zero bytes.
        file.seekp(static_cast<std::streamoff>(head.size() + bigSize));
        file.write(after.data(), static_cast<std::streamsize>(after.size()));
        ASSERT_TRUE(file.good());
    }
    TID3v2 tag;
    EXPECT_TRUE(tag.ReadTag(path));
    EXPECT_EQ(tag.TagSize, static_cast<std::int32_t>(tagSize + 10));
    EXPECT_EQ(tag.Album, "");  // zero bytes
    EXPECT_EQ(tag.Title, "After");
}

TEST_F(ID3v2ReadTag, AFileEndingInsideAFrameKeepsTheFramesBefore)
{
    // The tag claims the whole file, but the last frame's data runs past its end.
    const std::string frames = Frame("TIT2", Zero + "Title") + Frame("TPE1", Zero + "Artist").substr(0, 14);
    std::string truncated = frames;
    // The cut frame begins 14 bytes before the end, and byte 7 of a frame is the lowest of its
    // four size bytes. It now claims 100 bytes where 4 are left, so its value is dropped as a
    // whole and "Art" must not appear.
    truncated[frames.size() - 14 + 7] = 100;  // the artist frame's size
    const TID3v2 tag = Read(Tag3(truncated));
    EXPECT_TRUE(result);
    EXPECT_EQ(tag.Title, "Title");
    EXPECT_EQ(tag.Artist, "");

    // Here the tag ends after the identifier of the second frame, with no room for its size and
    // flags.
    const TID3v2 insideHeader = Read(Tag3(Frame("TIT2", Zero + "Title") + "TPE1"));
    EXPECT_TRUE(result);
    EXPECT_EQ(insideHeader.Title, "Title");
}

TEST_F(ID3v2ReadTag, WalksTheExtendedHeaderAndThePaddingAsFrames)
{
    // An extended header of size 6 (flags and padding size) is passed over like a frame.
    const std::string extended = Bytes({0, 0, 0, 6, 0, 0, 0, 0, 0, 0});
    // Read as a frame header, the ten bytes are the identifier 00 00 00 06 with size 0, so the
    // walk moves on by just these ten and lands on TIT2. The padding isn't a multiple of ten
    // bytes, so its last step doesn't end where the tag does.
    const TID3v2 tag = Read(Tag3(extended + Frame("TIT2", Zero + "Title") + std::string(35, '\0')) + "audio");
    EXPECT_EQ(tag.Title, "Title");
}

TEST_F(ID3v2ReadTag, LargeZeroPaddingGivesTheSameValues)
{
    // The padding is passed over in runs; what follows it, inside the tag or past its end, is
    // walked as before.
    const std::string frames = Frame("TIT2", Zero + "Title") + Frame("TSSE", Zero + "enc");
    const std::string late = Frame("TPE1", Zero + "Late");
    struct Case {
        std::string Tag;
        std::string Artist;
    };
    // A frame of zero bytes is its header alone, so the walk crosses padding in steps of ten and
    // finds a later frame only on such a step: 1000 zeros lead to "Late", 1003 lead to three zeros
    // and "TPE1", which is no known identifier. The flag cases keep the count, as 998 zeros, the
    // byte 01 and one more zero make 1000. So a run has to be left at the start of the step that
    // holds the byte other than zero, not at that byte.
    const Case cases[] = {
        {Tag3(frames), ""},
        {Tag3(frames + std::string(1234, '\0')), ""},
        {Tag3(frames + std::string(2005, '\0')) + std::string(3, '\0'), ""},  // the last step runs past the tag
        {Tag3(frames + std::string(1000, '\0') + late), "Late"},
        {Tag3(frames + std::string(1003, '\0') + late), ""},  // the frame isn't on a ten-byte step
        {Tag3(frames + std::string(998, '\0') + "\x01" + Zero + late), "Late"},  // a flag byte ends the run
        // ... wherever it falls in the runs of 64 and of 8 bytes that the padding is passed over in
        {Tag3(frames + std::string(8, '\0') + "\x01" + Zero + late), "Late"},
        {Tag3(frames + std::string(58, '\0') + "\x01" + Zero + late), "Late"},
        {Tag3(frames + std::string(68, '\0') + "\x01" + Zero + late), "Late"},
        {Tag3(frames + std::string(128, '\0') + "\x01" + Zero + late), "Late"},
        {Tag3(frames + std::string(1058, '\0') + "\x01" + Zero + late), "Late"},
        {Tag3(frames + std::string(4090, '\0') + late), "Late"},  // runs across the reader's buffer
        {Tag3(frames + std::string(9000, '\0') + late), "Late"},
        {Tag3(frames + std::string(4093, '\0') + late), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag.size());
        const TID3v2 tag = Read(c.Tag + "audio");
        EXPECT_TRUE(result);
        EXPECT_EQ(tag.Title, "Title");
        EXPECT_EQ(tag.Artist, c.Artist);
    }
}

#ifndef _WIN32  // a FIFO exists on POSIX only
TEST_F(ID3v2ReadTag, FilesThatCantBeReadFailWithEverythingReset)
{
    const std::string fifo = dir / "fifo.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One byte short of a tag header, which counts as a failed read. A longer file that merely has
    // no tag is read with success.
    test::WriteFile(dir / "nine.mp3", TagHeader(3, 0).substr(0, 9));
    test::WriteFile(path, Tag3(Frame("TIT2", Zero + "Title")));
    for (const std::string& name : {dir / "missing.mp3", dir / "nine.mp3", fifo, dir.Path()}) {
        SCOPED_TRACE(name);
        TID3v2 tag;
        ASSERT_TRUE(tag.ReadTag(path));
        ASSERT_EQ(tag.Title, "Title");
        EXPECT_FALSE(tag.ReadTag(name));
        ExpectReset(tag);
    }
}
#endif

// Each byte gives seven bits, so 00 00 02 01 is 2 * 128 + 1 = 257 and the largest value has 28
// bits. A byte with bit 7 set makes the whole value invalid, where ComputeTagSize would count that
// bit in.
TEST(SyncsafeValue, TakesSevenBitsAByteAndRefusesBit7)
{
    struct Case {
        std::string Bytes;
        bool Valid;
        std::uint32_t Value;
    };
    const Case cases[] = {
        {Bytes({0, 0, 0, 0x7F}), true, 127},
        {Bytes({0, 0, 1, 0}), true, 128},
        {Bytes({0, 0, 2, 1}), true, 257},
        {Bytes({0x7F, 0x7F, 0x7F, 0x7F}), true, 0x0FFFFFFF},
        {Bytes({0, 0, 0, 0x80}), false, 0},
        {Bytes({0x80, 0, 0, 0}), false, 0},
        {Bytes({0, 0, 1}), true, 128},  // a byte beyond the span reads as zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        // None of the expected values is 99, so a success that writes nothing is noticed.
        std::uint32_t value = 99;
        EXPECT_EQ(SyncsafeValue(AsBytes(c.Bytes), value), c.Valid);
        if (c.Valid) {
            EXPECT_EQ(value, c.Value);
        }
    }
}

// Unsynchronisation puts a zero after an FF byte so that the data can't look like the start of an
// audio frame. Going back takes out one zero after each FF and no more: FF 00 00 becomes FF 00. An
// FF at the very end, or one followed by another FF, has nothing to lose.
TEST(Resynchronise, DropsTheZeroAfterEach0xFF)
{
    struct Case {
        std::string Stored;
        std::string Restored;
    };
    const Case cases[] = {
        {Bytes({0xFF, 0x00, 0xE0}), Bytes({0xFF, 0xE0})},
        {Bytes({0xFF, 0x00, 0x00}), Bytes({0xFF, 0x00})},  // the data's own zero stays
        {Bytes({0xFF, 0x00, 0xFF, 0x00}), Bytes({0xFF, 0xFF})},
        {Bytes({0xFF, 0xFF, 0x00}), Bytes({0xFF, 0xFF})},
        {Bytes({0x00, 0xFF}), Bytes({0x00, 0xFF})},
        {Bytes({0xFE, 0x00}), Bytes({0xFE, 0x00})},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Stored));
        // The bytes are moved together in place and the new length is returned. The string is
        // therefore taken by value, which leaves the case as it was, and resized afterwards to
        // drop the rest.
        const auto restore = [](std::string bytes) {
            bytes.resize(Resynchronise(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
            return bytes;
        };
        EXPECT_EQ(restore(c.Stored), c.Restored);
        EXPECT_EQ(restore(test::Unsynchronise(c.Restored)), c.Restored);  // and the tests' writer agrees
    }
}

// Under the version 4 rules encoding byte 2 means UTF-16 with the high byte first and no mark, and
// 3 means UTF-8, in which a byte that can't be decoded becomes U+FFFD. Without the second argument
// the version 3 rules apply.
TEST(FrameValueRules, Version4NamesTwoMoreEncodings)
{
    struct Case {
        const char* Name;
        std::string Data;
        std::string Version3;  // what a version 3 frame of the same bytes gives
        std::string Version4;
    };
    const Case cases[] = {
        {"UTF-16 big-endian without a mark", "\x02" + test::Utf16Be(Zazolc), "", Zazolc},
        {"UTF-16 big-endian, ends at the zero unit", "\x02" + test::Utf16Be("Ab") + Utf16Zero + test::Utf16Be("Cd"), "", "Ab"},
        {"UTF-8", "\x03" + Zazolc, Zazolc, Zazolc},
        {"UTF-8 with a stray byte", "\x03" "A\xFF" "b", "", "A\xEF\xBF\xBD" "b"},
        {"8-bit", Zero + Zazolc1250, platform::AnsiToSystemText(Zazolc1250, 0), platform::AnsiToSystemText(Zazolc1250, 0)},
        {"UTF-16 with a mark", "\x01" + LeMark + test::Utf16Le(Zazolc), Zazolc, Zazolc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FrameText(Kept(c.Data), FrameRules::Version4), c.Version4);
        // An empty text here means that the version 3 result isn't compared, not that it has to be
        // empty.
        if (!c.Version3.empty()) {
            EXPECT_EQ(FrameText(Kept(c.Data)), c.Version3);
        }
    }
    // The same decoding serves the comment and the genre.
    EXPECT_EQ(FrameComment(Kept("\x02" "eng" + test::Utf16Be("Desc") + Utf16Zero + test::Utf16Be(Zazolc)),
                           FrameRules::Version4),
              "Desc" + Zero + Zazolc);
    EXPECT_EQ(FrameComment(Kept("\x03" "pol" + Zero + Zazolc), FrameRules::Version4), Zazolc);
    EXPECT_EQ(FrameGenre(Kept("\x02" + test::Utf16Be("(17)Rock")), FrameRules::Version4), "Rock");
    EXPECT_EQ(FrameTrack(Kept("\x02" + test::Utf16Be("7/9")), FrameRules::Version4), 7);
}

// Version 4 and 2 tags read with the option on, built byte by byte.
class ID3v2AllVersions : public ID3v2ReadTag {
protected:
    // The option has to be set before ReadTag. Read still works beside this in the same test, so
    // one tag can be read with the option on and off.
    TID3v2 ReadAll(const std::string& bytes)
    {
        test::WriteFile(path, bytes);
        TID3v2 tag;
        tag.AllVersions = true;
        result = tag.ReadTag(path);
        return tag;
    }
};

using test::Frame2;
using test::Frame4;

// A title in UTF-16 whose bytes need unsynchronisation: the mark FF FE and the letter U+00FF.
const std::string Yfrac = "\xC3\xBF" "a";  // "ÿa"
// The bytes are 01 FF FE FF 00 61 00 00 00. Leaving inserted zeros in would spoil the mark, and
// taking zeros out when none were inserted would drop the 00 after the second FF, so a wrong
// choice either way changes the title.
const std::string YfracUtf16 = "\x01" + LeMark + test::Utf16Le(Yfrac) + Utf16Zero;

TEST_F(ID3v2AllVersions, AVersion4TagFillsTheSevenValues)
{
    // Each frame has its own encoding byte, and three of them are mixed here: 3, 0 and 1. TDRC
    // gives the first four digits of its time, so 2021-06-30 becomes 2021.
    const std::string frames = Frame4("TIT2", "\x03" "Title") + Frame4("TPE1", Zero + "Artist") +
                               Frame4("TALB", "\x01" + LeMark + test::Utf16Le("Album")) + Frame4("TRCK", Zero + "5/12") +
                               Frame4("TDRC", Zero + "2021-06-30") + Frame4("TCON", Zero + "(17)Rock") +
                               Frame4("COMM", "\x03" "eng" + Zero + "Comment") + std::string(64, '\0');
    const TID3v2 tag = ReadAll(test::Tag(4, frames) + "audio");
    EXPECT_TRUE(result);
    EXPECT_TRUE(tag.Found);
    EXPECT_EQ(tag.Version, 4);
    EXPECT_EQ(tag.TagSize, static_cast<std::int32_t>(10 + frames.size()));
    ExpectValues(tag, {"Title", "Artist", "Album", 5, "2021", "Rock", "Comment"});

    // Off, the same tag is found with its size and gives nothing.
    const TID3v2 off = Read(test::Tag(4, frames) + "audio");
    EXPECT_TRUE(off.Found);
    EXPECT_EQ(off.TagSize, tag.TagSize);
    ExpectNoValues(off);
}

TEST_F(ID3v2AllVersions, AVersion2TagFillsTheSevenValues)
{
    // Version 2 has identifiers of three letters with frames of their own, but the values go
    // through the same rules: the mark decides the byte order of the artist, and the comment keeps
    // its description "d" before a zero byte.
    const std::string frames = Frame2("TT2", Zero + "Title") + Frame2("TP1", "\x01" + BeMark + test::Utf16Be("Artist")) +
                               Frame2("TAL", Zero + "Album") + Frame2("TRK", Zero + "3") + Frame2("TYE", Zero + "1998") +
                               Frame2("TCO", Zero + "(8)Jazz") + Frame2("COM", Zero + "eng" + "d" + Zero + "c") +
                               std::string(20, '\0');
    const TID3v2 tag = ReadAll(test::Tag(2, frames) + "audio");
    EXPECT_TRUE(result);
    EXPECT_EQ(tag.Version, 2);
    ExpectValues(tag, {"Title", "Artist", "Album", 3, "1998", "Jazz", "d" + Zero + "c"});
    ExpectNoValues(Read(test::Tag(2, frames) + "audio"));
}

TEST_F(ID3v2AllVersions, AVersion2GenreReferenceGivesItsName)
{
    // Version 2 names a genre by "(N)" as its standard writes it; only version 3 keeps the rule
    // that cuts the reference away.
    const struct {
        std::string Data;
        std::string Genre;
    } cases[] = {
        {"(17)", "Rock"}, {"(17)(18)", "Rock"}, {"(4)Eurodisco", "Eurodisco"}, {"(RX)", "Remix"},
        {"Relaxation..? :)", "Relaxation..? :)"}, {"Jazz", "Jazz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Data);
        EXPECT_EQ(ReadAll(test::Tag(2, Frame2("TCO", Zero + c.Data)) + "audio").Genre, c.Genre);
    }
}

TEST_F(ID3v2AllVersions, TheOptionLeavesVersion3AndOtherVersionsAsTheyWere)
{
    const std::string v3 = Tag3(Frame("TIT2", Zero + "Title") + Frame("TDRC", Zero + "2020") +
                                Bytes({0, 0, 0, 6, 0, 0, 0, 0, 0, 0}) + Frame("TPE1", Zero + "Artist"));
    const TID3v2 on = ReadAll(v3);
    const TID3v2 off = Read(v3);
    EXPECT_EQ(on.Title, "Title");
    EXPECT_EQ(on.Artist, off.Artist);
    EXPECT_EQ(on.Artist, "Artist");  // the version 3 walk goes on through a frame of zero bytes
    EXPECT_EQ(on.Year, "");           // TDRC is version 4's
    for (const std::uint8_t version : {0, 1, 5, 255}) {
        SCOPED_TRACE(version);
        const TID3v2 other = ReadAll(test::Tag(version, Frame4("TIT2", Zero + "Title")));
        EXPECT_TRUE(other.Found);
        ExpectNoValues(other);
    }
}

// One reader may serve many files, so an option that Reset cleared would hold only until the first
// reset.
TEST_F(ID3v2AllVersions, ResetLeavesTheOptionAlone)
{
    TID3v2 tag;
    tag.AllVersions = true;
    tag.Reset();
    EXPECT_TRUE(tag.AllVersions);
    test::WriteFile(path, test::Tag(4, Frame4("TIT2", Zero + "Title")));
    EXPECT_TRUE(tag.ReadTag(path));
    EXPECT_EQ(tag.Title, "Title");
}

TEST_F(ID3v2AllVersions, Version4FramesFollowTheirSizesAndFlags)
{
    const std::string after = Frame4("TPE1", Zero + "After");
    // 200 bytes are 00 00 01 48 as a syncsafe size and 00 00 00 C8 as a plain one. C8 has bit 7
    // set, which a syncsafe size can't have, so that form can only be read as plain.
    const std::string long200 = Zero + std::string(199, 'a');
    // A frame of 200 bytes whose size a writer put down as a plain number.
    const auto plainFrame = [](std::string_view id, const std::string& data) {
        const auto n = static_cast<unsigned>(data.size());
        return std::string(id) + Bytes({n >> 24, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF, 0, 0}) + data;
    };
    // A jump of 128 bytes lands among the b's, where no frame begins, while 256 bytes lead to the
    // next frame or to the padding. That makes the plain reading the right one. The title then has
    // 248 letters, as many as the byte limit leaves.
    const std::string data256 = Zero + std::string(255, 'b');  // plain 00 00 01 00 reads 128 syncsafe
    // Both readings of 00 00 01 00 end on a frame: the syncsafe one (128 bytes) is taken.
    const std::string album128 = Frame4("TALB", Zero + "Inner" + std::string(128 - 10 - 6, '\0'));
    // The title's data is 128 bytes and the album frame is 128 more, its header included, so 128
    // and 256 both end where a frame begins. Were 256 taken, the album would be swallowed as part
    // of the title and "Inner" would be lost.
    const std::string bothLand = std::string("TIT2") + Bytes({0, 0, 1, 0, 0, 0}) + Zero + std::string(127, 't') + album128;
    struct Case {
        const char* Name;
        std::string Tag;
        std::string Title;
        std::string Artist;
        std::string Album;
    };
    // The flag 0x40 puts one byte before the data and 0x01 puts four, and these have to be skipped
    // before the encoding byte is read. A data-length indicator stays outside the unsynchronised
    // bytes and gives the length after they are restored. Frames flagged 0x08 or 0x04 can't be
    // read as text, but their size still leads to the next frame. The extended header's size
    // counts its own four bytes: 4 + 2 + 6 = 12. Unlike version 3, padding ends the walk, so a
    // frame behind it stays unread.
    const Case cases[] = {
        {"a syncsafe size of 128 bytes or more", test::Tag(4, Frame4("TIT2", long200) + after), long200.substr(1), "After", ""},
        {"a plain size with bit 7 set in a byte", test::Tag(4, plainFrame("TIT2", long200) + after), long200.substr(1), "After", ""},
        {"a plain size whose syncsafe reading lands inside the data", test::Tag(4, plainFrame("TIT2", data256) + after),
         std::string(248, 'b'), "After", ""},
        {"a plain size, the frame the last before the padding",
         test::Tag(4, plainFrame("TIT2", data256) + std::string(30, '\0')), std::string(248, 'b'), "", ""},
        {"both readings end on a frame: syncsafe", test::Tag(4, bothLand + after), std::string(127, 't'), "After", "Inner"},
        {"a group byte", test::Tag(4, Frame4("TIT2", "\x07" + Zero + "Title", 0x40) + after), "Title", "After", ""},
        {"a data-length indicator", test::Tag(4, Frame4("TIT2", test::Syncsafe(6) + Zero + "Title", 0x01) + after), "Title",
         "After", ""},
        {"a compressed frame is passed over",
         test::Tag(4, Frame4("TIT2", test::Syncsafe(6) + "x\x9C" "abcd", 0x09) + after), "", "After", ""},
        {"an encrypted frame is passed over", test::Tag(4, Frame4("TIT2", "\x80" + Zero + "Title", 0x04) + after), "",
         "After", ""},
        {"the extended header is skipped",
         test::Tag(4, test::Syncsafe(12) + Bytes({1, 0x20}) + Bytes({0x05, 0, 0, 0, 0, 0}) + Frame4("TIT2", Zero + "Title"),
                   0x40),
         "Title", "", ""},
        {"frame-level unsynchronisation", test::Tag(4, Frame4("TIT2", test::Unsynchronise(YfracUtf16), 0x02) + after),
         Yfrac, "After", ""},
        {"frame-level unsynchronisation with a data-length indicator",
         test::Tag(4, Frame4("TIT2", test::Syncsafe(static_cast<std::uint32_t>(YfracUtf16.size())) +
                                         test::Unsynchronise(YfracUtf16), 0x03) + after),
         Yfrac, "After", ""},
        {"a whole-tag unsynchronisation flag unsynchronises every frame",
         test::Tag(4, Frame4("TIT2", test::Unsynchronise(YfracUtf16)) + after, 0x80), Yfrac, "After", ""},
        // The zero after 0xFF stays, and ends the first value.
        {"without the flag the bytes stay", test::Tag(4, Frame4("TIT2", "\x03" "a\xFF" + Zero + "b") + after),
         "a\xEF\xBF\xBD", "After", ""},
        {"the padding ends the walk", test::Tag(4, Frame4("TIT2", Zero + "Title") + std::string(10, '\0') + after), "Title",
         "", ""},
        {"a frame larger than the tag ends the walk",
         test::Tag(4, Frame4("TIT2", Zero + "Title") + Frame4("TPE1", Zero + "Artist").substr(0, 14)), "Title", "", ""},
        {"a frame header that doesn't fit the tag", test::Tag(4, Frame4("TIT2", Zero + "Title") + "TPE1\0\0") + after,
         "Title", "", ""},
        {"a lower-case identifier is passed over", test::Tag(4, Frame4("tit2", Zero + "Lower") + after), "", "After", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TID3v2 tag = ReadAll(c.Tag + "audio");
        EXPECT_TRUE(result);
        EXPECT_EQ(tag.Title, c.Title);
        EXPECT_EQ(tag.Artist, c.Artist);
        EXPECT_EQ(tag.Album, c.Album);
    }
}

TEST_F(ID3v2AllVersions, TheYearComesFromTdrcWhenTyerIsAbsent)
{
    struct Case {
        const char* Name;
        std::string Frames;
        std::string Year;
    };
    // TDRC gives a year only when its text, once trimmed, begins with four digits; otherwise the
    // year is empty. TYER wins whether it comes after TDRC or before it, and its presence decides,
    // not its text: an empty TYER leaves the year empty although TDRC has one.
    const Case cases[] = {
        {"a recording time", Frame4("TDRC", Zero + "2020-05-01T10:00"), "2020"},
        {"a year alone", Frame4("TDRC", Zero + " 1999 "), "1999"},
        {"shorter than a year", Frame4("TDRC", Zero + "98"), ""},
        {"not beginning with four digits", Frame4("TDRC", "\x03" "Oct 3, 1995"), ""},
        {"the first of two times", Frame4("TDRC", "\x03" "2001" + Zero + "2002"), "2001"},
        {"a frame of another kind after it", Frame4("TDRC", "\x03" "2019-01-01") + Frame4("TSSE", "\x03" "LAME 3.100"),
         "2019"},
        {"UTF-16", Frame4("TDRC", "\x01" + LeMark + test::Utf16Le("2001-02")), "2001"},
        {"TYER wins", Frame4("TDRC", Zero + "2020") + Frame4("TYER", Zero + "1990"), "1990"},
        {"an empty TYER still wins", Frame4("TYER", "") + Frame4("TDRC", Zero + "2020"), ""},
        {"neither", Frame4("TIT2", Zero + "T"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadAll(test::Tag(4, c.Frames)).Year, c.Year);
    }
}

// The value a frame gives, by its identifier.
std::string ValueOf(const TID3v2& tag, std::string_view id)
{
    // Any other identifier, which is TIT2 in the cases below, gives the title.
    return id == "TPE1" ? tag.Artist : id == "TCON" ? tag.Genre : id == "TDRC" ? tag.Year : tag.Title;
}

// One frame's bytes in a version 4 tag, and the same bytes in a version 3 tag, whose rules stay.
TEST_F(ID3v2AllVersions, Version4ValuesAreReadAsItsStandardSays)
{
    const std::string one = "Artist One";
    const std::string two = "Artist Two";
    // In version 4 a zero separates values and only the first is kept, so an empty first value
    // gives an empty result. Version 3 keeps the zero and what follows it, and there a zero in
    // front is trimmed off like a blank. UTF-16 gives the first value in both, since its decoding
    // ends at a zero unit.
    struct Case {
        const char* Name;
        const char* Id;
        std::string Data;
        std::string Version4;
        std::string Version3;
    };
    // A version 4 genre may be a bare number: "17" is looked up and gives "Rock", while "200" lies
    // beyond the table and gives nothing. RX and CR are names in short form, with or without
    // parentheses. An unclosed "(17" is plain text. Version 3 looks nothing up; it only cuts after
    // the last closing parenthesis, so "(17)" becomes empty. A first byte such as 'T' that names
    // no encoding is kept as part of the text.
    const Case cases[] = {
        {"two values, 8-bit", "TPE1", Zero + one + Zero + two, one, one + Zero + two},
        {"two values, UTF-8", "TPE1", "\x03" + one + Zero + two, one, one + Zero + two},
        {"two values, UTF-16", "TPE1", "\x01" + LeMark + test::Utf16Le(one) + Utf16Zero + LeMark + test::Utf16Le(two), one,
         one},
        {"an empty first value", "TPE1", "\x03" + Zero + two, "", two},
        {"one value ending in its zero", "TIT2", "\x03" "Title" + Zero, "Title", "Title"},
        {"a first byte that names no encoding", "TIT2", "Title", "Title", "Title"},
        {"a genre number", "TCON", "\x03" "17", "Rock", "17"},
        {"another genre number", "TCON", Zero + "35", "House", "35"},
        {"genre number 0", "TCON", Zero + "0", "Blues", "0"},
        {"a genre number without a name", "TCON", Zero + "200", "", "200"},
        {"a genre reference", "TCON", Zero + "(17)", "Rock", ""},
        {"two genre references", "TCON", Zero + "(17)(18)", "Rock", ""},
        {"a reference and a closer name", "TCON", Zero + "(4)Eurodisco", "Eurodisco", "Eurodisco"},
        {"two genres as two values", "TCON", "\x03" "17" + Zero + "Techno", "Rock", "17" + Zero + "Techno"},
        {"Remix", "TCON", Zero + "RX", "Remix", "RX"},
        {"Cover", "TCON", Zero + "(CR)", "Cover", ""},
        {"genre text with parentheses", "TCON", "\x03" "Relaxation..? :)", "Relaxation..? :)", ""},
        {"genre text", "TCON", Zero + "Rock (live)", "Rock (live)", ""},
        {"an unclosed parenthesis", "TCON", Zero + "(17", "(17", "(17"},
        {"a recording time that is no date", "TDRC", "\x03" "Oct 3, 1995", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ValueOf(ReadAll(test::Tag(4, Frame4(c.Id, c.Data))), c.Id), c.Version4);
        // TDRC is no source of the year in version 3, so its case gives an empty text here.
        EXPECT_EQ(ValueOf(Read(Tag3(Frame(c.Id, c.Data))), c.Id), c.Version3);
    }
}

TEST_F(ID3v2AllVersions, AnExtendedHeaderFlagSetInErrorLeavesTheFramesRead)
{
    const std::string frames = Frame4("TIT2", "\x03" "Title") + Frame4("TPE1", "\x03" "Artist") +
                               Frame4("TALB", "\x03" "Album") + Frame4("TRCK", "\x03" "5") +
                               Frame4("TDRC", "\x03" "2020") + Frame4("TCON", "\x03" "Rock") + std::string(20, '\0');
    // "TIT2" read as a size is 177 367 602 bytes, in a tag of a few dozen.
    ExpectValues(ReadAll(test::Tag(4, frames, 0x40)), {"Title", "Artist", "Album", 5, "2020", "Rock", ""});
    // A size of exactly what follows in the tag is an extended header, which leaves no frames.
    const std::string whole = test::Syncsafe(static_cast<std::uint32_t>(frames.size() + 4)) + frames;
    ExpectNoValues(ReadAll(test::Tag(4, whole, 0x40)));
}

// A value longer than the byte limit is cut where the character that doesn't fit begins, when it
// is UTF-8; 8-bit text in a code page and UTF-16 are cut as before.
TEST_F(ID3v2AllVersions, ALongUtf8ValueIsCutOnAWholeCharacter)
{
    const std::string l = "\xC5\x82";  // "ł", two bytes
    // 248 bytes of text are read: the "ł" after the a's is split.
    const std::string text = l + std::string(245, 'a') + l + l;
    const std::string kept = l + std::string(245, 'a');
    // In code page 1250 the byte C5 is a whole letter, while in UTF-8 it would begin a character
    // of two bytes. The 248 bytes read end in the first C5, and it has to stay, because the B3 in
    // front shows that this text isn't UTF-8.
    const std::string text1250 = "\xB3" + std::string(246, 'a') + "\xC5\xC5";  // "ł", then "Ĺ" split from nothing
    struct Case {
        const char* Name;
        std::string Tag;
        std::string Title;
    };
    // In the UTF-8 cases 2 + 245 bytes are whole characters and the 248th byte is half of the
    // next, so 247 remain. Only a value that was really shortened is cut back: the one of exactly
    // 248 bytes ends in half a character by itself, and that half becomes U+FFFD. In UTF-16 the
    // mark takes 2 of the 248 bytes, which leaves 246, or 123 letters.
    const Case cases[] = {
        {"version 4, UTF-8", test::Tag(4, Frame4("TIT2", "\x03" + text)), kept},
        {"version 3, 8-bit text that is UTF-8", Tag3(Frame("TIT2", Zero + text)), kept},
        {"version 2, 8-bit text that is UTF-8", test::Tag(2, Frame2("TT2", Zero + text)), kept},
        {"version 4 unsynchronised", test::Tag(4, Frame4("TIT2", "\x03" + text, 0x02)), kept},
        {"8-bit text in a code page", Tag3(Frame("TIT2", Zero + text1250)),
         platform::AnsiToSystemText(text1250.substr(0, 248), 1250)},
        {"a value that fits is never cut", test::Tag(4, Frame4("TIT2", "\x03" + text.substr(0, 248))),
         kept + "\xEF\xBF\xBD"},
        {"UTF-16", Tag3(Frame("TIT2", "\x01" + LeMark + test::Utf16Le(std::string(200, 'a')))), std::string(123, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteFile(path, c.Tag);
        TID3v2 tag;
        tag.AllVersions = true;
        // Fixed here so that the 8-bit case doesn't depend on the code page of the machine running
        // the test.
        tag.CodePage = 1250;
        ASSERT_TRUE(tag.ReadTag(path));
        EXPECT_EQ(tag.Title, c.Title);
    }
}

// "TIT2", or "no TYER" for the frame the reader looked for in vain; "no " when frames were not read.
std::string OriginText(const TFrameOrigin& origin)
{
    // Stops at the first zero byte or at the end of the array. A three-letter identifier so gives
    // "TT2" without padding, and one of zero bytes only gives an empty text.
    const std::string id(origin.Id.data(), std::find(origin.Id.begin(), origin.Id.end(), '\0'));
    return origin.Present ? id : "no " + id;
}

TEST_F(ID3v2AllVersions, RecordsWhetherTheFramesWereReadAndTheFrameOfEachValue)
{
    const std::string v3 = Frame("TIT2", Zero + "T") + Frame("TYER", "");
    const std::string v4 = Frame4("TIT2", Zero + "T") + Frame4("TDRC", Zero + "2020");
    const std::string v2 = Frame2("TT2", Zero + "T") + Frame2("TP1", Zero + "A");
    struct Case {
        const char* Name;
        std::string Bytes;
        bool AllVersions;
        TFramesRead Frames;
        std::string Title, Artist, Year;
    };
    // NotRequested marks a tag that AllVersions would have read. A version 4 tag larger than its
    // file isn't one: it is VersionNotRead without the option and TagLargerThanFile with it. The
    // origins have identifiers only when the frames were read. A frame that was there but empty is
    // present, and a missing one is named in the form of its version, "TPE1" in version 3 and
    // "TYE" in version 2.
    const Case cases[] = {
        {"version 3: an empty frame is there", Tag3(v3), false, TFramesRead::Read, "TIT2", "no TPE1", "TYER"},
        {"version 4: the year from TDRC", test::Tag(4, v4), true, TFramesRead::Read, "TIT2", "no TPE1", "TDRC"},
        {"version 4: TYER before TDRC", test::Tag(4, v4 + Frame4("TYER", Zero)), true, TFramesRead::Read, "TIT2", "no TPE1",
         "TYER"},
        {"version 2: three letters", test::Tag(2, v2), true, TFramesRead::Read, "TT2", "TP1", "no TYE"},
        {"version 4 without the option", test::Tag(4, v4), false, TFramesRead::NotRequested, "no ", "no ", "no "},
        {"version 2 without the option", test::Tag(2, v2), false, TFramesRead::NotRequested, "no ", "no ", "no "},
        // The option would not read it either.
        {"version 4 larger than the file, without the option", TagHeader(4, 1000) + v4, false, TFramesRead::VersionNotRead,
         "no ", "no ", "no "},
        {"version 5", test::Tag(5, v3), true, TFramesRead::VersionNotRead, "no ", "no ", "no "},
        {"version 3 larger than the file", TagHeader(3, 1000) + v3, false, TFramesRead::TagLargerThanFile, "no ", "no ", "no "},
        {"version 4 larger than the file", TagHeader(4, 1000) + v4, true, TFramesRead::TagLargerThanFile, "no ", "no ",
         "no "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TID3v2 tag = c.AllVersions ? ReadAll(c.Bytes) : Read(c.Bytes);
        ASSERT_TRUE(tag.Found);
        EXPECT_EQ(tag.Frames, c.Frames);
        EXPECT_EQ(OriginText(tag.ValueFrames[TitleFrame]), c.Title);
        EXPECT_EQ(OriginText(tag.ValueFrames[ArtistFrame]), c.Artist);
        EXPECT_EQ(OriginText(tag.ValueFrames[YearFrame]), c.Year);
    }
}

TEST_F(ID3v2AllVersions, Version2FramesHaveSixByteHeaders)
{
    const std::string after = Frame2("TP1", Zero + "After");
    const std::string long300 = Zero + std::string(299, 'l');
    // The frames are built first and unsynchronised together afterwards, so their sizes count the
    // bytes without the inserted zeros. The zeros have to be taken out of the whole tag before the
    // walk uses a size. The album frame in the middle gets a zero of its own at FF E1; walking the
    // stored bytes would miss the artist frame behind it.
    const std::string unsynchronised = Frame2("TT2", YfracUtf16) + Frame2("TAL", Bytes({0, 0xFF, 0xE1, 0xFF})) + after;
    struct Case {
        const char* Name;
        std::string Tag;
        std::string Title;
        std::string Artist;
    };
    // A header is three letters and a three-byte size, without flags. A version 3 or 4 frame is
    // therefore misread: in "TIT2" the '2' becomes the top byte of the size, 32 00 00 or 3276800
    // bytes, which is more than the tag holds and ends the walk. The tag flag 0x40, an extended
    // header in version 4, means compression here, and nothing is read.
    const Case cases[] = {
        {"a long frame gives its first 249 bytes", test::Tag(2, Frame2("TT2", long300) + after), long300.substr(1, 248), "After"},
        {"version 3 identifiers are passed over", test::Tag(2, Frame2("TIT", Zero + "x") + Frame4("TIT2", Zero + "T")), "", ""},
        {"whole-tag unsynchronisation", test::Tag(2, test::Unsynchronise(unsynchronised), 0x80), Yfrac, "After"},
        {"a compressed tag gives nothing", test::Tag(2, Frame2("TT2", Zero + "Title") + after, 0x40), "", ""},
        {"the padding ends the walk", test::Tag(2, Frame2("TT2", Zero + "Title") + std::string(6, '\0') + after), "Title", ""},
        {"a frame larger than the tag ends the walk", test::Tag(2, Frame2("TT2", Zero + "Title") + after.substr(0, 8)),
         "Title", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TID3v2 tag = ReadAll(c.Tag + "audio");
        EXPECT_TRUE(result);
        EXPECT_EQ(tag.Title, c.Title);
        EXPECT_EQ(tag.Artist, c.Artist);
    }
}

// The span begins with the tag header, as a file does, and not with the first frame. The header
// has to be decoded into info before the walk, which takes the tag's version and size from there.
TEST(WalkFrames, WalksTheSameFramesFromMemory)
{
    const std::string file = Tag3(Frame("TIT2", Zero + "Title") + Frame("TCON", Zero + "(1)"));
    TagInfo info;
    std::array<std::uint8_t, TagHeaderSize> header{};
    std::copy_n(file.begin(), header.size(), reinterpret_cast<char*>(header.data()));
    DecodeTagHeader(header, info);
    // Needed before the walk: a tag counts as too large when the file size doesn't cover it, and
    // the header doesn't tell that size.
    info.FileSize = static_cast<std::int64_t>(file.size());
    WalkFrames(AsBytes(file), info);
    // The walk keeps raw values, with the encoding byte in front and the zero tail behind;
    // decoding is left to the value rules. The indexes are those of FrameIds, 0 for the title and
    // 5 for the genre, and a frame that isn't in the tag leaves its value empty.
    EXPECT_EQ(info.FrameValues[0], Kept(Zero + "Title"));
    EXPECT_EQ(info.FrameValues[5], Kept(Zero + "(1)"));
    EXPECT_EQ(info.FrameValues[1], "");
}

}  // namespace
}  // namespace sonikor
