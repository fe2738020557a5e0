#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonikor::cli {

// A path as the text output shows it: as it is, unless it holds a character a terminal would act
// on or can't show (a control character, C1 controls included, or a byte that isn't UTF-8). Such
// a path is quoted as a shell reads it back, the way `ls` quotes names: printable runs in single
// quotes, the others as $'\n', $'\033' ('Ctl - line1'$'\n''line2.mp3').
std::string ShownPath(std::string_view path);
// The same, appended to out.
void AppendShownPath(std::string& out, std::string_view path);

// A reader's field of a fixed size (a brand, a codec's name, a VBR header's signature) as text.
template <std::size_t N>
std::string_view View(const std::array<char, N>& chars)
{
    return {chars.data(), chars.size()};
}
template <std::size_t N>
std::string_view View(const std::array<std::uint8_t, N>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace sonikor::cli
