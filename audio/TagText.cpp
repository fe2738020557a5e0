/*
 * Turns the text bytes of tag values into clean UTF-8: padding is stripped from the ends, UTF-16
 * is decoded, malformed UTF-8 is replaced, and a cut length is moved back off a split character.
 * The functions share no state and can be called in any order. The trims that return a view copy
 * nothing, so their results point into the caller's bytes and last only as long as those do.
 */
#include "audio/TagText.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace sonikor {
namespace {

// The cast matters where char is signed: bytes of 0x80 and above would compare as negative, and
// the trims would eat UTF-8 characters.
bool IsPadding(char c) noexcept { return static_cast<std::uint8_t>(c) <= 0x20; }

constexpr char32_t Replacement = 0xFFFD;

// The length of the UTF-8 sequence that a byte begins; 0 for a byte that begins none.
std::size_t Utf8SequenceLength(std::uint8_t lead) noexcept
{
    // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so neither
    // counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

bool IsHighSurrogate(std::uint32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string_view TrimEnd(std::string_view text) noexcept
{
    while (!text.empty() && IsPadding(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text) noexcept
{
    text = TrimEnd(text);
    while (!text.empty() && IsPadding(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

void TrimInPlace(std::string& text) noexcept
{
    const std::string_view kept = Trim(text);
    const auto start = static_cast<std::size_t>(kept.data() - text.data());
    // The tail goes first, while start still fits the text: " ab " has start 1 and size 2, so it
    // is cut at 3 and then loses its first byte.
    text.erase(start + kept.size());
    text.erase(0, start);
}

std::string DecodeUtf16(ByteSpan bytes, std::size_t* used, Utf16Order unmarked)
{
    std::size_t i = 0;
    bool bigEndian = unmarked == Utf16Order::BigEndian;
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        bigEndian = true;
        i = 2;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bigEndian = false;
        i = 2;
    }
    const auto unitAt = [&](std::size_t k) -> std::uint32_t {
        return bigEndian ? (std::uint32_t{bytes[k]} << 8) | bytes[k + 1]
                         : (std::uint32_t{bytes[k + 1]} << 8) | bytes[k];
    };

    // At most three bytes a unit (a surrogate pair gives four for two), so the text never grows:
    // it is written in place and cut to its length at the end.
    std::string out((bytes.size() - i) / 2 * 3, '\0');
    char* written = out.data();
    std::uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
    std::size_t end = bytes.size();
    for (; i + 2 <= bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit == 0) {
            end = i + 2;
            break;
        }
        if (pendingHigh != 0) {
            if (IsLowSurrogate(unit)) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                const auto code = static_cast<char32_t>(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                written = platform::WriteUtf8(written, code);
                pendingHigh = 0;
                continue;
            }
            // Only the waiting half is replaced here; the current unit is still handled below and
            // may itself be a high surrogate.
            written = platform::WriteUtf8(written, Replacement);
            pendingHigh = 0;
        }
        if (unit < 0x80) {
            *written++ = static_cast<char>(unit);  // most tag text is ASCII
        } else if (IsHighSurrogate(unit)) {
            pendingHigh = unit;
        } else if (IsLowSurrogate(unit)) {
            written = platform::WriteUtf8(written, Replacement);
        } else {
            written = platform::WriteUtf8(written, static_cast<char32_t>(unit));
        }
    }
    if (pendingHigh != 0) {
        written = platform::WriteUtf8(written, Replacement);
    }
    out.resize(static_cast<std::size_t>(written - out.data()));
    if (used) {
        *used = end;
    }
    return out;
}

std::size_t WithoutSplitCharacter(ByteSpan value) noexcept
{
    // The last character begins at most three continuation bytes from the end.
    std::size_t start = value.size();
    // For "a" E2 82 the loop stops at start 2, so the lead is E2 at index 1; it needs three bytes,
    // two are there, and the result is 1.
    while (start > 0 && value.size() - start < 3 && (value[start - 1] & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return value.size();
    }
    const std::size_t lead = start - 1;
    const std::size_t length = Utf8SequenceLength(value[lead]);
    return length == 0 || value.size() - lead >= length ? value.size() : lead;
}

std::string RepairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Char c = platform::DecodeUtf8(text, i);
        if (c.Valid) {
            out.append(text, i, c.Length);
        } else {
            platform::AppendUtf8(out, Replacement);
        }
        // An invalid sequence must also have a Length of at least 1, or the loop would not
        // advance.
        i += c.Length;
    }
    return out;
}

}  // namespace sonikor
