/*
 * Checks the list of files as a model that tells an observer about its changes. Each test fills a
 * list, sets a recording observer, makes changes and compares the events as text, so both the rows
 * and the number and order of notifications are fixed. Ranges name first and last row, inclusive,
 * and an "end" event gives the number of rows left.
 */
#include <gtest/gtest.h>

#include "tests/workflow/RecordingObserver.h"
#include "workflow/FileList.h"

namespace sonikor {
namespace {

using test::RecordingObserver;

TFileRow Named(const std::string& name, bool selected = false)
{
    TFileRow row;
    row.BaseFolder = "/music/";
    row.OriginalName = name;
    row.Path = "/music/" + name + ".mp3";
    row.Selected = selected;
    return row;
}

// A selected row gets a star, and a space follows each name, the last one too: "b e* ".
std::string Names(const TFileList& list)
{
    std::string names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        names += list.Row(i).OriginalName + (list.Row(i).Selected ? "*" : "") + " ";
    }
    return names;
}

// Counts afresh from the rows, as a check on the number the list itself reports.
std::size_t Recount(const TFileList& list)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        count += list.Row(i).Selected ? 1u : 0u;
    }
    return count;
}

TEST(FileList, AppendsABatchInOrderWithOneNotificationAndKeepsRepeats)
{
    TFileList list;
    list.Append(Named("a"));
    RecordingObserver observer(list);
    list.SetObserver(&observer);

    list.Append(std::vector<TFileRow>{Named("b"), Named("a"), Named("c")});
    list.Append(std::vector<TFileRow>{});

    EXPECT_EQ(Names(list), "a b a c ");
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"append 1-3", "end append 4"}));
}

// Neighbouring rows go as one "remove" range. With a gap, as when b and d go and c stays, no
// single range fits and the list reports a reset instead. With nothing selected there is no event.
TEST(FileList, RemovesSelectedRowsInOnePassKeepingTheOthersInOrder)
{
    struct Case {
        std::vector<bool> selected;
        std::string left;
        std::vector<std::string> events;
    } cases[] = {
        {{false, true, false, true, false}, "a c e ", {"reset", "end reset 3"}},
        {{false, true, true, false, false}, "a d e ", {"remove 1-2", "end remove 3"}},
        {{true, true, true, true, true}, "", {"remove 0-4", "end remove 0"}},
        {{false, false, false, false, false}, "a b c d e ", {}},
    };
    for (const auto& c : cases) {
        TFileList list;
        std::vector<TFileRow> rows;
        for (std::size_t i = 0; i < c.selected.size(); ++i) {
            rows.push_back(Named(std::string(1, static_cast<char>('a' + i)), c.selected[i]));
        }
        list.Append(std::move(rows));
        RecordingObserver observer(list);
        list.SetObserver(&observer);
        SCOPED_TRACE(c.left);

        list.RemoveSelected();

        EXPECT_EQ(Names(list), c.left);
        EXPECT_EQ(observer.Events, c.events);
        EXPECT_EQ(list.SelectedCount(), 0u);
    }
}

// The same row is selected twice in a row because a repeat must not be counted twice. After the
// inversion d alone is selected, so removing it must bring the count down to 0.
TEST(FileList, SelectedCountFollowsEveryChange)
{
    TFileList list;
    list.Append(std::vector<TFileRow>{Named("a", true), Named("b"), Named("c", true), Named("d")});
    const auto check = [&] { EXPECT_EQ(list.SelectedCount(), Recount(list)); };
    check();
    list.SetSelected(1, true);
    list.SetSelected(1, true);
    check();
    list.InvertAll();
    check();
    list.Remove(3);
    check();
    list.SelectAll(true);
    check();
    list.Remove(0);
    list.SelectAll(false);
    check();
    list.Append(Named("e", true));
    list.RemoveRows({false, true, false});
    check();
    EXPECT_EQ(Names(list), "b e* ");
    list.RemoveAll();
    check();
    EXPECT_TRUE(list.Empty());
}

