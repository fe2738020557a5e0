#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "workflow/FileList.h"

namespace sonikor {

void SelectAllRows(TFileList& list);
// Nothing happens when nothing is selected.
void InvertSelection(TFileList& list);
void RemoveSelectedRows(TFileList& list);
void RemoveAllRows(TFileList& list);
// (list width - 25) / 3, rounded toward zero.
int EqualColumnWidth(int listWidth) noexcept;
// The row the editor opens: the first selected one, or nothing.
std::optional<std::size_t> RowToEdit(const TFileList& list);
// The editor's OK: an empty text keeps the old suggestion; anything else is stored as typed.
void StoreEditedSuggestion(TFileList& list, std::size_t row, const std::string& newText);

}  // namespace sonikor
