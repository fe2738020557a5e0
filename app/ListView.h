#pragma once

#include <QTreeView>

namespace sonikor {

// The main window's list. Its rows are drawn selected from the rows' own Selected flags (through
// TFileListModel) instead of asking the selection model cell by cell: the selection model looks
// through every selected range for each cell, so a selection of many separate runs (every other
// row of a long list, after "Odwróć zaznaczenie") would make every repaint slow. The selection
// model still takes the user's clicks and keys and follows the flags.
class TListView : public QTreeView {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

protected:
    // A tooltip is made to fit the screen it is shown on.
    bool viewportEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace sonikor
