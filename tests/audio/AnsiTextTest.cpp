/*
 * Checks the way 8-bit text becomes UTF-8, from the parts up: validating UTF-8, choosing a code
 * page from a locale name, converting from a code page, and AnsiToSystemText, which keeps valid
 * UTF-8 and converts the rest. Expected texts are mostly written as escaped bytes, so they don't
 * depend on the encoding the compiler assumes for the source. The process reads its own code page
 * once, so the tests that need a certain locale run in a child process, while the others name a
 * code page or compute their expectation with AnsiCodePage().
 */
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>
#ifndef _WIN32
#include <iconv.h>
#endif

namespace sonikor::platform {
namespace {

// U+FFFD in UTF-8, the character expected wherever a byte has no conversion.
const std::string Replacement = "\xEF\xBF\xBD";

TEST(IsValidUtf8, AcceptsWellFormedAndRejectsTheRest)
{
    struct Case {
        std::string Bytes;
        bool Valid;
    };
    // The rows sit on the edges of the encoding: F4 8F BF BF is the last code point and F4 90 80
    // 80 the first one past it. The text with a zero byte gives its length, 4 + 1 + 6 = 11,
    // because a plain literal would end at the zero.
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {std::string("zero\0inside", 11), true},
        {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", true},  // Zażółć
        {"\xE2\x82\xAC", true},                        // €
        {"\xF0\x9F\x98\x80", true},                    // U+1F600
        {"\xF4\x8F\xBF\xBF", true},                    // U+10FFFF
        {"\xB9", false},                               // CP1250 ą
        {"\xC5", false},                               // cut off
        {"\xE2\x82", false},                           // cut off
        {"\x80", false},                               // lone continuation
        {"\xC0\x80", false},                           // overlong zero
        {"\xE0\x80\xAF", false},                       // overlong
        {"\xED\xA0\x80", false},                       // surrogate
        {"\xF4\x90\x80\x80", false},                   // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"ok\xFF", false},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the bytes, so a failure names its case readably even when they
        // aren't valid text.
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid);
    }
}

TEST(AnsiCodePageForLocale, MapsEveryLanguageOfTheTable)
{
    struct Case {
        const char* Locale;
        unsigned CodePage;
    };
    // Language alone doesn't always decide. Serbian is 1251 unless the modifier is @latin, with or
    // without a charset before it; "zh" needs a territory, giving 936 for CN but 950 for TW, and
    // alone falls to 1252. "plx_PL" gives 1252, so the language is matched whole and not by its
    // first two letters.
    const Case cases[] = {
        {"cs_CZ.UTF-8", 1250}, {"hr_HR.UTF-8", 1250}, {"hu_HU", 1250}, {"pl_PL.UTF-8", 1250},
        {"ro_RO", 1250}, {"sk_SK", 1250}, {"sl_SI", 1250}, {"sq_AL", 1250}, {"bs_BA", 1250},
        {"sr_RS@latin", 1250}, {"sr@latin", 1250}, {"sr_RS.UTF-8@latin", 1250},
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"be_BY", 1251}, {"bg_BG", 1251}, {"mk_MK", 1251},
        {"sr_RS", 1251}, {"sr_ME.UTF-8", 1251}, {"kk_KZ", 1251}, {"ky_KG", 1251}, {"tt_RU", 1251},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254}, {"az_AZ", 1254},
        {"he_IL", 1255},
        {"ar_EG.UTF-8", 1256}, {"fa_IR", 1256}, {"ur_PK", 1256},
        {"et_EE", 1257}, {"lv_LV", 1257}, {"lt_LT", 1257},
        {"vi_VN", 1258},
        {"th_TH.UTF-8", 874},
        {"ja_JP.UTF-8", 932}, {"ja", 932},
        {"zh_CN.UTF-8", 936}, {"zh_SG", 936},
        {"ko_KR.UTF-8", 949},
        {"zh_TW.UTF-8", 950}, {"zh_HK", 950},
        {"pl", 1250}, {"PL_pl", 1250},
        {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252}, {"fr", 1252}, {"zh", 1252},
        {"C", 1252}, {"C.UTF-8", 1252}, {"POSIX", 1252}, {"", 1252}, {"plx_PL", 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Locale);
        EXPECT_EQ(AnsiCodePageForLocale(c.Locale), c.CodePage);
    }
}

