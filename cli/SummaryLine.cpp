/*
 * Words the counts that end a rename or an undo, as a sentence and as a JSON object. Both read the
 * same TRunSummary: first the totals, then one group for each reason that files stayed. The
 * sentence takes its reasons from ShownReason in the user's language, the JSON from AddReason with
 * its stable codes.
 */
#include "cli/SummaryLine.h"

#include "cli/ReasonWords.h"
#include "cli/Translation.h"
#include "workflow/Json.h"

namespace sonikor::cli {
namespace {

// English has one form of these words for every count; a catalogue as many as its language has.
std::string MovedText(TSummaryOf of, bool dryRun, std::size_t count)
{
    if (of == TSummaryOf::Undo) {
        return dryRun ? TrCount("{1} would move back", "{1} would move back", count)
                      : TrCount("{1} moved back", "{1} moved back", count);
    }
    return dryRun ? TrCount("{1} would be renamed", "{1} would be renamed", count)
                  : TrCount("{1} renamed", "{1} renamed", count);
}

std::string StayedText(bool dryRun, std::size_t count)
{
    return dryRun ? TrCount("{1} would stay", "{1} would stay", count) : TrCount("{1} stayed", "{1} stayed", count);
}

}  // namespace

std::string SummaryText(const TRunSummary& summary, TSummaryOf of, bool dryRun)
{
    // Written even for a count of 0, so the line has a beginning to which the other counts can add
    // their commas.
    std::string text = MovedText(of, dryRun, summary.Moved());
    if (summary.Unchanged() > 0) {
        text += ", " + TrCount("{1} unchanged", "{1} unchanged", summary.Unchanged());
    }
    if (summary.Stayed() > 0) {
        text += ", " + StayedText(dryRun, summary.Stayed()) + ":";
        // The first group follows the colon after a blank, each later one after a comma.
        bool first = true;
        for (const TRunSummary::TGroup& group : summary.Groups()) {
            // TRANSLATORS: {1} is why files stayed, {2} how many: "target exists 2".
            text += (first ? " " : ", ") + Fill(Tr("{1} {2}"), ShownReason(group.Reason), std::to_string(group.Count));
            first = false;
        }
    }
    return text;
}

std::string SummaryJson(const TRunSummary& summary, TSummaryOf of)
{
    std::string reasons = "[";
    for (const TRunSummary::TGroup& group : summary.Groups()) {
        // The text starts as "[" with a size of 1, so anything longer already holds an object and
        // needs a comma.
        if (reasons.size() > 1) {
            reasons += ", ";
        }
        // Each group's object is added behind what the array holds, and it is closed before the
        // next turn adds its comma.
        TJsonObject object(reasons);
        AddReason(object, group.Reason);
        if (!group.Reason.FileSystem.empty()) {
            object.Text("FileSystem", group.Reason.FileSystem);
        }
        if (group.Reason.Error != 0) {
            object.Number("Error", group.Reason.Error);
        }
        object.Unsigned("Count", group.Count);
        object.End();
    }
    reasons += "]";
    std::string counts;
    TJsonObject object(counts);
    // An undo reports no "Unchanged", so a script has to expect different keys for the two runs.
    if (of == TSummaryOf::Undo) {
        object.Unsigned("Restored", summary.Moved());
    } else {
        object.Unsigned("Moved", summary.Moved()).Unsigned("Unchanged", summary.Unchanged());
    }
    object.Unsigned("Stayed", summary.Stayed()).Raw("Reasons", reasons);
    object.End();
    std::string line;
    TJsonObject(line).Raw("Summary", counts).End();
    return line;
}

}  // namespace sonikor::cli
