#pragma once

#include <string_view>
#include <vector>

namespace sonikor::platform {

bool IsAscii(std::string_view text);

// A mask prepared once for matching many names, with the rules of MatchesMask (FileSystem.h).
// It keeps a view of the mask text, which must outlive it.
class CompiledMask {
public:
    explicit CompiledMask(std::string_view mask);
    bool Matches(std::string_view name);

private:
    std::string_view text;
    bool everything;
    bool asciiMask;
    std::vector<char32_t> units;
    std::vector<char32_t> nameUnits;  // reused for every name
};

}  // namespace sonikor::platform