TEST(ConvertCodePageToUtf8, ConvertsACharacterOfEveryCodePage)
{
    struct Case {
        unsigned CodePage;
        std::string Bytes;
        std::string Utf8;
    };
    // The same byte recurs under different code pages so that a mixed-up table shows: E0 is a
    // Hebrew letter in 1255 but "ą" in 1257, which 1250 has at B9. In the rows for 932, 936, 949
    // and 950 two bytes make one character.
    const Case cases[] = {
        {1250, "Za\xBF\xF3\xB3\xE6 \xB9\xEA", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xC4\x85\xC4\x99"},  // Zażółć ąę
        {1251, "\xC0\xFF", "\xD0\x90\xD1\x8F"},                                                    // Ая
        {1252, "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},                                                // €é
        {1253, "\xC1", "\xCE\x91"},                                                                // Α
        {1254, "\xD0", "\xC4\x9E"},                                                                // Ğ
        {1255, "\xE0", "\xD7\x90"},                                                                // א
        {1256, "\xC7", "\xD8\xA7"},                                                                // ا
        {1257, "\xE0", "\xC4\x85"},                                                                // ą
        {1258, "\xC3", "\xC4\x82"},                                                                // Ă
        {874, "\xA1", "\xE0\xB8\x81"},                                                             // ก
        {932, "\x82\xA0", "\xE3\x81\x82"},                                                         // あ
        {936, "\xC4\xE3", "\xE4\xBD\xA0"},                                                         // 你
        {949, "\xB0\xA1", "\xEA\xB0\x80"},                                                         // 가
        {950, "\xA4\xA4", "\xE4\xB8\xAD"},                                                         // 中
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CodePage);
        EXPECT_EQ(ConvertCodePageToUtf8(c.Bytes, c.CodePage), c.Utf8);
    }
}

TEST(ConvertCodePageToUtf8, UnconvertibleBytesBecomeReplacementCharacters)
{
    struct Case {
        unsigned CodePage;
        std::string Bytes;
        std::string Utf8;
    };
    // A bad byte costs one replacement and no neighbour: in the second 932 row, FF lies between
    // two good pairs and both still convert. In 1258 a letter may join the mark after it, so "a"
    // can't be given out until the next byte is known: EC turns it into "á", while 81 has no
    // character and must release the "a" before its own replacement.
    const Case cases[] = {
        {1252, "a\x81z", "a" + Replacement + "z"},        // no character at 0x81
        {1250, "\x83", Replacement},
        {932, "ab\x82", "ab" + Replacement},             // a lead byte cut off by the end
        {932, "\x82\xA0\xFF\x82\xA0", "\xE3\x81\x82" + Replacement + "\xE3\x81\x82"},
        {936, "\xFF", Replacement},
        {1258, "a\x81z", "a" + Replacement + "z"},      // the held-back "a" isn't lost
        {1258, "a\xECz", "\xC3\xA1z"},                   // a + combining acute = á
        {1252, std::string("a\0b", 3), std::string("a\0b", 3)},  // zero bytes stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        EXPECT_EQ(ConvertCodePageToUtf8(c.Bytes, c.CodePage), c.Utf8);
    }
}

TEST(ConvertCodePageToUtf8, EveryByteOfTheSingleByteCodePagesGivesOneCharacter)
{
    // The bytes each code page leaves without a character.
    struct Case {
        unsigned CodePage;
        std::set<unsigned> Undefined;
    };
    const Case cases[] = {
        {1250, {0x81, 0x83, 0x88, 0x90, 0x98}},
        {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
        {1251, {0x98}},
    };
    for (const Case& c : cases) {
        // The counter is wider than a byte, so it can reach 256 and end the loop.
        for (unsigned byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(testing::Message() << c.CodePage << " byte " << byte);
            const std::string in(1, static_cast<char>(byte));
            const std::string out = ConvertCodePageToUtf8(in, c.CodePage);
            EXPECT_TRUE(IsValidUtf8(out));
            if (byte < 0x80) {
                // Below 0x80 these code pages agree with ASCII, and so does UTF-8: the byte passes
                // through unchanged, zero included.
                EXPECT_EQ(out, in);
            } else if (c.Undefined.count(byte)) {
                EXPECT_EQ(out, Replacement);
            } else {
                // UTF-8 needs two bytes or more for a character outside ASCII; 0x80 in 1252, the
                // euro sign, takes three. The replacement is three bytes long too, so size alone
                // wouldn't tell it from a real character.
                EXPECT_GE(out.size(), 2u);
                EXPECT_NE(out, Replacement);
            }
        }
    }
}

#ifndef _WIN32
// The system's converter on a whole text, a byte it can't convert replaced as the program does.
std::string ConvertedBySystem(const char* codePage, const std::string& bytes)
{
    // iconv_open takes the target encoding first, then the source.
    const iconv_t handle = iconv_open("UTF-8", codePage);
    EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1));
    std::string out;
    // iconv wants a pointer to non-const input; it moves the pointer and lowers inLeft, which is
    // how each pass resumes where the last one stopped.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        // Smaller than the converted text of 256 bytes, so a full chunk (E2BIG) is a normal end of
        // a pass and not a bad byte.
        char chunk[64];
        char* outPointer = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = iconv(handle, &in, &inLeft, &outPointer, &outLeft);
        // Appended before the error is looked at: the characters converted ahead of a bad byte are
        // already in the chunk and belong before its replacement.
        out.append(chunk, sizeof chunk - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // On a bad byte iconv leaves the input pointer at it. Stepping over it by hand lets
            // the loop go on; otherwise the next pass would stop at the same byte forever.
            out += Replacement;
            ++in;
            --inLeft;
        }
    }
    iconv_close(handle);
    return out;
}

