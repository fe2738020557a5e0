// The analysis reads each file through one open: its results must be those of the readers' own
// operations, each of which opens the file by name, whatever the file's size against the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audio/MPEGaudio.h"
#include "platform/FileReader.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <cerrno>
#include <unistd.h>

#include "platform/posix/Syscalls.h"
#include "tests/support/FailingCall.h"
#endif

namespace sonikor {
namespace {

using test::Mpeg1Layer3At128;
using test::Mpeg1Layer3At128Size;

// Taken from the class, so that the file sizes built below move along with the limits they probe.
constexpr std::size_t Window = TMPEGaudio::FileWindowSize;
constexpr std::size_t Fill = TMPEGaudio::FileWindowFill;

// The analysis made of the readers' operations by name: the ID3v1 reader, the ID3v2 reader and
// then the audio, each opening the file itself.
bool AnalyzeByName(TMPEGaudio& a, const std::string& path)
{
    a.Reset();
    bool result = false;
    // ID3v2 is tried only after ID3v1 succeeds; if either fails, the audio is skipped and result
    // stays false, which ends below as FileUnreadable.
    if (a.ID3v1Tag.ReadTag(path) && a.ID3v2Tag.ReadTag(path)) {
        platform::FileReader file;
        std::array<std::uint8_t, SearchBufferSize> block{};
        const auto readBlock = [&](std::int64_t at, std::int64_t& got) {
            // Clearing first means a short read is followed by zeros and not by bytes of the
            // previous block, which the frame search could take for audio.
            block.fill(0);
            // A failed seek is reported as -1, like a failed read. A short read still succeeds,
            // and got tells how much arrived.
            got = file.Seek(at) ? file.Read(block.data(), block.size()) : -1;
            return got >= 0;
        };
        std::int64_t got = 0;
        const std::int64_t tagSize = a.ID3v2Tag.TagSize;
        bool read = file.Open(path) && file.Size(a.FileLength) && readBlock(tagSize, got);
        if (read) {
            a.FirstFrame = FindFirstFrame(block, a.VbrHeader);
            // A second place is tried only when the first block came back full; a shorter one
            // already reached the end of the file.
            if (!a.FirstFrame.Found && got == static_cast<std::int64_t>(SearchBufferSize)) {
                // Half the length without the tag, counted from the start of the file: with
                // 1000000 bytes and a tag of 200000 the block begins at 400000, not at 600000.
                read = readBlock((a.FileLength - tagSize) / 2, got);
                if (read) {
                    a.FirstFrame = FindFirstFrame(block, a.VbrHeader);
                }
            }
        }
        // Close stands first so that it runs even when reading failed; a failing Close makes the
        // whole analysis fail too.
        result = file.Close() && read;
        if (!result) {
            a.FirstFrame.Found = false;
        }
    }
    // Without a frame the tags are dropped as well. The outcome is set after the Reset, and result
    // separates a readable file without audio, for which the function still returns true, from one
    // that could not be read.
    if (!a.FirstFrame.Found) {
        a.Reset();
        a.Outcome = result ? TAnalysisOutcome::NoAudioFrame : TAnalysisOutcome::FileUnreadable;
    }
    return result;
}

// Everything an analysis leaves, provenance included, as text to compare.
std::string Described(const TMPEGaudio& a, bool result)
{
    // Copies the whole array, zero bytes included, so differences after a zero show up too and no
    // terminator is needed.
    const auto bytes = [](const auto& array) { return std::string(array.begin(), array.end()); };
    const TFrameInfo& f = a.FirstFrame;
    const TVbrInfo& v = a.VbrHeader;
    const TID3v1& t1 = a.ID3v1Tag;
    const TID3v2& t2 = a.ID3v2Tag;
    std::string text = "result=" + std::to_string(result) + " outcome=" + std::to_string(static_cast<int>(a.Outcome)) +
                       " length=" + std::to_string(a.FileLength) + " bitrate=" + std::to_string(a.AverageBitRate()) +
                       " source=" + std::to_string(static_cast<int>(a.AverageBitRateSource())) +
                       "\nframe " + std::to_string(f.Found) + " " + std::to_string(f.Position) + " " +
                       std::to_string(f.Size) + " " + std::to_string(f.ZeroAfterHeader) + " " + bytes(f.HeaderBytes) +
                       "\nvbr " + std::to_string(v.Found) + " " + bytes(v.Signature) + " " +
                       std::to_string(v.FrameCount) + " " + std::to_string(v.ByteCount) + " " +
                       std::to_string(v.Quality) + " " + bytes(v.EncoderText) +
                       "\nv1 " + std::to_string(t1.Found) + " " + std::to_string(t1.Version) + " [" + t1.Title +
                       "][" + t1.Artist + "][" + t1.Album + "][" + t1.Year + "][" + t1.Comment + "] " +
                       std::to_string(t1.Track) + " " + std::to_string(t1.GenreCode) +
                       "\nv2 " + std::to_string(t2.Found) + " " + std::to_string(t2.Version) + " " +
                       std::to_string(t2.TagSize) + " [" + t2.Title + "][" + t2.Artist + "][" + t2.Album + "][" +
                       t2.Year + "][" + t2.Genre + "][" + t2.Comment + "] " + std::to_string(t2.Track) +
                       " frames=" + std::to_string(static_cast<int>(t2.Frames));
    // The frame each value came from is compared too: two readers could agree on a title and yet
    // have taken it from different frames.
    for (const TFrameOrigin& origin : t2.ValueFrames) {
        text += " " + bytes(origin.Id) + (origin.Present ? "+" : "-");
    }
    return text;
}

// Reads the file both ways, with the frames of version 3 alone and of every version.
void ExpectBothWaysAlike(const std::string& path)
{
    for (const bool allVersions : {false, true}) {
        SCOPED_TRACE(allVersions ? "every version" : "version 3");
        TMPEGaudio oneOpen;
        TMPEGaudio byName;
        // Set before either analysis runs, since it decides which tag versions' frames are read.
        oneOpen.ID3v2Tag.AllVersions = byName.ID3v2Tag.AllVersions = allVersions;
        const bool oneOpenResult = oneOpen.Analyze(path);
        const bool byNameResult = AnalyzeByName(byName, path);
        EXPECT_EQ(Described(oneOpen, oneOpenResult), Described(byName, byNameResult));
    }
}

// The leading zero is the ID3v2 encoding byte for ISO-8859-1. It is built by count because a
// literal starting with a zero would convert to an empty string.
std::string Text(std::string_view text) { return std::string(1, '\0') + std::string(text); }

std::string Frames(std::size_t count) { return test::MpegFrames(Mpeg1Layer3At128, Mpeg1Layer3At128Size, count); }

// Its title and artist differ from those that Tag writes, so a value taken from the wrong tag
// changes the text compared.
const std::string V1 = test::Id3v1Block({"Title v1", "Artist v1", "", "1999", "", 0, 3, 17});

// The picture frame lies between artist and title, so a reader has to get past passedOver bytes to
// find the title. With 0 there is no such frame at all; padding adds zeros after the last frame,
// still inside the tag.
std::string Tag(std::size_t passedOver, std::size_t padding = 0)
{
    return test::Tag3(test::Frame("TPE1", Text("Artist")) +
                      (passedOver > 0 ? test::Frame("APIC", std::string(passedOver, 'p')) : std::string()) +
                      test::Frame("TIT2", Text("Title")) + std::string(padding, '\0'));
}

// Audio of exactly length bytes: frames, then bytes that hold none.
std::string Audio(std::size_t length)
{
    // The division rounds down, so one frame is added to reach the length; the resize then makes
    // the size exact, wherever in a frame that falls.
    std::string audio = Frames(length / Mpeg1Layer3At128Size + 1);
    audio.resize(length, 'a');
    return audio;
}

// Files whose parts lie on every side of the window and of its fill: the tag, the first audio
// block and the ID3v1 block.
struct Built {
    const char* What;
    std::string Bytes;
};

std::vector<Built> BuiltFiles()
{
    const std::string small = Tag(0);
    // The sizes subtract the tag and the 128 bytes of the ID3v1 block, so the three files around
    // the window's edge come to Window - 1, Window and Window + 1 bytes. For the file with frames
    // in its middle, the length without the tag is 6 * Window + 128, so the second search starts
    // at 3 * Window + 64, close to the start of its ten frames.
    std::vector<Built> files = {
        {"a file shorter than the fill", small + Frames(4) + V1},
        {"the tail inside the window", small + Audio(Window - small.size() - 128 - 1) + V1},
        {"a file exactly the window", small + Audio(Window - small.size() - 128) + V1},
        {"the tail one byte past the window", small + Audio(Window - small.size() - 128 + 1) + V1},
        {"a large file, its tag inside the fill", small + Audio(5 * Window) + V1},
        {"a tag larger than the window", Tag(2 * Window) + Audio(3 * Window) + V1},
        {"a tag ending at the fill's end", Tag(Fill - small.size()) + Audio(3 * Window) + V1},
        {"padding across the fill's end", Tag(Fill - small.size() - 500, 2000) + Audio(3 * Window) + V1},
        {"the first audio block across the fill's end", Tag(Fill - small.size() - 1000) + Audio(3 * Window) + V1},
        {"a tag larger than the file", test::TagHeader(3, 10 * Window) + Frames(10) + V1},
        {"no frame in the first block, one in the middle",
         small + std::string(3 * Window, 'j') + Frames(10) + std::string(3 * Window - 10 * Mpeg1Layer3At128Size, 'j') +
             V1},
        {"no tag, no audio", std::string(Window + 1000, 'x')},
        {"exactly an ID3v1 block", V1},
        {"one byte short of an ID3v1 block", V1.substr(1)},
        {"an ID3v2 header alone", test::TagHeader(3, 0)},
        {"an empty file", ""},
    };
    // Version 4 and 2 tags, unsynchronised, across the fill's end.
    const std::string wide(Fill, 'w');
    // Unsynchronising puts a zero between FF and E0, so the stored tag is longer than its decoded
    // content. The pair follows Fill bytes of filler and so lies beyond the fill's end; 0x80 is
    // the header flag that announces the scheme.
    files.push_back({"an unsynchronised version 4 tag across the fill's end",
                     test::Tag(4, test::Unsynchronise(test::Frame4("PRIV", wide + "\xFF\xE0") +
                                                      test::Frame4("TIT2", Text("Title 4"))),
                               0x80) +
                         Audio(3 * Window) + V1});
    // Version 2 frames have three-character names and shorter headers, so the step over the large
    // picture is computed differently from the later versions.
    files.push_back({"a version 2 tag across the fill's end",
                     test::Tag(2, test::Frame2("PIC", wide) + test::Frame2("TT2", Text("Title 2"))) + Audio(3 * Window) +
                         V1});
    return files;
}

// check(path) for each built file, written in turn to one path of dir.
template <class Check>
void ForEachBuiltFile(const test::TempDir& dir, Check check)
{
    for (const Built& file : BuiltFiles()) {
        // Names the file in any failure, since check gets only a path that is the same for all of
        // them.
        SCOPED_TRACE(file.What);
        const std::string path = dir / "song.mp3";
        test::WriteFile(path, file.Bytes);
        check(path);
    }
}

TEST(OneOpenAnalysis, GivesTheResultsOfTheReadersByNameWhereverTheWindowEnds)
{
    test::TempDir dir;
    ForEachBuiltFile(dir, ExpectBothWaysAlike);
}

// The real files of the fixtures and the fuzzers' seeds and regressions.
TEST(OneOpenAnalysis, GivesTheResultsOfTheReadersByNameOverTheFixturesAndFuzzCorpora)
{
    const std::filesystem::path fixtures = SONIKOR_AUDIO_FIXTURES;
    const std::filesystem::path fuzz = SONIKOR_FUZZ_FOLDER;
    std::vector<std::filesystem::path> folders = {fixtures};
    // Two kinds of folder for four targets give eight, nine with the fixtures.
    for (const char* below : {"corpus", "regressions"}) {
        for (const char* target : {"fuzz_analyze", "fuzz_id3v1", "fuzz_id3v2", "fuzz_id3v2_all"}) {
            folders.push_back(fuzz / below / target);
        }
    }
    std::size_t files = 0;
    for (const auto& folder : folders) {
        // A target need not have both folders; the count at the end catches the case where none of
        // them yields a file.
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                SCOPED_TRACE(entry.path().string());
                ExpectBothWaysAlike(entry.path().string());
                ++files;
            }
        }
    }
    // Without this the test would pass having compared nothing.
    EXPECT_GT(files, 0u) << "no fixtures found";
}

