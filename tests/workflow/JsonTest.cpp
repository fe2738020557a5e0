#include <gtest/gtest.h>

#include "cli/Json.h"

using sonikor::cli::JsonHex;
using sonikor::cli::JsonString;

TEST(JsonString, EscapesAndKeepsText)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"abc", "\"abc\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nbreak\t", "\"line\\nbreak\\t\""},
        {std::string("\x01", 1), "\"\\u0001\""},
        {"Bez tytułu", "\"Bez tytułu\""},
        {"\xff", "\"\\udcff\""},             // not UTF-8: surrogate escape
        {"a\xc3", "\"a\\udcc3\""},           // cut sequence
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},  // encoded surrogate is not valid UTF-8
        {"\xc0\xaf", "\"\\udcc0\\udcaf\""},   // overlong form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(JsonString(c.in), c.out);
    }
}

TEST(JsonHex, LowercaseHexOfBytes)
{
    EXPECT_EQ(JsonHex(std::string("\xff\xfb\x90\x00", 4)), "\"fffb9000\"");
    EXPECT_EQ(JsonHex(""), "\"\"");
}
