/*
 * Turns UTF-8 text into ASCII by copying bytes below 0x80 as they are and decoding the rest one
 * character at a time for a table look-up.
 */
#include "workflow/AsciiSpelling.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace sonikor {

std::optional<std::string_view> AsciiSpelling(char32_t code) noexcept
{
    const TAsciiSpelling* end = AsciiSpellings + AsciiSpellingCount;
    // The binary search relies on the table being sorted by ascending Code.
    const TAsciiSpelling* found =
        std::lower_bound(AsciiSpellings, end, code, [](const TAsciiSpelling& entry, char32_t c) { return entry.Code < c; });
    if (found == end || found->Code != code) {
        return std::nullopt;
    }
    return std::string_view(found->Spelling);
}

std::string AsciiSpelt(std::string_view text)
{
    std::string spelt;
    spelt.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            spelt += text[at++];
            continue;
        }
        const platform::Utf8Char c = platform::DecodeUtf8(text, at);
        const auto spelling = c.Valid ? AsciiSpelling(c.Code) : std::nullopt;
        // An empty spelling still counts as found, so a combining mark adds nothing instead of
        // "_".
        spelt += spelling ? *spelling : std::string_view("_");
        at += c.Length;
    }
    return spelt;
}

}  // namespace sonikor
