#pragma once

#include <string>
#include <string_view>

namespace sonikor::cli {

// A line of standard error: the program's name first, so that it is known where it came from.
inline std::string Message(std::string_view text) { return "sonikor-cli: " + std::string(text); }
inline std::string Warning(std::string_view text) { return "sonikor-cli: warning: " + std::string(text); }

}  // namespace sonikor::cli
