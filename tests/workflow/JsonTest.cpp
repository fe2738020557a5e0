/*
 * Checks the writing of JSON strings and flat objects and the strict reading back of one object.
 * Bytes that are not valid UTF-8 are written as lone low surrogates, 0xDC00 plus the byte, so any
 * byte string comes back unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "workflow/Json.h"

namespace sonikor {
namespace {

TEST(JsonString, EscapesAndKeepsText)
{
    // An invalid sequence is escaped byte by byte: the three bytes ED A0 80 give three escapes,
    // not one.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"abc", "\"abc\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nbreak\t", "\"line\\nbreak\\t\""},
        {std::string("\x01", 1), "\"\\u0001\""},
        {"\x1b[31m\x7f", "\"\\u001b[31m\\u007f\""},  // no control character raw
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
    // The length is passed because the last byte is zero; without it the string would end after
    // 0x90.
    EXPECT_EQ(JsonHex(std::string("\xff\xfb\x90\x00", 4)), "\"fffb9000\"");
    EXPECT_EQ(JsonHex(""), "\"\"");
}

TEST(ParseFlatJsonObject, ReadsBackWhatIsWritten)
{
    const std::string odd = "odd \xff\xc3 name\n\"quoted\" \\ \x01 Łódź \xf0\x9f\x8e\xb5";
    std::string line;
    TJsonObject(line)
        .Text("Path", odd)
        .Number("Negative", std::numeric_limits<std::int64_t>::min())
        .Unsigned("Inode", std::numeric_limits<std::uint64_t>::max())
        .Bool("Moved", true)
        .Raw("Nothing", "null")
        .End();
    const auto object = ParseFlatJsonObject(line);
    ASSERT_TRUE(object) << line;
    EXPECT_EQ(object->at("Path").Type, TJsonValue::Kind::String);
    EXPECT_EQ(object->at("Path").Text, odd);
    // The two extremes need different fields: the smallest signed value is read from Number, the
    // largest unsigned one from Unsigned.
    EXPECT_EQ(object->at("Negative").Number, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(object->at("Inode").Unsigned, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(object->at("Moved").Bool);
    EXPECT_EQ(object->at("Nothing").Type, TJsonValue::Kind::Null);

    // The surrogate pair joins into one four-byte character, the escaped slash becomes a plain
    // one, and blanks between the parts are skipped.
    const auto other = ParseFlatJsonObject(" { \"a\" : \"\\ud83c\\udfb5\\/\" , \"b\":-0 } ");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->at("a").Text, "\xf0\x9f\x8e\xb5/");
    EXPECT_TRUE(ParseFlatJsonObject("{}"));
}

TEST(ParseFlatJsonObject, RefusesWhatIsNotOneFlatObject)
{
    for (const char* line : {
             "",
             "{\"From\": \"a\", \"To\": \"b",  // cut off by a crash
             "{\"a\": 1} trailing",
             "{\"a\": {\"b\": 1}}",
             "{\"a\": [1]}",
             "{\"a\": 1.5}",
             "{\"a\": 18446744073709551616}",
             "{\"a\": -9223372036854775809}",
             "{\"a\": \"\\x\"}",
             "{\"a\": \"\\ud800\"}",
             "{\"a\": \"\\udc00\"}",
             "{\"a\": \"raw\ttab\"}",
             "{\"a\" 1}",
             "{\"a\": 1,}",
         }) {
        EXPECT_FALSE(ParseFlatJsonObject(line)) << line;
    }
}

}  // namespace
}  // namespace sonikor
