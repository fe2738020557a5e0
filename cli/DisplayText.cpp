#include "cli/DisplayText.h"

#include <cstdint>
#include <cstdio>

#include "platform/Utf8.h"

namespace sonikor::cli {
namespace {

// The length of the character at i when it can be shown, else 0.
std::size_t PrintableLength(std::string_view text, std::size_t i)
{
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
        return byte >= 0x20 && byte != 0x7F ? 1 : 0;
    }
    const platform::Utf8Char c = platform::DecodeUtf8(text, i);
    if (!c.Valid || (c.Code >= 0x80 && c.Code <= 0x9F)) {
        return 0;
    }
    return c.Length;
}

void AppendEscaped(std::string& out, std::uint8_t byte)
{
    switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
    out += octal;
}

}  // namespace

std::string ShownPath(std::string_view path)
{
    bool plain = true;
    for (std::size_t i = 0; i < path.size() && plain;) {
        const std::size_t length = PrintableLength(path, i);
        plain = length != 0;
        i += length;
    }
    if (plain) {
        return std::string(path);
    }
    std::string out;
    bool quoted = false;  // inside '...'
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = PrintableLength(path, i);
        if (length == 0) {
            if (quoted) {
                out += '\'';
                quoted = false;
            }
            out += "$'";
            // A run of them in one $'...'.
            while (i < path.size() && PrintableLength(path, i) == 0) {
                AppendEscaped(out, static_cast<std::uint8_t>(path[i]));
                ++i;
            }
            out += '\'';
            continue;
        }
        if (path[i] == '\'') {
            if (quoted) {
                out += '\'';
                quoted = false;
            }
            out += "\\'";
        } else {
            if (!quoted) {
                out += '\'';
                quoted = true;
            }
            out.append(path.substr(i, length));
        }
        i += length;
    }
    if (quoted) {
        out += '\'';
    }
    return out;
}

}  // namespace sonikor::cli
