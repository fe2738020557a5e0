#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sonikor::platform {

// The character at text[pos] and the number of bytes it takes. A byte that doesn't begin a valid
// UTF-8 sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short) is
// reported as Valid = false with Length 1, so callers can keep it as it is.
struct Utf8Char {
    char32_t Code = 0;
    std::size_t Length = 1;
    bool Valid = false;
};
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) noexcept;
void AppendUtf8(std::string& out, char32_t code);
// Writes the one to four bytes of code at out, which has room for four; gives the end.
char* WriteUtf8(char* out, char32_t code) noexcept;

// The simple case mappings of one character (unchanged when it has none).
char32_t SimpleLowerCase(char32_t code) noexcept;
char32_t SimpleUpperCase(char32_t code) noexcept;

}  // namespace sonikor::platform
