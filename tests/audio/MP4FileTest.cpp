/*
 * The tests assemble MP4 files in memory from atom builders, write them to a temporary folder and
 * compare what TMP4File reads back. Read is the usual path: it writes the bytes, runs Analyze,
 * stores its return value in result and hands over the filled object. A test that calls it several
 * times therefore finds in result the outcome of the latest call. Items and Tracks are shared
 * building blocks that the tests wrap in M4aFile, alone or with further atoms.
 */
#include "audio/MP4File.h"

#include <gtest/gtest.h>

#include "tests/audio/AudioBytes.h"
#include "tests/audio/FormatBuilders.h"
#include "tests/support/TempDir.h"

namespace sonikor {
namespace {

using test::Atom;
using test::Big16;
using test::Big32;
using test::Esds;
using test::IlstItem;
using test::M4aFile;
using test::Mvhd;
using test::Track;
using test::UdtaWithItems;

// These are the type numbers passed to IlstItem with each value: text in one of two encodings, or
// Data for the binary numbers of trkn and gnre.
constexpr std::uint32_t Utf8 = 1;
constexpr std::uint32_t Utf16 = 2;
constexpr std::uint32_t Data = 0;

class MP4FileTest : public testing::Test {
protected:
    // The same file is overwritten on each call, but the TMP4File is new, so nothing from an
    // earlier read can show up in a later one.
    TMP4File Read(const std::string& bytes)
    {
        test::WriteFile(path, bytes);
        TMP4File mp4;
        result = mp4.Analyze(path);
        return mp4;
    }

