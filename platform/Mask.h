#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonikor::platform {

// Whether name matches mask: "*" any run of characters, "?" one character, without regard to
// case, against the whole (long) name. "*.*" matches every name, with or without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// A mask prepared once for matching many names, with the rules of MatchesMask.
class TMask {
public:
    explicit TMask(std::string_view mask);
    bool Matches(std::string_view name) const;

private:
    std::string text;
    bool everything;
    bool asciiMask;
    bool endingOnly;              // "*" and ASCII without wildcards, as "*.mp3"
    std::vector<char32_t> units;  // the mask folded, for names that aren't ASCII
};

bool IsAscii(std::string_view text);

}  // namespace sonikor::platform
