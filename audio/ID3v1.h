#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonikor::platform {
class FileReader;
}

namespace sonikor {

inline constexpr std::size_t GenreCount = 148;
// Genre names by ID3v1 genre code 0..147; codes 148..255 have no name.
extern const std::array<std::string_view, GenreCount> GenreTable;

inline constexpr std::size_t ID3v1BlockSize = 128;

// Whether a reading decodes the tag's text fields (most of its work) or leaves them empty, for a
// caller that won't look at them.
enum class TID3v1Text : bool { Decoded, Skipped };

// The ID3v1 tag in the last 128 bytes of a file.
class TID3v1 {
public:
    TID3v1() noexcept { Reset(); }

    // How the reader reads, not what it found: Reset leaves it alone. The code page of the 8-bit
    // text (platform::AnsiToSystemText); 0: the locale's.
    unsigned CodePage = 0;

    bool Found = false;
    std::uint8_t Version = 1;  // 1: no track number; 2: with a track number
    std::string Title;
    std::string Artist;
    std::string Album;
    std::string Year;
    std::string Comment;
    std::uint8_t Track = 0;
    std::uint8_t GenreCode = 255;

    void Reset() noexcept;
    // True when the last 128 bytes could be read, whether or not they hold a tag.
    bool ReadTag(const std::string& FileName) noexcept;
    // The same from a file open already (its last 128 bytes by its size at the open), which stays
    // open: how an analysis reads it.
    bool ReadTag(platform::FileReader& file, TID3v1Text text = TID3v1Text::Decoded) noexcept;
    // The name for GenreCode, or empty for 148 and above.
    std::string GenreName() const;
};

// Fills a reset tag from the 128-byte block; Found stays false unless it begins with "TAG".
// Text fields are trimmed at the end and made UTF-8 from the tag's CodePage
// (platform::AnsiToSystemText); skipped, they stay empty.
void DecodeID3v1Block(std::span<const std::uint8_t, ID3v1BlockSize> block, TID3v1& tag,
                      TID3v1Text text = TID3v1Text::Decoded);

}  // namespace sonikor
