#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonikor {

// The kinds of file the program lists and names, each known by one extension: the words of the
// Formaty key and of the companion's --formats are these extensions.
enum class TFileFormat : std::uint8_t { Mp3, Flac, Ogg, Opus, M4a };
inline constexpr std::size_t FileFormatCount = 5;
inline constexpr std::array<TFileFormat, FileFormatCount> AllFileFormats{
    TFileFormat::Mp3, TFileFormat::Flac, TFileFormat::Ogg, TFileFormat::Opus, TFileFormat::M4a};

// "mp3", "flac", "ogg", "opus", "m4a".
std::string_view FormatName(TFileFormat format) noexcept;
// The extension a new name ends in: "." and the name, in lower case.
std::string_view FormatExtension(TFileFormat format) noexcept;

// The formats a run lists; MP3 alone unless the settings or the command line ask for more.
class TFileFormats {
public:
    constexpr TFileFormats() noexcept = default;
    static constexpr TFileFormats None() noexcept { return TFileFormats(0u); }
    static constexpr TFileFormats Every() noexcept { return TFileFormats((1u << FileFormatCount) - 1); }

    constexpr bool Has(TFileFormat format) const noexcept { return (bits & Bit(format)) != 0; }
    constexpr void Add(TFileFormat format) noexcept { bits = static_cast<std::uint8_t>(bits | Bit(format)); }
    // MP3 and nothing else: the program's first and default behaviour.
    constexpr bool Mp3Only() const noexcept { return bits == Bit(TFileFormat::Mp3); }
    constexpr bool Empty() const noexcept { return bits == 0; }
    // The format of a name's extension (".FLAC" in any letter case) when it is on the list.
    std::optional<TFileFormat> OfName(std::string_view name) const noexcept;
    // The names in table order, separated by blanks: "mp3 flac".
    std::string Text() const;

    bool operator==(const TFileFormats&) const = default;

private:
    explicit constexpr TFileFormats(unsigned value) noexcept : bits(static_cast<std::uint8_t>(value)) {}
    static constexpr unsigned Bit(TFileFormat format) noexcept { return 1u << static_cast<unsigned>(format); }
    std::uint8_t bits = 1;  // MP3
};

// What a list does with a word that is no format's name: the command line refuses the list, the
// settings file passes over the word, as it gives an invalid value its default.
enum class TUnknownFormat : std::uint8_t { Refused, PassedOver };

// A list of format names, separated by blanks or commas, in any letter case ("mp3 FLAC,ogg").
// Nothing when it names no format, or when a word is no format's name and such words are
// refused (unknown then receives the word, when given).
std::optional<TFileFormats> ParseFormats(std::string_view text, TUnknownFormat words = TUnknownFormat::Refused,
                                         std::string* unknown = nullptr);

}  // namespace sonikor
