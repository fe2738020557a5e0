#include "workflow/PortableNames.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/NameRules.h"
#include "workflow/AddingFiles.h"
#include "workflow/TargetNames.h"

namespace sonikor {
namespace {

std::string Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(PortableNames, EachRuleAndNothingElse)
{
    struct Case {
        const char* Name;
        std::string Suggestion;
        std::string Portable;
    };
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

TEST(PortableNames, ALongNameIsCutOnAWholeCharacterAndKeepsRoomForItsEnding)
{
    // 300 "ż" (two bytes, one UTF-16 unit each) and a character beyond U+FFFF at the cut.
    const std::string name = Repeat("ż", 250) + "\xF0\x9F\x8E\xB5" + Repeat("ż", 49);
    const std::string portable = PortableName(name);
    EXPECT_EQ(portable, Repeat("ż", 250));  // the two-unit character would take 252
    EXPECT_EQ(platform::Utf16Length(portable + ".mp3"), 254u);
    EXPECT_FALSE(platform::WindowsNameProblem(portable + ".mp3"));

    const std::string folder = Repeat("a", 300) + "/" + Repeat("b", 300);
    EXPECT_EQ(PortableName(folder), Repeat("a", 255) + "/" + Repeat("b", 251));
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
    EXPECT_EQ(tooLong.Rule.Length, 301u);
    platform::NameProblem bytes;
    bytes.Kind = platform::NameProblemKind::TooManyBytes;
    bytes.Length = 348;
    EXPECT_EQ(NameRefusal(bytes, "ext4").Kind, TStayKind::NameTooLongFor);
}

}  // namespace
}  // namespace sonikor
