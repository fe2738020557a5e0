#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/MPEGaudio.h"
#include "settings/RenameOptions.h"
#include "workflow/Feedback.h"
#include "workflow/FileList.h"

namespace sonikor {

inline constexpr std::size_t PlaceholderCount = 7;
// Values for "%1".."%7" in that order: artist, title, album, track, year, genre, bit rate.
using TPlaceholderValues = std::array<std::string, PlaceholderCount>;

// Replaces "%1".."%7" step by step in table order; each step scans left to right, doesn't
// rescan what it put in, and a value holding a zero byte cuts the result at that byte.
std::string FillKey(std::string_view key, const TPlaceholderValues& values);
// A tag value never names a folder: "\" and "/" become "_".
std::string CleanTagValue(std::string value);
// "128CBR", "192VBR".
std::string BitRateText(std::uint16_t bitRate, bool vbr);
// The seven values for the analysed file, or nothing when neither tag was found.
std::optional<TPlaceholderValues> ChooseValues(const TMPEGaudio& analyser, const TRenameOptions& options);

// "Sugeruj nazwy": gives every row a suggestion.
void SuggestNames(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages);

}  // namespace sonikor
