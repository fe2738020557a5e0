/*
 * The tests climb from single functions on a four-byte frame header, through the frame search in a
 * buffer, to TMPEGaudio::Analyze on real files. Header packs the fields into a 32-bit number,
 * HeaderArray and Decoded turn that into bytes and a TFrameInfo, and Buffer, Xing and Vbri supply
 * input for the search. The Analyze fixture keeps one TMPEGaudio for a whole test, so a second run
 * must clear what the first one found; ExpectReset spells out that cleared state.
 */
#include "audio/MPEGaudio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <vector>

#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"

namespace sonikor {
namespace {

using test::Bytes;
using test::Mpeg1Layer3At128;
using test::Mpeg1Layer3At128Size;

// The most significant byte comes first, as in the stream: 0xFFFB9000 becomes FF FB 90 00.
std::array<std::uint8_t, 4> HeaderArray(std::uint32_t header)
{
    return {static_cast<std::uint8_t>(header >> 24), static_cast<std::uint8_t>(header >> 16),
            static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

// No validity check takes place, so reserved codes can be decoded too, which the table tests rely
// on. Fields outside the header keep their defaults.
TFrameInfo Decoded(std::uint32_t header)
{
    TFrameInfo frame;
    DecodeHeader(HeaderArray(header), frame);
    return frame;
}

// The header for a version, layer, bit-rate and sampling-frequency index (no CRC, stereo).
std::uint32_t Header(unsigned version, unsigned layer, unsigned bitRateIndex, unsigned sampleRateIndex,
                     bool padded = false, unsigned channelMode = 0)
{
    // The eleven top bits are the sync pattern. Bit 16 is inverted in meaning: set, it says that
    // no CRC follows. Version 3, layer 1, bit-rate index 9 and sampling index 0 give 0xFFE00000 +
    // 0x180000 + 0x20000 + 0x10000 + 0x9000 = 0xFFFB9000.
    return 0xFFE00000u | version << 19 | layer << 17 | 1u << 16 | bitRateIndex << 12 |
           sampleRateIndex << 10 | (padded ? 1u : 0u) << 9 | channelMode << 6;
}

// These are the raw codes of the header bits, not the spoken numbers: layers count downwards, and
// code 1 for the version and 0 for the layer are reserved.
constexpr unsigned Mpeg25 = 0, Mpeg2 = 2, Mpeg1 = 3;
constexpr unsigned Layer3 = 1, Layer2 = 2, Layer1 = 3;

// A search buffer holding bytes at the start, zeros after them.
std::array<std::uint8_t, SearchBufferSize> Buffer(const std::string& bytes)
{
    // The braces zero the array, and input longer than the buffer is cut without notice. The zero
    // filling can't look like a header, since that needs a byte of 0xFF.
    std::array<std::uint8_t, SearchBufferSize> buffer{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), reinterpret_cast<char*>(buffer.data()));
    return buffer;
}

TEST(BitRate, FollowsTheStandardsTablesForEveryVersionLayerAndIndex)
{
    // ISO/IEC 11172-3 (MPEG 1) and ISO/IEC 13818-3 (MPEG 2, also used for MPEG 2.5).
    const unsigned mpeg1[4][16] = {
        {},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},    // Layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},   // Layer II
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // Layer I
    };
    // The row is the layer code, as in the table above. The empty first row is filled with zeros,
    // so the reserved layer expects a rate of 0.
    const unsigned mpeg2[4][16] = {
        {},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    };
    for (unsigned version = 0; version < 4; ++version) {
        for (unsigned layer = 0; layer < 4; ++layer) {
            for (unsigned index = 0; index < 16; ++index) {
                SCOPED_TRACE(testing::Message() << "version " << version << " layer " << layer << " index " << index);
                // Version 1 is reserved and has no table; the two older versions, 0 and 2, share
                // mpeg2.
                const unsigned expected = version == Mpeg1 ? mpeg1[layer][index] : version == 1 ? 0 : mpeg2[layer][index];
                TFrameInfo frame;
                // The fields are first set by hand, which tests the table alone, and then decoded
                // from a header. If just the second check fails, the fault lies in the decoding.
                frame.VersionCode = static_cast<std::uint8_t>(version);
                frame.LayerCode = static_cast<std::uint8_t>(layer);
                frame.BitRateIndex = static_cast<std::uint16_t>(index);
                EXPECT_EQ(BitRate(frame), expected);
                EXPECT_EQ(BitRate(Decoded(Header(version, layer, index, 0))), expected);
            }
        }
    }
}

TEST(SampleRate, FollowsTheStandardsTables)
{
    // Rows follow the version code and columns the index. Row 1 and column 3 are reserved and give
    // 0.
    const unsigned expected[4][4] = {
        {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
    for (unsigned version = 0; version < 4; ++version) {
        for (unsigned index = 0; index < 4; ++index) {
            SCOPED_TRACE(testing::Message() << "version " << version << " index " << index);
            EXPECT_EQ(SampleRate(Decoded(Header(version, Layer3, 9, index))), expected[version][index]);
        }
    }
}

TEST(IsValidHeader, TestsTheSevenConditionsAndNothingElse)
{
    struct Case {
        const char* Name;
        // Inside Case this member hides the function Header, but the initialisers below stand
        // outside the struct and still call the function.
        std::uint32_t Header;
        bool Valid;
    };
    // The invalid rows each break one thing in an otherwise good header. 0xFFDB clears a single
    // sync bit of byte 1, so one missing bit must be enough to reject it. The CRC row sets
    // optional flags that must not matter, and emphasis 3 is valid although 2 is not.
    const Case cases[] = {
        {"MPEG 1 Layer III", Mpeg1Layer3At128, true},
        {"CRC, padding, private, mono, copyright, original", 0xFFFEEBFD, true},
        {"MPEG 2.5 Layer I", Header(Mpeg25, Layer1, 1, 2), true},
        {"byte 0 not 0xFF", 0xFEFB9000, false},
        {"missing a sync bit of byte 1", 0xFFDB9000, false},
        {"reserved version", Header(1, Layer3, 9, 0), false},
        {"reserved layer", Header(Mpeg1, 0, 9, 0), false},
        {"free format", Header(Mpeg1, Layer3, 0, 0), false},
        {"bit-rate index 15", Header(Mpeg1, Layer3, 15, 0), false},
        {"reserved sampling frequency", Header(Mpeg1, Layer3, 9, 3), false},
        {"reserved emphasis", Mpeg1Layer3At128 | 2, false},
        {"emphasis CCITT", Mpeg1Layer3At128 | 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsValidHeader(HeaderArray(c.Header)), c.Valid);
    }
}

TEST(DecodeHeader, TakesEachFieldFromItsBits)
{
    TFrameInfo frame;
    // Position and Found get values other than their defaults, so that DecodeHeader overwriting
    // them would be noticed at the end.
    frame.Position = 77;
    frame.Found = true;
    // 1111 1111 | 111 10 11 0 | 1011 01 1 1 | 10 01 1 0 11
    DecodeHeader(HeaderArray(0xFFF6B79B), frame);
    EXPECT_EQ(frame.HeaderBytes, (std::array<std::uint8_t, 4>{0xFF, 0xF6, 0xB7, 0x9B}));
    EXPECT_EQ(frame.VersionCode, 2);
    EXPECT_EQ(frame.LayerCode, 3);
    // The CRC bit of 0xF6 is 0, and 0 means that a checksum is present.
    EXPECT_TRUE(frame.HasCrc);
    EXPECT_EQ(frame.BitRateIndex, 11);
    EXPECT_EQ(frame.SampleRateIndex, 1);
    EXPECT_TRUE(frame.Padded);
    EXPECT_TRUE(frame.PrivateFlag);
    EXPECT_EQ(frame.ChannelMode, 2);
    EXPECT_EQ(frame.ModeExtension, 1);
    EXPECT_TRUE(frame.CopyrightFlag);
    EXPECT_FALSE(frame.OriginalFlag);
    EXPECT_EQ(frame.EmphasisCode, 3);
    // The search's own fields are left alone.
    EXPECT_EQ(frame.Position, 77);
    EXPECT_TRUE(frame.Found);
}

TEST(FrameLength, IsCoefficientTimesBitRateOverSampleRatePlusPadding)
{
    struct Case {
        const char* Name;
        std::uint32_t Header;
        unsigned Coefficient;
        unsigned Padding;
        unsigned Length;
    };
    // Lengths are truncated before the padding is added: 144 x 128000 / 44100 = 417.96 gives 417,
    // or 418 with padding. Layer III below MPEG 1 halves the coefficient to 72, so 72 x 64000 /
    // 22050 = 208.98 gives 208. A padding slot is one byte in Layers II and III but four in Layer
    // I, hence 34 + 4 = 38.
    const Case cases[] = {
        {"MPEG 1 Layer III 128k 44100", Mpeg1Layer3At128, 144, 0, 417},
        {"the same, padded", Header(Mpeg1, Layer3, 9, 0, true), 144, 1, 418},
        {"MPEG 2 Layer III 64k 22050", Header(Mpeg2, Layer3, 8, 0), 72, 0, 208},
        {"MPEG 2.5 Layer III 8k 8000", Header(Mpeg25, Layer3, 1, 2), 72, 0, 72},
        {"MPEG 1 Layer II 384k 32000 padded", Header(Mpeg1, Layer2, 14, 2, true), 144, 1, 1729},
        {"MPEG 2 Layer II 160k 16000", Header(Mpeg2, Layer2, 14, 2), 144, 0, 1440},
        // Layer I keeps the one formula: 48 x 32000 / 44100 = 34.8, truncated.
        {"MPEG 1 Layer I 32k 44100", Header(Mpeg1, Layer1, 1, 0), 48, 0, 34},
        {"MPEG 1 Layer I 32k 44100 padded", Header(Mpeg1, Layer1, 1, 0, true), 48, 4, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFrameInfo frame = Decoded(c.Header);
        EXPECT_EQ(FrameCoefficient(frame), c.Coefficient);
        EXPECT_EQ(PaddingSize(frame), c.Padding);
        EXPECT_EQ(FrameLength(frame), c.Length);
    }
}

TEST(VbrTagOffset, DependsOnVersionAndMono)
{
    // The offset is the four header bytes plus the Layer III side information of 32, 17 or 9
    // bytes: 4 + 32 = 36, 4 + 17 = 21, 4 + 9 = 13. Of the channel modes tried, just 3 counts as
    // mono; 2 is two separate channels and keeps the stereo offset.
    EXPECT_EQ(VbrTagOffset(Decoded(Header(Mpeg1, Layer3, 9, 0, false, 0))), 36);
    EXPECT_EQ(VbrTagOffset(Decoded(Header(Mpeg1, Layer3, 9, 0, false, 2))), 36);
    EXPECT_EQ(VbrTagOffset(Decoded(Header(Mpeg1, Layer3, 9, 0, false, 3))), 21);
    EXPECT_EQ(VbrTagOffset(Decoded(Header(Mpeg2, Layer3, 9, 0, false, 1))), 21);
    EXPECT_EQ(VbrTagOffset(Decoded(Header(Mpeg2, Layer3, 9, 0, false, 3))), 13);
    EXPECT_EQ(VbrTagOffset(Decoded(Header(Mpeg25, Layer3, 9, 0, false, 3))), 13);
}

// Builds a block of 128 bytes: the marker, four flag bytes, frame count at 8, byte count at 12,
// zeros up to the quality at 119 and eight characters of encoder text from 120. Shorter text is
// filled with zeros and longer text is cut.
std::string Xing(std::int32_t frames, std::int32_t bytes, std::uint8_t quality = 0, std::string encoder = "")
{
    std::string xing = "Xing" + Bytes({0, 0, 0, 0x0F});
    for (const auto value : {frames, bytes}) {
        // The unsigned copy makes the shifts well defined for negative counts: -2 is written as FF
        // FF FF FE.
        const auto u = static_cast<std::uint32_t>(value);
        xing += Bytes({u >> 24, (u >> 16) & 0xFF, (u >> 8) & 0xFF, u & 0xFF});
    }
    xing.resize(119, '\0');
    xing += static_cast<char>(quality);
    encoder.resize(8, '\0');
    return xing + encoder;
}

// The byte count comes before the frame count here, in the parameters as in the layout, the
// reverse of Xing. Quality lands at offset 9, bytes at 10 and frames at 14. The two upper bytes of
// each count are fixed at zero, so values must lie between 0 and 65535.
std::string Vbri(std::int32_t bytes, std::int32_t frames, std::uint8_t quality)
{
    return "VBRI" + Bytes({0, 1, 0, 0, 0, quality}) + Bytes({0, 0, static_cast<unsigned>(bytes) >> 8, static_cast<unsigned>(bytes) & 0xFF}) +
           Bytes({0, 0, static_cast<unsigned>(frames) >> 8, static_cast<unsigned>(frames) & 0xFF});
}

TEST(ReadVbrHeader, ReadsXingAndVbriAtTheirOffsets)
{
    // Two bytes in front put the block at offset 2, so a reader that ignored the offset would miss
    // the marker. The encoder text has nine characters, of which eight are kept.
    const std::string xing = "ab" + Xing(100, -2, 78, "LAME3.99x");
    const std::vector<std::uint8_t> xingBytes(xing.begin(), xing.end());
    const TVbrInfo fromXing = ReadVbrHeader(xingBytes, 2);
    EXPECT_TRUE(fromXing.Found);
    EXPECT_EQ(std::string(fromXing.Signature.data(), 4), "Xing");
    EXPECT_EQ(fromXing.FrameCount, 100);
    EXPECT_EQ(fromXing.ByteCount, -2);  // taken as signed
    EXPECT_EQ(fromXing.Quality, 78);
    EXPECT_EQ(std::string(fromXing.EncoderText.data(), 8), "LAME3.99");

    const std::string vbri = Vbri(4000, 20, 75);
    const std::vector<std::uint8_t> vbriBytes(vbri.begin(), vbri.end());
    const TVbrInfo fromVbri = ReadVbrHeader(vbriBytes, 0);
    EXPECT_TRUE(fromVbri.Found);
    EXPECT_EQ(std::string(fromVbri.Signature.data(), 4), "VBRI");
    EXPECT_EQ(fromVbri.ByteCount, 4000);
    EXPECT_EQ(fromVbri.FrameCount, 20);
    EXPECT_EQ(fromVbri.Quality, 75);
    // A VBRI block supplies no encoder text, so the field stays zeroed.
    EXPECT_EQ(fromVbri.EncoderText, (std::array<char, 8>{}));
}

TEST(ReadVbrHeader, OtherMarkersGiveAnEmptyRecord)
{
    for (const char* marker : {"Info", "xing", "VBRi", "\0\0\0\0", "Xin"}) {
        SCOPED_TRACE(marker);
        std::string bytes = Xing(100, 200);
        // The explicit length of 4 keeps the marker of four zeros from ending at its first one,
        // and gives "Xin" its terminating zero as fourth character. The rest of the block stays a
        // usable Xing header, so the marker alone decides.
        bytes.replace(0, 4, std::string(marker, 4));
        const std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
        const TVbrInfo info = ReadVbrHeader(buffer, 0);
        EXPECT_FALSE(info.Found);
        EXPECT_EQ(info.Signature, (std::array<char, 4>{}));
        EXPECT_EQ(info.FrameCount, 0);
    }
}

TEST(ReadVbrHeader, BytesBeyondTheBufferReadAsZero)
{
    // Fourteen bytes hold the frame count in full but just the two upper bytes of the byte count.
    // Its 6 sits in byte 15, which is cut off, so the count reads as 0.
    const std::string xing = Xing(5, 6).substr(0, 14);
    const std::vector<std::uint8_t> buffer(xing.begin(), xing.end());
    const TVbrInfo info = ReadVbrHeader(buffer, 0);
    EXPECT_TRUE(info.Found);
    EXPECT_EQ(info.FrameCount, 5);
    EXPECT_EQ(info.ByteCount, 0);
    // Offset 12 leaves two bytes of the buffer and 1000 lies far outside it; both must give an
    // empty record instead of an access out of range.
    EXPECT_FALSE(ReadVbrHeader(buffer, 12).Found);
    EXPECT_FALSE(ReadVbrHeader(buffer, 1000).Found);
}

TEST(FindFirstFrame, FindsTheFirstHeaderConfirmedOneFrameLater)
{
    const std::string frames = test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 3);
    // A lone valid header in the junk, with no valid header one frame length behind it.
    const std::string junk = "junk" + test::MpegFrame(Header(Mpeg1, Layer3, 5, 0), 20) + "more junk";
    // The lone header in junk has bit-rate index 5, 64 kbit/s, and so a frame length of 208. It
    // starts at byte 4, which sends the check to byte 212, where no header stands.
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Found;
        std::int32_t Position;
    };
    // The last two rows pin the search limit: a frame starting at 1729 is found, one starting at
    // 1730 is not, even though confirmed frames follow. Free format fails because its header is
    // invalid and states no bit rate to work out a length from.
    const Case cases[] = {
        {"at the start", frames, true, 0},
        {"behind junk", junk + frames, true, static_cast<std::int32_t>(junk.size())},
        {"a lone header only", junk, false, 0},
        {"free format", test::MpegFrames(Header(Mpeg1, Layer3, 0, 0), 417, 3), false, 0},
        {"at the last position searched", std::string(1729, 'j') + frames, true, 1729},
        {"one past it", std::string(1730, 'j') + frames, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVbrInfo vbr;
        const TFrameInfo frame = FindFirstFrame(Buffer(c.Bytes), vbr);
        EXPECT_EQ(frame.Found, c.Found);
        if (c.Found) {
            EXPECT_EQ(frame.Position, c.Position);
            EXPECT_EQ(frame.Size, Mpeg1Layer3At128Size);
            EXPECT_EQ(frame.BitRateIndex, 9);
            EXPECT_TRUE(frame.ZeroAfterHeader);
        }
        EXPECT_FALSE(vbr.Found);
    }
}

TEST(FindFirstFrame, TheSecondHeaderMustLieWhollyInsideTheBuffer)
{
    // MPEG 2.5 Layer II at 160 kbit/s and 8000 Hz: 2880-byte frames.
    const std::uint32_t header = Header(Mpeg25, Layer2, 14, 2);
    const std::size_t length = 2880;
    // The four leads place the second header so that it ends exactly with the buffer, loses its
    // last byte, keeps just its first byte, or starts beyond the end. The first alone satisfies
    // the condition tested below.
    for (const std::size_t lead : {SearchBufferSize - length - 4, SearchBufferSize - length - 3, SearchBufferSize - length - 1,
                                   SearchBufferSize - length}) {
        SCOPED_TRACE(lead);
        std::string bytes = std::string(lead, 'j') + test::MpegFrame(header, length) + test::MpegFrame(header, 4);
        bytes.resize(SearchBufferSize);  // the second header may be cut
        TVbrInfo vbr;
        EXPECT_EQ(FindFirstFrame(Buffer(bytes), vbr).Found, lead + length + 4 <= SearchBufferSize);
    }
}

TEST(FindFirstFrame, TheSecondHeaderIsNotComparedWithTheFirst)
{
    // The second header differs in version, layer, bit rate and sampling frequency. It stands 417
    // bytes after the first and is valid, which is enough to confirm the frame.
    const std::string bytes = test::MpegFrame(Mpeg1Layer3At128, 417) + test::MpegFrame(Header(Mpeg2, Layer1, 3, 1), 100);
    TVbrInfo vbr;
    EXPECT_TRUE(FindFirstFrame(Buffer(bytes), vbr).Found);
}

TEST(FindFirstFrame, ReadsTheVbrHeaderOnlyWhereVbrTagOffsetPoints)
{
    struct Case {
        const char* Name;
        std::uint32_t Header;
        std::size_t Offset;
        std::string Vbr;
        bool Found;
    };
    const std::uint32_t mpeg2 = Header(Mpeg2, Layer3, 8, 0);
    const std::uint32_t mono1 = Header(Mpeg1, Layer3, 9, 0, false, 3);
    // Xing and VBRI are both looked for at the one offset that VbrTagOffset gives, so a VBRI block
    // at 36 goes unseen in MPEG 2 or mono. In the rows expecting false the frame itself must still
    // be found. "Info" has the layout of Xing but isn't accepted as a marker.
    const Case cases[] = {
        {"Xing in MPEG 1 stereo", Mpeg1Layer3At128, 36, Xing(10, 4170), true},
        {"Xing in MPEG 1 mono", mono1, 21, Xing(10, 4170), true},
        {"Xing in MPEG 2 stereo", mpeg2, 21, Xing(10, 2080), true},
        {"Xing in MPEG 2 mono", Header(Mpeg2, Layer3, 8, 0, false, 3), 13, Xing(10, 2080), true},
        {"Xing at the wrong offset", Mpeg1Layer3At128, 21, Xing(10, 4170), false},
        {"VBRI in MPEG 1 stereo", Mpeg1Layer3At128, 36, Vbri(4170, 10, 1), true},
        {"VBRI in MPEG 2 at 36", mpeg2, 36, Vbri(2080, 10, 1), false},
        {"VBRI in MPEG 2 at its offset", mpeg2, 21, Vbri(2080, 10, 1), true},
        {"VBRI in MPEG 1 mono at 36", mono1, 36, Vbri(4170, 10, 1), false},
        {"Info", Mpeg1Layer3At128, 36, "Info" + Xing(10, 4170).substr(4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFrameInfo decoded = Decoded(c.Header);
        const std::size_t length = FrameLength(decoded);
        std::string first = test::MpegFrame(c.Header, length);
        // Replacing as many bytes as are inserted keeps the frame's length, so the confirming
        // header still stands exactly one frame length later. The smallest frame, 208 bytes, has
        // room for the 128 bytes of Xing at offset 21.
        first.replace(c.Offset, c.Vbr.size(), c.Vbr);
        TVbrInfo vbr;
        const TFrameInfo frame = FindFirstFrame(Buffer(first + test::MpegFrames(c.Header, length, 2)), vbr);
        ASSERT_TRUE(frame.Found);
        EXPECT_EQ(vbr.Found, c.Found);
    }
}

TEST(AverageBitRate, UsesAUsableVbrHeaderOrTheFirstFrame)
{
    struct Case {
        const char* Name;
        std::uint32_t Header;
        std::string Vbr;
        unsigned AverageBitRate;
        // Rows that leave this out expect the VBR header to be the source.
        TBitRateSource Source = TBitRateSource::VbrHeader;
    };
    // At 48000 Hz with coefficient 144 the rate in kbit/s is the frame size divided by 3, which
    // makes exact halves easy to produce.
    const std::uint32_t at48000 = Header(Mpeg1, Layer3, 9, 1);
    constexpr TBitRateSource firstFrame = TBitRateSource::FirstFrame;
    // The rate is (bytes / frames - padding) x sample rate / coefficient / 1000. For the first
    // Xing row that is 209 x 44100 / 144000 = 64.00625, so 64. Halves round to the even neighbour:
    // 771 / 2 / 3 = 128.5 gives 128 and 777 / 2 / 3 = 129.5 gives 130. The result keeps 16 bits,
    // so 65541 becomes 5 and -1 becomes 65535. A frame count of zero or less falls back to the
    // first frame.
    const Case cases[] = {
        {"no VBR header", Mpeg1Layer3At128, "", 128, firstFrame},
        {"Xing, 209 bytes a frame", Mpeg1Layer3At128, Xing(1000, 209000), 64},  // 64.00625
        {"Xing, 0 frames", Mpeg1Layer3At128, Xing(0, 209000), 128, firstFrame},
        {"Xing, negative frames", Mpeg1Layer3At128, Xing(-5, 209000), 128, firstFrame},
        {"a half goes down to even", at48000, Xing(2, 771), 128},   // 128.5
        {"a half goes up to even", at48000, Xing(2, 777), 130},     // 129.5
        {"padding is subtracted", Header(Mpeg1, Layer3, 9, 1, true), Xing(1, 391), 130},  // 390 / 3
        {"low 16 bits", at48000, Xing(1, 3 * 65541), 5},
        {"negative bytes", at48000, Xing(1, -3), 65535},
        {"VBRI", Mpeg1Layer3At128, Vbri(20900, 100, 1), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMPEGaudio audio;
        const std::size_t length = FrameLength(Decoded(c.Header));
        std::string first = test::MpegFrame(c.Header, length);
        // The offset is fixed at 36 because every row is MPEG 1 stereo. An empty Vbr replaces
        // nothing and leaves a plain frame.
        first.replace(36, c.Vbr.size(), c.Vbr);
        audio.FirstFrame = FindFirstFrame(Buffer(first + test::MpegFrames(c.Header, length, 2)), audio.VbrHeader);
        ASSERT_TRUE(audio.FirstFrame.Found);
        EXPECT_EQ(audio.AverageBitRate(), c.AverageBitRate);
        EXPECT_EQ(audio.AverageBitRateSource(), c.Source);
    }
}

void ExpectReset(const TMPEGaudio& audio)
{
    EXPECT_EQ(audio.FileLength, 0);
    EXPECT_FALSE(audio.VbrHeader.Found);
    EXPECT_EQ(audio.VbrHeader.Signature, (std::array<char, 4>{}));
    const TFrameInfo& frame = audio.FirstFrame;
    EXPECT_FALSE(frame.Found);
    EXPECT_EQ(frame.Position, 0);
    EXPECT_EQ(frame.Size, 0);
    EXPECT_EQ(frame.HeaderBytes, (std::array<std::uint8_t, 4>{}));
    // A reset frame is not all zeros: version 1 and sampling index 3 are reserved codes, so the
    // rates and the length below come out as 0. Channel mode and mode extension 4 don't fit in
    // their two header bits, so no decoded header can produce them.
    EXPECT_EQ(frame.VersionCode, 1);
    EXPECT_EQ(frame.LayerCode, 0);
    EXPECT_EQ(frame.BitRateIndex, 0);
    EXPECT_EQ(frame.SampleRateIndex, 3);
    EXPECT_EQ(frame.ChannelMode, 4);
    EXPECT_EQ(frame.ModeExtension, 4);
    EXPECT_EQ(frame.EmphasisCode, 2);
    EXPECT_EQ(BitRate(frame), 0);
    EXPECT_EQ(SampleRate(frame), 0);
    EXPECT_EQ(FrameLength(frame), 0);
    EXPECT_EQ(audio.AverageBitRate(), 0);
    EXPECT_FALSE(audio.ID3v1Tag.Found);
    EXPECT_EQ(audio.ID3v1Tag.Title, "");
    EXPECT_FALSE(audio.ID3v2Tag.Found);
    EXPECT_EQ(audio.ID3v2Tag.TagSize, 0);
    EXPECT_EQ(audio.ID3v2Tag.Title, "");
}

// Reset, and the analysis ended as outcome says.
void ExpectReset(const TMPEGaudio& audio, TAnalysisOutcome outcome)
{
    ExpectReset(audio);
    EXPECT_EQ(audio.Outcome, outcome);
}

TEST(TMPEGaudio, StartsReset)
{
    const TMPEGaudio audio;
    // A new object already says Analysed, so Outcome by itself doesn't prove that a frame was
    // found; FirstFrame.Found does.
    ExpectReset(audio, TAnalysisOutcome::Analysed);
}

class Analyze : public testing::Test {
protected:
    // audio is not replaced between runs, so a test that calls this twice also checks that the
    // second analysis starts afresh.
    bool Run(const std::string& bytes)
    {
        test::WriteFile(path, bytes);
        return audio.Analyze(path);
    }

    test::TempDir dir;
    std::string path = dir / "song.mp3";
    TMPEGaudio audio;
    // The leading zero byte gives the text encoding. It is built as a string of length 1 because a
    // literal starting with \0 would convert to an empty string.
    const std::string v2 = test::Tag3(test::Frame("TIT2", std::string(1, '\0') + "Title v2"));
    const std::string v1 = test::Id3v1Block({"Title v1", "", "", "", "", 0, 3, 17});
};

TEST_F(Analyze, FindsTheFrameRightBehindTheTag)
{
    const std::string audioBytes = test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 10);
    ASSERT_TRUE(Run(v2 + audioBytes + v1));
    EXPECT_EQ(audio.FileLength, static_cast<std::int64_t>(v2.size() + audioBytes.size() + v1.size()));
    EXPECT_TRUE(audio.FirstFrame.Found);
    // Position counts from the end of the ID3v2 tag, where the search starts, not from the start
    // of the file.
    EXPECT_EQ(audio.FirstFrame.Position, 0);
    EXPECT_EQ(audio.FirstFrame.Size, 417);
    EXPECT_EQ(audio.AverageBitRate(), 128);
    EXPECT_FALSE(audio.VbrHeader.Found);
    EXPECT_TRUE(audio.ID3v2Tag.Found);
    EXPECT_EQ(audio.ID3v2Tag.Title, "Title v2");
    EXPECT_EQ(audio.ID3v2Tag.TagSize, static_cast<std::int32_t>(v2.size()));
    EXPECT_TRUE(audio.ID3v1Tag.Found);
    EXPECT_EQ(audio.ID3v1Tag.Title, "Title v1");
    EXPECT_EQ(audio.ID3v1Tag.GenreName(), "Rock");
    EXPECT_EQ(audio.Outcome, TAnalysisOutcome::Analysed);
}

TEST_F(Analyze, AFileWithoutFramesResetsBothTags)
{
    // Both tags are well formed, yet without a frame their contents are dropped. The return value
    // stays true since the file could be read.
    EXPECT_TRUE(Run(v2 + std::string(5000, 't') + v1));
    ExpectReset(audio, TAnalysisOutcome::NoAudioFrame);
    EXPECT_TRUE(Run("A text file.\n" + v1));
    ExpectReset(audio, TAnalysisOutcome::NoAudioFrame);
}

TEST_F(Analyze, SearchesTheMiddleWhenTheFirstBlockHoldsNoFrame)
{
    const std::string junk(10000, 'j');
    const std::string frames = test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 10);
    // The second block starts at (length - tag size) / 2 from the start of the file.
    const std::size_t length = v2.size() + junk.size() + 100 + frames.size() + v1.size();
    // The tag's size cancels out: 10000 + 100 + 4170 + 128 = 14398 bytes follow it, so the second
    // block starts at byte 7199 of the file.
    const std::size_t middle = (length - v2.size()) / 2;
    std::string bytes = v2 + junk + std::string(100, 'j') + frames + v1;
    // The frames overwrite existing bytes, so the length and the middle worked out from it still
    // hold. They start 50 bytes into the second block, which is the Position expected below.
    bytes.replace(middle + 50, frames.size(), frames);
    ASSERT_EQ(bytes.size(), length);
    ASSERT_TRUE(Run(bytes));
    EXPECT_TRUE(audio.FirstFrame.Found);
    EXPECT_EQ(audio.FirstFrame.Position, 50);  // within the second block
    EXPECT_TRUE(audio.ID3v2Tag.Found);
}

TEST_F(Analyze, ShortAudioGetsNoSecondSearch)
{
    // Frames inside the tag's padding lie where a second search would look, but the audio after
    // the tag is shorter than a block.
    const std::string frames = test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 3);
    std::string tag = test::Tag3(test::Frame("TIT2", std::string(1, '\0') + "T") + std::string(3000, '\0'));
    const std::string tail = std::string(3000, 'j') + v1;
    // This is the start a second search would use, (file length - tag size) / 2. With 3000 + 128
    // bytes behind the tag it is 1564, well inside the tag's zeros.
    const std::size_t middle = (tag.size() + tail.size() - tag.size()) / 2;
    tag.replace(middle, frames.size(), frames);
    // Three frames of 417 bytes end at 1564 + 1251 = 2815, still within the tag. Were they to
    // spill over, the ordinary first search might meet them.
    ASSERT_LT(middle + frames.size(), tag.size());
    EXPECT_TRUE(Run(tag + tail));
    ExpectReset(audio);
}

TEST_F(Analyze, ATagReachingTheEndOfTheFileLeavesNoAudio)
{
    const std::string frames = test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 3);
    // The whole file is one tag whose body holds valid frames and an ID3v1 block. The audio would
    // begin where the file ends, so neither may be reported.
    const std::string whole = test::Tag3(frames + v1);
    EXPECT_TRUE(Run(whole));
    ExpectReset(audio);
}

#ifndef _WIN32  // a FIFO exists on POSIX only
TEST_F(Analyze, AnUnreadableFileFailsWithEverythingReset)
{
    const std::string fifo = dir / "fifo.mp3";
    // A plain open for reading blocks on a FIFO that has no writer, so this case also shows that
    // Analyze returns instead of waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Three frames of 40 bytes make 120, less than the 128 bytes of an ID3v1 tag.
    test::WriteFile(dir / "short.mp3", test::MpegFrames(Mpeg1Layer3At128, 40, 3));
    test::WriteFile(dir / "good.mp3", v2 + test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 10) + v1);
    for (const std::string& name : {dir / "missing.mp3", dir / "short.mp3", fifo, dir.Path()}) {
        SCOPED_TRACE(name);
        // A good file is analysed before each bad one. Without it the object would already be
        // empty, and the reset would prove nothing.
        ASSERT_TRUE(audio.Analyze(dir / "good.mp3"));
        ASSERT_TRUE(audio.FirstFrame.Found);
        EXPECT_FALSE(audio.Analyze(name));
        ExpectReset(audio, TAnalysisOutcome::FileUnreadable);
    }
}
#endif

TEST_F(Analyze, MeasuresAndSearchesFilesOver2GiB)
{
    // Sparse: 3 GiB of zeros, frames written in the middle, a tag at the end.
    const std::int64_t length = std::int64_t{3} << 30;
    const std::string frames = test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, 4);
    {
        // The inner block closes the stream, and so flushes it, before Analyze opens the file.
        std::ofstream file(path, std::ios::binary);
        // There is no ID3v2 tag, so the second search starts at exactly half the length,
        // 1610612736, and finds the frame 7 bytes in. The length of 3221225472 exceeds the signed
        // 32-bit maximum of 2147483647, so an offset or size held in 32 bits would go wrong.
        file.seekp(length / 2 + 7);
        file.write(frames.data(), static_cast<std::streamsize>(frames.size()));
        // Writing the 128 bytes here makes the file end exactly at length.
        file.seekp(length - 128);
        file.write(v1.data(), static_cast<std::streamsize>(v1.size()));
        if (!file.good()) {
            GTEST_SKIP() << "the temporary folder can't hold a sparse 3 GiB file";
        }
    }
    ASSERT_TRUE(audio.Analyze(path));
    EXPECT_EQ(audio.FileLength, length);
    EXPECT_TRUE(audio.FirstFrame.Found);
    EXPECT_EQ(audio.FirstFrame.Position, 7);
    EXPECT_TRUE(audio.ID3v1Tag.Found);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace sonikor