#ifndef _WIN32
// The opens, reads and closes of one analysis.
struct Calls {
    int Opens = 0;
    int Reads = 0;
    int Closes = 0;
    int Advice = 0;  // no read-ahead, please
};

Calls Counted(TMPEGaudio& audio, const std::string& path)
{
    // With these arguments the calls are counted and still go through. The counters have to exist
    // before Analyze starts and be read before they go out of scope.
    test::FailingCall<&platform::Syscalls::Open> opens(0, 0);
    test::FailingCall<&platform::Syscalls::Pread> reads(0, 0);
    test::FailingCall<&platform::Syscalls::Close> closes(0, 0);
    test::FailingCall<&platform::Syscalls::Fadvise> advice(0, 0);
    audio.Analyze(path);
    return {opens.Calls(), reads.Calls(), closes.Calls(), advice.Calls()};
}

TEST(OneOpenAnalysis, OpensEachFileOnceAndClosesItOnEveryPath)
{
    test::TempDir dir;
    ForEachBuiltFile(dir, [](const std::string& path) {
        TMPEGaudio audio;
        const Calls calls = Counted(audio, path);
        EXPECT_EQ(calls.Opens, 1);
        EXPECT_EQ(calls.Closes, 1);
    });
    // Nothing to read, or nothing that may be read: closed again when it could be opened.
    ASSERT_EQ(::mkfifo((dir / "fifo.mp3").c_str(), 0600), 0);
    // The number is the closes expected: a missing file gives no descriptor to close, while a pipe
    // and a folder are opened, refused and closed unread. Nobody writes to the pipe, so an open
    // that waited for a writer would hang the test.
    const std::pair<std::string, int> refused[] = {{dir / "missing.mp3", 0}, {dir / "fifo.mp3", 1}, {dir.Path(), 1}};
    for (const auto& [path, closes] : refused) {
        SCOPED_TRACE(path);
        TMPEGaudio audio;
        const Calls calls = Counted(audio, path);
        EXPECT_EQ(calls.Opens, 1);
        EXPECT_EQ(calls.Reads, 0);
        EXPECT_EQ(calls.Closes, closes);
    }
}

