/*
 * Runs the suggest, rename and probe commands inside the test's process on an MP3, a FLAC and an
 * Opus file, and checks how the Formaty setting, --formats and --all-formats decide which of them
 * are taken up. The fixture makes the three files in a temporary folder; a test writes its
 * settings beside them, With puts the path of those settings before the arguments, and Command
 * hands back the status and both outputs. The FLAC and the Opus file carry the same artist and
 * title, so both are suggested the same name.
 */
#include <gtest/gtest.h>

#include "cli/Commands.h"
#include "tests/audio/AudioBytes.h"
#include "tests/audio/FormatBuilders.h"
#include "tests/cli/CommandRun.h"
#include "tests/support/TempDir.h"
#include "workflow/Json.h"

namespace sonikor::cli {
namespace {

using test::Command;
using test::CommandRun;

class Formats : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string comment = test::VorbisCommentBody("v", {"ARTIST=Kapela", "TITLE=Noc"});
        test::WriteFile(dir / "a.mp3", test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 4));
        // The later figures follow from these: 441000 samples at 44100 Hz last 10 s, and 40000
        // bytes x 8 / 10 s is 32 kbit/s. The extension is in capitals so that the rename has
        // something to lower.
        test::WriteFile(dir / "b.FLAC", test::FlacFile({{test::FlacStreamInfo, test::StreamInfoBody(44100, 2, 16, 441000)},
                                                        {test::FlacComment, comment}},
                                                       std::string(40000, 'f')));
        test::WriteFile(dir / "c.opus", test::OggOpusFile(comment, 312, 480312));
    }
    void Settings(const std::string& lines) { test::WriteFile(ini, "[Opcje]\n" + lines); }
    std::vector<std::string> With(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--settings", ini});
        return args;
    }

    // Declared before ini, whose initializer uses it: members are made in this order.
    test::TempDir dir;
    std::string ini = dir / "Sonikor.ini";
};

TEST_F(Formats, TheSettingOrTheOptionsListTheOtherFormatsAndTheOptionsWin)
{
    struct Case {
        const char* Settings;
        std::vector<std::string> Flags;
        // The exact output, so a file that should be left out fails the case too. The options
        // replace the setting and don't add to it: with mp3 and flac set, --formats opus lists c
        // alone. The order is by file, not by list: FLAC,mp3 still gives a before b.
        const char* Out;
    } cases[] = {
        {"", {}, "a -> a\n"},
        {"Formaty=mp3 flac\n", {}, "a -> a\nb -> Kapela - Noc\n"},
        {"Formaty=mp3 flac\n", {"--formats", "opus"}, "c -> Kapela - Noc\n"},
        {"Formaty=wav\n", {"--formats=FLAC,mp3"}, "a -> a\nb -> Kapela - Noc\n"},
        {"Formaty=flac\n", {"--all-formats"}, "a -> a\nb -> Kapela - Noc\nc -> Kapela - Noc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Settings) + testing::PrintToString(c.Flags));
        Settings(c.Settings);
        std::vector<std::string> args = c.Flags;
        args.push_back(dir.Path());
        const CommandRun run = Command(RunSuggest, With(args));
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST_F(Formats, AnUnknownFormatOrBothOptionsAreRefused)
{
    // The three names decay to one pointer type, the one Command takes, so a single loop can hold
    // all the commands to the same refusals.
    for (const auto command : {RunProbe, RunSuggest, RunRename}) {
        const CommandRun unknown = Command(command, {"--formats", "mp3 wav", dir / "a.mp3"});
        EXPECT_EQ(unknown.Status, 2);
        EXPECT_EQ(unknown.Err, "sonikor-cli: --formats takes a list of formats (mp3 flac ogg opus m4a), not 'wav'\n");
        const CommandRun empty = Command(command, {"--formats=", dir / "a.mp3"});
        EXPECT_EQ(empty.Status, 2);
        // The second option comes after the file, so the clash has to be found over the whole
        // command line before any output.
        const CommandRun both = Command(command, {"--all-formats", dir / "a.mp3", "--formats", "flac"});
        EXPECT_EQ(both.Status, 2);
        EXPECT_EQ(both.Err, "sonikor-cli: --formats and --all-formats can't be given together\n");
        EXPECT_EQ(both.Out, "");
    }
}

TEST_F(Formats, RenameGivesTheOwnExtensionInLowerCase)
{
    Settings("Formaty=mp3 flac opus\n");
    const CommandRun run = Command(RunRename, With({"--json", "--quiet", dir / "b.FLAC", dir / "c.opus"}));
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The two targets differ in their extension alone, so neither blocks the other. Each is
    // searched for by itself, so the order of the JSON entries doesn't matter.
    for (const char* name : {"Kapela - Noc.opus", "Kapela - Noc.flac"}) {
        EXPECT_NE(run.Out.find("\"Target\": " + JsonString(dir / name) + ", \"Status\": \"moved\""), std::string::npos)
            << run.Out;
    }
    EXPECT_TRUE(test::Exists(dir / "Kapela - Noc.flac"));
    EXPECT_TRUE(test::Exists(dir / "Kapela - Noc.opus"));
}

TEST_F(Formats, TheProbeShowsTheFieldsOfAFileOfAListedFormatOnly)
{
    Settings("");
    const CommandRun listed = Command(RunProbe, {"--formats", "flac", "--sources", dir / "b.FLAC"});
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    for (const char* line : {"  FLAC stream: 44100 Hz, 2 channels, 16 bits, 441000 samples, 10.000 s\n",
                             "  Vorbis comment: vendor \"v\"\n", "    Artist: \"Kapela\"\n",
                             "  Audio data: 40000 bytes\n", "  Average bit rate: 32VBR\n",
                             "  Name: from the Vorbis comment (empty values become defaults)\n",
                             "    %1 artist: Vorbis comment ARTIST\n", "    %3 album: default: no ALBUM field\n",
                             "    %7 bit rate: average of the audio bytes over the length\n"}) {
        EXPECT_NE(listed.Out.find(line), std::string::npos) << line << listed.Out;
    }
    const CommandRun json = Command(RunProbe, {"--all-formats", "--json", "--sources", dir / "c.opus"});
    // The bit rate is matched only up to its opening quote: it must be a string, whatever its
    // value.
    for (const char* part : {"\"Format\": \"opus\"", "\"BitRate\": \"", "\"PreSkip\": 312",
                             "\"Artist\": {\"From\": \"vorbis-comment\", \"Field\": \"ARTIST\"}",
                             "\"Album\": {\"From\": \"default\", \"Why\": \"no-comment-field\", \"Field\": \"ALBUM\"}"}) {
        EXPECT_NE(json.Out.find(part), std::string::npos) << part << json.Out;
    }
    // Not listed: read as an MP3 file, as the probe always did.
    const CommandRun unlisted = Command(RunProbe, {dir / "b.FLAC"});
    EXPECT_NE(unlisted.Out.find("No MPEG audio frame"), std::string::npos) << unlisted.Out;
}

}  // namespace
}  // namespace sonikor::cli
