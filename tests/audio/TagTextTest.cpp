/*
 * Checks three text helpers with tables of cases: trimming by byte value, decoding UTF-16 to
 * UTF-8, and replacing invalid UTF-8. A row holds input bytes and the exact output, and a loop
 * runs the rows under a trace so that a failure names its row. For UTF-16 the count of bytes used
 * is checked with the text, as it tells where the text ended. The tests share no state.
 */
#include "audio/TagText.h"

#include <gtest/gtest.h>

#include "tests/audio/AudioBytes.h"

namespace sonikor {
namespace {

using test::Bytes;

// Both functions go by byte value: 0xA0, a no-break space in Latin-1, stays, while a zero byte is
// cut at an end but kept between letters.
TEST(TagText, TrimsBytesOf0x20AndLessOnly)
{
    struct Case {
        std::string Text;
        std::string Trimmed;
        std::string TrimmedEnd;
    };
    const Case cases[] = {
        {"", "", ""},
        {"  ab  ", "ab", "  ab"},
        {Bytes({0, 1, 'a', 0, 'b', 0x1F, 0x20, 0}), Bytes({'a', 0, 'b'}), Bytes({0, 1, 'a', 0, 'b'})},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        {Bytes({0x20, 0, 0x20}), "", ""},
        {"\x21", "\x21", "\x21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        EXPECT_EQ(Trim(c.Text), c.Trimmed);
        EXPECT_EQ(TrimEnd(c.Text), c.TrimmedEnd);
    }
}

TEST(DecodeUtf16, DecodesWithOrWithoutByteOrderMark)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Utf8;
        // Bytes consumed, counting the mark, the zero unit that ended the text and an odd last
        // byte. In "stops at the zero unit" that is 2 + 2 + 2 = 6, and the 'b' after it isn't
        // counted.
        std::size_t Used;
    };
    const std::string ae = "\xC4\x85\xC4\x99";  // ąę
    const Case cases[] = {
        {"little-endian mark", Bytes({0xFF, 0xFE}) + test::Utf16Le("Ab" + ae), "Ab" + ae, 10},
        {"big-endian mark", Bytes({0xFE, 0xFF}) + test::Utf16Be("Ab" + ae), "Ab" + ae, 10},
        {"no mark is little-endian", test::Utf16Le("Ab"), "Ab", 4},
        {"stops at the zero unit", Bytes({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}), "a", 6},
        {"a zero byte that is half a unit doesn't stop", Bytes({0x00, 0x01, 'a', 0}), "\xC4\x80" "a", 4},
        {"odd last byte dropped", Bytes({'a', 0, 'b'}), "a", 3},
        {"surrogate pair", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80", 6},
        {"lone high surrogate at the end", Bytes({0x3D, 0xD8}), "\xEF\xBF\xBD", 2},
        {"high surrogate before a letter", Bytes({0x3D, 0xD8, 'a', 0}), "\xEF\xBF\xBD" "a", 4},
        {"lone low surrogate", Bytes({0x00, 0xDE, 'a', 0}), "\xEF\xBF\xBD" "a", 4},
        {"high surrogate before the zero unit", Bytes({0x3D, 0xD8, 0, 0, 'x', 0}), "\xEF\xBF\xBD", 4},
        // Three bytes a unit, the most the text takes: it fills exactly the room made for it.
        {"two lone high surrogates", Bytes({0x3D, 0xD8, 0x3D, 0xD8}), "\xEF\xBF\xBD\xEF\xBF\xBD", 4},
        {"three-byte characters only", Bytes({0xAC, 0x20, 0xAC, 0x20, 0x3D}), "\xE2\x82\xAC\xE2\x82\xAC", 5},
        {"only a mark", Bytes({0xFE, 0xFF}), "", 2},
        {"empty", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // No case expects 99, so a call that leaves the count unwritten fails.
        std::size_t used = 99;
        EXPECT_EQ(DecodeUtf16(AsBytes(c.Bytes), &used), c.Utf8);
        EXPECT_EQ(used, c.Used);
    }
}

TEST(DecodeUtf16, UnmarkedTextInTheOrderAsked)
{
    const std::string be = test::Utf16Be("Ab");
    EXPECT_EQ(DecodeUtf16(AsBytes(be), nullptr, Utf16Order::BigEndian), "Ab");
    // With no order given, the bytes 00 41 00 62 are taken low byte first.
    EXPECT_EQ(DecodeUtf16(AsBytes(be)), "\xE4\x84\x80\xE6\x88\x80");  // U+4100 U+6200
    // A mark still rules.
    EXPECT_EQ(DecodeUtf16(AsBytes(Bytes({0xFF, 0xFE}) + test::Utf16Le("Ab")), nullptr, Utf16Order::BigEndian), "Ab");
}

// Each bad byte here gets a U+FFFD of its own, so C0 AF becomes two. A zero byte is valid and
// passes through.
TEST(RepairUtf8, KeepsValidTextAndReplacesWhatIsNot)
{
    struct Case {
        std::string Text;
        std::string Repaired;
    };
    const Case cases[] = {
        {"Za\xC5\xBC\xC3\xB3", "Za\xC5\xBC\xC3\xB3"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC5", "\xEF\xBF\xBD"},                                 // cut short at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong
        {Bytes({'a', 0, 'b'}), Bytes({'a', 0, 'b'})},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        EXPECT_EQ(RepairUtf8(c.Text), c.Repaired);
    }
}

}  // namespace
}  // namespace sonikor
