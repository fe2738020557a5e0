#include <gtest/gtest.h>

#include "platform/Text.h"

namespace sonikor::platform {
namespace {

struct CaseCase {
    const char* Text;
    const char* Lower;
    const char* Upper;
};

const CaseCase CaseCases[] = {
    {"", "", ""},
    {"Live - Track 01.MP3", "live - track 01.mp3", "LIVE - TRACK 01.MP3"},
    {"ĄĆĘŁŃÓŚŹŻ", "ąćęłńóśźż", "ĄĆĘŁŃÓŚŹŻ"},
    {"Zażółć gęślą jaźń", "zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
    {"ΑΒΓΔ ΣΊΣΥΦΟΣ", "αβγδ σίσυφοσ", "ΑΒΓΔ ΣΊΣΥΦΟΣ"},  // simple mapping: no final-sigma rule
    {"Кино ЁЖИК", "кино ёжик", "КИНО ЁЖИК"},
    {"Straße", "straße", "STRAßE"},           // ß has no one-character upper case
    {"İ", "i", "İ"},                           // simple lower case of dotted capital I
    {"\xE2\x84\xAA", "k", "\xE2\x84\xAA"},     // Kelvin sign: three bytes become one
    {"ᾀ", "ᾀ", "ᾈ"},                           // simple upper case is the title-case letter
    {"\xFF" "A\xC3" "B\xC0\xAF" "C\xED\xA0\x80" "D\xE2\x82", "\xFF" "a\xC3" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE2\x82",
     "\xFF" "A\xC3" "B\xC0\xAF" "C\xED\xA0\x80" "D\xE2\x82"},  // stray, cut, overlong, surrogate bytes kept
    {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},  // Deseret: four-byte letters
};

#ifndef _WIN32  // the built-in tables; Windows lower-cases through the system (LCMapStringEx), which maps some characters otherwise
TEST(Text, MapsEachCharacterBySimpleCaseMapping)
{
    for (const CaseCase& c : CaseCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(LowerCase(c.Text), c.Lower);
        EXPECT_EQ(UpperCase(c.Text), c.Upper);
    }
}
#endif

TEST(Text, EveryAsciiByteMapsOnlyItsLetters)
{
    for (int b = 0; b < 0x80; ++b) {
        const std::string text(1, static_cast<char>(b));
        const bool upper = b >= 'A' && b <= 'Z';
        const bool lower = b >= 'a' && b <= 'z';
        EXPECT_EQ(LowerCase(text), std::string(1, static_cast<char>(upper ? b + 32 : b))) << b;
        EXPECT_EQ(UpperCase(text), std::string(1, static_cast<char>(lower ? b - 32 : b))) << b;
    }
}

#ifndef _WIN32  // the built-in tables; Windows lower-cases through the system (LCMapStringEx), which maps some characters otherwise
TEST(Text, ComparesWithoutRegardToCase)
{
    EXPECT_TRUE(EqualsIgnoreCase("C:\\Muzyka\\ŻÓŁW.mp3", "c:\\muzyka\\żółw.MP3"));
    EXPECT_TRUE(EqualsIgnoreCase("\xFF" "A", "\xFF" "a"));
    EXPECT_FALSE(EqualsIgnoreCase("\xFF", "\xFE"));
    EXPECT_FALSE(EqualsIgnoreCase("a.mp3", "a.mp3x"));
    EXPECT_FALSE(EqualsIgnoreCase("l", "ł"));
}
#endif

}  // namespace
}  // namespace sonikor::platform
