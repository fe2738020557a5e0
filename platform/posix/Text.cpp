#include "platform/Text.h"

#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace sonikor::platform {
namespace {

// MapAscii is Map for the ASCII range, inline: most characters of a name are ASCII.
template <char32_t (*Map)(char32_t) noexcept, char (*MapAscii)(char) noexcept>
std::string MapText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        // A run of ASCII is copied at once and mapped in place.
        std::size_t end = pos;
        while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) {
            ++end;
        }
        if (end > pos) {
            const std::size_t from = out.size();
            out.append(text, pos, end - pos);
            for (std::size_t k = from; k < out.size(); ++k) {
                out[k] = MapAscii(out[k]);
            }
            pos = end;
            continue;
        }
        const Utf8Char c = DecodeUtf8(text, pos);
        if (c.Valid) {
            AppendUtf8(out, Map(c.Code));
        } else {
            out.push_back(text[pos]);
        }
        pos += c.Length;
    }
    return out;
}

}  // namespace

std::string LowerCase(std::string_view text) { return MapText<SimpleLowerCase, AsciiLower>(text); }
std::string UpperCase(std::string_view text) { return MapText<SimpleUpperCase, AsciiUpper>(text); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return LowerCase(a) == LowerCase(b); }

}  // namespace sonikor::platform
