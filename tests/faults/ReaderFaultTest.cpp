// The readers under read errors: a disk that stops answering in the middle of a frame walk, at
// every read of an analysis.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "audio/MPEGaudio.h"
#include "platform/posix/Syscalls.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"

namespace sonikor {
namespace {

std::string Text(std::string_view text) { return std::string(1, '\0') + std::string(text); }

// An ID3v2.3 tag whose title lies past the analysis's first read, in a file too large for its
// window to hold whole; audio frames and no ID3v1 block.
std::string FileWithAWideTag(const std::string& artist, const std::string& title)
{
    const std::string frames = test::Frame("TPE1", Text(artist)) +
                               test::Frame("PRIV", std::string(TMPEGaudio::FileWindowSize, 'p')) +
                               test::Frame("TIT2", Text(title));
    return test::Tag3(frames) + test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 3);
}

// From the first read inside the tag past the analysis's first read on, every read of one file fails: the
// disk stopped answering in the middle of the frame walk. Safe with suggestions made on several
// threads at once.
struct DyingDisk {
    std::string Path;
    std::int64_t TagEnd = 0;
    std::atomic<int> Fd{-1};
    std::atomic<bool> Dead{false};
};
DyingDisk disk;

int OpenNoting(const char* path, int flags, mode_t mode)
{
    const int fd = platform::RealSyscalls().Open(path, flags, mode);
    if (fd >= 0 && disk.Path == path) {
        disk.Fd = fd;
    }
    return fd;
}

int CloseNoting(int fd)
{
    int broken = fd;
    disk.Fd.compare_exchange_strong(broken, -1);  // the next file opened may get the same number
    return platform::RealSyscalls().Close(fd);
}

ssize_t PreadDying(int fd, void* buffer, size_t count, off_t offset)
{
    if (fd == disk.Fd &&
        (disk.Dead || (offset >= static_cast<off_t>(TMPEGaudio::FileWindowFill) && offset < disk.TagEnd))) {
        disk.Dead = true;
        errno = EIO;
        return -1;
    }
    return platform::RealSyscalls().Pread(fd, buffer, count, offset);
}

TEST(ReaderFaults, AReadThatFailsInTheMiddleOfAFrameWalkLeavesThatRowItsNameAndTheRunGoesOn)
{
    test::TempDir temp;
    const std::string tagged = FileWithAWideTag("Band", "Song");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        test::WriteFile(temp / name, tagged);
    }
    disk.Path = temp / "b.mp3";
    disk.TagEnd = static_cast<std::int64_t>(tagged.size() - 3 * test::Mpeg1Layer3At128Size);
    disk.Fd = -1;
    disk.Dead = false;
    TFileList list;
    AddFilesToList(list, {temp / "a.mp3", temp / "b.mp3", temp / "c.mp3"});
    TRenameOptions options;
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    platform::Syscalls fake = platform::RealSyscalls();
    fake.Open = OpenNoting;
    fake.Pread = PreadDying;
    fake.Close = CloseNoting;
    {
        platform::ScopedSyscalls seam(fake);
        SuggestNames(list, options, progress, messages);
    }
    EXPECT_TRUE(disk.Dead) << "the walk never reached the title";
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Row(0).SuggestedName, "Band - Song");
    EXPECT_EQ(list.Row(1).SuggestedName, "b");
    EXPECT_EQ(list.Row(2).SuggestedName, "Band - Song");
}

// A file that gives every field of the analyser and its two readers a value other than its reset
// one: all seven ID3v2 frames, junk before an MPEG frame with every header bit set that can be,
// a Xing header with quality and encoder text, and an ID3v1.1 block.
std::string FileFillingEveryField(std::size_t passedOver = 0)
{
    const std::string frames = test::Frame("TIT2", Text("Title")) + test::Frame("TPE1", Text("Artist")) +
                               test::Frame("TALB", Text("Album")) + test::Frame("TRCK", Text("7/12")) +
                               test::Frame("TYER", Text("1999")) + test::Frame("TCON", Text("(17)Rock")) +
                               test::Frame("COMM", std::string("\0eng", 4) + "about" + std::string(1, '\0') + "text") +
                               (passedOver > 0 ? test::Frame("PRIV", std::string(passedOver, 'p')) : std::string());
    // MPEG 1 Layer III with CRC, 128 kbit/s, 44100 Hz, padded, private bit; joint stereo with mode
    // extension 2, copyright, original, emphasis 1: 418 bytes.
    constexpr std::uint32_t header = 0xFFFA936D;
    constexpr std::size_t length = 418;
    std::string first = test::MpegFrame(header, length);
    first.replace(36, 4, "Xing");
    first.replace(36 + 8, 8, test::Bytes({0, 0, 0, 100, 0, 0, 0xA3, 0x28}));  // 100 frames, 41768 bytes
    first[36 + 119] = 'Q';
    first.replace(36 + 120, 8, "LAME3.99");
    test::Id3v1Fields v1;
    v1.Title = "V1 title";
    v1.Artist = "V1 artist";
    v1.Album = "V1 album";
    v1.Year = "2001";
    v1.Comment = "V1 comment";
    v1.Track = 5;
    v1.Genre = 17;
    return test::Tag3(frames) + "JUNKJUN" + first + test::MpegFrames(header, length, 2) + test::Id3v1Block(v1);
}

