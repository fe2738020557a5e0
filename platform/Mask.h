#pragma once

#include <string_view>

namespace sonikor::platform {

bool IsAscii(std::string_view text);

}  // namespace sonikor::platform
