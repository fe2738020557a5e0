/*
 * Runs the suggest and rename commands on MP3 files with version 4 and version 2 tags, and checks
 * when the tags' values reach the names. The outcome depends on a settings file and on
 * command-line flags, so each case writes the settings anew and then runs both commands on the
 * same three files. Renaming is only a dry run there, which leaves the files in place for the next
 * case. A second test gives both opposing flags at once and expects a refusal from each command.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Commands.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"

namespace sonikor::cli {
namespace {

// Tags of versions 4 and 2 give their values to the companion's suggestions by default, with
// WszystkieWersje=1 and with --all-versions; WszystkieWersje=0 and --only-v23 give the defaults.
// An option wins over the settings file.
TEST(AllVersions, Version4And2TagsGiveTheirValuesUnlessTheOldRuleIsAskedFor)
{
    test::TempDir dir;
    // A text frame's value starts with an encoding byte: 0 is Latin-1 and 3 is UTF-8. The same
    // zero byte ends both values in tagged.mp3, whose frames then take 17 and 18 bytes; with 1027
    // of padding that makes the 1062 in its header.
    const std::string zero(1, '\0');
    const std::string frames = test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 4);
    test::WriteFile(dir / "four.mp3",
                    test::Tag(4, test::Frame4("TIT2", "\x03" "Tytu\xC5\x82") + test::Frame4("TPE1", zero + "Four")) + frames);
    test::WriteFile(dir / "two.mp3", test::Tag(2, test::Frame2("TT2", zero + "Title") + test::Frame2("TP1", zero + "Two")) + frames);
    // As a common tagger writes a tag by default: version 4, UTF-8 values that end in a zero byte,
    // and 1027 bytes of padding.
    test::WriteFile(dir / "tagged.mp3", test::TagHeader(4, 1062) + test::Frame4("TIT2", "\x03" "Title" + zero) +
                                            test::Frame4("TPE1", "\x03" "Artist" + zero) + std::string(1027, '\0') +
                                            frames);
    const std::string ini = dir / "Sonikor.ini";
    // The zero byte that ends each value of tagged.mp3 must not show up in its name.
    const std::string read = "four -> Four - Tytu\xC5\x82\ntwo -> Two - Title\ntagged -> Artist - Title\n";
    const std::string unread =
        "four -> Nieznany - Bez tytułu\ntwo -> Nieznany - Bez tytułu\ntagged -> Nieznany - Bez tytułu\n";
    struct Case {
        const char* Settings;
        std::vector<std::string> Flags;
        // A reference, because the loop compares its address with that of the string for read tags
        // to tell which outcome a case expects. A copy, or an equal string elsewhere, would send
        // the case to the wrong branch.
        const std::string& Out;
    };
    const Case cases[] = {
        {"", {}, read},
        {"WszystkieWersje=1\n", {}, read},
        {"WszystkieWersje=0\n", {}, unread},
        {"", {"--only-v23"}, unread},
        {"WszystkieWersje=1\n", {"--only-v23"}, unread},
        {"WszystkieWersje=0\n", {"--all-versions"}, read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Settings) + testing::PrintToString(c.Flags));
        test::WriteFile(ini, std::string("[Opcje]\n") + c.Settings);
        for (const auto command : {RunSuggest, RunRename}) {
            std::vector<std::string> args = {"--settings", ini};
            // Without the dry run the first case would move the files away from the paths that
            // later cases pass.
            if (command == RunRename) {
                args.push_back("--dry-run");
            }
            args.insert(args.end(), c.Flags.begin(), c.Flags.end());
            args.push_back(dir / "four.mp3");
            args.push_back(dir / "two.mp3");
            args.push_back(dir / "tagged.mp3");
            std::ostringstream out;
            std::ostringstream err;
            const int status = command(args, out, err);
            if (command == RunSuggest) {
                EXPECT_EQ(status, 0) << err.str();
                EXPECT_EQ(out.str(), c.Out);
            } else if (&c.Out == &read) {
                EXPECT_EQ(status, 0) << err.str();
                // The slash binds tighter than the plus, so this joins two full paths, the old
                // name with its arrow and the new name with its line end.
                EXPECT_NE(out.str().find(dir / "tagged.mp3 -> " + dir / "Artist - Title.mp3\n"), std::string::npos);
            } else {
                // One name for all: the first done (the bottom row) would take it, the others stay.
                EXPECT_EQ(status, 1);
                EXPECT_NE(out.str().find(dir / "tagged.mp3 -> " + dir / "Nieznany - Bez tytułu.mp3\n"), std::string::npos);
                // The refused names make the status 1 even in a dry run.
                EXPECT_NE(out.str().find("(stays: target exists)"), std::string::npos) << out.str();
            }
        }
        EXPECT_EQ(test::ReadFile(ini), std::string("[Opcje]\n") + c.Settings);  // only read
    }
}

TEST(AllVersions, BothRulesAtOnceAreRefused)
{
    test::TempDir dir;
    test::WriteFile(dir / "song.mp3", test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 4));
    for (const auto command : {RunProbe, RunSuggest, RunRename}) {
        std::ostringstream out;
        std::ostringstream err;
        // The flags stand on both sides of the path, so the clash is found wherever they are
        // placed. Status 2 comes with a message on the error stream and nothing on the output.
        EXPECT_EQ(command({"--only-v23", dir / "song.mp3", "--all-versions"}, out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "sonikor-cli: --all-versions and --only-v23 can't be given together\n");
    }
    // Rename ran without a dry run here, so the song still being under its old name at its full
    // size shows that the refusal came before any move.
    EXPECT_EQ(test::ReadFile(dir / "song.mp3").size(), 4 * test::Mpeg1Layer3At128Size);
}

}  // namespace
}  // namespace sonikor::cli
