#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/FileFormats.h"
#include "workflow/StayReason.h"

namespace sonikor {

// One listed file.
struct TFileRow {
    std::string BaseFolder;     // the file's folder, lower-cased, ending in "/" (shown)
    std::string OriginalName;   // the name less a final ".mp3" (or its format's extension) in any letter case
    std::string SuggestedName;  // empty until a suggestion or an edit sets it
    bool Selected = false;
    // The path exactly as it was added: the analysis and the move use it, since the lower-cased
    // BaseFolder names another file or none on a case-sensitive file system.
    std::string Path;
    // Why the last rename run that reached the row left it in the list; none once it gets a new
    // suggestion. It moves and goes with the row.
    TOptionalStayReason StayReason;

    bool operator==(const TFileRow&) const = default;
};

// The row's format: the one whose extension adding took off its file's name (the rest of Path's
// name after OriginalName, in any letter case). A name kept whole is an MP3 row, as any file
// picked by name always was. Held by the two names, so that a row costs no more memory.
TFileFormat RowFormat(const TFileRow& row) noexcept;
// What the row's new name ends in: its format's extension in lower case (".mp3", ".flac").
inline std::string_view RowExtension(const TFileRow& row) noexcept { return FormatExtension(RowFormat(row)); }

// What the window's list model needs to hear. Changes come in begin/end pairs so that a Qt model
// can bracket them; a batch of changes is reported once.
class IFileListObserver {
public:
    virtual ~IFileListObserver() = default;
    virtual void BeginAppend(std::size_t first, std::size_t last) = 0;
    virtual void EndAppend() = 0;
    virtual void BeginRemove(std::size_t first, std::size_t last) = 0;
    virtual void EndRemove() = 0;
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
    // SuggestedName or StayReason of rows first..last changed.
    virtual void RowsChanged(std::size_t first, std::size_t last) = 0;
    // Selected of rows first..last changed.
    virtual void SelectionChanged(std::size_t first, std::size_t last) = 0;
};

// The ordered rows of the file list: appended, never sorted, repeats allowed. The one source of
// truth for the rows and their selection; the window only shows it.
class TFileList {
public:
    std::size_t Count() const noexcept { return rows.size(); }
    bool Empty() const noexcept { return rows.empty(); }
    // index < Count().
    const TFileRow& Row(std::size_t index) const { return rows[index]; }

    void Append(TFileRow row);
    // Appends all rows with one notification.
    void Append(std::vector<TFileRow> newRows);
    // Operations taking a row position ignore one past the end.
    void Remove(std::size_t index);
    void RemoveAll();
    // Removes every selected row, keeping the order of the others, with one notification.
    void RemoveSelected();
    // Removes the rows whose entry in doomed is true in one pass, keeping the order of the others,
    // with one notification: a remove range when they are contiguous, otherwise a reset.
    void RemoveRows(const std::vector<bool>& doomed);

    // A new suggestion also clears the row's stay reason: it was about the old one.
    void SetSuggestedName(std::size_t index, std::string name);
    void SetStayReason(std::size_t index, TStayReason reason);
    void SetSelected(std::size_t index, bool selected);
    // Sets every row's selection at once (one notification).
    void SelectAll(bool selected);
    // Flips every row's selection at once (one notification).
    void InvertAll();
    std::size_t SelectedCount() const noexcept { return selectedCount; }
    // The selected row nearest the top.
    std::optional<std::size_t> FirstSelected() const;

    void SetObserver(IFileListObserver* newObserver) noexcept { observer = newObserver; }

    // While a batch is open, changes of rows and of their selection are collected and reported as one
    // range when the outermost batch closes.
    class Batch {
    public:
        explicit Batch(TFileList& list) noexcept;
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TFileList& list;
    };

private:
    struct PendingRange {
        bool Any = false;
        std::size_t First = 0;
        std::size_t Last = 0;
        void Add(std::size_t first, std::size_t last) noexcept;
    };
    void FlushPending();
    // Row index of range changed: reported now, or when the outermost batch closes.
    void Changed(PendingRange& range, std::size_t index);

    std::vector<TFileRow> rows;
    std::size_t selectedCount = 0;
    IFileListObserver* observer = nullptr;
    int batchDepth = 0;
    PendingRange pendingRows;  // their suggestions or stay reasons
    PendingRange pendingSelection;
};

}  // namespace sonikor
