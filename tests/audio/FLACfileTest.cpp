/*
 * Drives TFLACfile against FLAC files assembled in memory, written to a temporary directory and
 * analysed from disk. The fixture's Read does the writing and the analysis in one step and keeps
 * the return value apart from the reader, because a readable file without a stream still returns
 * true and Outcome tells the two cases apart. The tests cover block order, a leading ID3v2 tag,
 * input that is not FLAC, a broken block walk, reuse of one reader and reading from a file already
 * open.
 */
#include "audio/FLACfile.h"

#include <gtest/gtest.h>

#include "platform/FileReader.h"
#include "tests/audio/AudioBytes.h"
#include "tests/audio/FormatBuilders.h"
#include "tests/support/TempDir.h"

namespace sonikor {
namespace {

using test::FlacBlock;
using test::FlacComment;
using test::FlacFile;
using test::FlacPadding;
using test::FlacPicture;
using test::FlacStreamInfo;
using test::StreamInfoBody;
using test::VorbisCommentBody;

class FLACfileTest : public testing::Test {
protected:
    TFLACfile Read(const std::string& bytes)
    {
        test::WriteFile(path, bytes);
        TFLACfile flac;
        result = flac.Analyze(path);
        return flac;
    }

    test::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string path = dir / "song.flac";
    bool result = false;
};

// 441000 samples at 44100 Hz make ten seconds, the length behind the expected bit rate.
const FlacBlock Info{FlacStreamInfo, StreamInfoBody(44100, 2, 16, 441000)};
const FlacBlock Comment{FlacComment, VorbisCommentBody("ref", {"ARTIST=Kapela", "TITLE=Poranek", "TRACKNUMBER=3"})};

TEST_F(FLACfileTest, ReadsStreamInfoAndTheCommentWhereverItStands)
{
    const std::string audio(30000, 'f');
    const TFLACfile flac =
        Read(FlacFile({Info, {FlacPadding, std::string(100, '\0')}, {FlacPicture, std::string(5000, 'p')}, Comment},
                      audio));
    EXPECT_TRUE(result);
    EXPECT_EQ(flac.Outcome, TReadOutcome::Read);
    EXPECT_TRUE(flac.Stream.Found);
    EXPECT_EQ(flac.Stream.SampleRate, 44100u);
    EXPECT_EQ(flac.Stream.Channels, 2);
    EXPECT_EQ(flac.BitsPerSample, 16);
    EXPECT_EQ(flac.TotalSamples, 441000u);
    EXPECT_EQ(flac.MinBlockSize, 4096);
    EXPECT_EQ(flac.MaxFrameSize, 3000u);
    EXPECT_EQ(flac.MetadataBlocks, 4u);
    EXPECT_EQ(flac.Stream.AudioBytes, 30000);
    // Ten seconds of 30000 bytes: 24 kbit/s, never counting the picture.
    EXPECT_EQ(AverageBitRate(flac.Stream), 24);
    EXPECT_TRUE(flac.Tag.Found);
    EXPECT_EQ(flac.Vendor, "ref");
    EXPECT_EQ(flac.Tag.Artist, "Kapela");
    EXPECT_EQ(flac.Tag.Title, "Poranek");
    EXPECT_EQ(flac.Tag.Track, 3u);
}

TEST_F(FLACfileTest, AnID3v2TagInFrontIsPassedOver)
{
    // A tag of 20 bytes after its header, and one with a footer (ten bytes more).
    const std::string tag = test::TagHeader(4, 20) + std::string(20, '\0');
    // Both headers say 20, since the size field leaves out header and footer: the first tag takes
    // 30 bytes, this one 40.
    const std::string withFooter = test::TagHeader(4, 20, 0x10) + std::string(20, '\0') + "3DI" + std::string(7, '\0');
    for (const std::string& front : {tag, withFooter}) {
        const TFLACfile flac = Read(FlacFile({Info, Comment}, "audio", front));
        EXPECT_EQ(flac.ID3v2Size, static_cast<std::int64_t>(front.size()));
        EXPECT_EQ(flac.Tag.Artist, "Kapela");
        EXPECT_EQ(flac.Stream.AudioBytes, 5);
    }
}

TEST_F(FLACfileTest, WithoutMarkerOrStreamInfoItIsNoStreamAndItsTagIsNotUsed)
{
    // In turn: no marker, a marker and a comment but no STREAMINFO, a file shorter than the
    // marker, and a tag whose claimed 5000 bytes reach past the end of the file.
    for (const std::string& bytes : {std::string("RIFF") + std::string(100, '\0'), FlacFile({Comment}), std::string("fL"),
                                     test::TagHeader(3, 5000) + "fLaC"}) {
        const TFLACfile flac = Read(bytes);
        EXPECT_TRUE(result);
        EXPECT_EQ(flac.Outcome, TReadOutcome::NoStream);
        EXPECT_FALSE(flac.Stream.Found);
        EXPECT_FALSE(flac.Tag.Found);
        EXPECT_EQ(flac.Tag.Artist, "");
    }
}

TEST_F(FLACfileTest, ABlockLongerThanTheFileEndsTheWalkWithWhatCameBefore)
{
    std::string bytes = FlacFile({Info, Comment, {FlacPadding, std::string(10, '\0')}});
    // The padding block's length claims 16 MiB.
    const std::size_t padding = bytes.size() - std::string("frames").size() - 10 - 4;
    // The most significant of the three length bytes comes right after the type byte; setting it
    // turns 10 into 0xFF000A, far past the end of the file.
    bytes[padding + 1] = '\xFF';
    const TFLACfile flac = Read(bytes);
    EXPECT_TRUE(flac.Stream.Found);
    EXPECT_EQ(flac.Tag.Artist, "Kapela");
    EXPECT_EQ(flac.MetadataBlocks, 2u);
    EXPECT_EQ(flac.Stream.AudioBytes, 0);  // no audio found after a broken walk
    EXPECT_EQ(AverageBitRate(flac.Stream), 0);
}

TEST_F(FLACfileTest, EachReadStartsAfreshAndAMissingFileIsUnreadable)
{
    // One reader serves all three calls: the second file has no comment block, so an artist left
    // over from the first would show.
    TFLACfile flac;
    test::WriteFile(path, FlacFile({Info, Comment}));
    ASSERT_TRUE(flac.Analyze(path));
    test::WriteFile(path, FlacFile({Info}));
    EXPECT_TRUE(flac.Analyze(path));
    EXPECT_FALSE(flac.Tag.Found);
    EXPECT_EQ(flac.Tag.Artist, "");
    EXPECT_FALSE(flac.Analyze(dir / "missing.flac"));
    EXPECT_EQ(flac.Outcome, TReadOutcome::FileUnreadable);
    EXPECT_FALSE(flac.Stream.Found);
}

TEST_F(FLACfileTest, FromAnOpenFileItReadsTheSameAndLeavesItOpen)
{
    const std::string bytes = FlacFile({Info, Comment});
    // Read also puts the file on disk, so it has to run before Open.
    const TFLACfile byName = Read(bytes);
    platform::FileReader file;
    ASSERT_TRUE(file.Open(path));
    TFLACfile open;
    EXPECT_TRUE(open.Analyze(file));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(open.Tag, byName.Tag);
    EXPECT_EQ(open.Stream, byName.Stream);
}

}  // namespace
}  // namespace sonikor
