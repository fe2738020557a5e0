/*
 * Feeds hand-built rename outcomes to a TRunSummary and checks its totals and groups; no file is
 * touched. An outcome without a reason counts as moved, or as unchanged when both paths are equal,
 * while one with a reason counts as stayed. Stayed rows are then grouped by parts of their reason.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "workflow/RunSummary.h"

namespace sonikor {
namespace {

TRenameOutcome Row(std::string from, std::string to, std::optional<TStayReason> reason = std::nullopt)
{
    return TRenameOutcome{0, std::move(from), std::move(to), std::move(reason)};
}

// Starts from the plain reason for the kind and fills in the file system and refused character, so
// that tests can vary each separately.
TStayReason Refused(TStayKind kind, std::string fileSystem, char character)
{
    TStayReason reason = StayReason(kind);
    reason.FileSystem = std::move(fileSystem);
    reason.Rule.Kind = platform::NameProblemKind::RefusedCharacter;
    reason.Rule.Character = character;
    return reason;
}

TEST(RunSummary, CountsEachRowOnceAndGroupsTheStayedByReason)
{
    TRunSummary summary;
    summary.Add(Row("/m/a.mp3", "/m/A.mp3"));
    summary.Add(Row("/m/b.mp3", "/m/b.mp3"));  // already at its name
    summary.Add(Row("/m/c.mp3", "/m/C.mp3", StayReason(TStayKind::TargetExists)));
    summary.Add(Row("/m/d.mp3", "/s/D?.mp3", Refused(TStayKind::NameNotAllowed, "vfat", '?')));
    // Differs from the row above in its refused character, yet both land in one "vfat" group of 2;
    // the "exfat" row below gets its own.
    summary.Add(Row("/m/e.mp3", "/s/E:.mp3", Refused(TStayKind::NameNotAllowed, "vfat", ':')));
    summary.Add(Row("/m/f.mp3", "/x/F:.mp3", Refused(TStayKind::NameNotAllowed, "exfat", ':')));
    summary.Add(Row("/m/g.mp3", "/m/G.mp3", StayReason(TStayKind::MoveFailed, EIO)));
    summary.Add(Row("/m/h.mp3", "/m/H.mp3", StayReason(TStayKind::MoveFailed, EROFS)));
    TStayReason elsewhere = StayReason(TStayKind::UnderTemporaryName);
    // The only reason here with a path, which gives the empty-path check on the groups something
    // to catch.
    elsewhere.Path = "/m/i.sonikor-move.mp3";
    summary.Add(Row("/m/i.mp3", "/m/I.mp3", elsewhere));
    summary.Add(Row("/m/j.mp3", "/m/J.mp3", StayReason(TStayKind::TargetExists)));

    EXPECT_EQ(summary.Moved(), 1u);
    EXPECT_EQ(summary.Unchanged(), 1u);
    // Rows c to j stay, and the group counts below add up to the same 8: 2+2+1+1+1+1.
    EXPECT_EQ(summary.Stayed(), 8u);
    struct Expected {
        TStayKind Kind;
        std::string FileSystem;
        int Error;
        std::size_t Count;
    };
    // Largest first; then by kind, so that the sentence is the same whatever the order of rows.
    const std::vector<Expected> expected{
        {TStayKind::TargetExists, "", 0, 2}, {TStayKind::NameNotAllowed, "vfat", 0, 2},
        {TStayKind::UnderTemporaryName, "", 0, 1}, {TStayKind::NameNotAllowed, "exfat", 0, 1},
        {TStayKind::MoveFailed, "", EIO, 1}, {TStayKind::MoveFailed, "", EROFS, 1}};
    const auto groups = summary.Groups();
    // Must stop the test on a mismatch, since the loop indexes expected by the number of groups.
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].Reason.Kind, expected[i].Kind);
        EXPECT_EQ(groups[i].Reason.FileSystem, expected[i].FileSystem);
        EXPECT_EQ(groups[i].Reason.Error, expected[i].Error);
        EXPECT_TRUE(groups[i].Reason.Path.empty()) << "a group names no single file";
        EXPECT_EQ(groups[i].Count, expected[i].Count);
    }
}

TEST(RunSummary, ARunWhereEveryRowMovedHasNoGroups)
{
    TRunSummary summary;
    summary.AddMoved();
    summary.AddMoved();
    EXPECT_EQ(summary.Moved(), 2u);
    EXPECT_EQ(summary.Stayed(), 0u);
    EXPECT_TRUE(summary.Groups().empty());
}

}  // namespace
}  // namespace sonikor