// Every field the analyser owns, by name.
std::vector<std::string> Fields(const TMPEGaudio& a)
{
    const auto bytes = [](const auto& array) { return std::string(array.begin(), array.end()); };
    const TFrameInfo& f = a.FirstFrame;
    const TVbrInfo& v = a.VbrHeader;
    const TID3v1& t1 = a.ID3v1Tag;
    const TID3v2& t2 = a.ID3v2Tag;
    return {
        "FileLength=" + std::to_string(a.FileLength),
        "FirstFrame.Found=" + std::to_string(f.Found),
        "FirstFrame.Position=" + std::to_string(f.Position),
        "FirstFrame.Size=" + std::to_string(f.Size),
        "FirstFrame.ZeroAfterHeader=" + std::to_string(f.ZeroAfterHeader),
        "FirstFrame.HeaderBytes=" + bytes(f.HeaderBytes),
        "FirstFrame.VersionCode=" + std::to_string(f.VersionCode),
        "FirstFrame.LayerCode=" + std::to_string(f.LayerCode),
        "FirstFrame.HasCrc=" + std::to_string(f.HasCrc),
        "FirstFrame.BitRateIndex=" + std::to_string(f.BitRateIndex),
        "FirstFrame.SampleRateIndex=" + std::to_string(f.SampleRateIndex),
        "FirstFrame.Padded=" + std::to_string(f.Padded),
        "FirstFrame.PrivateFlag=" + std::to_string(f.PrivateFlag),
        "FirstFrame.ChannelMode=" + std::to_string(f.ChannelMode),
        "FirstFrame.ModeExtension=" + std::to_string(f.ModeExtension),
        "FirstFrame.CopyrightFlag=" + std::to_string(f.CopyrightFlag),
        "FirstFrame.OriginalFlag=" + std::to_string(f.OriginalFlag),
        "FirstFrame.EmphasisCode=" + std::to_string(f.EmphasisCode),
        "VbrHeader.Found=" + std::to_string(v.Found),
        "VbrHeader.Signature=" + bytes(v.Signature),
        "VbrHeader.FrameCount=" + std::to_string(v.FrameCount),
        "VbrHeader.ByteCount=" + std::to_string(v.ByteCount),
        "VbrHeader.Quality=" + std::to_string(v.Quality),
        "VbrHeader.EncoderText=" + bytes(v.EncoderText),
        "ID3v1.Found=" + std::to_string(t1.Found),
        "ID3v1.Version=" + std::to_string(t1.Version),
        "ID3v1.Title=" + t1.Title,
        "ID3v1.Artist=" + t1.Artist,
        "ID3v1.Album=" + t1.Album,
        "ID3v1.Year=" + t1.Year,
        "ID3v1.Comment=" + t1.Comment,
        "ID3v1.Track=" + std::to_string(t1.Track),
        "ID3v1.GenreCode=" + std::to_string(t1.GenreCode),
        "ID3v2.Found=" + std::to_string(t2.Found),
        "ID3v2.Version=" + std::to_string(t2.Version),
        "ID3v2.TagSize=" + std::to_string(t2.TagSize),
        "ID3v2.Title=" + t2.Title,
        "ID3v2.Artist=" + t2.Artist,
        "ID3v2.Album=" + t2.Album,
        "ID3v2.Track=" + std::to_string(t2.Track),
        "ID3v2.Year=" + t2.Year,
        "ID3v2.Genre=" + t2.Genre,
        "ID3v2.Comment=" + t2.Comment,
    };
}

TEST(ReaderFaults, AnAnalysisBrokenOffAtAnyReadResetsEveryField)
{
    struct Case {
        const char* What;
        std::size_t PassedOver;  // bytes of a frame passed over at the end of the tag
        int LeastReads;
    };
    // A small file is read whole at once; behind a frame larger than the window the frames' end,
    // the audio and the ID3v1 block each need a read of their own.
    const Case cases[] = {
        {"a file the window holds whole", 0, 1},
        {"a tag larger than the window", TMPEGaudio::FileWindowSize, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test::TempDir temp;
        const std::string path = temp / "full.mp3";
        test::WriteFile(path, FileFillingEveryField(c.PassedOver));
        const TMPEGaudio fresh;
        const std::vector<std::string> reset = Fields(fresh);

        TMPEGaudio audio;
        int reads = 0;
        {
            test::FailingCall<&platform::Syscalls::Pread> counting(0, 0);
            ASSERT_TRUE(audio.Analyze(path));
            reads = counting.Calls();
        }
        const std::vector<std::string> full = Fields(audio);
        ASSERT_EQ(full.size(), reset.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            EXPECT_NE(full[i], reset[i]) << "the file leaves this field at its reset value";
        }
        ASSERT_GE(reads, c.LeastReads);

        // From read n on the disk fails: whatever was filled by the file before must go.
        for (int n = 1; n <= reads; ++n) {
            SCOPED_TRACE("the disk fails from read " + std::to_string(n));
            ASSERT_TRUE(audio.Analyze(path));
            test::FailingCall<&platform::Syscalls::Pread> failing(n, EIO, true);
            EXPECT_FALSE(audio.Analyze(path));
            EXPECT_EQ(Fields(audio), reset);
        }
    }
}

}  // namespace
}  // namespace sonikor