TEST(ConvertCodePageToUtf8, SingleByteCodePagesGiveWhatTheSystemConverterGives)
{
    // Every byte, alone and in a text: the single-byte code pages are converted by a table.
    std::string everyByte;
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Runs from 0xFF down to 0x00, with the zero byte as part of the text.
        everyByte += static_cast<char>(255 - byte);
    }
    // Pairs the program's number with the name iconv knows. 1255 and 1258 aren't compared here;
    // the tests above convert samples of them.
    const std::pair<unsigned, const char*> pages[] = {
        {874, "CP874"}, {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"},
        {1253, "CP1253"}, {1254, "CP1254"}, {1256, "CP1256"}, {1257, "CP1257"},
    };
    for (const auto& [codePage, name] : pages) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(ConvertCodePageToUtf8(everyByte, codePage), ConvertedBySystem(name, everyByte));
        // Alternating code pages rebuild the table each time.
        EXPECT_EQ(ConvertCodePageToUtf8("\xE9", 1252), "\xC3\xA9");
    }
}
#endif

TEST(ConvertCodePageToUtf8, AnUnknownCodePageIsReadAs1252)
{
    // The converter has no failure result: a number it doesn't know gives what 1252 gives, "é" for
    // E9. Refusing such numbers is left to ParseCodePage.
    EXPECT_EQ(ConvertCodePageToUtf8("\xE9", 12345), "\xC3\xA9");
}

