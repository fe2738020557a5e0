#include "platform/Mask.h"

#include <algorithm>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace sonikor::platform {
namespace {

// A name or mask as a sequence of characters compared without regard to case: each valid UTF-8
// character by its simple lower case, each byte of an invalid sequence as a value of its own
// above the Unicode range, so it matches only itself (or "?").
constexpr char32_t AnyRun = 0xFFFFFFFF;
constexpr char32_t AnyOne = 0xFFFFFFFE;
constexpr char32_t InvalidByteBase = 0x110000;

void Fold(std::string_view text, bool isMask, std::vector<char32_t>& out)
{
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        if (!c.Valid) {
            out.push_back(InvalidByteBase + static_cast<unsigned char>(text[pos]));
        } else if (isMask && c.Code == '*') {
            out.push_back(AnyRun);
        } else if (isMask && c.Code == '?') {
            out.push_back(AnyOne);
        } else {
            out.push_back(SimpleLowerCase(c.Code));
        }
        pos += c.Length;
    }
}

// Wildcard match with backtracking to the last "*" only: linear in practice, never exponential.
bool Matches(const std::vector<char32_t>& name, const std::vector<char32_t>& mask)
{
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starM = mask.size();
    std::size_t starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == AnyRun) {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == AnyOne || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (starM != mask.size()) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == AnyRun) {
        ++m;
    }
    return m == mask.size();
}

}  // namespace

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

namespace {

// The same match over bytes, for the common case of a name and a mask that are both ASCII.
bool MatchesAscii(std::string_view name, std::string_view mask)
{
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starM = mask.size();
    std::size_t starN = 0;
    while (n < name.size()) {
        // The wildcard first: a "*" of the name meeting a "*" of the mask is no plain match.
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++n;
            ++m;
        } else if (starM != mask.size()) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

}  // namespace

TMask::TMask(std::string_view mask)
    : text(mask), everything(mask == "*.*" || mask == "*"), asciiMask(IsAscii(mask)),
      endingOnly(asciiMask && !mask.empty() && mask[0] == '*' && mask.find_first_of("*?", 1) == std::string_view::npos)
{
    Fold(mask, true, units);
}

bool TMask::Matches(std::string_view name) const
{
    if (everything) {
        return true;
    }
    // "*" and an ASCII ending: when the name's last bytes are ASCII they are its last characters,
    // and whatever comes before them is the run.
    if (endingOnly) {
        const std::string_view ending = std::string_view(text).substr(1);
        if (name.size() >= ending.size() && IsAscii(name.substr(name.size() - ending.size()))) {
            return MatchesAscii(name.substr(name.size() - ending.size()), ending);
        }
    }
    if (asciiMask && IsAscii(name)) {
        return MatchesAscii(name, text);
    }
    thread_local std::vector<char32_t> nameUnits;  // reused for every name
    Fold(name, false, nameUnits);
    return platform::Matches(nameUnits, units);
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    return TMask(mask).Matches(name);
}

}  // namespace sonikor::platform