    // dir must stay ahead of path: members are initialised in order of declaration, and path is
    // built from dir.
    test::TempDir dir;
    std::string path = dir / "song.m4a";
    bool result = false;
};

// The literals are split after \xA9 because a hex escape swallows every hex digit that follows, as
// the A of ART or the d of day would be. In trkn the second 16-bit number, 7, is the track.
const std::string Items = IlstItem("\xA9" "ART", Utf8, "Kapela") + IlstItem("\xA9" "nam", Utf8, "Poranek") +
                          IlstItem("\xA9" "alb", Utf8, "Pory") + IlstItem("trkn", Data, Big16(0) + Big16(7) + Big16(12) + Big16(0)) +
                          IlstItem("\xA9" "day", Utf8, "2020-05-01T00:00:00Z") + IlstItem("gnre", Data, Big16(18));
// A sound track of ten seconds at 44100 Hz after a video track of other length.
const std::string Tracks = Track("vide", 600, 1200) + Track("soun", 44100, 441000, "mp4a", Esds(0x40, 160000, 128000));

TEST_F(MP4FileTest, TheItemsTheSoundTracksLengthAndTheMediaData)
{
    // Three lengths compete: 9000 / 1000 = 9 seconds for the movie, 1200 / 600 = 2 for the video
    // track and 441000 / 44100 = 10 for the sound track. The expected 10.0 shows that the sound
    // track wins although it comes second.
    const TMP4File mp4 = Read(M4aFile(Mvhd(1000, 9000) + Tracks + UdtaWithItems(Items), 160000));
    EXPECT_TRUE(result);
    EXPECT_EQ(mp4.Outcome, TReadOutcome::Read);
    EXPECT_TRUE(mp4.Stream.Found);
    EXPECT_EQ(std::string(mp4.MajorBrand.data(), 4), "M4A ");
    EXPECT_EQ(mp4.TrackTimeScale, 44100u);
    EXPECT_EQ(mp4.TrackDuration, 441000u);
    EXPECT_EQ(mp4.MovieDuration, 9000u);
    EXPECT_EQ(LengthSeconds(mp4.Stream), 10.0);
    EXPECT_EQ(std::string(mp4.Codec.data(), 4), "mp4a");
    EXPECT_EQ(mp4.ObjectType, 0x40);
    EXPECT_EQ(mp4.MaximumBitRate, 160000u);
    EXPECT_EQ(mp4.AverageBitRate, 128000u);
    EXPECT_EQ(mp4.Stream.SampleRate, 44100u);
    EXPECT_EQ(mp4.Stream.Channels, 2);
    EXPECT_EQ(mp4.MediaDataBytes, 160000);
    // The stated maximum of 160000 differs from the average of 128000, so no constant rate is
    // reported.
    EXPECT_EQ(mp4.Stream.ConstantBitRate, 0u);
    EXPECT_EQ(AverageBitRate(mp4.Stream), 128);  // 160000 bytes in ten seconds
    EXPECT_TRUE(mp4.Tag.Found);
    EXPECT_EQ(mp4.Tag.Artist, "Kapela");
    EXPECT_EQ(mp4.Tag.Title, "Poranek");
    EXPECT_EQ(mp4.Tag.Album, "Pory");
    EXPECT_EQ(mp4.Tag.Track, 7u);
    EXPECT_EQ(mp4.Tag.Year, "2020");
    // gnre holds an ID3v1 genre code plus one: 18 is "Rock".
    EXPECT_EQ(mp4.GenreCode, 18);
    EXPECT_EQ(mp4.Tag.Genre, "Rock");
    EXPECT_EQ(mp4.Tag.Fields[GenreValue], "gnre");
    EXPECT_EQ(mp4.Tag.Fields[ArtistValue], "©ART");
}

TEST_F(MP4FileTest, GenTextWinsOverGnreAndTheFirstItemOfAKindCounts)
{
    // The text genre follows the first gnre and precedes the second, so it has to win from either
    // side. The second gnre must not replace the first code either.
    const std::string items = IlstItem("\xA9" "ART", Utf16, test::Utf16Be("Zespół")) + IlstItem("\xA9" "ART", Utf8, "Second") +
                              IlstItem("gnre", Data, Big16(1)) + IlstItem("\xA9" "gen", Utf8, "Jazz rock") +
                              IlstItem("gnre", Data, Big16(200));
    const TMP4File mp4 = Read(M4aFile(Tracks + UdtaWithItems(items)));
    EXPECT_EQ(mp4.Tag.Artist, "Zespół");
    EXPECT_EQ(mp4.Tag.Genre, "Jazz rock");
    EXPECT_EQ(mp4.Tag.Fields[GenreValue], "©gen");
    EXPECT_EQ(mp4.GenreCode, 1);
    // A code without a name gives no genre.
    const TMP4File unnamed = Read(M4aFile(Tracks + UdtaWithItems(IlstItem("gnre", Data, Big16(200)))));
    // Present records that the item was there, even when its code yields no text.
    EXPECT_TRUE(unnamed.Tag.Present[GenreValue]);
    EXPECT_EQ(unnamed.Tag.Genre, "");
}

TEST_F(MP4FileTest, SixtyFourBitSizesAMovieAfterItsMediaAndQuickTimesPlainMeta)
{
    // Here hdlr follows the meta header directly, without the four bytes of version and flags that
    // a full atom has in between.
    const std::string plainMeta = Atom("udta", Atom("meta", test::FullAtom("hdlr", 0, Big32(0) + "mdirappl" +
                                                                                         std::string(9, '\0')) +
                                                                Atom("ilst", IlstItem("\xA9" "nam", Utf8, "T"))));
    // The media data comes before moov, so its 64-bit size must be read correctly for the walk to
    // reach the movie at all. The 5000 expected below counts the content without the atom's
    // header.
    const std::string bytes = Atom("ftyp", "M4A " + Big32(0)) + test::LargeAtom("mdat", std::string(5000, 'm')) +
                              test::LargeAtom("moov", Mvhd(1000, 5000, 1) + plainMeta);
    const TMP4File mp4 = Read(bytes);
    EXPECT_TRUE(mp4.Stream.Found);
    EXPECT_EQ(mp4.MediaDataBytes, 5000);
    EXPECT_EQ(mp4.MovieDuration, 5000u);
    EXPECT_EQ(LengthSeconds(mp4.Stream), 5.0);  // no sound track: the movie's length
    EXPECT_EQ(mp4.Tag.Title, "T");
}

TEST_F(MP4FileTest, AnAacTrackOfEqualMaximumAndAverageRateIsConstant)
{
    // The media data alone would give 170000 x 8 / 10 s = 136 kbit/s, so the 128 expected below
    // proves that the constant rate takes precedence.
    const std::string tracks = Track("soun", 44100, 441000, "mp4a", Esds(0x40, 128000, 128000));
    const TMP4File mp4 = Read(M4aFile(tracks + UdtaWithItems(Items), 170000));
    EXPECT_EQ(mp4.Stream.ConstantBitRate, 128000u);
    EXPECT_EQ(AverageBitRate(mp4.Stream), 128);
    // Apple Lossless states no such rate: its average is the media's.
    const TMP4File alac = Read(M4aFile(Track("soun", 44100, 441000, "alac", Esds(0x40, 1000, 1000)), 170000));
    EXPECT_EQ(alac.Stream.ConstantBitRate, 0u);
    EXPECT_EQ(AverageBitRate(alac.Stream), 136);
}

TEST_F(MP4FileTest, AtomsThatDontFitEndTheirWalkAndACutMediaAtomEndsWithTheFile)
{
    // An item whose size runs beyond ilst: the items before it remain.
    std::string items = IlstItem("\xA9" "ART", Utf8, "Kapela") + Big32(0x10000) + "\xA9" "nam";
    const TMP4File cut = Read(M4aFile(Tracks + UdtaWithItems(items)));
    EXPECT_EQ(cut.Tag.Artist, "Kapela");
    EXPECT_EQ(cut.Tag.Title, "");
    // A file cut inside its media data: the data up to the end counts.
    std::string bytes = M4aFile(Tracks, 10000);
    // The 4000 bytes come off the media data, whose atom still states its full size; 10000 - 4000
    // = 6000 are left to count.
    bytes.resize(bytes.size() - 4000);
    const TMP4File shortened = Read(bytes);
    EXPECT_EQ(shortened.MediaDataBytes, 6000);
    // A size smaller than its header, and a size of 0 (to the end of the file).
    const TMP4File small = Read(Atom("ftyp", "M4A ") + Big32(4) + "moov");
    EXPECT_EQ(small.Outcome, TReadOutcome::NoStream);
    const TMP4File toEnd = Read(Atom("ftyp", "M4A ") + Big32(0) + "moov" + Mvhd(10, 20));
    EXPECT_TRUE(toEnd.Stream.Found);
    EXPECT_EQ(toEnd.MovieDuration, 20u);
}

TEST_F(MP4FileTest, WithoutAMovieItIsNoStreamAndAnUnreadableFileSaysSo)
{
    // The inputs are an empty file, one too short for an eight-byte atom header, and well-formed
    // atoms without moov. Analyze returns true for them because the file could be read; Outcome
    // tells that there is no stream.
    for (const std::string& bytes : {std::string(), std::string("ID3\x03"), Atom("ftyp", "M4A ") + Atom("mdat", "x")}) {
        const TMP4File mp4 = Read(bytes);
        EXPECT_TRUE(result);
        EXPECT_EQ(mp4.Outcome, TReadOutcome::NoStream);
        EXPECT_FALSE(mp4.Tag.Found);
    }
    // Read would create the file first, so the missing one is analysed directly.
    TMP4File mp4;
    EXPECT_FALSE(mp4.Analyze(dir / "missing.m4a"));
    EXPECT_EQ(mp4.Outcome, TReadOutcome::FileUnreadable);
}

}  // namespace
}  // namespace sonikor