// The range covers just the rows that changed: after the inversion b is the one left unselected,
// so selecting all reports row 1 alone.
TEST(FileList, SelectingAllOrInvertingNotifiesOnce)
{
    TFileList list;
    list.Append(std::vector<TFileRow>{Named("a"), Named("b", true), Named("c"), Named("d")});
    RecordingObserver observer(list);
    list.SetObserver(&observer);

    list.InvertAll();
    list.SelectAll(true);
    list.SelectAll(true);  // nothing changes, nothing to report

    EXPECT_EQ(observer.Events, (std::vector<std::string>{"selection 0-3", "selection 1-1"}));
    EXPECT_EQ(Names(list), "a* b* c* d* ");
}

// Names and selection are gathered as separate ranges: rows 2 and 1 renamed give "names 1-2",
// whatever their order, and the selection of row 3 follows as its own event. Closing the inner
// batch reports nothing.
TEST(FileList, BatchReportsChangedNamesAsOneRangeWhenTheOutermostCloses)
{
    TFileList list;
    list.Append(std::vector<TFileRow>{Named("a"), Named("b"), Named("c"), Named("d")});
    RecordingObserver observer(list);
    list.SetObserver(&observer);
    {
        TFileList::Batch outer(list);
        list.SetSuggestedName(2, "x");
        {
            TFileList::Batch inner(list);
            list.SetSuggestedName(1, "y");
            list.SetSelected(3, true);
        }
        EXPECT_TRUE(observer.Events.empty());
    }
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"names 1-2", "selection 3-3"}));

    observer.Events.clear();
    list.SetSuggestedName(0, "z");
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"names 0-0"}));
    EXPECT_EQ(list.Row(0).SuggestedName, "z");
}

// The renamed row is number 2 until row 0 goes and number 1 after that, so a report held back to
// the batch's end would name a row that no longer exists.
TEST(FileList, PendingChangesAreReportedBeforeRowsMove)
{
    TFileList list;
    list.Append(std::vector<TFileRow>{Named("a"), Named("b"), Named("c")});
    RecordingObserver observer(list);
    list.SetObserver(&observer);
    {
        TFileList::Batch batch(list);
        list.SetSuggestedName(2, "x");
        list.Remove(0);
    }
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"names 2-2", "remove 0-0", "end remove 2"}));
}

// A reason is part of its row, so b and d keep theirs when they become rows 0 and 1. Setting one
// counts as a change of name for the observer.
TEST(FileList, AStayReasonMovesWithItsRowAndANewSuggestionClearsIt)
{
    TFileList list;
    list.Append(std::vector<TFileRow>{Named("a"), Named("b"), Named("c"), Named("d")});
    RecordingObserver observer(list);
    list.SetObserver(&observer);
    list.SetStayReason(1, StayReason(TStayKind::TargetExists));
    list.SetStayReason(3, StayReason(TStayKind::NoSpace, 28));
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"names 1-1", "names 3-3"}));
    list.RemoveRows({true, false, true, false});
    ASSERT_EQ(Names(list), "b d ");
    EXPECT_EQ(list.Row(0).StayReason, TOptionalStayReason(StayReason(TStayKind::TargetExists)));
    EXPECT_EQ(list.Row(1).StayReason, TOptionalStayReason(StayReason(TStayKind::NoSpace, 28)));
    const TFileList copy = list;  // with reasons of its own
    list.SetSuggestedName(0, "x");
    EXPECT_FALSE(list.Row(0).StayReason);
    EXPECT_TRUE(list.Row(1).StayReason);
    // Clearing the reason in the list must not reach the copy made before.
    EXPECT_EQ(copy.Row(0).StayReason, TOptionalStayReason(StayReason(TStayKind::TargetExists)));
}

TEST(FileList, FirstSelectedIsTheTopmost)
{
    TFileList list;
    list.Append(std::vector<TFileRow>{Named("a"), Named("b"), Named("c", true), Named("d", true)});
    EXPECT_EQ(list.FirstSelected(), 2u);
    list.SelectAll(false);
    // No selection gives an empty optional, which can't be mistaken for row 0.
    EXPECT_EQ(list.FirstSelected(), std::nullopt);
}

}  // namespace
}  // namespace sonikor
