/*
 * Writes flat one-line JSON objects and reads them back. On the writing side, Raw joins quoted
 * keys to ready-made values in the caller's string. On the reading side, ParseFlatJsonObject
 * drives a TReader, whose single position moves forward through the line; a false from any step
 * ends the parse with no object. The escapes JsonString writes and the ones the reader accepts
 * must stay in step, or bytes that are not UTF-8 no longer come back as they were.
 */
#include "workflow/Json.h"

#include <cstdio>
#include <limits>
#include <tuple>

#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace sonikor {
namespace {

void AppendEscape(std::string& out, unsigned value)
{
    // Six characters and the terminator fit for the four-digit values passed here.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", value);
    out += buffer;
}

// Reads a JSON text from the position of its opening quote on.
class TReader {
public:
    explicit TReader(std::string_view text) : in(text) {}

    void SkipBlanks()
    {
        while (at < in.size() && (in[at] == ' ' || in[at] == '\t' || in[at] == '\r' || in[at] == '\n')) {
            ++at;
        }
    }
    // Skips blanks first, so tokens may be spaced freely; on a mismatch the blanks stay consumed
    // but the character doesn't.
    bool Take(char c)
    {
        SkipBlanks();
        if (at < in.size() && in[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return at == in.size();
    }

    // Appends to out without clearing it, so the caller passes an empty string; after a failure
    // out may hold part of the text.
    bool String(std::string& out)
    {
        if (!Take('"')) {
            return false;
        }
        while (at < in.size()) {
            const char c = in[at++];
            if (c == '"') {
                return true;
            }
            // Raw control characters are refused, as JSON demands; the cast keeps bytes from 0x80
            // up from counting as negative where char is signed.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, and reading on would pass
            // the end.
            if (at == in.size()) {
                return false;
            }
            switch (in[at++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!Escape(out)) {
                    return false;
                }
                break;
            default:
                return false;
            }
        }
        return false;
    }

    bool Value(TJsonValue& value)
    {
        SkipBlanks();
        if (at == in.size()) {
            return false;
        }
        if (in[at] == '"') {
            value.Type = TJsonValue::Kind::String;
            return String(value.Text);
        }
        for (const auto& [word, kind, truth] : {std::tuple{"true", TJsonValue::Kind::Bool, true},
                                                std::tuple{"false", TJsonValue::Kind::Bool, false},
                                                std::tuple{"null", TJsonValue::Kind::Null, false}}) {
            // Only the prefix is compared: "truex" passes here, and the caller then fails on the
            // "x" where it expects a comma or brace.
            const std::string_view name(word);
            if (in.substr(at, name.size()) == name) {
                at += name.size();
                value.Type = kind;
                value.Bool = truth;
                return true;
            }
        }
        // Whatever is left must be a number; a nested object or array fails there for want of a
        // digit.
        return Number(value);
    }

private:
    bool Hex4(std::uint32_t& code)
    {
        // The position never passes the end, so the subtraction can't wrap.
        if (in.size() - at < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = platform::HexDigit(in[at++]);
            if (digit < 0) {
                return false;
            }
            code = (code << 4) | static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // After "\u": a character, a pair of surrogates, or a lone U+DC80..U+DCFF for a raw byte.
    bool Escape(std::string& out)
    {
        std::uint32_t code = 0;
        if (!Hex4(code)) {
            return false;
        }
        if (code >= 0xDC80 && code <= 0xDCFF) {
            out += static_cast<char>(code - 0xDC00);
            return true;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (in.substr(at, 2) != "\\u") {
                return false;
            }
            at += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        platform::AppendUtf8(out, static_cast<char32_t>(code));
        return true;
    }

    // Reads an optional minus and digits, stopping at the first other character; in "1.5" the dot
    // is left for the caller, which refuses it.
    bool Number(TJsonValue& value)
    {
        const bool negative = at < in.size() && in[at] == '-';
        if (negative) {
            ++at;
        }
        const std::size_t start = at;
        std::uint64_t magnitude = 0;
        while (at < in.size() && in[at] >= '0' && in[at] <= '9') {
            const auto digit = static_cast<std::uint64_t>(in[at] - '0');
            // Tests before multiplying, so the magnitude can't wrap: 18446744073709551615 is
            // accepted, one more is refused.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                return false;
            }
            magnitude = magnitude * 10 + digit;
            ++at;
        }
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // Refuses a missing digit and anything below the smallest signed value, whose magnitude is
        // one more than the largest.
        if (at == start || (negative && magnitude > largest + 1)) {
            return false;
        }
        value.Type = TJsonValue::Kind::Number;
        if (negative) {
            // Two's complement: the negation of the magnitude, also for the smallest value.
            value.Number = static_cast<std::int64_t>(~magnitude + 1);
        } else {
            value.Unsigned = magnitude;
            // Above the signed range Number stops at its maximum, and only Unsigned holds the
            // exact value.
            value.Number = magnitude > largest ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
        }
        return true;
    }

    std::string_view in;
    std::size_t at = 0;
};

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
                if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F) {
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
        // Unsigned before the shift, since a negative char would index outside the digits; 0x0A
        // gives "0a".
        const auto b = static_cast<std::uint8_t>(c);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    out += '"';
    return out;
}

// The value goes in as it stands, so it must already be valid JSON; only the key is quoted and
// escaped.
TJsonObject& TJsonObject::Raw(std::string_view key, std::string_view value)
{
    if (!first) {
        out += ", ";
    }
    first = false;
    out += JsonString(key);
    out += ": ";
    out += value;
    return *this;
}

std::optional<std::map<std::string, TJsonValue>> ParseFlatJsonObject(std::string_view line)
{
    TReader reader(line);
    std::map<std::string, TJsonValue> object;
    if (!reader.Take('{')) {
        return std::nullopt;
    }
    // "{}" gives an empty map, which differs from the nothing returned for a bad line.
    if (!reader.Take('}')) {
        do {
            std::string key;
            TJsonValue value;
            if (!reader.String(key) || !reader.Take(':') || !reader.Value(value)) {
                return std::nullopt;
            }
            // A repeated key keeps its last value.
            object[std::move(key)] = std::move(value);
        } while (reader.Take(','));
        if (!reader.Take('}')) {
            return std::nullopt;
        }
    }
    // Anything but blanks after the closing brace, such as a second object, refuses the whole
    // line.
    if (!reader.AtEnd()) {
        return std::nullopt;
    }
    return object;
}

}  // namespace sonikor
