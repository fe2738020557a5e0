#include <gtest/gtest.h>

#include <string>

#include "platform/Mask.h"

namespace sonikor::platform {
namespace {

struct MaskCase {
    const char* Name;
    const char* Mask;
    bool Matches;
};

const MaskCase MaskCases[] = {
    {"a.mp3", "*.mp3", true},
    {"Live.MP3", "*.mp3", true},
    {".mp3", "*.mp3", true},
    {"a.mp3x", "*.mp3", false},  // no short-name matches
    {"a.mp3.bak", "*.mp3", false},
    {"mp3", "*.mp3", false},
    {"a.mp3.mp3", "*.mp3", true},
    {"README", "*.*", true},     // with or without a dot
    {"a.b.c", "*.*", true},
    {"anything", "*", true},
    {"ŻÓŁW.MP3", "żółw.mp3", true},
    {"ÉTÉ.mp3", "été.*", true},
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"aŁc", "a?c", true},        // "?" is one character, not one byte
    {"a\xFF" "c", "a?c", true},  // an invalid byte counts as one character
    {"\xFF.mp3", "\xFE.mp3", false},
    {"\xFF.mp3", "\xFF.MP3", true},
    {"abcabd", "*abd", true},    // "*" gives back what it took
    {"abcab", "*abd", false},
    {"x", "", false},
    {"a-b-c-d", "*-*-*-?", true},
    {"a-b-c-", "*-*-*-?", false},
    {"Łąka.MP3", "*.mp3", true},
    {"Łąka.mp3ł", "*.mp3", false},
    {"a.\xE2\x84\xAA", "*.k", true},  // the Kelvin sign is a "K" in any other case
    {"\xFF", "*\xFF", true},
    {"**a", "**", true},         // a "*" of the name is no plain match for a "*" of the mask
    {"**\xC5\x82", "**", true},  // the same where the name is not ASCII
    {"*a", "*?", true},
    {"a*b", "a\\*b", false},     // no escapes: "\\" is a character like any other
    // The ends of the alphabet: only A-Z and a-z fold, not the characters beside them.
    {"Z", "z", true},
    {"a", "A", true},
    {"@", "`", false},
    {"[", "{", false},
    {"`", "@", false},
    {"a.MP[", "*.mp{", false},
    {"\xC5\x81Z", "\xC5\x82z", true},   // "ŁZ" ~ "łz" through the folding of any character
    {"\xC5\x81@", "\xC5\x82`", false},
};

TEST(Mask, MatchesTheWholeNameWithoutRegardToCase)
{
    for (const MaskCase& c : MaskCases) {
        SCOPED_TRACE(std::string(c.Name) + " ~ " + c.Mask);
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches);
    }
}

TEST(Mask, ACompiledMaskGivesTheSameAnswerForEveryNameItMeets)
{
    for (const MaskCase& c : MaskCases) {
        SCOPED_TRACE(std::string(c.Name) + " ~ " + c.Mask);
        const TMask mask(c.Mask);
        mask.Matches("ŻÓŁW.MP3");  // a name before leaves nothing behind
        EXPECT_EQ(mask.Matches(c.Name), c.Matches);
        EXPECT_EQ(mask.Matches(c.Name), c.Matches);
    }
}

}  // namespace
}  // namespace sonikor::platform
