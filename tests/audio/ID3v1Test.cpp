/*
 * Checks how the 128-byte ID3v1 block is decoded and how it is found at the end of a file. The
 * memory tests build a block with Id3v1Block and pass it to DecodeID3v1Block, mostly through
 * Decode; the file tests write one into a temporary directory and call ReadTag. Both groups share
 * ExpectReset, the state of a tag when nothing was found or the read failed. Expected 8-bit text
 * depends on a code page, so some tests compute it with AnsiToSystemText.
 */
#include "audio/ID3v1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "audio/Bytes.h"
#include "platform/AnsiText.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"

namespace sonikor {
namespace {

using test::Bytes;
using test::Id3v1Block;
using test::Id3v1Fields;

// The block must hold at least ID3v1BlockSize characters, because copy_n takes that many without
// looking at the length. The tag is new on each call, so nothing decoded earlier can show in the
// result, and its code page is the default one.
TID3v1 Decode(const std::string& block)
{
    TID3v1 tag;
    std::array<std::uint8_t, ID3v1BlockSize> bytes{};
    std::copy_n(block.begin(), bytes.size(), reinterpret_cast<char*>(bytes.data()));
    DecodeID3v1Block(bytes, tag);
    return tag;
}

// The genre resets to 255 and not to 0, because 0 is a genre of its own, "Blues", while 255 has no
// name in the table.
void ExpectReset(const TID3v1& tag)
{
    EXPECT_FALSE(tag.Found);
    EXPECT_EQ(tag.Version, 1);
    EXPECT_EQ(tag.Title, "");
    EXPECT_EQ(tag.Artist, "");
    EXPECT_EQ(tag.Album, "");
    EXPECT_EQ(tag.Year, "");
    EXPECT_EQ(tag.Comment, "");
    EXPECT_EQ(tag.Track, 0);
    EXPECT_EQ(tag.GenreCode, 255);
    EXPECT_EQ(tag.GenreName(), "");
}

TEST(ID3v1Decode, ReadsEveryFieldAtItsPlace)
{
    Id3v1Fields fields;
    fields.Title = "Title of the song";
    fields.Artist = "The Artist";
    fields.Album = "An Album";
    fields.Year = "1999";
    fields.Comment = "A comment";
    fields.Genre = 17;
    const TID3v1 tag = Decode(Id3v1Block(fields));
    EXPECT_TRUE(tag.Found);
    EXPECT_EQ(tag.Version, 1);
    EXPECT_EQ(tag.Title, "Title of the song");
    EXPECT_EQ(tag.Artist, "The Artist");
    EXPECT_EQ(tag.Album, "An Album");
    EXPECT_EQ(tag.Year, "1999");
    EXPECT_EQ(tag.Comment, "A comment");
    EXPECT_EQ(tag.Track, 0);
    EXPECT_EQ(tag.GenreCode, 17);
    EXPECT_EQ(tag.GenreName(), "Rock");
}

// Full fields lie back to back with no zero byte between them, so a decoder has to go by their
// lengths. The comment has 28 bytes plus bytes 125 and 126: with 'D' and 'E' there they are text
// and no track number, which makes it 30 characters long.
TEST(ID3v1Decode, FullLengthFieldsDontRunIntoTheirNeighbours)
{
    Id3v1Fields fields;
    fields.Title = std::string(30, 'T');
    fields.Artist = std::string(30, 'A');
    fields.Album = std::string(30, 'B');
    fields.Year = "2024";
    fields.Comment = std::string(28, 'C');
    fields.Mark = 'D';
    fields.Track = 'E';
    const TID3v1 tag = Decode(Id3v1Block(fields));
    EXPECT_EQ(tag.Title, std::string(30, 'T'));
    EXPECT_EQ(tag.Artist, std::string(30, 'A'));
    EXPECT_EQ(tag.Album, std::string(30, 'B'));
    EXPECT_EQ(tag.Year, "2024");
    EXPECT_EQ(tag.Comment, std::string(28, 'C') + "DE");
}

// Bytes up to 0x20 are cut from the end, so "Abcd" followed by 01 1F 20 09 gives "Abcd". 0xA0 has
// to stay, which needs an unsigned comparison: as a signed char it is negative and would count as
// less than a blank.
TEST(ID3v1Decode, TrimsOnlyTheEndOfText)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Raw;  // before it is made UTF-8
    };
    const Case cases[] = {
        {"zero bytes after", "Abcd" + std::string(26, '\0'), "Abcd"},
        {"blanks after", "Abcd" + std::string(26, ' '), "Abcd"},
        {"control bytes after", "Abcd" + Bytes({1, 0x1F, 0x20, 9}), "Abcd"},
        {"leading blanks stay", "  Abcd", "  Abcd"},
        {"all blanks", std::string(30, ' '), ""},
        {"a zero byte inside stays", Bytes({'A', 'b', 0, 'c', 'd'}), Bytes({'A', 'b', 0, 'c', 'd'})},
        {"a last byte of 0xA0 stays", "Abc\xA0", "Abc\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Id3v1Fields fields;
        fields.Title = c.Bytes;
        EXPECT_EQ(Decode(Id3v1Block(fields)).Title, platform::AnsiToSystemText(c.Raw, 0));
    }
}

// Byte 126 is a track number when byte 125 is zero or a blank and byte 126 isn't the same filler:
// a zero and a blank give track 32, two blanks give none. After a letter both bytes belong to the
// comment, where a control byte such as 5 is trimmed off again.
TEST(ID3v1Decode, Bytes125And126DecideTheVersion)
{
    struct Case {
        const char* Name;
        std::uint8_t Mark;
        std::uint8_t Track;
        std::uint8_t Version;
        std::uint8_t ExpectedTrack;
        std::string Comment;
    };
    // The last of the 28 characters is a different letter, so a comment cut one byte short or long
    // shows.
    const std::string comment28 = std::string(27, 'c') + "z";
    const Case cases[] = {
        {"zero then a number", 0, 7, 2, 7, comment28},
        {"both zero", 0, 0, 1, 0, comment28},
        {"blank then a letter", ' ', 'X', 2, 88, comment28},
        {"both blanks", ' ', ' ', 1, 0, comment28},
        {"a letter then a control byte", 'Q', 5, 1, 0, comment28 + "Q"},
        {"a letter then a letter", 'Q', 'R', 1, 0, comment28 + "QR"},
        {"zero then a blank", 0, ' ', 2, 32, comment28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Id3v1Fields fields;
        fields.Comment = comment28;
        fields.Mark = c.Mark;
        fields.Track = c.Track;
        const TID3v1 tag = Decode(Id3v1Block(fields));
        EXPECT_EQ(tag.Version, c.Version);
        EXPECT_EQ(tag.Track, c.ExpectedTrack);
        EXPECT_EQ(tag.Comment, c.Comment);
    }
}

TEST(ID3v1Decode, NeedsTheUpperCaseIdentifier)
{
    std::string block = Id3v1Block({"Title", "", "", "", "", 0, 0, 3});
    block.replace(0, 3, "tag");
    ExpectReset(Decode(block));
}

TEST(ID3v1Decode, Makes8BitTextUtf8)
{
    Id3v1Fields fields;
    fields.Title = "Za\xBF\xF3\xB3\xE6";          // 8-bit
    fields.Artist = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";  // already UTF-8
    const TID3v1 tag = Decode(Id3v1Block(fields));
    EXPECT_EQ(tag.Title, platform::AnsiToSystemText("Za\xBF\xF3\xB3\xE6", 0));
    EXPECT_TRUE(platform::IsValidUtf8(tag.Title));
    EXPECT_EQ(tag.Artist, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
}

// Every text field in the code page the tag is given, one block after another; a reset keeps it.
TEST(ID3v1Decode, ReadsItsTextInTheTagsCodePage)
{
    const std::string zazolc1250 = "Za\xBF\xF3\xB3\xE6";
    Id3v1Fields fields{zazolc1250, zazolc1250, zazolc1250, "1999", zazolc1250};
    const std::string block = Id3v1Block(fields);
    std::array<std::uint8_t, ID3v1BlockSize> bytes{};
    std::copy_n(block.begin(), bytes.size(), reinterpret_cast<char*>(bytes.data()));
    const std::string zazolc = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";
    const std::string zaiuizh = "Za\xD1\x97\xD1\x83\xD1\x96\xD0\xB6";  // "Zaїуіж": the same bytes in 1251
    TID3v1 tag;
    // The third round goes back to 1250, which would fail if the conversion of the round before
    // were still in use. Decode doesn't serve here, because it makes its own tag.
    for (const auto& [codePage, text] : {std::pair{1250u, zazolc}, std::pair{1251u, zaiuizh}, std::pair{1250u, zazolc}}) {
        SCOPED_TRACE(codePage);
        tag.CodePage = codePage;
        tag.Reset();
        DecodeID3v1Block(bytes, tag);
        EXPECT_EQ(tag.CodePage, codePage);
        EXPECT_EQ(tag.Title, text);
        EXPECT_EQ(tag.Artist, text);
        EXPECT_EQ(tag.Album, text);
        EXPECT_EQ(tag.Year, "1999");
        EXPECT_EQ(tag.Comment, text);
    }
}

#ifndef _WIN32  // the code page comes from the locale variables on POSIX only (GetACP on Windows)
TEST(ID3v1DecodeDeathTest, ConvertsFromTheUsersCodePage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test in a freshly started process, so the variable is set
    // before the code page is first needed and the other tests don't see it. The comparison is
    // made in that process, and its exit code carries the answer: 0 when the title matches.
    EXPECT_EXIT(
        {
            ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
            Id3v1Fields fields;
            fields.Title = "Za\xBF\xF3\xB3\xE6 \xB9\xEA";
            std::exit(Decode(Id3v1Block(fields)).Title == "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xC4\x85\xC4\x99" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST(GenreTable, NamesCodesUpTo147AndNoneBeyond)
{
    const std::pair<unsigned, const char*> spotChecks[] = {
        {0, "Blues"}, {12, "Other"}, {17, "Rock"}, {67, "Psychadelic"}, {92, "Progessive Rock"},
        {123, "A capella"}, {133, "Negerpunk"}, {144, "Trash Metal"}, {147, "Synthpop"},
    };
    for (const auto& [code, name] : spotChecks) {
        EXPECT_EQ(GenreTable[code], name);
    }
    TID3v1 tag;
    // The counter is wider than the code it tests: a std::uint8_t would go from 255 back to 0 and
    // the loop would not end.
    for (unsigned code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        tag.GenreCode = static_cast<std::uint8_t>(code);
        if (code < GenreCount) {
            EXPECT_EQ(tag.GenreName(), GenreTable[code]);
            EXPECT_FALSE(GenreTable[code].empty());
        } else {
            EXPECT_EQ(tag.GenreName(), "");
        }
    }
}

class ID3v1ReadTag : public testing::Test {
protected:
    test::TempDir dir;
    // Made from dir, so it has to stay declared after it.
    std::string path = dir / "song.mp3";
};

TEST_F(ID3v1ReadTag, ReadsTheLast128Bytes)
{
    test::WriteFile(path, std::string(5000, 'x') + Id3v1Block({"Title", "Artist", "", "", "", 0, 4, 0}));
    TID3v1 tag;
    EXPECT_TRUE(tag.ReadTag(path));
    EXPECT_TRUE(tag.Found);
    EXPECT_EQ(tag.Title, "Title");
    EXPECT_EQ(tag.Artist, "Artist");
    EXPECT_EQ(tag.Version, 2);
    EXPECT_EQ(tag.Track, 4);
    EXPECT_EQ(tag.GenreName(), "Blues");
}

TEST_F(ID3v1ReadTag, AFileOfExactly128BytesIsATag)
{
    test::WriteFile(path, Id3v1Block({"Title", "", "", "", "", 0, 0, 0}));
    TID3v1 tag;
    EXPECT_TRUE(tag.ReadTag(path));
    EXPECT_TRUE(tag.Found);
    EXPECT_EQ(tag.Title, "Title");
}

// ReadTag answers whether the file could be read. Whether it had a tag is told by Found alone.
TEST_F(ID3v1ReadTag, ALowerCaseIdentifierIsReadButNoTag)
{
    std::string block = Id3v1Block({"Title", "", "", "", "", 0, 0, 0});
    block.replace(0, 3, "tag");
    test::WriteFile(path, std::string(300, 'x') + block);
    TID3v1 tag;
    EXPECT_TRUE(tag.ReadTag(path));
    ExpectReset(tag);
}

#ifndef _WIN32  // a FIFO exists on POSIX only
TEST_F(ID3v1ReadTag, FilesThatCantBeReadFailWithEverythingReset)
{
    const std::string fifo = dir / "fifo.mp3";
    // Nothing opens the other end of this pipe, so an ordinary blocking open for reading would
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 127 bytes, one fewer than a tag needs, although the identifier is right.
    test::WriteFile(dir / "short.mp3", "TAG" + std::string(124, 'x'));
    test::WriteFile(dir / "empty.mp3", "");
    test::WriteFile(path, Id3v1Block({"Title", "", "", "", "", 0, 1, 2}));
    for (const std::string& name : {dir / "missing.mp3", dir / "short.mp3", dir / "empty.mp3", fifo, dir.Path()}) {
        SCOPED_TRACE(name);
        TID3v1 tag;
        ASSERT_TRUE(tag.ReadTag(path));  // the failure must reset what an earlier read left
        EXPECT_FALSE(tag.ReadTag(name));
        ExpectReset(tag);
    }
}
#endif

}  // namespace
}  // namespace sonikor