// A file larger than the window is read at a few places, without the system's read-ahead, which
// would bring the bytes between them too.
TEST(OneOpenAnalysis, ReadsASmallFileInOneReadAndALargeOneHeadFirstTailLast)
{
    test::TempDir dir;
    const std::string path = dir / "song.mp3";
    struct Case {
        const char* What;
        std::string Bytes;
        int Reads;
        int Advice;
    };
    // The large file takes one read for its head and one for the ID3v1 block at its end. With the
    // larger tag, the title and the first audio lie behind a picture of 2 * Window bytes, which
    // costs a third read. The last file has 127 bytes, too few for an ID3v1 block, and its size
    // alone settles the matter without a read.
    const Case cases[] = {
        {"a file the window holds", Tag(0) + Frames(20) + V1, 1, 0},
        {"a file exactly the window", Tag(0) + Audio(Window - Tag(0).size() - 128) + V1, 1, 0},
        {"a large file", Tag(0) + Audio(5 * Window) + V1, 2, 1},
        {"a tag larger than the window", Tag(2 * Window) + Audio(3 * Window) + V1, 3, 1},
        {"shorter than an ID3v1 block", V1.substr(1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test::WriteFile(path, c.Bytes);
        TMPEGaudio audio;
        const Calls calls = Counted(audio, path);
        EXPECT_EQ(calls.Reads, c.Reads);
        EXPECT_EQ(calls.Advice, c.Advice);
    }
    // The readers by name (and those of the other formats, which walk a file further) leave the
    // read-ahead to the system.
    test::WriteFile(path, Tag(0) + Audio(5 * Window) + V1);
    test::FailingCall<&platform::Syscalls::Fadvise> advice(0, 0);
    TID3v1 v1;
    TID3v2 v2;
    EXPECT_TRUE(v1.ReadTag(path) && v2.ReadTag(path));
    EXPECT_EQ(advice.Calls(), 0);
}

// The file changes its size after the open, before the first read: truncated, or grown.
struct Changing {
    std::string Path;
    // Used only when Appended is empty; 0 then empties the file.
    off_t NewSize = 0;
    std::string Appended;
    // Limits the change to the first read; later reads see the file as that change left it.
    bool Done = false;
};
// Global because the replacement for Pread is a plain function pointer and cannot carry state of
// its own.
Changing changing;

ssize_t PreadAfterAChange(int fd, void* buffer, size_t count, off_t offset)
{
    if (!changing.Done) {
        // Set before the change is made, so a Pread that happened during it would pass straight
        // through and not start a second change.
        changing.Done = true;
        if (changing.Appended.empty()) {
            EXPECT_EQ(::truncate(changing.Path.c_str(), changing.NewSize), 0);
        } else {
            test::WriteFile(changing.Path, test::ReadFile(changing.Path) + changing.Appended);
        }
    }
    // Calls the real table explicitly; going through the installed one would lead back here.
    return platform::RealSyscalls().Pread(fd, buffer, count, offset);
}

TEST(OneOpenAnalysis, AFileThatChangesSizeAfterTheOpenIsReadAsItWasOrNotAtAll)
{
    test::TempDir dir;
    const std::string original = Tag(0) + Audio(5 * Window) + V1;
    const std::string path = dir / "song.mp3";
    test::WriteFile(path, original);
    TMPEGaudio before;
    const bool beforeResult = before.Analyze(path);
    // The reference must hold both a frame and an ID3v1 tag, or the comparison with the grown file
    // would show little.
    ASSERT_TRUE(before.FirstFrame.Found);
    ASSERT_TRUE(before.ID3v1Tag.Found);

    struct Case {
        const char* What;
        off_t NewSize;
        std::string Appended;
        bool Read;  // read as it was at the open; otherwise unreadable, everything reset
    };
    // For the grown file the 0 is ignored, as there is something to append; its ID3v1 block must
    // still be found where the file ended at the open, not at the new end. The cut by 10 bytes
    // leaves 118 of that block's 128, and the two deeper cuts leave none of it.
    const Case cases[] = {
        {"grown by a block", 0, std::string(3 * Window, 'g'), true},
        {"cut inside the ID3v1 block", static_cast<off_t>(original.size() - 10), "", false},
        {"cut to its head", static_cast<off_t>(Fill), "", false},
        {"emptied", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The change of the case before is still on disk, so the original is written again.
        test::WriteFile(path, original);
        // The final false arms the hook again for this case.
        changing = {path, c.NewSize, c.Appended, false};
        platform::Syscalls fake = platform::RealSyscalls();
        fake.Pread = PreadAfterAChange;
        TMPEGaudio audio;
        bool result = false;
        {
            // The inner scope takes the replacement away again before the checks and before the
            // next case writes its file.
            platform::ScopedSyscalls seam(fake);
            result = audio.Analyze(path);
        }
        // Had the hook not run, the file would have been read unchanged and the case would prove
        // nothing.
        ASSERT_TRUE(changing.Done);
        if (c.Read) {
            // The text includes the file length, so that too must be the one from the open.
            EXPECT_EQ(Described(audio, result), Described(before, beforeResult));
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(audio.Outcome, TAnalysisOutcome::FileUnreadable);
            // A tag may already have been parsed from the head when a later read fails; it must
            // not survive in the result.
            EXPECT_FALSE(audio.ID3v1Tag.Found);
            EXPECT_FALSE(audio.ID3v2Tag.Found);
            EXPECT_FALSE(audio.FirstFrame.Found);
        }
    }
}
#endif

}  // namespace
}  // namespace sonikor
