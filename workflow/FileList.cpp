/*
 * Keeps the rows, the number of selected ones and two ranges of unreported changes in step, and
 * tells the observer, if there is one, what changed. Edits of a row widen a pending range, which
 * goes out at once or when the outermost Batch closes. Adding or removing rows flushes both ranges
 * first, then calls the observer before and after the array changes, even inside a batch.
 */
#include "workflow/FileList.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Ascii.h"
#include "platform/Path.h"

namespace sonikor {

TFileFormat RowFormat(const TFileRow& row) noexcept
{
    const std::string_view name = platform::NamePart(row.Path);
    // The rest of the name counts as an extension only when the name starts with OriginalName and
    // is longer. "Song.FLAC" with "Song" leaves ".FLAC", a FLAC row; "Song.flac" kept whole leaves
    // nothing, an MP3 row.
    if (name.size() <= row.OriginalName.size() || name.substr(0, row.OriginalName.size()) != row.OriginalName) {
        return TFileFormat::Mp3;
    }
    const std::string_view extension = name.substr(row.OriginalName.size());
    for (const TFileFormat format : AllFileFormats) {
        if (platform::EqualsAsciiIgnoreCase(extension, FormatExtension(format))) {
            return format;
        }
    }
    return TFileFormat::Mp3;
}

void TFileList::PendingRange::Add(std::size_t first, std::size_t last) noexcept
{
    if (!Any) {
        Any = true;
        First = first;
        Last = last;
        return;
    }
    // The range also covers what lies between its ends: after rows 2 and 7 it reads 2 to 7, so
    // rows 3 to 6 are reported too.
    First = std::min(First, first);
    Last = std::max(Last, last);
}

TFileList::Batch::Batch(TFileList& owner) noexcept : list(owner)
{
    ++list.batchDepth;
}

TFileList::Batch::~Batch()
{
    // A nested batch only lowers the depth; the ranges wait for the one that brings it to 0.
    if (--list.batchDepth == 0) {
        list.FlushPending();
    }
}

void TFileList::FlushPending()
{
    // Taken out first: an observer that reads the list must not see the ranges again.
    const PendingRange names = std::exchange(pendingRows, {});
    const PendingRange selection = std::exchange(pendingSelection, {});
    if (!observer) {
        return;
    }
    if (names.Any) {
        observer->RowsChanged(names.First, names.Last);
    }
    if (selection.Any) {
        observer->SelectionChanged(selection.First, selection.Last);
    }
}

void TFileList::Changed(PendingRange& range, std::size_t index)
{
    // The range has to be pendingRows or pendingSelection, the two that FlushPending reports.
    range.Add(index, index);
    if (batchDepth == 0) {
        FlushPending();
    }
}

void TFileList::Append(TFileRow row)
{
    std::vector<TFileRow> one;
    one.push_back(std::move(row));
    Append(std::move(one));
}

void TFileList::Append(std::vector<TFileRow> newRows)
{
    if (newRows.empty()) {
        return;
    }
    // Pending ranges name rows by position; report them before the positions can change.
    FlushPending();
    const std::size_t first = rows.size();
    const std::size_t last = first + newRows.size() - 1;
    // Exactly the room for a large batch; geometric growth for rows added a few at a time, which
    // would otherwise move every row on each append. An empty list takes the batch itself.
    if (!rows.empty() && rows.capacity() < last + 1) {
        // With 100 rows and room for 100, one more row reserves 150 and 80 more reserve 180.
        rows.reserve(std::max(last + 1, rows.capacity() + rows.capacity() / 2));
    }
    if (observer) {
        observer->BeginAppend(first, last);
    }
    // Counted before the move below, which leaves newRows without its contents.
    for (const auto& row : newRows) {
        if (row.Selected) {
            ++selectedCount;
        }
    }
    if (rows.empty()) {
        rows = std::move(newRows);
    } else {
        std::move(newRows.begin(), newRows.end(), std::back_inserter(rows));
    }
    if (observer) {
        observer->EndAppend();
    }
}

void TFileList::Remove(std::size_t index)
{
    if (index >= rows.size()) {
        return;
    }
    FlushPending();
    if (observer) {
        observer->BeginRemove(index, index);
    }
    // Looked at before the erase, after which index names the following row or none.
    if (rows[index].Selected) {
        --selectedCount;
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    if (observer) {
        observer->EndRemove();
    }
}

void TFileList::RemoveAll()
{
    // An empty list stops here, since rows.size() - 1 below would wrap around.
    if (rows.empty()) {
        return;
    }
    FlushPending();
    if (observer) {
        observer->BeginRemove(0, rows.size() - 1);
    }
    // The array goes too: the next batch brings its own, and both alive at once would be the
    // high-water mark of a list that is emptied and filled again.
    std::vector<TFileRow>().swap(rows);
    selectedCount = 0;
    if (observer) {
        observer->EndRemove();
    }
}

void TFileList::RemoveSelected()
{
    std::vector<bool> doomed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        doomed[i] = rows[i].Selected;
    }
    RemoveRows(doomed);
}

void TFileList::RemoveRows(const std::vector<bool>& doomed)
{
    // Rows beyond a shorter doomed are kept, and entries beyond the last row are ignored.
    const std::size_t size = std::min(doomed.size(), rows.size());
    std::size_t first = size;
    std::size_t last = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (doomed[i]) {
            first = std::min(first, i);
            last = i;
            ++count;
        }
    }
    if (count == 0) {
        return;
    }
    FlushPending();
    // One contiguous run is reported as such; scattered rows as one reset, so that the removal
    // stays a single pass over the rows.
    const bool contiguous = last - first + 1 == count;
    // Rows 2, 3 and 4 span three places and count three, so they go as a range; rows 2 and 4 span
    // three but count two, so they go as a reset. The end call below has to match the one chosen
    // here.
    if (observer) {
        if (contiguous) {
            observer->BeginRemove(first, last);
        } else {
            observer->BeginReset();
        }
    }
    // The rows before first stay in place, and kept is the next place to fill. With rows 1 and 3
    // of five doomed, row 2 moves to 1 and row 4 to 2, and the resize leaves three.
    std::size_t kept = first;
    for (std::size_t i = first; i < rows.size(); ++i) {
        if (i < size && doomed[i]) {
            if (rows[i].Selected) {
                --selectedCount;
            }
            continue;
        }
        if (kept != i) {
            rows[kept] = std::move(rows[i]);
        }
        ++kept;
    }
    rows.resize(kept);
    if (rows.empty()) {
        // Shrinking to no rows keeps the vector's capacity; the swap gives the memory back.
        std::vector<TFileRow>().swap(rows);
    }
    if (observer) {
        if (contiguous) {
            observer->EndRemove();
        } else {
            observer->EndReset();
        }
    }
}

