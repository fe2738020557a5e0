#include "cli/Json.h"

#include <cstdint>
#include <cstdio>

#include "platform/Utf8.h"

namespace sonikor::cli {
namespace {

void AppendEscape(std::string& out, unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", value);
    out += buffer;
}

}  // namespace

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Char character = platform::DecodeUtf8(text, i);
        const std::size_t length = character.Valid ? character.Length : 0;
        if (length == 0) {
            AppendEscape(out, 0xDC00u + static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        if (length == 1) {
            const char c = text[i];
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<std::uint8_t>(c) < 0x20) {
                    AppendEscape(out, static_cast<std::uint8_t>(c));
                } else {
                    out += c;
                }
            }
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
    return out;
}

std::string JsonHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    out += '"';
    return out;
}

}  // namespace sonikor::cli
