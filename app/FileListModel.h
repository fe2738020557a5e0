#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QPointer>

#include "workflow/FileList.h"

class QItemSelectionModel;

namespace sonikor {

// Shows the core's file list in three columns. The rows' Selected flags are the one record of the
// selection: the view's selection follows them, and what the user selects in the view is written
// into them. Each batch of changes in the core reaches the view as one notification. A row's
// tooltip gives its cells' full texts and, after a rename run that left it in the list, why (the
// row's own StayReason, in Polish).
class TFileListModel : public QAbstractTableModel, public IFileListObserver {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 3;

    explicit TFileListModel(TFileList& list, QObject* parent = nullptr);
    ~TFileListModel() override;

    // Keeps this selection model and the rows' Selected flags the same, both ways.
    void BindSelection(QItemSelectionModel* selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The row's own Selected flag, for drawing it.
    bool IsRowSelected(int row) const;
    // The widest the tooltips' lines may be, in pixels: the screen's where a tooltip is shown
    // (the primary screen's until a view says).
    void SetToolTipWidth(int pixels) { toolTipWidth = pixels; }
    void BeginAppend(std::size_t first, std::size_t last) override;
    void EndAppend() override;
    void BeginRemove(std::size_t first, std::size_t last) override;
    void EndRemove() override;
    void BeginReset() override;
    void EndReset() override;
    void RowsChanged(std::size_t first, std::size_t last) override;
    void SelectionChanged(std::size_t first, std::size_t last) override;

private:
    // The view's selection of rows first..last made equal to the rows' flags, one range per run
    // of selected rows.
    void ShowSelection(std::size_t first, std::size_t last);
    void TakeSelection(const QItemSelection& selected, const QItemSelection& deselected);
    // A row's tooltip line by line, before it is broken to the width: a line a cell, then why the
    // row stayed in the list.
    QStringList ToolTipLines(int row) const;
    QString ToolTip(int row) const;

    TFileList& list;
    QPointer<QItemSelectionModel> selection;
    int toolTipWidth = 800;
    bool changingRows = false;    // inside a begin/end pair: the view's own updates are not news
    bool showingSelection = false;
    bool takingSelection = false;
};

}  // namespace sonikor
