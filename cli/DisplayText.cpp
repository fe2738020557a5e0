#include "cli/DisplayText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

// Whether the path can be shown as it is. Printable ASCII, almost every byte of a path, is
// passed over here: the run of a rename shows two paths a row.
bool Plain(std::string_view path)
{
    // Eight bytes at a time while every one is printable ASCII (none below 0x20, none with the
    // high bit, no DEL); a word that holds another byte is looked at character by character.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::size_t i = 0;
    while (i < path.size()) {
        if (i + 8 <= path.size()) {
            std::uint64_t word;
            std::memcpy(&word, path.data() + i, 8);
            const std::uint64_t del = word ^ (ones * 0x7F);
            if ((((word - ones * 0x20) | word | ((del - ones) & ~del)) & highs) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t end = std::min(path.size(), i + 8);
        while (i < end) {
            const auto byte = static_cast<std::uint8_t>(path[i]);
            if (byte >= 0x20 && byte < 0x7F) {
                ++i;
                continue;
            }
            const std::size_t length = PrintableLength(path, i);
            if (length == 0) {
                return false;
            }
            i += length;
        }
    }
    return true;
}

}  // namespace

void AppendShownPath(std::string& out, std::string_view path)
{
    if (Plain(path)) {
        out.append(path);
        return;
    }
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
}

std::string ShownPath(std::string_view path)
{
    std::string out;
    AppendShownPath(out, path);
    return out;
}

}  // namespace sonikor::cli
