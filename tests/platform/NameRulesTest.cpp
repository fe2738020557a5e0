/*
 * Checks how file names are judged against file system limits, how a file system's name selects
 * its rules, and how temporary names for moves are built. WindowsNameProblem is tested alone
 * first, then NameProblemOn, which picks and combines limits from a VolumeInfo. The lookups by
 * file system name and TemporaryMoveName follow. Most checks run over tables of rows, and the
 * tests share no state beyond the Repeat helper.
 */
#include "platform/NameRules.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/MoveLeftovers.h"

namespace sonikor::platform {
namespace {

// The defaults are expectations too: the loop compares all four result fields, so a row that
// leaves out Character, Device or Length requires them to be zero or empty.
struct RuleCase {
    const char* Name;
    std::string Text;
    NameProblemKind Kind;
    char Character = 0;
    std::string Device = {};
    std::size_t Length = 0;
};

// Counts pieces, not bytes: Repeat("ż", 251) is 502 bytes, because ż takes two in UTF-8. A count
// of zero or less gives an empty string.
std::string Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(NameRules, TheWindowsFamilyRefusesItsCharactersEndingsDevicesAndLongNames)
{
    // The length rows sit on the limit of 255 UTF-16 units. 251 ż plus ".mp3" make 255 units,
    // though 506 bytes, and pass; 252 make 256 and fail. 126 characters beyond U+FFFF need 252
    // units, so the ending brings them to 256 as well. Device rows expect the name as it was
    // typed, without extension or trailing blanks: "Nul .mp3" reports "Nul".
    const RuleCase cases[] = {
        {"an ordinary name", "Band - Song.mp3", NameProblemKind::None},
        {"Polish letters", "Zażółć gęślą jaźń.mp3", NameProblemKind::None},
        {"DEL is allowed", "a\x7f.mp3", NameProblemKind::None},
        {"a colon", "A: B?.mp3", NameProblemKind::RefusedCharacter, ':'},
        {"the first refused one is named", "a?b<c.mp3", NameProblemKind::RefusedCharacter, '?'},
        {"a backslash", "a\\b.mp3", NameProblemKind::RefusedCharacter, '\\'},
        {"a quote", "\"q\".mp3", NameProblemKind::RefusedCharacter, '"'},
        {"a star", "*.mp3", NameProblemKind::RefusedCharacter, '*'},
        {"a bar", "a|b.mp3", NameProblemKind::RefusedCharacter, '|'},
        {"a greater-than", "a>b.mp3", NameProblemKind::RefusedCharacter, '>'},
        {"a newline", "line\nbreak.mp3", NameProblemKind::ControlCharacter, '\n'},
        {"0x01", "a\x01.mp3", NameProblemKind::ControlCharacter, '\x01'},
        {"0x1F", "a\x1f.mp3", NameProblemKind::ControlCharacter, '\x1f'},
        {"a final dot", "folder.", NameProblemKind::EndsInDot},
        {"a final blank", "folder ", NameProblemKind::EndsInBlank},
        {"CON", "CON", NameProblemKind::DeviceName, 0, "CON"},
        {"a device with an extension", "con.mp3", NameProblemKind::DeviceName, 0, "con"},
        {"a device before blanks", "Nul .mp3", NameProblemKind::DeviceName, 0, "Nul"},
        {"COM9", "com9.tar.mp3", NameProblemKind::DeviceName, 0, "com9"},
        {"LPT1", "LPT1.mp3", NameProblemKind::DeviceName, 0, "LPT1"},
        {"COM0 is no device", "COM0.mp3", NameProblemKind::None},
        {"a fourth letter after COM is no device", "Coma.mp3", NameProblemKind::None},
        {"a letter after LPT9 is no device", "Lpt9x.mp3", NameProblemKind::None},
        {"a device name inside a longer one", "CONSOLE.mp3", NameProblemKind::None},
        {"AUX after a dot", "x.aux.mp3", NameProblemKind::None},
        {"255 units", Repeat("ż", 251) + ".mp3", NameProblemKind::None},
        {"256 units", Repeat("ż", 252) + ".mp3", NameProblemKind::TooManyUtf16Units, 0, {}, 256},
        {"a character beyond U+FFFF is two units", Repeat("\xF0\x9F\x8E\xB5", 126) + ".mp3",
         NameProblemKind::TooManyUtf16Units, 0, {}, 256},
        {"a byte that isn't UTF-8 is one", Repeat("\xff", 251) + ".mp3", NameProblemKind::None},
    };
    for (const RuleCase& c : cases) {
        // Adds the row's name to any failure below; EXPECT checks don't stop the loop, so one run
        // can show several broken rows.
        SCOPED_TRACE(c.Name);
        const NameProblem problem = WindowsNameProblem(c.Text);
        EXPECT_EQ(static_cast<int>(problem.Kind), static_cast<int>(c.Kind));
        EXPECT_EQ(problem.Character, c.Character);
        EXPECT_EQ(problem.Text, c.Device);
        EXPECT_EQ(problem.Length, c.Length);
    }
}

TEST(NameRules, EachFileSystemItsOwnRules)
{
    VolumeInfo ext4;
    ext4.Name = "ext4";
    ext4.NameMax = 255;
    // A copy, so later changes to fat leave ext4 with its POSIX rules and 255-byte limit.
    VolumeInfo fat = ext4;
    fat.Name = "vfat";
    fat.Rules = NameRules::Windows;
    // Well above the 348 bytes used below, so that the byte limit can't be what refuses the long
    // name on fat.
    fat.NameMax = 1530;
    // Holds 344 characters; the 348 in its name includes the ".mp3" added at each use.
    const std::string long348(344, 'x');
    EXPECT_FALSE(NameProblemOn("A: B?.mp3", ext4));  // anything but "/" on POSIX file systems
    EXPECT_EQ(NameProblemOn("A: B?.mp3", fat).Kind, NameProblemKind::RefusedCharacter);
    const NameProblem tooLong = NameProblemOn(long348 + ".mp3", ext4);
    EXPECT_EQ(tooLong.Kind, NameProblemKind::TooManyBytes);
    EXPECT_EQ(tooLong.Length, 348u);
    EXPECT_EQ(NameProblemOn(long348 + ".mp3", fat).Kind, NameProblemKind::TooManyUtf16Units);
    // Exactly the longest name is taken, one byte more is not.
    EXPECT_FALSE(NameProblemOn(std::string(251, 'x') + ".mp3", ext4));
    // Length is in bytes for this limit: 252 + 4 = 256.
    EXPECT_EQ(NameProblemOn(std::string(252, 'x') + ".mp3", ext4).Length, 256u);
    fat.NameMax = 255;  // a driver that counts bytes: both limits hold
    // 200 ż plus the ending are 204 UTF-16 units, within the Windows limit, but 404 bytes, so only
    // NameMax can refuse the name.
    EXPECT_EQ(NameProblemOn(Repeat("ż", 200) + ".mp3", fat).Kind, NameProblemKind::TooManyBytes);
    fat.AsciiOnly = true;  // and one that takes ASCII only
    const NameProblem polish = NameProblemOn("Zażółć.mp3", fat);
    EXPECT_EQ(polish.Kind, NameProblemKind::NotAscii);
    // The whole two-byte character is reported, not just its first byte, and it is the first one
    // outside ASCII.
    EXPECT_EQ(polish.Text, "ż");
    // The name is pure ASCII, so this shows that the Windows rules still hold with AsciiOnly set.
    EXPECT_EQ(NameProblemOn("Za: b.mp3", fat).Kind, NameProblemKind::RefusedCharacter);
    EXPECT_FALSE(NameProblemOn("Zazolc.mp3", fat));
}

TEST(NameRules, TheFamiliesByTheirNames)
{
    struct Case {
        const char* Name;
        NameRules Rules;
        bool IgnoresCase;
    };
    // Rules and case are separate answers: the NTFS rows take the Windows rules yet expect case to
    // matter. A "fuse." prefix decides nothing by itself, as fuse.sshfs is Posix and fuse.exfat is
    // Windows.
    const Case cases[] = {
        {"ext4", NameRules::Posix, false},          {"tmpfs", NameRules::Posix, false},
        {"btrfs", NameRules::Posix, false},         {"iso9660", NameRules::Posix, false},
        {"vfat", NameRules::Windows, true},         {"msdos", NameRules::Windows, true},
        {"exfat", NameRules::Windows, true},        {"fuse.exfat", NameRules::Windows, true},
        {"fuse.fusefat", NameRules::Windows, true}, {"ntfs3", NameRules::Windows, false},
        {"fuseblk", NameRules::Windows, false},     {"fuseblk.ntfs-3g", NameRules::Windows, false},
        {"cifs", NameRules::Windows, true},         {"smb3", NameRules::Windows, true},
        {"FAT32", NameRules::Windows, true},        {"NTFS", NameRules::Windows, false},
        {"fuse.sshfs", NameRules::Posix, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RulesOfFileSystem(c.Name), c.Rules);
        EXPECT_EQ(FileSystemIgnoresCase(c.Name), c.IgnoresCase);
        // The std::string makes this compare text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(FileSystemTakesAsciiOnly(c.Name), std::string(c.Name) == "fuse.fusefat");
    }
}

TEST(MoveLeftovers, TemporaryNamesKeepTheFileNameAndItsEnding)
{
    struct Case {
        const char* Original;
        const char* Extension;
        std::string_view Marker;
        int Attempt;
        const char* Name;
    };
    // Attempt counts from zero and the first try carries no number, so 1 gives "-2" and 9 gives
    // "-10". The given extension replaces the original's ending, even where the case differs
    // (".MP3" becomes ".mp3"), and only the last ending goes: "a.b" keeps its dot.
    const Case cases[] = {
        {"TRACK01.MP3", ".mp3", MoveMarker, 0, "TRACK01.sonikor-move.mp3"},
        {"TRACK01.MP3", ".mp3", MoveMarker, 1, "TRACK01.sonikor-move-2.mp3"},
        {"a.b.mp3", ".mp3", CopyMarker, 0, "a.b.sonikor-copy.mp3"},
        {"noext", "", CopyMarker, 9, "noext.sonikor-copy-10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemporaryMoveName(c.Original, c.Extension, c.Marker, c.Attempt), c.Name);
    }
    // A long name is cut on a whole character, to 255 bytes with its ending.
    const std::string longName = std::string(100, 'a') + Repeat("ż", 100) + ".mp3";
    // The original is 100 + 200 + 4 = 304 bytes. The new ending takes 19, which leaves 236 for the
    // stem: 100 for the a's and 136 for 68 whole ż.
    const std::string cut = TemporaryMoveName(longName, ".mp3", MoveMarker, 1);
    EXPECT_LE(cut.size(), 255u);
    // Keeps the cut from taking more than it must: stopping before a two-byte character costs at
    // most one byte of the 255.
    EXPECT_GE(cut.size(), 254u);
    EXPECT_EQ(cut.substr(cut.size() - 19), ".sonikor-move-2.mp3");
    EXPECT_EQ(cut.substr(0, 100), std::string(100, 'a'));
    // What remains between the a's and the 19-byte ending is only ż, two bytes apiece, so an odd
    // count would mean half a character.
    EXPECT_EQ((cut.size() - 100 - 19) % 2, 0u) << "a character was cut in two";
}

}  // namespace
}  // namespace sonikor::platform
