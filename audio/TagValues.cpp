/*
 * Derives the length, bit rate, track number, year and cleaned text from what the format readers
 * collected. The bit rate builds on the length, where 0 stands for unknown, and the text functions
 * trim before they look at any character.
 */
#include "audio/TagValues.h"

#include "audio/Rounding.h"
#include "audio/TagText.h"

namespace sonikor {

double LengthSeconds(const TStreamInfo& stream) noexcept
{
    if (stream.TimeScale == 0) {
        return 0;
    }
    return static_cast<double>(stream.Duration) / stream.TimeScale;
}

std::uint16_t AverageBitRate(const TStreamInfo& stream) noexcept
{
    if (stream.ConstantBitRate != 0) {
        return KbitsValue(stream.ConstantBitRate / 1000.0);
    }
    const double seconds = LengthSeconds(stream);
    if (seconds <= 0 || stream.AudioBytes <= 0) {
        return 0;
    }
    // 4000000 bytes over 200 seconds give 160 kbit/s.
    return KbitsValue(static_cast<double>(stream.AudioBytes) * 8 / seconds / 1000);
}

std::string TagText(std::string_view utf8) { return RepairUtf8(Trim(utf8)); }

std::uint32_t TrackNumber(std::string_view text) noexcept
{
    text = Trim(text);
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
        // Checking after each digit keeps the number within 32 bits before the next
        // multiplication, so the 64-bit value can't wrap however many digits follow.
        if (number > 0xFFFFFFFFu) {
            return 0;
        }
    }
    return static_cast<std::uint32_t>(number);
}

std::string YearOf(std::string_view date)
{
    date = Trim(date);
    if (date.size() < 4) {
        return {};
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (date[i] < '0' || date[i] > '9') {
            return {};
        }
    }
    return std::string(date.substr(0, 4));
}

}  // namespace sonikor
