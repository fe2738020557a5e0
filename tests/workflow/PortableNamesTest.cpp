/*
 * Checks how suggested names become names that FAT and Windows accept, and how a refusal is
 * reported when a name does not fit. The string tests pass one suggestion through PortableName and
 * compare the whole result, first with letters kept, then spelt in ASCII through the table that
 * has a test of its own. The length tests measure the cut in UTF-16 units with the extension
 * counted in. The list tests reach the same rules through MakePortableNames, which rewrites the
 * suggestions of rows already added. The last test goes the other way, from a platform name
 * problem to the reason for a file to stay.
 */
#include "workflow/PortableNames.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Mask.h"
#include "platform/NameRules.h"
#include "workflow/AddingFiles.h"
#include "workflow/AsciiSpelling.h"
#include "workflow/TargetNames.h"

namespace sonikor {
namespace {

// Counts pieces, not bytes: 250 times "ż" is 500 bytes but 250 UTF-16 units, the difference the
// length tests rely on.
std::string Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A suggestion and the portable name it gets.
struct Case {
    const char* Name;
    std::string Suggestion;
    std::string Portable;
};

TEST(PortableNames, EachRuleAndNothingElse)
{
    // Device names are reserved on Windows with an extension too, so the mark goes on the stem:
    // "lpt1.old" gives "lpt1_.old", since "lpt1.old_" would still name the device.
    const Case cases[] = {
        {"an ordinary name stays", "Band - Song", "Band - Song"},
        {"Polish letters and DEL stay", "Zażółć\x7f", "Zażółć\x7f"},
        {"each refused character", "What: Why? <a|b> \"c\" *", "What_ Why_ _a_b_ _c_ _"},
#ifndef _WIN32  // where "\\" separates, it names a folder
        {"a backslash", "AC\\DC", "AC_DC"},
#endif
        {"control characters", "line\nbreak\x01", "line_break_"},
        {"a file's name may end in a dot: \".mp3\" follows", "Song.", "Song."},
        {"a folder part loses its final dots and blanks", "R.E.M. /Out Of Time", "R.E.M/Out Of Time"},
        {"a folder part of dots only", ".../x", "_/x"},
        {"\".\" and \"..\" stay folder steps", "../x/./y", "../x/./y"},
        {"a device name", "CON", "CON_"},
        {"a device name with an extension", "lpt1.old", "lpt1_.old"},
        {"a device name as a folder", "aux/x", "aux_/x"},
        {"an empty suggestion stays empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PortableName(c.Suggestion), c.Portable);
    }
}

// Onto a target that takes ASCII only, by the table of ours, whatever the locale.
TEST(PortableNames, OntoAnAsciiOnlyTargetEachCharacterIsSpeltInAscii)
{
    // The literal for the stray byte is split in two because a hex escape takes every hex digit
    // after it, and "b" is one. Replacement goes by character, not by byte: "日本" is six bytes and
    // gives two underscores.
    const Case cases[] = {
        {"Polish letters lose their diacritics", "Zażółć gęślą jaźń", "Zazolc gesla jazn"},
        {"capitals too", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "ZAZOLC GESLA JAZN"},
        {"letters of other languages", "Dvořák, Đorđe, Ærøskøbing, Þór, Œuvre", "Dvorak, Dorde, AEroskobing, Thor, OEuvre"},
        {"the sharp s is two letters", "Straße ẞ", "Strasse SS"},
        {"Vietnamese stacks of marks", "Việt Nam", "Viet Nam"},
        {"a name written decomposed keeps its letters", "Zo\xCC\x81lw", "Zolw"},
        {"typographic marks as their ASCII ones", "Don’t – Stop…", "Don't - Stop..."},
        {"a character without a spelling becomes \"_\"", "Ω € 日本", "_ _ __"},
        {"a byte that is not UTF-8 too", "a\xFF" "b", "a_b"},
        {"then the rules of FAT: a folder part loses its final dots", "Stop…/x", "Stop/x"},
        {"ASCII stays as it is", "AC-DC (Live) 1979", "AC-DC (Live) 1979"},
        {"a name of marks only is no empty name", "\xCC\x81", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string portable = PortableName(c.Suggestion, true);
        EXPECT_EQ(portable, c.Portable);
        EXPECT_TRUE(platform::IsAscii(portable)) << portable;
        // A second pass must change nothing, so no spelling may bring in something that a later
        // rule would still alter.
        EXPECT_EQ(PortableName(portable, true), portable) << "a portable name stays as it is";
    }
    // Elsewhere the letters stay.
    EXPECT_EQ(PortableName("Zażółć gęślą jaźń", false), "Zażółć gęślą jaźń");
}

// The table is searched by halves, and each spelling must itself be a name FAT takes.
TEST(PortableNames, TheSpellingTableIsSortedAndSpellsInPrintableAscii)
{
    for (std::size_t i = 0; i < AsciiSpellingCount; ++i) {
        const TAsciiSpelling& entry = AsciiSpellings[i];
        SCOPED_TRACE(static_cast<unsigned>(entry.Code));
        if (i > 0) {
            // Strictly less, so a code listed twice fails as well as one out of order.
            EXPECT_LT(AsciiSpellings[i - 1].Code, entry.Code);
        }
        EXPECT_GE(entry.Code, 0x80u);
        for (const char c : std::string_view(entry.Spelling)) {
            // Where char is signed, a byte above 0x7F is negative and fails the lower bound; where
            // it is unsigned, the upper bound catches it.
            EXPECT_TRUE(c >= 0x20 && c < 0x7F && !platform::IsRefusedOnWindows(c)) << int{c};
        }
        // Looking up each entry also covers the first and last, where a search by halves easily
        // goes wrong.
        EXPECT_EQ(AsciiSpelling(entry.Code), std::string_view(entry.Spelling));
    }
    EXPECT_EQ(AsciiSpelling(U'ł'), "l");
    EXPECT_EQ(AsciiSpelling(U'€'), std::nullopt);
}

TEST(PortableNames, ALongNameIsCutOnAWholeCharacterAndKeepsRoomForItsEnding)
{
    // 300 "ż" (two bytes, one UTF-16 unit each) and a character beyond U+FFFF at the cut.
    const std::string name = Repeat("ż", 250) + "\xF0\x9F\x8E\xB5" + Repeat("ż", 49);
    // Without an extension given, four units are kept for ".mp3", which leaves 255 - 4 = 251.
    // After 250 letters the next character needs two, so the cut comes before it and one unit
    // stays unused.
    const std::string portable = PortableName(name);
    EXPECT_EQ(portable, Repeat("ż", 250));  // the two-unit character would take 252
    EXPECT_EQ(platform::Utf16Length(portable + ".mp3"), 254u);
    EXPECT_FALSE(platform::WindowsNameProblem(portable + ".mp3"));

    const std::string folder = Repeat("a", 300) + "/" + Repeat("b", 300);
    // Only the last part gets the extension, so the folder may fill all 255 units.
    EXPECT_EQ(PortableName(folder), Repeat("a", 255) + "/" + Repeat("b", 251));
}

TEST(PortableNames, ARowKeepsRoomForItsOwnExtension)
{
    const std::string folder = Repeat("a", 300) + "/" + Repeat("b", 300);
    // ".flac" is one unit longer than ".mp3", so the file part ends at 255 - 5 = 250.
    EXPECT_EQ(PortableName(folder, false, ".flac"), Repeat("a", 255) + "/" + Repeat("b", 250));
    TFileList list;
    AddFileToList(list, "/m/c.Opus", TFileFormats::Every());
    list.SetSuggestedName(0, Repeat("c", 260));
    MakePortableNames(list, TRenameOptions());
    EXPECT_EQ(list.Row(0).SuggestedName, Repeat("c", 250));  // and ".opus"
}

TEST(PortableNames, EveryRowOfAList)
{
    TFileList list;
    for (const char* path : {"/m/a.mp3", "/m/b.mp3"}) {
        AddFileToList(list, path);
    }
    list.SetSuggestedName(0, "A: B");
    list.SetSuggestedName(1, "fine");
    MakePortableNames(list, TRenameOptions());
    EXPECT_EQ(list.Row(0).SuggestedName, "A_ B");
    EXPECT_EQ(list.Row(1).SuggestedName, "fine");
}

TEST(TargetNames, TheRefusalNamesTheFileSystemAndTheRule)
{
    const TStayReason colon = NameRefusal(platform::WindowsNameProblem("A: B.mp3"), "vfat");
    EXPECT_EQ(colon.Kind, TStayKind::NameNotAllowed);
    EXPECT_EQ(colon.FileSystem, "vfat");
    EXPECT_EQ(colon.Rule.Kind, platform::NameProblemKind::RefusedCharacter);
    EXPECT_EQ(colon.Rule.Character, ':');
    // The rules of length make a kind of their own, so that they can be counted apart.
    const TStayReason tooLong = NameRefusal(platform::WindowsNameProblem(Repeat("ż", 297) + ".mp3"), "exfat");
    EXPECT_EQ(tooLong.Kind, TStayKind::NameTooLongFor);
    EXPECT_EQ(tooLong.FileSystem, "exfat");
    // 297 letters and the four units of ".mp3"; counted in bytes it would be 598.
    EXPECT_EQ(tooLong.Rule.Length, 301u);
    // Filled in by hand, so that the byte limit is tested without a name that breaks it.
    platform::NameProblem bytes;
    bytes.Kind = platform::NameProblemKind::TooManyBytes;
    bytes.Length = 348;
    EXPECT_EQ(NameRefusal(bytes, "ext4").Kind, TStayKind::NameTooLongFor);
}

}  // namespace
}  // namespace sonikor
