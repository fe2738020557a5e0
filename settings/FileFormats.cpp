/*
 * Translates between file formats and their extensions, and reads lists of format names. A single
 * table holds the extensions; a format's name is its extension without the dot, and both the list
 * parser and the look-up by file name match words against these names, so all of them follow the
 * table.
 */
#include "settings/FileFormats.h"

#include "platform/Ascii.h"

namespace sonikor {
namespace {

// Indexed by the enumerator's value, so the order must be that of TFileFormat, and each entry
// needs its leading dot, which FormatName cuts off.
constexpr std::array<std::string_view, FileFormatCount> Extensions{".mp3", ".flac", ".ogg", ".opus", ".m4a"};

bool IsSeparator(char c) noexcept { return c == ' ' || c == '\t' || c == ','; }

std::optional<TFileFormat> FormatNamed(std::string_view word) noexcept
{
    for (const TFileFormat format : AllFileFormats) {
        if (platform::EqualsAsciiIgnoreCase(word, FormatName(format))) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view FormatExtension(TFileFormat format) noexcept
{
    return Extensions[static_cast<std::size_t>(format)];
}

std::string_view FormatName(TFileFormat format) noexcept
{
    return FormatExtension(format).substr(1);
}

std::optional<TFileFormat> TFileFormats::OfName(std::string_view name) const noexcept
{
    // The last dot decides: "a.flac.mp3" is looked up as "mp3", and a name that ends in a dot
    // gives an empty word, which matches no format.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto format = FormatNamed(name.substr(dot + 1));
    if (!format || !Has(*format)) {
        return std::nullopt;
    }
    return format;
}

std::string TFileFormats::Text() const
{
    std::string text;
    for (const TFileFormat format : AllFileFormats) {
        if (Has(format)) {
            text += text.empty() ? "" : " ";
            text += FormatName(format);
        }
    }
    return text;
}

std::optional<TFileFormats> ParseFormats(std::string_view text, TUnknownFormat words, std::string* unknown)
{
    TFileFormats formats = TFileFormats::None();
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        const std::string_view word = text.substr(at, end - at);
        at = end;
        if (const auto format = FormatNamed(word)) {
            formats.Add(*format);
        } else if (words == TUnknownFormat::Refused) {
            if (unknown) {
                *unknown = std::string(word);
            }
            return std::nullopt;
        }
    }
    // Empty text, separators alone or nothing but passed-over words end here, with unknown left
    // untouched.
    if (formats.Empty()) {
        return std::nullopt;
    }
    return formats;
}

}  // namespace sonikor