void TFileList::SetSuggestedName(std::size_t index, std::string name)
{
    if (index >= rows.size()) {
        return;
    }
    rows[index].SuggestedName = std::move(name);
    // Cleared before the report, so that the observer sees the new name and the cleared reason
    // together.
    rows[index].StayReason.Reset();
    Changed(pendingRows, index);
}

void TFileList::SetStayReason(std::size_t index, TStayReason reason)
{
    if (index >= rows.size()) {
        return;
    }
    rows[index].StayReason = std::move(reason);
    Changed(pendingRows, index);
}

void TFileList::SetSelected(std::size_t index, bool selected)
{
    // A row that already has this state must not be counted again, and nothing is reported for it.
    if (index >= rows.size() || rows[index].Selected == selected) {
        return;
    }
    rows[index].Selected = selected;
    selectedCount = selected ? selectedCount + 1 : selectedCount - 1;
    Changed(pendingSelection, index);
}

void TFileList::SelectAll(bool selected)
{
    // Gathers only the rows that flip: if just rows 1 and 3 of five are unselected, selecting all
    // reports 1 to 3. When none flips, the pending range stays as it was.
    PendingRange changed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Selected != selected) {
            rows[i].Selected = selected;
            changed.Add(i, i);
        }
    }
    selectedCount = selected ? rows.size() : 0;
    if (changed.Any) {
        pendingSelection.Add(changed.First, changed.Last);
    }
    if (batchDepth == 0) {
        FlushPending();
    }
}

void TFileList::InvertAll()
{
    if (rows.empty()) {
        return;
    }
    for (auto& row : rows) {
        row.Selected = !row.Selected;
    }
    // The selected and the unselected swap roles: 3 selected of 10 become 7.
    selectedCount = rows.size() - selectedCount;
    pendingSelection.Add(0, rows.size() - 1);
    if (batchDepth == 0) {
        FlushPending();
    }
}

std::optional<std::size_t> TFileList::FirstSelected() const
{
    // Spares a pass over the whole list when nothing is selected.
    if (selectedCount == 0) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Selected) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace sonikor
