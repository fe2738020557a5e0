/*
 * Writes bytes as quoted JSON strings, either as text or as hex digits. JsonString walks the text
 * one UTF-8 sequence at a time and still gives a distinct escape to each byte that isn't part of a
 * valid one, so odd file names aren't lost.
 */
#include "cli/Json.h"

#include <cstdint>
#include <cstdio>

namespace sonikor::cli {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t codePoint = 0;
    if (b0 < 0x80) {
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // minimum is the smallest code point that needs this many bytes; the check at the end uses
        // it to refuse overlong forms.
        length = 2, minimum = 0x80, codePoint = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = b0 & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, and the loop below can't read
    // past it.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3Fu);
    }
    // C0 AF decodes to 0x2F, below 0x80, and is refused. Encoded surrogates are refused too, so
    // they can't be mistaken for the escapes JsonString makes.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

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
        const std::size_t length = Utf8SequenceLength(text, i);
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
        // Where char is signed, a byte from 0x80 up would otherwise give a negative index.
        const auto b = static_cast<std::uint8_t>(c);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    out += '"';
    return out;
}

}  // namespace sonikor::cli
