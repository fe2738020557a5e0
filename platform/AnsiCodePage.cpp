#include "platform/AnsiText.h"
#include "platform/Ascii.h"
#include "platform/KnownCodePages.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

// What is the same on every system: the code page of a locale, and when text is already UTF-8.
namespace sonikor::platform {
namespace {

constexpr unsigned DefaultCodePage = 1252;

struct LanguageCodePage {
    std::string_view Language;
    unsigned CodePage;
};

// The ANSI code page Windows gives a user of each language; Serbian and Chinese depend on the
// script or region and are decided in AnsiCodePageForLocale.
constexpr std::array<LanguageCodePage, 31> LanguageCodePages{{
    {"cs", 1250}, {"hr", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"sk", 1250},
    {"sl", 1250}, {"sq", 1250}, {"bs", 1250},
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251}, {"kk", 1251},
    {"ky", 1251}, {"tt", 1251},
    {"el", 1253},
    {"tr", 1254}, {"az", 1254},
    {"he", 1255},
    {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
    {"et", 1257}, {"lv", 1257}, {"lt", 1257},
    {"vi", 1258},
    {"th", 874},
    {"ja", 932},
    {"ko", 949},
}};

constexpr bool IsKnown(unsigned codePage) noexcept
{
    return std::find(KnownCodePages.begin(), KnownCodePages.end(), codePage) != KnownCodePages.end();
}

// A locale never leads to a code page that the conversion refuses when it is named.
static_assert(IsKnown(DefaultCodePage) && IsKnown(936) && IsKnown(950) &&
              std::all_of(LanguageCodePages.begin(), LanguageCodePages.end(),
                          [](const LanguageCodePage& entry) { return IsKnown(entry.CodePage); }));

}  // namespace

bool IsValidUtf8(std::string_view bytes) noexcept
{
    for (std::size_t i = 0; i < bytes.size();) {
        // Most tag text is ASCII: pass over it without decoding.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8(bytes, i);
        if (!c.Valid) {
            return false;
        }
        i += c.Length;
    }
    return true;
}

unsigned AnsiCodePageForLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    const std::size_t languageEnd = locale.find_first_of("_.@");
    const std::string_view language = locale.substr(0, languageEnd);
    std::string_view territory;
    if (languageEnd != std::string_view::npos && locale[languageEnd] == '_') {
        const std::string_view rest = locale.substr(languageEnd + 1);
        territory = rest.substr(0, rest.find_first_of(".@"));
    }
    std::string_view modifier;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
    }

    if (EqualsAsciiIgnoreCase(language, "sr")) {
        return EqualsAsciiIgnoreCase(modifier, "latin") ? 1250 : 1251;
    }
    if (EqualsAsciiIgnoreCase(language, "zh")) {
        for (std::string_view region : {"CN", "SG"}) {
            if (EqualsAsciiIgnoreCase(territory, region)) {
                return 936;
            }
        }
        for (std::string_view region : {"TW", "HK"}) {
            if (EqualsAsciiIgnoreCase(territory, region)) {
                return 950;
            }
        }
        return DefaultCodePage;
    }
    for (const LanguageCodePage& entry : LanguageCodePages) {
        if (EqualsAsciiIgnoreCase(language, entry.Language)) {
            return entry.CodePage;
        }
    }
    return DefaultCodePage;
}

bool IsAnsiCodePage(unsigned codePage) noexcept { return IsKnown(codePage); }

std::optional<unsigned> ParseCodePage(std::string_view text)
{
    for (const std::string_view prefix : {"windows-", "cp"}) {
        if (text.size() > prefix.size() && EqualsAsciiIgnoreCase(text.substr(0, prefix.size()), prefix)) {
            text.remove_prefix(prefix.size());
            break;
        }
    }
    // No code page has more than four digits.
    const auto value = ShortDecimal(text, 4);
    if (!value || !IsKnown(*value)) {
        return std::nullopt;
    }
    return value;
}

std::string AnsiToSystemText(std::string_view bytes, unsigned codePage)
{
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return ConvertCodePageToUtf8(bytes, codePage != 0 ? codePage : AnsiCodePage());
}

}  // namespace sonikor::platform
