#pragma once

#include <string>
#include <string_view>

namespace sonikor::platform {

// Text is UTF-8 bytes. Each character gets its simple case mapping from the Unicode tables built
// into the program (not the process locale); bytes that are not valid UTF-8 stay as they are.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
// Equality after LowerCase of both sides.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace sonikor::platform
