/*
 * Runs the suggest command in-process on two tagged files and compares the names it prints. The
 * files are written once, while the settings file is rewritten for each row, so a row depends only
 * on its own settings and flags. The rows combine the setting with the command line flag, and
 * either one alone is enough to have the tags read.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Commands.h"
#include "tests/audio/AudioBytes.h"
#include "tests/support/TempDir.h"

namespace sonikor::cli {
namespace {

// Tags of versions 4 and 2 give their values to the companion's suggestions with --all-versions
// or WszystkieWersje=1, and the defaults without.
TEST(AllVersions, Version4And2TagsGiveTheirTitleAndArtistOnRequest)
{
    test::TempDir dir;
    const std::string zero(1, '\0');
    const std::string frames = test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 4);
    // The first byte of a text frame names its encoding: 3 is UTF-8, 0 is Latin-1. The audio
    // frames after the tag matter, since ProbeTest expects tags to be ignored in a file without
    // any.
    test::WriteFile(dir / "four.mp3",
                    test::Tag(4, test::Frame4("TIT2", "\x03" "Tytu\xC5\x82") + test::Frame4("TPE1", zero + "Four")) + frames);
    test::WriteFile(dir / "two.mp3", test::Tag(2, test::Frame2("TT2", zero + "Title") + test::Frame2("TP1", zero + "Two")) + frames);
    const std::string ini = dir / "Sonikor.ini";
    struct Case {
        const char* Settings;
        std::vector<std::string> Flags;
        std::string Four;
        std::string Two;
    };
    // The flag wins over an explicit WszystkieWersje=0, as the last row shows; a missing key acts
    // like 0.
    const Case cases[] = {
        {"", {}, "four -> Nieznany - Bez tytułu", "two -> Nieznany - Bez tytułu"},
        {"WszystkieWersje=0\n", {}, "four -> Nieznany - Bez tytułu", "two -> Nieznany - Bez tytułu"},
        {"", {"--all-versions"}, "four -> Four - Tytu\xC5\x82", "two -> Two - Title"},
        {"WszystkieWersje=1\n", {}, "four -> Four - Tytu\xC5\x82", "two -> Two - Title"},
        {"WszystkieWersje=0\n", {"--all-versions"}, "four -> Four - Tytu\xC5\x82", "two -> Two - Title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Settings) + testing::PrintToString(c.Flags));
        test::WriteFile(ini, std::string("[Opcje]\n") + c.Settings);
        // Always names the test's own settings file, so the result can't depend on the settings of
        // whoever runs the test.
        std::vector<std::string> args = {"--settings", ini};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        args.push_back(dir / "four.mp3");
        args.push_back(dir / "two.mp3");
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunSuggest(args, out, err), 0) << err.str();
        // One line per file, in the order of the arguments.
        EXPECT_EQ(out.str(), c.Four + "\n" + c.Two + "\n");
        EXPECT_EQ(test::ReadFile(ini), std::string("[Opcje]\n") + c.Settings);  // only read
    }
}

}  // namespace
}  // namespace sonikor::cli
