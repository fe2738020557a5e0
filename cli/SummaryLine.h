#pragma once

#include <string>

#include "workflow/RunSummary.h"

namespace sonikor::cli {

// Which run a summary counts: a rename's files get new names, an undo's go back.
enum class TSummaryOf { Rename, Undo };

// The line rename and undo end with on standard error, in the user's language: "49 renamed,
// 1 unchanged, 3 stayed: target exists 2, name too long for ext4 1" (a dry run: "would be
// renamed", "would stay"). Counts of 0 are left out, but for the first.
std::string SummaryText(const TRunSummary& summary, TSummaryOf of, bool dryRun);

// The same as the last object of the JSON output, in English as all of it:
// {"Summary": {"Moved": 49, "Unchanged": 1, "Stayed": 3, "Reasons": [{"Reason": "target exists",
// "Code": "target-exists", "Count": 2}, ...]}}; an undo's counts are "Restored" and "Stayed". A
// group of a file system has its "FileSystem", of a failure its "Error".
std::string SummaryJson(const TRunSummary& summary, TSummaryOf of);

}  // namespace sonikor::cli
