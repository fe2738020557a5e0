/*
 * Checks that the code page option decides how 8-bit tag text is read, for one run at a time, and
 * that the help texts name the same code pages as the build. The fixture writes a song whose title
 * bytes read differently in 1250 and 1251, and the tests run the commands on it in one process, so
 * a code page left over from one run would show in the next. The last part turns the prose lists
 * of code pages back into numbers and compares them with the build's list.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CodePageTexts.h"
#include "cli/Commands.h"
#include "platform/AnsiText.h"
#include "tests/audio/AudioBytes.h"
#include "tests/cli/CommandRun.h"
#include "tests/support/TempDir.h"

namespace sonikor::cli {
namespace {

using test::Command;
using test::CommandRun;

// The same byte gives a different letter in each code page: F3 is "ó" in 1250 and a Cyrillic "у"
// in 1251.
const std::string Zazolc1250 = "Za\xBF\xF3\xB3\xE6";
const std::string Zazolc = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";   // the bytes read in 1250
const std::string Zaiuizh = "Za\xD1\x97\xD1\x83\xD1\x96\xD0\xB6";  // "Zaїуіж": read in 1251

// An MP3 file whose ID3v1 title is 8-bit text.
class CodePageOption : public testing::Test {
protected:
    void SetUp() override
    {
        test::WriteFile(song, test::MpegFrames(test::Mpeg1Layer3At128, test::Mpeg1Layer3At128Size, 4) +
                                  test::Id3v1Block({Zazolc1250, "Band", "", "", "", 0, 0, 255}));
        // The key %2 makes the name from the title alone, so the expected names hold nothing but
        // the decoded text.
        test::WriteFile(ini, "[Opcje]\nKlucz=%2\n");
    }

    test::TempDir dir;
    // Both paths are built from the directory, so they must be declared after it: members are
    // initialised in the order of declaration.
    const std::string song = dir / "song.mp3";
    const std::string ini = dir / "Sonikor.ini";
    // Without --codepage: the locale's code page, whatever an earlier run in the process named
    // (which is never both 1250 and 1251).
    const std::string localeText = platform::AnsiToSystemText(Zazolc1250, 0);
};

TEST_F(CodePageOption, ProbeReadsInTheCodePageOfEachRun)
{
    // Runs without the option come right after runs that name a page, and must go back to the
    // locale's text.
    const struct {
        std::vector<std::string> Flags;
        std::string Title;
    } cases[] = {
        {{"--codepage", "1251"}, Zaiuizh},
        {{}, localeText},
        {{"--codepage=cp1250"}, Zazolc},
        {{}, localeText},
        {{"--json", "--codepage", "windows-1251"}, Zaiuizh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Flags));
        std::vector<std::string> args = c.Flags;
        args.push_back(song);
        const CommandRun run = Command(RunProbe, args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find(": \"" + c.Title + "\""), std::string::npos) << run.Out;  // the summary and JSON alike
    }
}

TEST_F(CodePageOption, SuggestAndRenameReadInTheCodePageOfEachRun)
{
    const struct {
        std::vector<std::string> Flags;
        std::string Name;
    } cases[] = {
        {{"--codepage", "1251"}, Zaiuizh},
        {{}, localeText},
        {{"--codepage", "CP1250"}, Zazolc},
        {{}, localeText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Flags));
        std::vector<std::string> args = {"--settings", ini};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        args.push_back(song);
        const CommandRun run = Command(RunSuggest, args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "song -> " + c.Name + "\n");
    }

    // This one really moves the song, so it comes after the suggestions that still need it at its
    // old path.
    const CommandRun renamed = Command(RunRename, {"--settings", ini, "--codepage", "1251", song});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_TRUE(test::Exists(dir / (Zaiuizh + ".mp3")));
    EXPECT_FALSE(test::Exists(song));
}

// A code page the conversion doesn't know is refused before anything is read or moved.
TEST_F(CodePageOption, EachCommandRefusesAnUnknownCodePage)
{
    for (const auto command : {RunProbe, RunSuggest, RunRename}) {
        // The number 65001 is refused too, although it looks like a code page, and so is an empty
        // value.
        for (const char* value : {"utf-9", "65001", ""}) {
            SCOPED_TRACE(value);
            const CommandRun run = Command(command, {"--codepage", value, song});
            EXPECT_EQ(run.Status, 2);
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, std::string("sonikor-cli: --codepage takes a code page such as 1250 (") + CodePageList +
                                   "), not '" + value + "'\n");
        }
    }
    EXPECT_TRUE(test::Exists(song));
}

// The build's list of code pages (cmake/CodePages.cmake), as CMake hands it to this test.
const std::vector<unsigned> ListedCodePages{SONIKOR_CODE_PAGES};

// The numbers that words such as "874, 932 or 1250 to 1258" name.
std::vector<unsigned> NamedCodePages(std::string words)
{
    // Turns the last joining word of each kind into a comma, so that one split is enough: "874,
    // 932 or 1250 to 1258" becomes "874, 932, 1250 to 1258", which gives 874, 932 and the nine
    // numbers from 1250 to 1258.
    for (const std::string joiner : {" or ", " and "}) {
        if (const std::size_t at = words.rfind(joiner); at != std::string::npos) {
            words.replace(at, joiner.size(), ", ");
        }
    }
    std::vector<unsigned> pages;
    std::istringstream parts(words);
    for (std::string part; std::getline(parts, part, ',');) {
        unsigned first = 0;
        unsigned last = 0;
        std::string to;
        std::istringstream range(part);
        range >> first;
        // A single number has no second word, so the read fails and the range is just that number.
        if (!(range >> to >> last)) {
            last = first;
        }
        // A part that doesn't begin with a number leaves first at 0, and the test for 0 then adds
        // nothing.
        for (unsigned page = first; page <= last && page != 0; ++page) {
            pages.push_back(page);
        }
    }
    return pages;
}

// The words between before and after in text, lines joined by single blanks.
std::string Between(const std::string& text, std::string_view before, std::string_view after)
{
    const std::size_t start = text.find(before);
    // If the opening words aren't found, end becomes npos as well, so the one check below covers
    // both searches.
    const std::size_t end = start == std::string::npos ? start : text.find(after, start);
    if (end == std::string::npos) {
        ADD_FAILURE() << "no \"" << before << "...\" in " << text;
        return {};
    }
    std::istringstream lines(text.substr(start + before.size(), end - start - before.size()));
    std::string joined;
    // Reading word by word drops line breaks and indents, so the result doesn't depend on where
    // the text was wrapped.
    for (std::string word; lines >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

TEST(CodePageTexts, NameEveryListedCodePage)
{
    // Whole vectors are compared, so the order counts and a page named twice fails as well.
    EXPECT_EQ(NamedCodePages(CodePageList), ListedCodePages);
    for (const auto command : {RunProbe, RunSuggest, RunRename}) {
        const CommandRun help = Command(command, {"--help"});
        EXPECT_EQ(NamedCodePages(Between(help.Out, "the code page of 8-bit tag text: ", " (default: the locale's)")),
                  ListedCodePages)
            << help.Out;
    }
#ifdef SONIKOR_MAN_PAGE_SOURCE
    // The man page is checked only in builds that define its path.
    const std::string page = test::ReadFile(SONIKOR_MAN_PAGE_SOURCE);
    EXPECT_EQ(NamedCodePages(Between(page, "Known: ", ". Without")), ListedCodePages);
#endif
}

}  // namespace
}  // namespace sonikor::cli
