#pragma once

#include <string>
#include <string_view>

#include "workflow/Json.h"
#include "workflow/StayReason.h"

namespace sonikor::cli {

// The companion's words for why a file keeps its name, as scripts know them ("target exists",
// "not allowed on vfat: ':'"), as its JSON carries them: a path in them as it is.
std::string ReasonText(const TStayReason& reason);
// The same as a text line shows them: in the user's language, a path in them as ShownPath shows it.
std::string ShownReason(const TStayReason& reason);
// The stable code of a kind beside the words in the JSON ("target-exists"); empty for none.
std::string_view ReasonCode(TStayKind kind);
// The words of a kind before any detail ("not allowed on"); empty for none.
std::string_view ReasonWords(TStayKind kind);

// How a row of rename and undo carries the reason: in JSON as "Reason" (the words) and "Code", in
// a text line as " (stays: REASON)" after the paths; a row already at its name as " (unchanged)".
void AddReason(TJsonObject& object, const TStayReason& reason);
std::string StaysText(const TStayReason& reason);
std::string UnchangedText();

}  // namespace sonikor::cli
