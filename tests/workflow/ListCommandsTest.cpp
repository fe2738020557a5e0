/*
 * Checks the commands that act on a whole list: inverting, selecting, removing and editing a
 * suggestion, and also the column width sum. A selection goes in and comes out as text with one
 * mark per row, x for selected and a dot for not, so a case reads as before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/workflow/RecordingObserver.h"
#include "workflow/ListCommands.h"

namespace sonikor {
namespace {

// Row i is named i + 1 and suggested as "s" with the same number: ".x" gives rows 1 and 2 with 2
// selected. The digits show which rows survive a removal.
TFileList ListWithSelection(const std::string& marks)
{
    TFileList list;
    std::vector<TFileRow> rows;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        TFileRow row;
        row.OriginalName = std::to_string(i + 1);
        row.SuggestedName = "s" + std::to_string(i + 1);
        row.Selected = marks[i] == 'x';
        rows.push_back(row);
    }
    list.Append(std::move(rows));
    return list;
}

std::string Marks(const TFileList& list)
{
    std::string marks;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        marks += list.Row(i).Selected ? 'x' : '.';
    }
    return marks;
}

// The names are joined without a separator, which is unambiguous as long as a list has at most
// nine rows.
std::string Kept(const TFileList& list)
{
    std::string kept;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        kept += list.Row(i).OriginalName;
    }
    return kept;
}

TEST(ListCommands, InvertSelection)
{
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"....", "...."},  // nothing selected: nothing happens
        {"xxxx", "...."},
        {"x.x.", ".x.x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TFileList list = ListWithSelection(c.before);
        InvertSelection(list);
        EXPECT_EQ(Marks(list), c.after);
        // The expected count comes from the marks, so a stored count that drifts away from the
        // flags is caught.
        EXPECT_EQ(list.SelectedCount(), static_cast<std::size_t>(std::count(c.after.begin(), c.after.end(), 'x')));
    }
}

TEST(ListCommands, SelectAllAndRemoveSelected)
{
    struct Case {
        std::string before;
        std::string keptAfterRemove;
    } cases[] = {
        {"....", "1234"},
        {".x.x", "13"},
        {"xx..x", "34"},
        {"xxx", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TFileList list = ListWithSelection(c.before);
        RemoveSelectedRows(list);
        EXPECT_EQ(Kept(list), c.keptAfterRemove);
        // Only unselected rows can be left, so the marks are all dots, or empty when every row
        // went.
        EXPECT_EQ(Marks(list), std::string(list.Count(), '.'));

        // A second list is needed because the first has lost its rows.
        TFileList all = ListWithSelection(c.before);
        SelectAllRows(all);
        EXPECT_EQ(Marks(all), std::string(c.before.size(), 'x'));
    }
}

TEST(ListCommands, RemoveSelectedWithNothingSelectedSendsNothing)
{
    TFileList list = ListWithSelection("...");
    test::RecordingObserver observer(list);
    list.SetObserver(&observer);
    RemoveSelectedRows(list);
    // Both commands share one log, so it stays empty only if neither of them sends an event.
    InvertSelection(list);
    EXPECT_TRUE(observer.Events.empty());
}

TEST(ListCommands, RemoveAllEmptiesTheList)
{
    TFileList list = ListWithSelection("x.x");
    RemoveAllRows(list);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.SelectedCount(), 0u);
    // Running the command again on a list that is already empty must leave it empty.
    RemoveAllRows(list);
    EXPECT_TRUE(list.Empty());
}

TEST(ListCommands, EqualColumnWidth)
{
    // The pairs agree with (width - 25) / 3 rounded down: 616 gives 591 / 3 = 197, 28 gives 3 / 3
    // = 1 and 27 gives 2 / 3 = 0.
    const std::pair<int, int> cases[] = {{616, 197}, {700, 225}, {25, 0}, {27, 0}, {28, 1}, {26, 0}};
    for (const auto& [width, column] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(EqualColumnWidth(width), column);
    }
}

TEST(ListCommands, RowToEditIsTheFirstSelected)
{
    // Indexes count from 0, so a first x at the second mark gives 1.
    EXPECT_EQ(RowToEdit(ListWithSelection(".x..x")), 1u);
    EXPECT_EQ(RowToEdit(ListWithSelection(".....")), std::nullopt);
    EXPECT_EQ(RowToEdit(ListWithSelection("")), std::nullopt);
}

TEST(ListCommands, StoreEditedSuggestion)
{
    // Only a text of no characters counts as empty. Blanks are stored untrimmed, and an extension
    // typed by the user is not cut off.
    struct Case {
        std::string typed;
        std::string stored;
    } cases[] = {
        {"", "s2"},  // an empty text keeps the old suggestion
        {"New", "New"},
        {"   ", "   "},
        {" a b ", " a b "},
        {"name.mp3", "name.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TFileList list = ListWithSelection(".x");
        // Dereferencing the result needs a selected row, which the marks ".x" provide.
        StoreEditedSuggestion(list, *RowToEdit(list), c.typed);
        EXPECT_EQ(list.Row(1).SuggestedName, c.stored);
        // The row that was not edited must keep its own suggestion.
        EXPECT_EQ(list.Row(0).SuggestedName, "s1");
    }
}

TEST(ListCommands, EditingARowWithoutSuggestionGivesItOne)
{
    TFileList list;
    TFileRow row;
    row.Selected = true;
    list.Append(row);
    const auto edited = RowToEdit(list);
    ASSERT_TRUE(edited);
    // There is no old suggestion to keep here, unlike in the cases above.
    EXPECT_EQ(list.Row(*edited).SuggestedName, "");
    StoreEditedSuggestion(list, *edited, "A - T");
    EXPECT_EQ(list.Row(0).SuggestedName, "A - T");
}

}  // namespace
}  // namespace sonikor
