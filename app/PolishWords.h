#pragma once

#include <string>
#include <string_view>

#include "workflow/Feedback.h"
#include "workflow/RunSummary.h"
#include "workflow/StayReason.h"

namespace sonikor {

// The window's words for what the core reports, in Polish.

// The information box of each notice, and its caption.
inline constexpr const char* NoticeCaption = "Informacja";
// Empty for a notice without words (a test sees to it that there is none).
std::string_view NoticeText(TNotice notice);

// Why a row kept its name: "plik o nowej nazwie już istnieje", "niedozwolone w systemie plików
// vfat: znak ':'".
std::string PolishReason(const TStayReason& reason);
// The words of a kind before any detail; empty for a kind without words.
std::string_view PolishReasonWords(TStayKind kind);

// What a rename run that left rows in the list came to, for its information box: how many files
// got their new names, how many stayed, and why, a line a group of reasons, the largest first.
std::string PolishRunSummary(const TRunSummary& summary);

}  // namespace sonikor
