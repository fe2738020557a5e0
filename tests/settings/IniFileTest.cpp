/*
 * Checks reading and writing of INI settings against real files in a temporary folder. Most tests
 * are tables: a row gives the file's bytes, the loop writes them, and a fresh TIniFile reads or
 * changes them. Writes are judged by the bytes left in the file, so a changed line ending, comment
 * or blank line shows up as a failure. The remaining tests cover the length limit, two objects
 * sharing a file, refused names and values, an unreadable path and garbage content.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

using namespace std::string_literals;

namespace sonikor {
namespace {

// GoogleTest builds a new fixture for each test, so tests don't share a folder or a settings file.
class IniFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration. Nothing is created at this path until a test writes there.
    std::string path = dir / "Sonikor.ini";

    // Replaces the whole file and reads through a new object, so no state passes from one call to
    // the next. The default "<default>" tells a missing key from one whose value is empty.
    std::string Read(const std::string& content, std::string_view section, std::string_view key,
                     std::string_view defaultValue = "<default>")
    {
        test::WriteFile(path, content);
        return TIniFile(path).ReadString(section, key, defaultValue);
    }
};

struct ReadCase {
    const char* Name;
    // A std::string, not a plain pointer, so that rows with zero bytes keep what follows them;
    // those rows need the s suffix on their literals.
    std::string Content;
    const char* Section;
    const char* Key;
    std::string Expected;
};

TEST_F(IniFileTest, ReadsValuesByThePrivateProfileRules)
{
    // The rows pin down a fixed order of steps: blanks are dropped around the value first, then
    // one pair of matching quotes. That is why "  x  " in quotes keeps its blanks. The first
    // section of a name is the one searched: a key standing only in a second [OPCJE] isn't found.
    const ReadCase cases[] = {
        {"names ignore ASCII case", "[opcje]\nKLUCZ=a\n", "Opcje", "Klucz", "a"},
        {"blanks and tabs dropped", " \t[ Opcje ]\t\n \tKlucz \t=\t a  b \t\n", "Opcje", "Klucz", "a  b"},
        {"double quotes dropped", "[Opcje]\nKlucz=\"  x  \"\n", "Opcje", "Klucz", "  x  "},
        {"single quotes dropped", "[Opcje]\nKlucz='y'\n", "Opcje", "Klucz", "y"},
        {"unmatched quotes kept", "[Opcje]\nKlucz=\"y'\n", "Opcje", "Klucz", "\"y'"},
        {"a lone quote kept", "[Opcje]\nKlucz=\"\n", "Opcje", "Klucz", "\""},
        {"inner quotes kept", "[Opcje]\nKlucz=a \"b\"\n", "Opcje", "Klucz", "a \"b\""},
        {"first duplicate key counts", "[Opcje]\nKlucz=1\nklucz=2\n", "Opcje", "Klucz", "1"},
        {"first duplicate section counts", "[Opcje]\nA=1\n[Inne]\n[OPCJE]\nKlucz=2\n", "Opcje", "Klucz", "<default>"},
        {"missing section", "[Inne]\nKlucz=1\n", "Opcje", "Klucz", "<default>"},
        {"missing key", "[Opcje]\nKatalog=1\n", "Opcje", "Klucz", "<default>"},
        {"empty value is empty", "[Opcje]\nKlucz=\n", "Opcje", "Klucz", ""},
        {"blank value is empty", "[Opcje]\nKlucz=  \t\n", "Opcje", "Klucz", ""},
        {"empty quotes are empty", "[Opcje]\nKlucz=\"\"\n", "Opcje", "Klucz", ""},
        {"equals sign in value", "[Opcje]\nKlucz=a=b\n", "Opcje", "Klucz", "a=b"},
        {"CRLF", "[Opcje]\r\nKlucz=a\r\nRok=1\r\n", "Opcje", "Klucz", "a"},
        {"lone CR", "[Opcje]\rKlucz=a\rRok=1\r", "Opcje", "Klucz", "a"},
        {"byte-order mark", "\xEF\xBB\xBF[Opcje]\nKlucz=a\n", "Opcje", "Klucz", "a"},
        {"no final newline", "[Opcje]\nKlucz=a", "Opcje", "Klucz", "a"},
        {"key before any section", "Klucz=a\n[Opcje]\n", "Opcje", "Klucz", "<default>"},
        {"text after the section's bracket", "[Opcje] stare\nKlucz=a\n", "Opcje", "Klucz", "a"},
        {"comment line", "[Opcje]\n;Klucz=a\n", "Opcje", "Klucz", "<default>"},
        {"line without equals sign", "[Opcje]\nKlucz\n", "Opcje", "Klucz", "<default>"},
        {"zero byte ends the value", "[Opcje]\nKlucz=ab\0cd\n"s, "Opcje", "Klucz", "ab"},
        {"zero byte ends the key", "[Opcje]\nKlu\0cz=a\n"s, "Opcje", "Klucz", "<default>"},
        {"UTF-8 value as bytes", "[Opcje]\nTytul=Bez tytułu\n", "Opcje", "Tytul", "Bez tytułu"},
        // Only ASCII letters are folded; other names must match byte for byte.
        {"non-ASCII names exact", "[ŻÓŁW]\nKlucz=a\n", "żółw", "Klucz", "<default>"},
        {"key of another section", "[Opcje]\n[Inne]\nKlucz=a\n", "Opcje", "Klucz", "<default>"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(c.Content, c.Section, c.Key), c.Expected);
    }
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndCreatesNothing)
{
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Opcje", "Klucz", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("Opcje", "X", 7), 7);
    // Reading must not leave an empty file behind.
    EXPECT_FALSE(test::Exists(path));
}

TEST_F(IniFileTest, LongValueGivesItsFirst2047Bytes)
{
    EXPECT_EQ(Read("[Opcje]\nKlucz=" + std::string(3000, 'a') + "\n", "Opcje", "Klucz"), std::string(2047, 'a'));
    // The limit counts the value without its quotes: the opening quote is gone and 2047 letters
    // remain, although the closing quote lies far beyond them.
    EXPECT_EQ(Read("[Opcje]\nKlucz=\"" + std::string(3000, 'b') + "\"\n", "Opcje", "Klucz"), std::string(2047, 'b'));
    // A character the limit would split is dropped whole: "ł" is two bytes at 2046 and 2047.
    EXPECT_EQ(Read("[Opcje]\nKlucz=" + std::string(2046, 'a') + "łzz\n", "Opcje", "Klucz"), std::string(2046, 'a'));
}

TEST_F(IniFileTest, ACharacterOfAnyLengthAtTheLimitComesBackWholeOrNotAtAll)
{
    // One character of each UTF-8 length, at every place from ending a byte before the limit to
    // beginning at its last byte.
    const std::string characters[] = {"z", "\xC5\x82", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"};  // z, ł, €, 🎵
    // The longest value a read returns, in bytes, not characters.
    constexpr std::size_t Limit = 2047;
    for (const std::string& c : characters) {
        // For the two-byte "ł" the starts are 2044, 2045 and 2046. The first two end at 2046 and
        // 2047 bytes and fit; the third would end at 2048, so the character is dropped.
        for (std::size_t start = Limit - c.size() - 1; start < Limit; ++start) {
            SCOPED_TRACE(std::to_string(c.size()) + "-byte character at " + std::to_string(start));
            const std::string before(start, 'a');
            const std::string value = Read("[Opcje]\nKlucz=" + before + c + "zz\n", "Opcje", "Klucz");
            // If the character fits, the text after it fills what room is left: "ł" at 2044 is
            // followed by one "z" of the two. If it doesn't fit, the value ends before it, and the
            // later "z" isn't pulled forward.
            EXPECT_EQ(value, start + c.size() <= Limit ? (before + c + "zz").substr(0, Limit) : before);
        }
    }
    // A four-byte character at bytes 2044 to 2047 ends one byte past the limit: it goes whole.
    EXPECT_EQ(Read("[Opcje]\nKlucz=" + std::string(2044, 'a') + characters[3] + "\n", "Opcje", "Klucz"),
              std::string(2044, 'a'));
}

struct IntegerCase {
    const char* Text;
    std::int32_t Expected;
};

TEST_F(IniFileTest, ReadsIntegersInDecimalOrHexElseTheDefault)
{
    // No valid row has the value 42, so getting it back shows that the text was refused.
    constexpr std::int32_t def = 42;
    // The whole value must be a number, so "5x" and "1 2" give the default. Leading zeros don't
    // mean octal: "0010" is 10. A sign goes with decimal digits alone. Out-of-range numbers give
    // the default and don't wrap: "$FFFFFFFF" fits 32 bits and is -1, while "$100000000" needs 33
    // and is refused.
    const IntegerCase cases[] = {
        {"0x10", 16}, {"0X1f", 31}, {"$1F", 31}, {"$ff", 255}, {"-20", -20}, {"+7", 7}, {"0010", 10},
        {" 12 ", 12}, {"\"5\"", 5}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        // Hexadecimal takes all 32 bits, as two's complement.
        {"$FFFFFFFF", -1}, {"0x80000000", INT32_MIN}, {"$0000000000FF", 255},
        {"2147483648", def}, {"-2147483649", def}, {"$100000000", def}, {"99999999999999999999", def},
        {"abc", def}, {"", def}, {"0x", def}, {"$", def}, {"-", def}, {"- 5", def}, {"1 2", def},
        {"5x", def}, {"0x1G", def}, {"-0x10", def}, {"-$10", def}, {"1.5", def},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.Text);
        test::WriteFile(path, "[GlowneOkno]\nX1="s + c.Text + "\n");
        EXPECT_EQ(TIniFile(path).ReadInteger("GlowneOkno", "X1", def), c.Expected);
    }
}

struct BoolCase {
    const char* Line;
    bool Default;
    bool Expected;
};

TEST_F(IniFileTest, ReadsBooleansAsIntegers)
{
    // Any number other than 0 is true, including -1. An empty value or a word gives the default,
    // which is why those rows come once with each default. "C=0" leaves B missing altogether.
    const BoolCase cases[] = {
        {"B=", true, true}, {"B=", false, false}, {"B=0", true, false}, {"B=1", false, true},
        {"B=5", false, true}, {"B=-1", false, true}, {"B=$0", true, false}, {"B=tak", false, false},
        {"B=tak", true, true}, {"C=0", true, true},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(c.Line);
        test::WriteFile(path, "[Opcje]\n"s + c.Line + "\n");
        EXPECT_EQ(TIniFile(path).ReadBool("Opcje", "B", c.Default), c.Expected);
    }
}

// After holds the complete file expected, so a row also proves what the write left alone.
struct WriteCase {
    const char* Name;
    std::string Before;  // "<none>": no file
    const char* Section;
    const char* Key;
    std::string Value;
    std::string After;
};

TEST_F(IniFileTest, WritesKeepEveryOtherLineWhereItWas)
{
    // A replaced line keeps the key's spelling but loses its blanks: "  KLUCZ = stare " becomes
    // "KLUCZ=v". In the lone CR row with a blank line, the new line ends in CR LF because "K=v"
    // with a bare CR, set before the LF of the blank line, would read as one line ending and
    // swallow that line.
    const WriteCase cases[] = {
        {"new file", "<none>", "Opcje", "Klucz", "v", "[Opcje]\nKlucz=v\n"},
        {"value replaced in place under the key's spelling", "; uwaga\n[opcje]\n  KLUCZ = stare \nX=1\n", "Opcje",
         "Klucz", "v", "; uwaga\n[opcje]\nKLUCZ=v\nX=1\n"},
        {"new key after the section's last non-blank line", "[Opcje]\nA=1\n\n[Inne]\nB=2\n", "Opcje", "K", "v",
         "[Opcje]\nA=1\nK=v\n\n[Inne]\nB=2\n"},
        {"a comment belongs to its section", "[Opcje]\nA=1\n; koniec\n\n\n[Inne]\n", "Opcje", "K", "v",
         "[Opcje]\nA=1\n; koniec\nK=v\n\n\n[Inne]\n"},
        {"new key under a bare header", "[Opcje]\n[Inne]\n", "opcje", "K", "v", "[Opcje]\nK=v\n[Inne]\n"},
        {"new key at the end without final newline", "[Opcje]\nA=1", "Opcje", "K", "v", "[Opcje]\nA=1\nK=v\n"},
        {"new section at the end", "[Inne]\nB=2\n", "Opcje", "K", "v", "[Inne]\nB=2\n\n[Opcje]\nK=v\n"},
        {"new section after a blank last line", "[Inne]\nB=2\n\n", "Opcje", "K", "v", "[Inne]\nB=2\n\n[Opcje]\nK=v\n"},
        {"new section without final newline", "[Inne]\nB=2", "Opcje", "K", "v", "[Inne]\nB=2\n\n[Opcje]\nK=v\n"},
        {"CRLF kept on a new key", "[Opcje]\r\nA=1\r\n", "Opcje", "K", "v", "[Opcje]\r\nA=1\r\nK=v\r\n"},
        {"CRLF kept in place", "[Opcje]\r\nK=1\r\nA=1\r\n", "Opcje", "K", "v", "[Opcje]\r\nK=v\r\nA=1\r\n"},
        {"CRLF kept on a new section", "[Inne]\r\n", "Opcje", "K", "v", "[Inne]\r\n\r\n[Opcje]\r\nK=v\r\n"},
        {"lone CR kept on a new key", "[Opcje]\rA=1\r[Inne]\r", "Opcje", "K", "v", "[Opcje]\rA=1\rK=v\r[Inne]\r"},
        {"a lone CR never takes the next line's LF", "[Opcje]\rA=1\n\n[Inne]\r", "Opcje", "K", "v",
         "[Opcje]\rA=1\nK=v\r\n\n[Inne]\r"},
        {"byte-order mark kept", "\xEF\xBB\xBF[Opcje]\nK=1\n", "Opcje", "K", "v", "\xEF\xBB\xBF[Opcje]\nK=v\n"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "Opcje", "K", "v", "\xEF\xBB\xBF[Opcje]\nK=v\n"},
        {"first duplicate key written", "[Opcje]\nK=1\nK=2\n", "Opcje", "K", "v", "[Opcje]\nK=v\nK=2\n"},
        {"first duplicate section written", "[Opcje]\nA=1\n[Opcje]\nB=1\n", "Opcje", "K", "v",
         "[Opcje]\nA=1\nK=v\n[Opcje]\nB=1\n"},
        {"unknown and odd lines kept byte for byte", "[Opcje]\n\t X = a b \nno key\n\xFF\xFE\0\x01\n"s, "Opcje", "K", "v",
         "[Opcje]\n\t X = a b \nno key\n\xFF\xFE\0\x01\nK=v\n"s},
        {"empty value", "[Opcje]\nK=1\n", "Opcje", "K", "", "[Opcje]\nK=\n"},
        {"blanks at the ends quoted", "", "Opcje", "K", " x ", "[Opcje]\nK=\" x \"\n"},
        {"wholly quoted value quoted again", "", "Opcje", "K", "'x'", "[Opcje]\nK=\"'x'\"\n"},
        {"inner blanks and quotes as they are", "", "Opcje", "K", "a \"b\" c", "[Opcje]\nK=a \"b\" c\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::remove(path.c_str());
        if (c.Before != "<none>") {
            test::WriteFile(path, c.Before);
        }
        TIniFile ini(path);
        ini.WriteString(c.Section, c.Key, c.Value);
        EXPECT_EQ(test::ReadFile(path), c.After);
        // Reads back through a new object, so the value must come from the disk. This also checks
        // the quoting: " x " is stored in quotes and returns without them.
        EXPECT_EQ(TIniFile(path).ReadString(c.Section, c.Key, "<default>"), c.Value);
    }
}

TEST_F(IniFileTest, KeysWrittenTogetherGiveWhatWritingThemOneByOneGives)
{
    // The starting files differ in what decides where a key goes: no file, no section, no final
    // newline, trailing blank lines, repeated sections, other line endings and keys already there
    // in another order.
    const std::string befores[] = {
        "<none>", "", "[Opcje]\nA=1", "[opcje]\r\n b = 2 \r\n; c\r\n\r\n[Inne]\r\nA=x\r\n",
        "\xEF\xBB\xBF[Inne]\nX=1", "[Opcje]\nC=3\n[Opcje]\nA=9\n", "x\n\n\n", "[Opcje]\nA=1\n   \n\t\n",
        "[Opcje]\rA=1\r[Inne]\r", "[Opcje]\nA=a\nB=\" b \"\nc=\"'c'\"\n", "\n[Opcje]\n\0A=1\n  \0\n",
        "[Opcje]\nc=3\nX=0\nb=2\nA=1", "[Opcje]\nc=3\n\n[Inne]\nA=1\n", "[Opcje]\rA=1\n\n#\n",
    };
    // The last names the first key again: its value counts, at the first one's place.
    const std::vector<TIniFile::TKeyValue> values = {{"A", "a"}, {"B", " b "}, {"c", "'c'"}, {"a", "again"}};
    const std::string together = dir / "together.ini";
    for (const std::string& before : befores) {
        SCOPED_TRACE(before);
        std::remove(path.c_str());
        std::remove(together.c_str());
        if (before != "<none>") {
            test::WriteFile(path, before);
            test::WriteFile(together, before);
        }
        // Produces the reference result by single writes, each building on the file the one before
        // left.
        TIniFile oneByOne(path);
        for (const TIniFile::TKeyValue& value : values) {
            oneByOne.WriteString("Opcje", value.Key, value.Value);
        }
        // Gives all four pairs in one call on an equal copy of the file; the two results must then
        // agree byte for byte.
        TIniFile(together).WriteValues("Opcje", values);
        EXPECT_EQ(test::ReadFile(together), test::ReadFile(path));
    }
}

TEST_F(IniFileTest, WrittenValuesReadBackExactly)
{
    // Many of these would change if written plainly, since reading drops outer blanks and one pair
    // of quotes. ";x" and "[x]" have a special meaning at the start of a line, but here they
    // follow "K=". The row of 2047 letters is the longest value that reads back in full, and the
    // last isn't valid UTF-8.
    const std::string values[] = {
        "", " ", "\t", " lead", "trail\t", "\"", "\"\"", "'a'", "\"a'", "a=b", ";x", "[x]", "Bez tytułu",
        "/mnt/muzyka/ stara ", std::string(2047, 'z'), "\xFF\xFE",
    };
    // One object does all the writing, so each value also has to replace the one before it under
    // the same key.
    TIniFile ini(path);
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ini.WriteString("Opcje", "K", value);
        EXPECT_EQ(TIniFile(path).ReadString("Opcje", "K", "<default>"), value);
    }
}

TEST_F(IniFileTest, IntegersAndBooleansWrittenInDecimal)
{
    TIniFile ini(path);
    ini.WriteInteger("GlowneOkno", "X1", -20);
    // The smallest integer has no positive counterpart in 32 bits, so writing it by negating first
    // would overflow.
    ini.WriteInteger("GlowneOkno", "X2", INT32_MIN);
    ini.WriteBool("Opcje", "TenSam", true);
    ini.WriteBool("Opcje", "Podkatalogi", false);
    // Keys stand in the order they were written, and a blank line is put before the new section.
    EXPECT_EQ(test::ReadFile(path), "[GlowneOkno]\nX1=-20\nX2=-2147483648\n\n[Opcje]\nTenSam=1\nPodkatalogi=0\n");
}

TEST_F(IniFileTest, EachWriteSeesWhatOthersWroteMeanwhile)
{
    TIniFile first(path);
    // Both objects exist before the first write. If a write worked from content held since
    // construction, the second would drop "A=1".
    TIniFile second(path);
    first.WriteString("Opcje", "A", "1");
    second.WriteString("Opcje", "B", "2");
    EXPECT_EQ(test::ReadFile(path), "[Opcje]\nA=1\nB=2\n");
}

// The texts are std::string so that a zero byte can stand inside them.
struct RefusedCase {
    const char* Name;
    std::string Section;
    std::string Key;
    std::string Value;
};

TEST_F(IniFileTest, RefusesWhatWouldInjectLinesAndLeavesTheFile)
{
    // The first row would turn one value into three lines, among them a new header and a key.
    // Names are held to what reading can find again: " K" would come back as "K", "K=X" would end
    // at the equals sign, and ";K" would be a comment.
    const RefusedCase cases[] = {
        {"LF in value", "Opcje", "Katalog", "/a\n[Opcje]\nKlucz=x"},
        {"CR in value", "Opcje", "Katalog", "/a\rb"},
        {"zero byte in value", "Opcje", "Katalog", "/a\0b"s},
        {"LF in key", "Opcje", "K\nX", "v"},
        {"equals sign in key", "Opcje", "K=X", "v"},
        {"zero byte in key", "Opcje", "K\0"s, "v"},
        {"key opening a section", "Opcje", "[K", "v"},
        {"key starting a comment", "Opcje", ";K", "v"},
        {"empty key", "Opcje", "", "v"},
        {"blank key", "Opcje", " ", "v"},
        {"blanks around the key", "Opcje", " K", "v"},
        {"bracket in section", "Op]cje", "K", "v"},
        {"LF in section", "Op\ncje", "K", "v"},
        {"empty section", "", "K", "v"},
        {"blanks around the section", "Opcje\t", "K", "v"},
    };
    const std::string before = "[Opcje]\r\nKatalog=/stary\r\n";
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Runs each row with and without a file, because a refused write must not create one
        // either.
        for (const bool exists : {true, false}) {
            std::remove(path.c_str());
            if (exists) {
                test::WriteFile(path, before);
            }
            TIniFile ini(path);
            try {
                ini.WriteString(c.Section, c.Key, c.Value);
                // Reached when nothing was thrown. The failure doesn't end the test, so the checks
                // of the file below still run.
                ADD_FAILURE() << "written";
            } catch (const EIniFileException& e) {
                // The message names the path and doesn't repeat the refused text.
                EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
            }
            EXPECT_EQ(test::Exists(path), exists);
            if (exists) {
                EXPECT_EQ(test::ReadFile(path), before);
            }
        }
    }
}

TEST_F(IniFileTest, FileThatCantBeReadIsNeverReplaced)
{
    // A folder in the settings file's place: readable as nothing, never written over.
    test::WriteFile(path + "/inside", "x");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Opcje", "K", "d"), "d");
    // A path that can't be read must not be taken for a missing file, which a write would simply
    // create.
    EXPECT_THROW(ini.WriteString("Opcje", "K", "v"), EIniFileException);
    EXPECT_EQ(test::ReadFile(path + "/inside"), "x");
}

TEST_F(IniFileTest, GarbageNeverCrashesAndGivesDefaults)
{
    std::string random;
    std::uint32_t state = 12345;
    for (int i = 0; i < 1 << 16; ++i) {
        // A generator with a fixed start gives the same bytes on each run, so a failure can be
        // repeated. The unsigned arithmetic wraps at 32 bits by definition.
        state = state * 1103515245u + 12345u;
        // Takes the top eight bits, because the low bits of such a generator repeat after short
        // periods.
        random.push_back(static_cast<char>(state >> 24));
    }
    // None of the contents holds the keys asked for below, so both reads must give their defaults.
    // The unclosed "[Opcje" and the 10 MB lines test the parser's bounds as well.
    const struct {
        const char* Name;
        std::string Content;
    } cases[] = {
        {"random bytes", random},
        {"10 MB line", std::string(10 * 1024 * 1024, 'k')},
        {"10 MB key line", "[Opcje]\nX" + std::string(10 * 1024 * 1024, ' ') + "=x"},
        {"zero bytes", std::string(4096, '\0')},
        {"brackets and equals", "[[[]]]\n===\n[\n]\n=\n[Opcje\n"},
        {"mixed line endings", "[Inne]\r\nA=1\n\rB=2\r\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteFile(path, c.Content);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Opcje", "Klucz", "d"), "d");
        EXPECT_EQ(ini.ReadInteger("GlowneOkno", "X1", 3), 3);
        // What the garbage holds is kept when a key is added.
        ini.WriteString("Opcje", "Rok", "1999");
        std::string after;
        bool exists = false;
        // Stops the test if the file can't be read, since the comparison below would then say
        // nothing.
        ASSERT_TRUE(platform::ReadWholeFile(path, after, exists));
        // The new key lands at the end in all these rows, so the old content must remain as an
        // unchanged beginning. A line break may follow it where the last line had none.
        EXPECT_EQ(after.substr(0, c.Content.size()), c.Content);
        EXPECT_EQ(TIniFile(path).ReadString("Opcje", "Rok", "d"), "1999");
    }
}

}  // namespace
}  // namespace sonikor
