#pragma once

#include <string>
#include <string_view>

namespace sonikor::cli {

// A JSON string literal of UTF-8 text; a byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte ("\udcXX"), so odd bytes of a path survive the trip.
std::string JsonString(std::string_view text);
// Lowercase hex of the bytes, as a JSON string.
std::string JsonHex(std::string_view bytes);
inline const char* JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace sonikor::cli
