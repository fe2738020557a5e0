#pragma once

#include <string>
#include <string_view>

#include "cli/Translation.h"

namespace sonikor::cli {

// The companion's name: first on each of its lines of standard error, and in the journals.
inline constexpr const char* ProgramName = "sonikor-cli";

// A line of standard error: the program's name first, so that it is known where it came from.
inline std::string Message(std::string_view text) { return ProgramName + (": " + std::string(text)); }
inline std::string Warning(std::string_view text) { return ProgramName + (": " + Fill(Tr("warning: {1}"), text)); }

}  // namespace sonikor::cli
