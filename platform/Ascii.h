#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sonikor::platform {

// Helpers for the ASCII-only parts of formats (INI names, locale names, number prefixes), which
// must not depend on the process locale.
constexpr char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The value of a hexadecimal digit, or -1.
constexpr int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of 1 to maxDigits decimal digits (at most 9) and nothing else, or nothing: a sign,
// a blank or a longer number is refused, not cut off.
constexpr std::optional<unsigned> ShortDecimal(std::string_view text, std::size_t maxDigits) noexcept
{
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// The two upper-case hexadecimal digits of a byte: "0A" for a line feed.
inline std::string HexByte(unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0xF]};
}

}  // namespace sonikor::platform