TEST(AnsiToSystemText, KeepsValidUtf8AndConvertsTheRest)
{
    EXPECT_EQ(AnsiToSystemText("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 0), "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
    EXPECT_EQ(AnsiToSystemText(std::string("a\0b", 3), 0), std::string("a\0b", 3));
    // BF can't begin a UTF-8 character, so this text is converted. Code page 0 means the process's
    // own, which depends on where the test runs, so the expectation is computed and not written
    // out.
    EXPECT_EQ(AnsiToSystemText("Za\xBF\xF3\xB3\xE6", 0), ConvertCodePageToUtf8("Za\xBF\xF3\xB3\xE6", AnsiCodePage()));
}

// One text read in two code pages, one after the other and back: each call converts from its own.
TEST(AnsiToSystemText, ConvertsFromTheCodePageItIsGiven)
{
    const std::string bytes = "Za\xBF\xF3\xB3\xE6";
    // The second round begins with 1250 straight after the process's own code page, so anything
    // kept from the previous call would show in one of the results.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(AnsiToSystemText(bytes, 1250), "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");  // Zażółć
        EXPECT_EQ(AnsiToSystemText(bytes, 1251), "Za\xD1\x97\xD1\x83\xD1\x96\xD0\xB6");  // Zaїуіж
        EXPECT_EQ(AnsiToSystemText(bytes, 932), ConvertCodePageToUtf8(bytes, 932));
        EXPECT_EQ(AnsiToSystemText(bytes, 0), ConvertCodePageToUtf8(bytes, AnsiCodePage()));
    }
    // Valid UTF-8 wins even over a code page named by the caller: read as 1251, these bytes would
    // give other letters.
    EXPECT_EQ(AnsiToSystemText("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 1251), "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
}

// The build's list of code pages (cmake/CodePages.cmake), as CMake hands it to this test.
const std::vector<unsigned> ListedCodePages{SONIKOR_CODE_PAGES};

TEST(IsAnsiCodePage, KnowsTheListedCodePagesAndNoOther)
{
    std::vector<unsigned> known;
    for (unsigned codePage = 0; codePage <= 0xFFFF; ++codePage) {
        if (IsAnsiCodePage(codePage)) {
            known.push_back(codePage);
        }
    }
    // The scan collects in ascending order and the vectors are compared element by element, so the
    // build's list must be ascending and without duplicates too.
    EXPECT_EQ(known, ListedCodePages);
}

TEST(ParseCodePage, TakesEachListedCodePageByNumberOrName)
{
    for (const unsigned codePage : ListedCodePages) {
        for (const std::string prefix : {"", "cp", "CP", "windows-", "Windows-"}) {
            SCOPED_TRACE(prefix + std::to_string(codePage));
            EXPECT_EQ(ParseCodePage(prefix + std::to_string(codePage)), codePage);
        }
    }
    // The number must be spelled exactly, with no leading zero, sign or blank, and after one of
    // the accepted prefixes or none. 437 and 65001 are well-formed but not in the list. An empty
    // result is what makes the settings file's StronaKodowa fall back to its default.
    for (const char* refused : {"", "cp", "windows-", "0", "437", "65001", "01250", "+1250", " 1250", "1250 ",
                                "cp 1250", "cp-1250", "win1250", "windows1250", "utf-8"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(ParseCodePage(refused), std::nullopt);
    }
}

#ifndef _WIN32  // the code page comes from the locale variables on POSIX only (GetACP on Windows)
// The code page is read from the environment once per process, so each case runs in a fresh one.
TEST(AnsiCodePageDeathTest, TakesTheFirstNonEmptyOfLcAllLcCtypeAndLang)
{
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // a code page that an earlier test had already made the process read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* LcAll;
        const char* LcCtype;
        const char* Lang;
        unsigned CodePage;
    };
    // nullptr leaves a variable unset and "" sets it empty; both are passed over. "C" isn't empty,
    // so it ends the search with 1252 although the other two name Polish.
    const Case cases[] = {
        {"pl_PL.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", 1250},
        {"", "ru_RU.UTF-8", "ja_JP.UTF-8", 1251},
        {nullptr, "", "ja_JP.UTF-8", 932},
        {nullptr, nullptr, nullptr, 1252},
        {"C", "pl_PL", "pl_PL", 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CodePage);
        // The variables change only in the child, which reports through its exit code: 0 when both
        // calls give the expected code page, the second checking the remembered value.
        EXPECT_EXIT(
            {
                const auto set = [](const char* name, const char* value) {
                    value ? ::setenv(name, value, 1) : ::unsetenv(name);
                };
                set("LC_ALL", c.LcAll);
                set("LC_CTYPE", c.LcCtype);
                set("LANG", c.Lang);
                std::exit(AnsiCodePage() == c.CodePage && AnsiCodePage() == c.CodePage ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
#endif

#ifndef _WIN32  // the code page comes from the locale variables on POSIX only (GetACP on Windows)
TEST(AnsiToSystemTextDeathTest, ConvertsFromTheCodePageOfTheUsersLocale)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each locale gets its own child, since one process couldn't change its code page after the
    // first conversion. LC_ALL is set because it outranks the other variables, whatever the
    // environment holds.
    EXPECT_EXIT(
        {
            ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
            std::exit(AnsiToSystemText("\xB9\xE6", 0) == "\xC4\x85\xC4\x87" ? 0 : 1);  // ąć
        },
        testing::ExitedWithCode(0), "");
    // C0 is never valid UTF-8, so it is converted, and 1252 would make it "À" (C3 80): the
    // expected D0 90 shows that the Russian locale chose 1251.
    EXPECT_EXIT(
        {
            ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
            std::exit(AnsiToSystemText("\xC0", 0) == "\xD0\x90" ? 0 : 1);  // А
        },
        testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace sonikor::platform
