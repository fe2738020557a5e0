/*
 * Checks the probe command from three sides: its exit status and messages, its readable report and
 * its JSON line. The tests build MP3 files byte by byte from tag, frame and header helpers, run
 * the probe on them through the fixture, and look for the expected pieces of text. The settings
 * path is handed in with each run, so what a test writes there, or leaves missing, decides which
 * tag versions are read unless an option overrides it. The last test also calls the analysis and
 * the choice of sources directly, and holds the probe's text against the same table.
 */
#include "cli/Commands.h"

#include <gtest/gtest.h>

#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "audio/MPEGaudio.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"
#include "workflow/NameSuggestion.h"

namespace sonikor {

// A failed comparison names the source.
void PrintTo(const TValueSource& source, std::ostream* out)
{
    *out << "{origin " << int(source.Origin) << ", reason " << int(source.Reason) << ", id \""
         << std::string(source.Id.data(), 4).c_str() << "\"}";
}

}  // namespace sonikor

namespace sonikor::cli {
namespace {

// The status starts at -1, which no test expects, so a run that never set it can't pass for a
// success.
struct ProbeRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The settings file is the test's own: a missing one, unless a test writes it.
ProbeRun ProbeWith(const std::vector<std::string>& args, const std::string& settings)
{
    std::ostringstream out;
    std::ostringstream err;
    ProbeRun run;
    run.Status = RunProbeWithSettings(args, out, err, settings);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// A last line without a line break counts as well, and empty text gives no lines, so the size is
// the number of lines printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ProbeCommand : public testing::Test {
protected:
    ProbeRun Probe(const std::vector<std::string>& args) { return ProbeWith(args, settings); }

    // Comes before settings, which is built from it.
    test::TempDir dir;
    // Only the path is made here. Until a test writes the file the probe meets a missing one and
    // falls back to its defaults.
    const std::string settings = dir / "Sonikor.ini";
    // The text encoding byte that starts an ID3v2 text frame, here for Latin-1. It has to be a
    // string of length one: inside a literal, the zero would end the text when it is joined to the
    // rest.
    const std::string zero = std::string(1, '\0');
    // Audio without any tag. Tests put ID3v2 bytes before it and an ID3v1 block after it, which is
    // where those tags belong in a file.
    const std::string frames = test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 8);
};

TEST_F(ProbeCommand, UsageErrorsExitWith2)
{
    // Three ways to get it wrong: no arguments at all, an option without a file, and an unknown
    // option with a file. The type is written out because nested braces alone give the loop
    // nothing to deduce.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"--json"}, {"--jsn", "a.mp3"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProbeRun run = Probe(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("Usage: sonikor-cli probe"), std::string::npos);
    }
    // Help that was asked for is no error: the same usage text goes to the standard output, with
    // status 0.
    const ProbeRun help = Probe({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: sonikor-cli probe"), std::string::npos);
}

#ifndef _WIN32  // POSIX paths: written into the expected JSON unescaped, and a name that is not UTF-8
TEST_F(ProbeCommand, AFileThatCantBeReadStillGetsItsLine)
{
    // Nothing was read, so the line shows the values each part starts with, such as genre code 255
    // and channel mode 4. The whole line is compared: a new key, another order or another start
    // value fails here.
    const ProbeRun run = Probe({"--json", dir / "missing.mp3"});
    EXPECT_EQ(run.Status, 1);
    // The slash binds tighter than the plus, so the path is joined first and the message is put
    // around it.
    EXPECT_EQ(run.Err, "sonikor-cli: " + dir / "missing.mp3" + ": no such file\n");
    EXPECT_EQ(run.Out,
              "{\"Path\": \"" + (dir / "missing.mp3") + "\", \"Result\": false, \"FileLength\": 0, \"AverageBitRate\": 0, "
              "\"ID3v1Tag\": {\"Found\": false, \"Version\": 1, \"Title\": \"\", \"Artist\": \"\", \"Album\": \"\", "
              "\"Year\": \"\", \"Comment\": \"\", \"Track\": 0, \"GenreCode\": 255, \"GenreName\": \"\"}, "
              "\"ID3v2Tag\": {\"Found\": false, \"Version\": 0, \"TagSize\": 0, \"Title\": \"\", \"Artist\": \"\", "
              "\"Album\": \"\", \"Track\": 0, \"Year\": \"\", \"Genre\": \"\", \"Comment\": \"\"}, "
              "\"FirstFrame\": {\"Found\": false, \"Position\": 0, \"Size\": 0, \"ZeroAfterHeader\": false, "
              "\"HeaderBytes\": \"00000000\", \"VersionCode\": 1, \"LayerCode\": 0, \"HasCrc\": false, "
              "\"BitRateIndex\": 0, \"SampleRateIndex\": 3, \"Padded\": false, \"PrivateFlag\": false, "
              "\"ChannelMode\": 4, \"ModeExtension\": 4, \"CopyrightFlag\": false, \"OriginalFlag\": false, "
              "\"EmphasisCode\": 2}, "
              "\"VbrHeader\": {\"Found\": false, \"Signature\": \"00000000\", \"FrameCount\": 0, \"ByteCount\": 0, "
              "\"Quality\": 0, \"EncoderText\": \"0000000000000000\"}}\n");
}
#endif

#ifndef _WIN32  // a FIFO, and rights that refuse reading
// Status 1 when a FILE is missing, is no regular file or can't be read, with a message naming it;
// every FILE is shown all the same. A short or audio-less file was read: nothing went wrong.
TEST_F(ProbeCommand, TheStatusSaysWhetherEveryFileCouldBeRead)
{
    const std::string song = dir / "song.mp3";
    test::WriteFile(song, frames);
    test::WriteFile(dir / "short.txt", "a text file");
    test::WriteFile(dir / "long.txt", std::string(4096, 'x'));
    // Opening a FIFO for reading waits for a writer, and there is none here. The probe has to find
    // out what kind of file it is before such an open, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.mp3").c_str(), 0644), 0);
    test::WriteFile(dir / "locked.mp3", frames);
    ::chmod((dir / "locked.mp3").c_str(), 0);
    const bool rightsHold = ::geteuid() != 0;  // root reads it all the same
    // The message is compared whole and the same one is expected in both output forms, so a case
    // with status 0 must also leave the error output empty.
    const struct {
        std::string File;
        int Status;
        std::string Err;
    } cases[] = {
        {song, 0, ""},
        {dir / "short.txt", 0, ""},
        {dir / "long.txt", 0, ""},
        {dir / "missing.mp3", 1, "sonikor-cli: " + dir / "missing.mp3" + ": no such file\n"},
        {dir.Path(), 1, "sonikor-cli: " + dir.Path() + ": is a folder, not a file\n"},
        {dir / "fifo.mp3", 1, "sonikor-cli: " + dir / "fifo.mp3" + ": is not a regular file\n"},
        {dir / "locked.mp3", rightsHold ? 1 : 0, rightsHold ? "sonikor-cli: " + dir / "locked.mp3" + ": can't be read\n" : ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        for (const bool json : {false, true}) {
            const ProbeRun run = json ? Probe({"--json", c.File}) : Probe({c.File});
            EXPECT_EQ(run.Status, c.Status);
            EXPECT_EQ(run.Err, c.Err);
            // Shown all the same: its JSON line, or its report under its path.
            EXPECT_EQ(run.Out.rfind(json ? "{\"Path\": \"" + c.File + "\"" : c.File + "\n", 0), 0u) << run.Out;
            // The report has eight lines for each of these cases, readable or not, since none of
            // them has a tag or a VBR header to add more.
            EXPECT_EQ(Lines(run.Out).size(), json ? 1u : 8u) << run.Out;
        }
    }
    // One missing among readable files: all are shown, and the status tells.
    const ProbeRun mixed = Probe({"--json", song, dir / "missing.mp3", dir / "short.txt"});
    EXPECT_EQ(mixed.Status, 1);
    EXPECT_EQ(Lines(mixed.Out).size(), 3u);
    EXPECT_EQ(mixed.Err, "sonikor-cli: " + dir / "missing.mp3" + ": no such file\n");
}
#endif

#ifndef _WIN32  // POSIX paths: written into the expected JSON unescaped, and a name that is not UTF-8
TEST_F(ProbeCommand, PrintsOneLinePerFileInOrder)
{
    const std::string song = dir / "song.mp3";
    // Holds what JSON must escape, a quote in the title and a zero byte in the comment. In the
    // comment frame the language eng is dropped, while the description d, the zero and the text c
    // are kept together. The block at the end has a zero byte and then track 2, the mark of an
    // ID3v1.1 tag, shown as version 2.
    test::WriteFile(song, test::Tag3(test::Frame("TIT2", zero + "Ti\"tle") + test::Frame("COMM", zero + "eng" + "d" + zero + "c")) +
                              frames + test::Id3v1Block({"v1", "", "", "", "", 0, 2, 0}));
    // The byte FF can't occur in UTF-8. The escape ends at the dot, which is no hexadecimal digit.
    const std::string odd = dir / "odd\xFF.mp3";
    test::WriteFile(odd, frames);
    // The option stands between the files on purpose: it must hold for the file before it too.
    const ProbeRun run = Probe({song, "--json", dir / "missing.mp3", odd});
    EXPECT_EQ(run.Status, 1) << "a FILE is missing";
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the line begins with this text.
    EXPECT_EQ(lines[0].rfind("{\"Path\": \"" + song + "\", \"Result\": true, \"FileLength\": ", 0), 0u);
    EXPECT_NE(lines[0].find("\"AverageBitRate\": 128, \"ID3v1Tag\": {\"Found\": true, \"Version\": 2, \"Title\": \"v1\""),
              std::string::npos);
    EXPECT_NE(lines[0].find("\"ID3v2Tag\": {\"Found\": true, \"Version\": 3, \"TagSize\": "), std::string::npos);
    EXPECT_NE(lines[0].find("\"Title\": \"Ti\\\"tle\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"Comment\": \"d\\u0000c\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"HeaderBytes\": \"fffb9000\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"Result\": false"), std::string::npos);
    // The byte that is not UTF-8 is kept as a lone low surrogate, DC00 + FF = DCFF, so the JSON
    // stays valid text and the name can still be told from others.
    EXPECT_EQ(lines[2].rfind("{\"Path\": \"" + dir.Path() + "/odd\\udcff.mp3\", \"Result\": true", 0), 0u);
}
#endif

TEST_F(ProbeCommand, TheSummarySaysWhyAFileWouldKeepItsName)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Says;
        // Left out in most of the cases below, which makes it empty: the probe then reads by its
        // defaults.
        std::vector<std::string> Options;
    };
    const std::string v24 = test::TagHeader(4, 20) + test::Frame("TIT2", zero + "Title") + std::string(3, '\0') + frames;
    // The header claims 100000 bytes, far more than the few thousand in the file.
    const std::string v24Large = test::TagHeader(4, 100000) + test::Frame4("TIT2", zero + "Title") + frames;
    // The same bytes appear twice where the options change the reason. For the oversized version 4
    // tag, --only-v23 makes the version the reason given, so the version is judged before the
    // size. The text file has an ID3v1 tag, yet without an audio frame it counts for nothing.
    const Case cases[] = {
        {"v24.mp3", v24, "Name: from the ID3v2 tag"},
        {"v24.mp3", v24, "ID3v2 tag is version 4: its frames are not read", {"--only-v23"}},
        {"v24-large.mp3", v24Large, "ID3v2 tag is larger than the file: its frames are not read"},
        {"v24-large.mp3", v24Large, "version 4: its frames are not read, every value is a default (the ID3v1 tag is not used)\n",
         {"--only-v23"}},
        {"text.mp3", "Just text.\n" + test::Id3v1Block({"Title", "", "", "", "", 0, 0, 0}),
         "no MPEG audio frame found: tags ignored"},
        {"v23.mp3", test::Tag3(test::Frame("TIT2", zero + "Title")) + frames, "from the ID3v2 tag"},
        {"v1.mp3", frames + test::Id3v1Block({"Title", "", "", "", "", 0, 0, 0}), "from the ID3v1 tag"},
        {"untagged.mp3", frames, "no tag found: it keeps its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteFile(dir / c.Name, c.Bytes);
        std::vector<std::string> args = c.Options;
        args.push_back(dir / c.Name);
        const ProbeRun run = Probe(args);
        // Keeping the old name is an outcome and not a failure, so the status stays 0 as long as
        // the file could be read.
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    }
    const ProbeRun missing = Probe({dir / "missing.mp3"});
    EXPECT_NE(missing.Out.find("file can't be read"), std::string::npos);
}

TEST_F(ProbeCommand, AVersion4Or2TagLeftUnreadShowsWhatTheOptionWouldGive)
{
    // The literal is split after the encoding byte 03, which stands for UTF-8: the A that follows
    // is a hexadecimal digit and would be drawn into the escape. The other frame uses the zero
    // byte, so both encodings are read.
    const std::string v24 = test::Tag(4, test::Frame4("TIT2", zero + "Four") + test::Frame4("TPE1", "\x03" "Artist 4")) + frames;
    // Version 2 frames have identifiers of three letters, so TT2 and TP1 stand where later
    // versions have TIT2 and TPE1.
    const std::string v22 = test::Tag(2, test::Frame2("TT2", zero + "Two") + test::Frame2("TP1", zero + "Artist 2")) + frames;
    const std::string v23 = test::Tag3(test::Frame("TIT2", zero + "Three")) + frames;
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Title;  // what the option gives; empty: nothing to show
        std::string Artist;
    };
    const Case cases[] = {
        {"v24.mp3", v24, "Four", "Artist 4"},
        {"v22.mp3", v22, "Two", "Artist 2"},
        {"v23.mp3", v23, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir / c.Name;
        test::WriteFile(file, c.Bytes);
        // The file is probed under both rules: left unread as a report and as JSON, then read as
        // JSON. The checks below compare these three.
        const ProbeRun summary = Probe({"--only-v23", file});
        const ProbeRun json = Probe({"--only-v23", "--json", file});
        const ProbeRun on = Probe({"--all-versions", "--json", file});
        EXPECT_EQ(on.Status, 0);
        // A version 3 tag is read under either rule, so there is nothing to offer and the two JSON
        // lines must be equal.
        if (c.Title.empty()) {
            EXPECT_EQ(summary.Out.find("With --all-versions"), std::string::npos) << summary.Out;
            EXPECT_EQ(json.Out.find("WithAllVersions"), std::string::npos);
            EXPECT_EQ(on.Out, json.Out);
            continue;
        }
        // The tag's own fields stay empty while it is unread. What the option would give is shown
        // apart, so the two can't be mixed up.
        EXPECT_NE(summary.Out.find("    Title: \"\"\n"), std::string::npos) << summary.Out;
        EXPECT_NE(summary.Out.find("  With --all-versions (WszystkieWersje=1) its frames give:\n    Title: \"" + c.Title +
                                   "\"\n    Artist: \"" + c.Artist + "\"\n"),
                  std::string::npos)
            << summary.Out;
        EXPECT_NE(summary.Out.find("; --only-v23 leaves them unread, --all-versions reads them\n"), std::string::npos)
            << summary.Out;
        // Comment is the last field of the tag, so this also fixes the place of the extra object:
        // inside the tag's own object, right after it.
        EXPECT_NE(json.Out.find("\"Comment\": \"\", \"WithAllVersions\": {\"Title\": \"" + c.Title + "\", \"Artist\": \"" +
                                c.Artist + "\""),
                  std::string::npos)
            << json.Out;
        // Read with the option, the tag itself holds the values.
        EXPECT_NE(on.Out.find("\"TagSize\": " + std::to_string(c.Bytes.size() - frames.size()) + ", \"Title\": \"" +
                              c.Title + "\", \"Artist\": \"" + c.Artist + "\""),
                  std::string::npos)
            << on.Out;
        // Once the frames are read there is no second reading left to show.
        EXPECT_EQ(on.Out.find("WithAllVersions"), std::string::npos);
        EXPECT_EQ(Probe({"--json", file}).Out, on.Out);  // as the settings read it by default
        EXPECT_NE(Probe({"--all-versions", file}).Out.find("Name: from the ID3v2 tag"), std::string::npos);
    }
}

// The probe reads the tags by the settings file, as the suggestion does, with the options over it;
// the name line of a version 4 tag says which rule read it or left it unread, and what chose it.
TEST_F(ProbeCommand, TheNameLineSaysWhichRuleWasUsedAndWhatChoseIt)
{
    const std::string v24 = dir / "v24.mp3";
    // The tag takes 10 bytes of header, 10 of frame header, 1 for the encoding and 4 of text: the
    // 25 bytes expected in the report below. The literal is split because F is a hexadecimal digit
    // too.
    test::WriteFile(v24, test::Tag(4, test::Frame4("TIT2", "\x03" "Four")) + frames);
    const std::string v23 = dir / "v23.mp3";
    test::WriteFile(v23, test::Tag3(test::Frame("TIT2", zero + "Three")) + frames);
    const std::string read = "  Name: from the ID3v2 tag (empty values become defaults); its version 4 frames are read, as ";
    // Expected both without a settings file and with the default written out in one: the wording
    // doesn't tell the two apart.
    const std::string byDefault = read + "WszystkieWersje=1 (the default) asks; --only-v23 or WszystkieWersje=0 leaves them unread\n";
    const std::string unread =
        "  Name: ID3v2 tag is version 4: its frames are not read, every value is a default (the ID3v1 tag is not used); ";
    struct Case {
        std::string Settings;  // empty: no settings file
        std::vector<std::string> Options;
        std::string Name;
        std::string Title;
        std::string Json;
    };
    // The last two cases set the file and the option against each other, once each way, and the
    // option wins. VersionsBy then says option; in the other cases it says settings, even where no
    // settings file exists.
    const Case cases[] = {
        {"", {}, byDefault, "Four", "\"Versions\": \"all-versions\", \"VersionsBy\": \"settings\""},
        {"[Opcje]\nWszystkieWersje=1\n", {}, byDefault, "Four", "\"Versions\": \"all-versions\", \"VersionsBy\": \"settings\""},
        {"[Opcje]\nWszystkieWersje=0\n", {},
         unread + "WszystkieWersje=0 in " + settings + " leaves them unread, --all-versions reads them\n", "",
         "\"Versions\": \"only-v23\", \"VersionsBy\": \"settings\""},
        {"[Opcje]\nWszystkieWersje=0\n", {"--all-versions"}, read + "--all-versions asks\n", "Four",
         "\"Versions\": \"all-versions\", \"VersionsBy\": \"option\""},
        {"[Opcje]\nWszystkieWersje=1\n", {"--only-v23"}, unread + "--only-v23 leaves them unread, --all-versions reads them\n",
         "", "\"Versions\": \"only-v23\", \"VersionsBy\": \"option\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Settings + testing::PrintToString(c.Options));
        // Takes away what the case before wrote, so a case with empty settings really runs without
        // the file. On the first pass there is nothing to remove, and the result is ignored.
        std::remove(settings.c_str());
        if (!c.Settings.empty()) {
            test::WriteFile(settings, c.Settings);
        }
        std::vector<std::string> args = c.Options;
        args.push_back(v24);
        const ProbeRun summary = Probe(args);
        EXPECT_EQ(summary.Status, 0);
        EXPECT_NE(summary.Out.find(c.Name), std::string::npos) << summary.Out;
        EXPECT_NE(summary.Out.find("ID3v2 tag: version 4, 25 bytes\n    Title: \"" + c.Title + "\"\n"), std::string::npos)
            << summary.Out;
        // Put in front so that the file stays last, where it is swapped for the version 3 file
        // below.
        args.insert(args.begin(), {"--json", "--sources"});
        EXPECT_NE(Probe(args).Out.find(c.Json), std::string::npos);
        // Both rules read a version 3 tag alike, and say nothing of the rule.
        args.back() = v23;
        // Drops the two options added above and keeps the case's own, since the next check reads
        // the report and not the JSON.
        args.erase(args.begin(), args.begin() + 2);
        EXPECT_NE(Probe(args).Out.find("  Name: from the ID3v2 tag (empty values become defaults)\n"), std::string::npos);
        // The probe only reads the settings: the file must come out with the very bytes it had.
        if (!c.Settings.empty()) {
            EXPECT_EQ(test::ReadFile(settings), c.Settings);
        }
    }
}

TEST_F(ProbeCommand, TheSummaryShowsTheFrameTheVbrHeaderAndTheBitRate)
{
    // A frame like the others, with a Xing header written over part of it. Each replacement is as
    // long as what it covers, so the frame keeps its size and the next one is found where it
    // should be.
    std::string first = test::MpegFrame(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size);
    // Position 36 is past the 4 bytes of frame header and the 32 of side information that a stereo
    // MPEG 1 frame has. The flags 15 announce all four fields; then come 10 frames and 0B2C, which
    // is 2860 bytes.
    first.replace(36, 16, "Xing" + test::Bytes({0, 0, 0, 15, 0, 0, 0, 10, 0, 0, 0x0B, 0x2C}) + "");
    // The encoder text follows 120 bytes after the start of Xing: 16 bytes written above, 100 for
    // the seek table and 4 for the quality.
    first.replace(36 + 120, 8, "LAME3.99");
    test::WriteFile(dir / "vbr.mp3", first + frames);
    const ProbeRun run = Probe({dir / "vbr.mp3"});
    // The first frame still reports its own 128 kbit/s. Only the average comes from the VBR
    // header: 2860 / 10 = 286 bytes a frame, x 0.30625 = 87.6, rounded to 88.
    EXPECT_NE(run.Out.find("First frame: MPEG 1 Layer III, 128 kbit/s, 44100 Hz, stereo, at 0"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("VBR header: Xing, 10 frames, 2860 bytes"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("encoder \"LAME3.99\""), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Average bit rate: 88VBR"), std::string::npos) << run.Out;  // 286 x 0.30625
}

// Copies four characters whatever the length of the identifier. For one of three letters, such as
// TP1, the fourth is the zero that ends the literal, so an identifier needs at least three.
TValueSource FromFrame(const char* id) { return {TValueOrigin::Frame, TDefaultReason::None, {id[0], id[1], id[2], id[3]}}; }
TValueSource NoFrame(const char* id) { return {TValueOrigin::Default, TDefaultReason::NoFrame, {id[0], id[1], id[2], id[3]}}; }
TValueSource EmptyFrame(const char* id)
{
    return {TValueOrigin::Default, TDefaultReason::EmptyFrame, {id[0], id[1], id[2], id[3]}};
}
// No identifier here: the frames were never looked at, so no single one can be named.
const TValueSource NotRead{TValueOrigin::Default, TDefaultReason::FramesNotRead, {}};
const TValueSource FromV1{TValueOrigin::ID3v1Field, TDefaultReason::None, {}};
const TValueSource EmptyV1{TValueOrigin::Default, TDefaultReason::EmptyField, {}};
const TValueSource FirstFrame{TValueOrigin::FirstFrame, TDefaultReason::None, {}};
// The identifier holds the signature of the header instead of a frame's name, and the probe prints
// it as such.
const TValueSource FromXing{TValueOrigin::VbrHeader, TDefaultReason::None, {'X', 'i', 'n', 'g'}};

// Each row is checked twice, first on the choice itself and then on the text the probe makes of
// it, so a failure shows whether the decision or the wording is wrong.
TEST_F(ProbeCommand, TheValueChoiceSaysWhereEachValueCameFromAndTheProbePrintsIt)
{
    std::string xing = test::MpegFrame(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size);
    xing.replace(36, 16, "Xing" + test::Bytes({0, 0, 0, 15, 0, 0, 0, 10, 0, 0, 0x0B, 0x2C}));
    const std::string v3 = test::Frame("TPE1", zero + "Artist") + test::Frame("TIT2", zero + "Title");
    // The date of a version 4 tag is in TDRC, where version 3 has TYER; the year's source must
    // name the frame that was really used.
    const std::string v4 = test::Frame4("TPE1", "\x03" "Artist") + test::Frame4("TDRC", zero + "2020-05-01");
    // In the order of the placeholders: artist, title, album, track, year, genre and bit rate. The
    // bit rate comes from the audio, so it has a source even when the tag's frames are left
    // unread.
    const std::array<TValueSource, PlaceholderCount> notRead{NotRead, NotRead, NotRead, NotRead, NotRead, NotRead, FirstFrame};
    struct Case {
        const char* Name;
        std::string Bytes;  // empty: no file
        bool AllVersions;
        // Gives the name source, the state of the frames and the sources of the values. The rule
        // for the versions is compared with the row's own AllVersions.
        TValueChoice Choice;
        std::string Says;  // in the summary with --sources
        std::string Json;  // in the JSON line with --sources
    };
    // The rows keep apart the reasons for a default: no such frame, a frame without a usable value
    // (a blank title, a track that is x), an empty ID3v1 field, and frames left unread. Version 5
    // stays unread even when every version is asked for. Where the name is kept, the sources are
    // left empty and not compared.
    const Case cases[] = {
        {"frames given", test::Tag3(v3) + frames, false,
         {TNameSource::ID3v2Tag, TFramesRead::Read,
          {FromFrame("TPE1"), FromFrame("TIT2"), NoFrame("TALB"), NoFrame("TRCK"), NoFrame("TYER"), NoFrame("TCON"), FirstFrame}},
         "  Name: from the ID3v2 tag (empty values become defaults)\n  Values:\n    %1 artist: frame TPE1\n"
         "    %2 title: frame TIT2\n    %3 album: default: no TALB frame\n",
         "\"Sources\": {\"Name\": \"id3v2-tag\", \"Frames\": \"read\", \"Versions\": \"only-v23\", \"VersionsBy\": \"option\", "
         "\"Artist\": {\"From\": \"frame\", \"Frame\": \"TPE1\"}, "
         "\"Title\": {\"From\": \"frame\", \"Frame\": \"TIT2\"}, \"Album\": {\"From\": \"default\", \"Why\": \"no-frame\", "
         "\"Frame\": \"TALB\"}"},
        {"a frame that gives no value", test::Tag3(test::Frame("TIT2", zero + "  ") + test::Frame("TRCK", zero + "x")) + frames,
         false,
         {TNameSource::ID3v2Tag, TFramesRead::Read,
          {NoFrame("TPE1"), EmptyFrame("TIT2"), NoFrame("TALB"), EmptyFrame("TRCK"), NoFrame("TYER"), NoFrame("TCON"), FirstFrame}},
         "    %2 title: default: TIT2 gives no value\n", "\"Track\": {\"From\": \"default\", \"Why\": \"empty-frame\", \"Frame\": \"TRCK\"}"},
        {"version 4 read on request", test::Tag(4, v4) + frames, true,
         {TNameSource::ID3v2Tag, TFramesRead::Read,
          {FromFrame("TPE1"), NoFrame("TIT2"), NoFrame("TALB"), NoFrame("TRCK"), FromFrame("TDRC"), NoFrame("TCON"), FirstFrame}},
         "    %5 year: frame TDRC\n", "\"Year\": {\"From\": \"frame\", \"Frame\": \"TDRC\"}"},
        {"version 2 read on request", test::Tag(2, test::Frame2("TP1", zero + "Two")) + frames, true,
         {TNameSource::ID3v2Tag, TFramesRead::Read,
          {FromFrame("TP1"), NoFrame("TT2"), NoFrame("TAL"), NoFrame("TRK"), NoFrame("TYE"), NoFrame("TCO"), FirstFrame}},
         "    %1 artist: frame TP1\n    %2 title: default: no TT2 frame\n",
         "\"Artist\": {\"From\": \"frame\", \"Frame\": \"TP1\"}"},
        {"version 4 not read", test::Tag(4, v4) + frames + test::Id3v1Block({"v1", "", "", "", "", 0, 0, 0}), false,
         {TNameSource::ID3v2Tag, TFramesRead::NotRequested, notRead},
         "every value is a default (the ID3v1 tag is not used); --only-v23 leaves them unread, --all-versions reads them\n"
         "  Values:\n    %1 artist: default: the tag's frames are not read\n",
         "\"Frames\": \"not-requested\", \"Versions\": \"only-v23\", \"VersionsBy\": \"option\", "
         "\"Artist\": {\"From\": \"default\", \"Why\": \"frames-not-read\"}"},
        {"version 5", test::Tag(5, v3) + frames, true, {TNameSource::ID3v2Tag, TFramesRead::VersionNotRead, notRead},
         "ID3v2 tag is version 5: its frames are not read, every value is a default (the ID3v1 tag is not used)\n  Values:\n",
         "\"Frames\": \"version-not-read\""},
        {"a tag larger than the file", test::TagHeader(3, 100000) + v3 + frames, false,
         {TNameSource::ID3v2Tag, TFramesRead::TagLargerThanFile, notRead},
         "ID3v2 tag is larger than the file: its frames are not read, every value is a default\n  Values:\n",
         "\"Frames\": \"tag-larger-than-file\""},
        {"only an ID3v1 tag", frames + test::Id3v1Block({"T", "A", "", "1999", "", 0, 4, 255}), false,
         {TNameSource::ID3v1Tag, TFramesRead::Read, {FromV1, FromV1, EmptyV1, FromV1, FromV1, EmptyV1, FirstFrame}},
         "  Name: from the ID3v1 tag (empty values become defaults)\n  Values:\n    %1 artist: ID3v1 tag\n"
         "    %2 title: ID3v1 tag\n    %3 album: default: the ID3v1 tag gives none\n",
         "\"Name\": \"id3v1-tag\", \"Artist\": {\"From\": \"id3v1-field\"}"},
        {"no tag: the name stays", frames, false, {TNameSource::NoTag, TFramesRead::Read, {}},
         "  Name: no tag found: it keeps its name\n", "\"Sources\": {\"Name\": \"no-tag\"}}"},
        {"no audio frame", "Just text.\n" + test::Id3v1Block({"T", "", "", "", "", 0, 0, 0}), false,
         {TNameSource::NoAudioFrame, TFramesRead::Read, {}}, "  Name: no MPEG audio frame found: tags ignored, it keeps its name\n",
         "\"Sources\": {\"Name\": \"no-audio-frame\"}}"},
        {"no file", "", false, {TNameSource::FileUnreadable, TFramesRead::Read, {}},
         "  Name: file can't be read: it keeps its name\n", "\"Sources\": {\"Name\": \"file-unreadable\"}}"},
        {"the bit rate of a Xing header", test::Tag3(v3) + xing + frames, false,
         {TNameSource::ID3v2Tag, TFramesRead::Read,
          {FromFrame("TPE1"), FromFrame("TIT2"), NoFrame("TALB"), NoFrame("TRCK"), NoFrame("TYER"), NoFrame("TCON"), FromXing}},
         "    %7 bit rate: Xing header\n", "\"BitRate\": {\"From\": \"vbr-header\", \"Header\": \"Xing\"}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir / "song.mp3";
        // The rows share one file name, so the row without bytes would otherwise find the file of
        // the row before it.
        std::remove(file.c_str());
        if (!c.Bytes.empty()) {
            test::WriteFile(file, c.Bytes);
        }
        TMPEGaudio audio;
        // Set before the analysis, which reads the tag by this rule.
        audio.ID3v2Tag.AllVersions = c.AllVersions;
        audio.Analyze(file);
        const TValueChoice choice = ChooseSources(audio);
        EXPECT_EQ(choice.Name, c.Choice.Name);
        EXPECT_EQ(choice.Frames, c.Choice.Frames);
        EXPECT_EQ(choice.AllVersions, c.AllVersions);
        // No values may be offered for a file that keeps its name, so an empty result is what
        // counts here.
        if (KeepsItsName(c.Choice.Name)) {
            EXPECT_FALSE(ChooseValues(audio, TRenameOptions()));
        } else {
            for (std::size_t i = 0; i < PlaceholderCount; ++i) {
                EXPECT_EQ(choice.Values[i], c.Choice.Values[i]) << "%" << i + 1;
            }
        }

        // The rule is given as an option in every row. That is why the expected JSON says option,
        // and why the settings can't change the outcome.
        std::vector<std::string> args{file, c.AllVersions ? "--all-versions" : "--only-v23"};
        // Run before --sources is added to the same list. The last check cuts the later report at
        // its Values line and expects this one; where there is no such line, the whole reports
        // must be equal.
        const ProbeRun without = Probe(args);
        args.push_back("--sources");
        const ProbeRun summary = Probe(args);
        EXPECT_NE(summary.Out.find(c.Says), std::string::npos) << summary.Out;
        // Holds in both directions: the values are listed when the file gets a new name, and left
        // out when it keeps its own.
        EXPECT_EQ(summary.Out.find("  Values:\n") != std::string::npos, !KeepsItsName(c.Choice.Name)) << summary.Out;
        args.push_back("--json");
        const ProbeRun json = Probe(args);
        EXPECT_NE(json.Out.find(c.Json), std::string::npos) << json.Out;
        // The option only adds the values' lines.
        EXPECT_EQ(without.Out, summary.Out.substr(0, summary.Out.find("  Values:\n")));
    }
}

}  // namespace
}  // namespace sonikor::cli
