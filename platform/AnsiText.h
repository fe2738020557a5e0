#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonikor::platform {

// 8-bit tag text was written in the ANSI code page of the tagging user's system. It becomes
// system text (UTF-8): a value that is already valid UTF-8 stays as it is; any other is converted
// from codePage, or with 0 from the code page of the user's locale (AnsiCodePage). A byte that
// can't be converted becomes U+FFFD. Each run passes the code page it reads in, so runs with
// different ones may read side by side.
std::string AnsiToSystemText(std::string_view bytes, unsigned codePage);
// Whether codePage is one of the ANSI code pages the conversion knows (cmake/CodePages.cmake
// lists them).
bool IsAnsiCodePage(unsigned codePage) noexcept;
// "1250", "cp1250", "CP1250" or "windows-1250", for a code page the conversion knows.
std::optional<unsigned> ParseCodePage(std::string_view text);

// The ANSI code page for a locale name such as "pl_PL.UTF-8", "sr_RS@latin" or "zh_TW".
unsigned AnsiCodePageForLocale(std::string_view locale);
// The code page from the first non-empty of LC_ALL, LC_CTYPE and LANG (read once).
unsigned AnsiCodePage();
// Converts bytes in the given code page to UTF-8 (iconv), U+FFFD for what can't be converted.
std::string ConvertCodePageToUtf8(std::string_view bytes, unsigned codePage);

bool IsValidUtf8(std::string_view bytes) noexcept;

}  // namespace sonikor::platform
