#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sonikor {

// How a character beyond ASCII is spelt in ASCII, for a target that takes nothing else (a FAT
// stick mounted through fusefat), by a table of ours so that the name never depends on the
// locale: a letter with diacritics as its base letter ("ó" -> "o", "ł" -> "l"), a ligature or the
// sharp s as its letters ("æ" -> "ae", "ß" -> "ss"), typographic apostrophes, dashes and the
// no-break space as theirs, a combining mark as nothing. Nothing for a character without one.
std::optional<std::string_view> AsciiSpelling(char32_t code) noexcept;

// text with every character beyond ASCII spelt so, and "_" for each that has no spelling (and for
// each byte that is not UTF-8).
std::string AsciiSpelt(std::string_view text);

// The table (workflow/AsciiSpellingTable.cpp, made by tools/gen-ascii-table.py).
struct TAsciiSpelling {
    char32_t Code;
    const char* Spelling;
};
extern const TAsciiSpelling AsciiSpellings[];
extern const std::size_t AsciiSpellingCount;

}  // namespace sonikor
