#include "workflow/ListCommands.h"

namespace sonikor {

void SelectAllRows(TFileList& list)
{
    list.SelectAll(true);
}

void InvertSelection(TFileList& list)
{
    // Inverting an empty selection would select everything; the command leaves it alone.
    if (list.Empty() || list.SelectedCount() == 0) {
        return;
    }
    list.InvertAll();
}

void RemoveSelectedRows(TFileList& list)
{
    if (list.Empty() || list.SelectedCount() == 0) {
        return;
    }
    list.RemoveSelected();
}

void RemoveAllRows(TFileList& list)
{
    list.RemoveAll();
}

int EqualColumnWidth(int listWidth) noexcept
{
    // Integer division rounds toward zero; the pixels left over are not handed out.
    return (listWidth - 25) / 3;
}

std::optional<std::size_t> RowToEdit(const TFileList& list)
{
    return list.FirstSelected();
}

void StoreEditedSuggestion(TFileList& list, std::size_t row, const std::string& newText)
{
    if (newText.empty()) {
        return;
    }
    list.SetSuggestedName(row, newText);
}

}  // namespace sonikor
