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
// A tag value never names a folder or holds a control character: "\", "/" and the control
// characters 0x01-0x1F and 0x7F become "_", and so does each dot of a value "." or "..".
std::string CleanTagValue(std::string value);
// "128CBR", "192VBR".
std::string BitRateText(std::uint16_t bitRate, bool vbr);
// The seven values for the analysed file, or nothing when neither tag was found.
std::optional<TPlaceholderValues> ChooseValues(const TMPEGaudio& analyser, const TRenameOptions& options);

// "Sugeruj nazwy": gives every row a suggestion. The files are analysed on `jobs` worker threads
// (0: DefaultWorkerCount(); 1: one after the other on the calling thread), each with an analyser
// of its own; the names, the progress and the list's notifications come in row order on the
// calling thread, exactly as a run of one row after the other gives them. While the run waits for
// the workers or applies their results it calls progress.LetEventsRun() every few tens of
// milliseconds.
void SuggestNames(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                  unsigned jobs = 0);

}  // namespace sonikor
