/*
 * Converts between UTF-8 and code points one character at a time, and maps letter case through
 * range tables, with ASCII answered before any table search. Malformed input is reported as a
 * single invalid byte, so a caller that steps by Length always advances.
 */
#include "platform/Utf8.h"

#include <algorithm>

#include "platform/CaseTable.h"

namespace sonikor::platform {
namespace {

// Relies on the table being sorted by First with no overlaps: upper_bound finds the first range
// starting after code, so only the one before it can hold code.
char32_t MapCase(std::span<const CaseRange> table, char32_t code) noexcept
{
    const auto range = std::upper_bound(table.begin(), table.end(), code,
                                        [](char32_t c, const CaseRange& r) { return c < r.First; });
    if (range == table.begin()) {
        return code;
    }
    const CaseRange& r = *(range - 1);
    // Stride picks out every nth code: in a range from 0x100 with Stride 2, 0x102 is mapped and
    // 0x101 is left alone.
    if (code > r.Last || (code - r.First) % r.Stride != 0) {
        return code;
    }
    return static_cast<char32_t>(static_cast<std::int64_t>(code) + r.Delta);
}

}  // namespace

// pos must be less than text.size(), as the lead byte is read unchecked.
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) noexcept
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only codes beyond
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() - pos < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0u) != 0x80u) {
            return {};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    // The minimum catches overlong forms that the lead byte lets through: E0 80 AF decodes to
    // 0x2F, below 0x800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length, true};
}

char* WriteUtf8(char* out, char32_t code) noexcept
{
    // The limits match the minimums in DecodeUtf8, so each code gets its shortest form.
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t code)
{
    // One append of the whole sequence instead of a capacity check per byte.
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(WriteUtf8(bytes, code) - bytes));
}

char32_t SimpleLowerCase(char32_t code) noexcept
{
    if (code < 0x80) {
        return code >= 'A' && code <= 'Z' ? code + 32 : code;
    }
    return MapCase(LowerCaseRanges, code);
}

char32_t SimpleUpperCase(char32_t code) noexcept
{
    if (code < 0x80) {
        return code >= 'a' && code <= 'z' ? code - 32 : code;
    }
    return MapCase(UpperCaseRanges, code);
}

}  // namespace sonikor::platform
