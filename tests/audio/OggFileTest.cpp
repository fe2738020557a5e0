/*
 * Builds small Ogg files in memory, writes each to a temporary folder and checks what
 * TOggFile::Analyze finds in them. The tests go through the fixture's Read, which returns the
 * parsed object and leaves the success flag in a member of the fixture. The cases cover both
 * codecs, comments split over pages, interleaved streams, a truncated end, unsupported content and
 * a false field length. Lengths rest on the granule of a usable last page, so several tests differ
 * only in how the file ends.
 */
#include "audio/OggFile.h"

#include <gtest/gtest.h>

#include "tests/audio/FormatBuilders.h"
#include "tests/support/TempDir.h"

namespace sonikor {
namespace {

using test::OggOpusFile;
using test::OggPages;
using test::OggVorbisFile;
using test::VorbisCommentBody;

class OggFileTest : public testing::Test {
protected:
    TOggFile Read(const std::string& bytes)
    {
        test::WriteFile(path, bytes);
        TOggFile ogg;
        // Analyze's return value goes to the member because the function itself returns the
        // object; a second Read in one test overwrites both the file and this flag.
        result = ogg.Analyze(path);
        return ogg;
    }

    test::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string path = dir / "song.ogg";
    bool result = false;
};

const std::string Comment = VorbisCommentBody("Lavf", {"ARTIST=Kapela", "TITLE=Poranek", "DATE=1999"});

TEST_F(OggFileTest, VorbisHeadersAndTheLastPagesGranule)
{
    const TOggFile ogg = Read(OggVorbisFile(Comment, 44100, 441000, 40000));
    EXPECT_TRUE(result);
    EXPECT_EQ(ogg.Outcome, TReadOutcome::Read);
    EXPECT_EQ(ogg.Codec, TOggCodec::Vorbis);
    EXPECT_EQ(ogg.Stream.SampleRate, 44100u);
    EXPECT_EQ(ogg.Stream.Channels, 2);
    EXPECT_EQ(ogg.NominalBitRate, 128000);
    EXPECT_EQ(ogg.LastGranule, 441000);
    EXPECT_EQ(ogg.HeaderPages, 2u);
    // The two audio pages: each a header of 27 bytes and 79 lacing values, and 40000 bytes in all,
    // over ten seconds.
    EXPECT_EQ(ogg.Stream.AudioBytes, 2 * (27 + 79) + 40000);
    EXPECT_EQ(LengthSeconds(ogg.Stream), 10.0);
    // 40212 bytes are 321696 bits; over ten seconds that is 32169 bits a second, given as 32.
    EXPECT_EQ(AverageBitRate(ogg.Stream), 32);
    EXPECT_TRUE(ogg.Tag.Found);
    EXPECT_EQ(ogg.Vendor, "Lavf");
    EXPECT_EQ(ogg.Tag.Artist, "Kapela");
    EXPECT_EQ(ogg.Tag.Year, "1999");
}

TEST_F(OggFileTest, OpusCountsFromItsPreSkipAt48000Hz)
{
    const TOggFile ogg = Read(OggOpusFile(Comment, 312, 480312));
    EXPECT_EQ(ogg.Codec, TOggCodec::Opus);
    EXPECT_EQ(ogg.PreSkip, 312);
    EXPECT_EQ(ogg.Stream.TimeScale, 48000u);
    // The granule counts the pre-skip as well: 480312 - 312 = 480000 samples, ten seconds at 48000
    // Hz.
    EXPECT_EQ(ogg.Stream.Duration, 480000u);
    EXPECT_EQ(ogg.Tag.Title, "Poranek");
}

TEST_F(OggFileTest, ACommentSpanningPagesIsReadWhole)
{
    // Three lacing values a page: the comment of over 1000 bytes takes several pages.
    const std::string body = VorbisCommentBody("v", {"COMMENT=" + std::string(1000, 'c'), "ARTIST=Last"});
    for (const std::string& bytes : {OggVorbisFile(body, 44100, 44100, 100, 3), OggOpusFile(body, 0, 48000, 100, 3)}) {
        const TOggFile ogg = Read(bytes);
        EXPECT_GT(ogg.HeaderPages, 2u);
        EXPECT_EQ(ogg.Tag.Artist, "Last");
        // Both files last one second, each counted in its own time scale.
        EXPECT_EQ(ogg.Stream.Duration, ogg.Codec == TOggCodec::Opus ? 48000u : 44100u);
    }
}

TEST_F(OggFileTest, PagesOfOtherStreamsAndALastPageWithoutGranuleArePassedOver)
{
    std::uint32_t sequence = 0;
    // Ogg numbers pages per stream, so each serial has its own counter.
    std::uint32_t other = 0;
    std::string bytes = OggPages(7, sequence, 0, {test::OpusHead(2, 0)}, true);
    bytes += OggPages(9, other, 0, {"a packet of another stream"}, true);
    bytes += OggPages(7, sequence, 0, {test::OpusTags(Comment)});
    bytes += OggPages(7, sequence, 96000, {std::string(500, 'x')});
    bytes += OggPages(9, other, 5, {"more of the other"});
    bytes += OggPages(7, sequence, -1, {std::string(255, 'y')});  // a packet going on: no granule
    const TOggFile ogg = Read(bytes);
    EXPECT_EQ(ogg.Serial, 7u);
    EXPECT_EQ(ogg.Tag.Artist, "Kapela");
    EXPECT_EQ(ogg.LastGranule, 96000);
    EXPECT_EQ(ogg.Stream.Duration, 96000u);
}

TEST_F(OggFileTest, AFileCutInsideItsLastPageTakesThePageBefore)
{
    std::string bytes = OggOpusFile(Comment, 0, 96000, 2000);
    bytes.resize(bytes.size() - 10);
    const TOggFile ogg = Read(bytes);
    // Ten bytes less leave the last page's header promising more than the file holds, so its 96000
    // must not count.
    EXPECT_EQ(ogg.LastGranule, 48000);
    EXPECT_EQ(ogg.Tag.Artist, "Kapela");
}

TEST_F(OggFileTest, WithoutAVorbisOrOpusIdentificationItIsNoStream)
{
    std::uint32_t sequence = 0;
    // The literal is split after \x7F because the F of FLAC is a hex digit and would be taken into
    // the escape.
    const std::string flacInOgg = OggPages(1, sequence, 0, {"\x7F" "FLAC\x01\x00"}, true) +
                                  OggPages(1, sequence, 0, {test::VorbisCommentPacket(Comment)});
    for (const std::string& bytes : {std::string(200, 'x'), flacInOgg, std::string("OggS")}) {
        const TOggFile ogg = Read(bytes);
        EXPECT_TRUE(result);
        EXPECT_EQ(ogg.Outcome, TReadOutcome::NoStream);
        EXPECT_FALSE(ogg.Tag.Found);
        EXPECT_EQ(ogg.Tag.Artist, "");
    }
}

TEST_F(OggFileTest, ACommentThatClaimsMoreThanTheFileKeepsTheFieldsBeforeIt)
{
    std::string body = VorbisCommentBody("v", {"ARTIST=A"}) + test::Little32(0x7FFFFFFF) + "TITLE=T";
    // The count follows a four-byte vendor length and the one byte "v", so its low byte is at
    // index 5.
    body[5] = 2;  // two fields
    const TOggFile ogg = Read(OggOpusFile(body, 0, 48000));
    EXPECT_TRUE(ogg.Tag.Found);
    EXPECT_EQ(ogg.Tag.Artist, "A");
    EXPECT_EQ(ogg.Tag.Title, "");
    EXPECT_EQ(ogg.Stream.Duration, 48000u);
}

}  // namespace
}  // namespace sonikor
