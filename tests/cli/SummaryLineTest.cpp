/*
 * Checks how the outcomes of a run are counted and put into one closing line or one JSON object.
 * Row builds an outcome, TRunSummary takes the outcomes one at a time through Add, and SummaryText
 * and SummaryJson then turn the totals into words for a rename or an undo. Stayed rows are
 * gathered into groups with a count of their own, and much of the test is about which rows share a
 * group.
 */
#include "cli/SummaryLine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace sonikor::cli {
namespace {

// The length stands before the character here, so a rule about a character needs a 0 in between.
TStayReason Refused(platform::NameProblemKind rule, std::string fileSystem, std::size_t length = 0, char character = 0)
{
    return NameRefusal(platform::NameProblem{rule, character, {}, length}, std::move(fileSystem));
}

// A row of a rename run: moved from a to b, already at its name (a to a), or stayed.
TRenameOutcome Row(const std::string& from, const std::string& to, std::optional<TStayReason> reason = {})
{
    // Without a reason, the names alone tell a moved row from an unchanged one, and case counts:
    // /m/a.mp3 to /m/A.mp3 is a move, /m/B.mp3 to itself is not.
    TRenameOutcome outcome;
    outcome.From = from;
    outcome.To = to;
    outcome.Reason = std::move(reason);
    return outcome;
}

TEST(SummaryLine, CountsEachKindOfOutcomeAndGroupsTheStayedByReason)
{
    using platform::NameProblemKind;
    // The rows are shared by the cases below; a case that lists one twice gets two outcomes, not
    // one.
    const TRenameOutcome moved = Row("/m/a.mp3", "/m/A.mp3");
    const TRenameOutcome unchanged = Row("/m/B.mp3", "/m/B.mp3");
    const TRenameOutcome exists = Row("/m/c.mp3", "/m/C.mp3", StayReason(TStayKind::TargetExists));
    const TRenameOutcome colon = Row("/m/d.mp3", "/s/D: x.mp3", Refused(NameProblemKind::RefusedCharacter, "vfat", 0, ':'));
    const TRenameOutcome endsInDot = Row("/m/e.mp3", "/s/E..mp3", Refused(NameProblemKind::EndsInDot, "vfat"));
    const TRenameOutcome longOnExt4 = Row("/m/f.mp3", "/x/F.mp3", Refused(NameProblemKind::TooManyBytes, "ext4", 300));
    const TRenameOutcome longOnExfat = Row("/m/g.mp3", "/y/G.mp3", Refused(NameProblemKind::TooManyUtf16Units, "exfat", 301));
    const TRenameOutcome io = Row("/m/h.mp3", "/m/H.mp3", StayReason(TStayKind::MoveFailed, EIO));
    const TRenameOutcome busy = Row("/m/i.mp3", "/m/I.mp3", StayReason(TStayKind::MoveFailed, EBUSY));
    // The wording of an error is the system's, so the expected text asks for it instead of
    // spelling it out.
    const std::string ioText = "move failed: " + platform::SystemErrorText(EIO) + " (error " + std::to_string(EIO) + ")";
    const std::string busyText =
        "move failed: " + platform::SystemErrorText(EBUSY) + " (error " + std::to_string(EBUSY) + ")";
    // The first count is printed even when it is 0, while zero unchanged or stayed are left out.
    // Lengths aren't printed: two rows of 300 bytes give "name too long for ext4 2". Groups of
    // equal size don't follow the rows: "target exists 1" comes before "name too long for ext4 1"
    // although its row is the later one.
    const struct {
        const char* Name;
        std::vector<TRenameOutcome> Rows;
        TSummaryOf Of;
        bool DryRun;
        std::string Line;
    } cases[] = {
        {"nothing listed", {}, TSummaryOf::Rename, false, "0 renamed"},
        {"all moved", {moved, moved}, TSummaryOf::Rename, false, "2 renamed"},
        {"all at their names already: nothing is said to be renamed", {unchanged, unchanged}, TSummaryOf::Rename, false,
         "0 renamed, 2 unchanged"},
        {"the three outcomes", {moved, unchanged, exists, moved}, TSummaryOf::Rename, false,
         "2 renamed, 1 unchanged, 1 stayed: target exists 1"},
        // One group per file system for its rules, whichever rule; the largest group first.
        {"a file system's rules group by the file system", {colon, longOnExt4, endsInDot, exists}, TSummaryOf::Rename,
         false, "0 renamed, 4 stayed: not allowed on vfat 2, target exists 1, name too long for ext4 1"},
        {"the lengths of two file systems are two groups", {longOnExt4, longOnExfat, longOnExt4}, TSummaryOf::Rename,
         false, "0 renamed, 3 stayed: name too long for ext4 2, name too long for exfat 1"},
        {"failures group by the system's error", {io, busy, io, moved}, TSummaryOf::Rename, false,
         "1 renamed, 3 stayed: " + ioText + " 2, " + busyText + " 1"},
        {"a dry run foretells", {moved, exists, unchanged}, TSummaryOf::Rename, true,
         "1 would be renamed, 1 unchanged, 1 would stay: target exists 1"},
        {"an undo", {moved, moved, Row("/m/A.mp3", "/m/a.mp3", StayReason(TStayKind::ChangedSince))}, TSummaryOf::Undo,
         false, "2 moved back, 1 stayed: changed since 1"},
        {"an undo's dry run", {moved, Row("/m/A.mp3", "/m/a.mp3", StayReason(TStayKind::OldNameTaken))}, TSummaryOf::Undo,
         true, "1 would move back, 1 would stay: old name taken 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counts add up over calls of Add, so each case starts with a summary of its own.
        TRunSummary summary;
        for (const TRenameOutcome& row : c.Rows) {
            summary.Add(row);
        }
        EXPECT_EQ(SummaryText(summary, c.Of, c.DryRun), c.Line);
    }
}

TEST(SummaryLine, TheJsonObjectHoldsTheCountsAndTheGroupsWithTheirCodes)
{
    // Five rows: one moved, one unchanged, three stayed. The refusals of '?' and ':' fall into one
    // vfat group of 2, which comes first although the failed move lies between them. FileSystem
    // stands only in the vfat group and Error only in that of the failed move.
    TRunSummary summary;
    summary.Add(Row("/m/a.mp3", "/m/A.mp3"));
    summary.Add(Row("/m/b.mp3", "/m/b.mp3"));
    summary.Add(Row("/m/c.mp3", "/s/C.mp3", Refused(platform::NameProblemKind::RefusedCharacter, "vfat", 0, '?')));
    summary.Add(Row("/m/d.mp3", "/m/D.mp3", StayReason(TStayKind::MoveFailed, EIO)));
    summary.Add(Row("/m/e.mp3", "/s/E.mp3", Refused(platform::NameProblemKind::RefusedCharacter, "vfat", 0, ':')));
    EXPECT_EQ(SummaryJson(summary, TSummaryOf::Rename),
              "{\"Summary\": {\"Moved\": 1, \"Unchanged\": 1, \"Stayed\": 3, \"Reasons\": ["
              "{\"Reason\": \"not allowed on vfat\", \"Code\": \"not-allowed-on-file-system\", \"FileSystem\": \"vfat\", "
              "\"Count\": 2}, "
              "{\"Reason\": \"move failed: " +
                  platform::SystemErrorText(EIO) + " (error " + std::to_string(EIO) +
                  ")\", \"Code\": \"move-failed\", \"Error\": " + std::to_string(EIO) + ", \"Count\": 1}]}}");

    // AddMoved counts a move without a row. For an undo the count is called Restored and there is
    // no Unchanged; Stayed and Reasons are written even when they are 0 and empty, unlike in the
    // text line.
    TRunSummary undone;
    undone.AddMoved();
    EXPECT_EQ(SummaryJson(undone, TSummaryOf::Undo), "{\"Summary\": {\"Restored\": 1, \"Stayed\": 0, \"Reasons\": []}}");
}

}  // namespace
}  // namespace sonikor::cli
