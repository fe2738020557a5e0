/*
 * Paints the rows of a tree view itself and prepares the model for tooltips. For a top-level row
 * of a TFileListModel, drawRow takes the selection from the model, paints the visible columns from
 * left to right and then frames the current row. Other models and child rows go to QTreeView's own
 * drawing. Tooltip events only pass through here: the model is told the width and the base class
 * shows the text.
 */
#include "app/ListView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>

#include "app/FileListModel.h"
#include "app/ToolTipText.h"

namespace sonikor {

TListView::TListView(QWidget* parent) : QTreeView(parent) {}

bool TListView::viewportEvent(QEvent* event)
{
    // The width must be set before the base class handles the event, because that is when the
    // model is asked for the tooltip text.
    if (event->type() == QEvent::ToolTip) {
        auto* files = qobject_cast<TFileListModel*>(model());
        const QScreen* screen = QGuiApplication::screenAt(static_cast<QHelpEvent*>(event)->globalPos());
        // The position can lie outside every screen; the screen of the widget itself is used then.
        if (screen == nullptr)
            screen = this->screen();
        if (files && screen)
            files->SetToolTipWidth(ToolTipWidth(*screen));
    }
    return QTreeView::viewportEvent(event);
}

void TListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* files = qobject_cast<const TFileListModel*>(model());
    if (files == nullptr || index.parent().isValid()) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const QHeaderView* columns = header();
    const int row = index.row();

    QStyleOptionViewItem cell = option;
    // The option arrives with states worked out by the base class. They are cleared so that
    // selection and hover can be set for the whole row; focus stays off the cells, as one frame is
    // drawn at the end.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (files->IsRowSelected(row))
        cell.state |= QStyle::State_Selected;
    // Over an empty part of the list indexAt gives an invalid index, whose row is -1 and so
    // matches no row.
    if (viewport()->underMouse() && indexAt(viewport()->mapFromGlobal(QCursor::pos())).row() == row)
        cell.state |= QStyle::State_MouseOver;
    if (alternatingRowColors() && row % 2 == 1)
        cell.features |= QStyleOptionViewItem::Alternate;

    // The ends are searched in visual order, as the user may have moved columns. With widths 100,
    // 0, 80, 0 the first is 0 and the last is 2. With no column showing both stay -1 and the paint
    // loop does not run.
    int firstShown = -1;
    int lastShown = -1;
    for (int visual = 0; visual < columns->count(); ++visual) {
        const int logical = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(logical) && columns->sectionSize(logical) > 0) {
            firstShown = firstShown < 0 ? visual : firstShown;
            lastShown = visual;
        }
    }
    for (int visual = firstShown; visual >= 0 && visual <= lastShown; ++visual) {
        const int logical = columns->logicalIndex(visual);
        if (columns->isSectionHidden(logical) || columns->sectionSize(logical) <= 0)
            continue;
        cell.rect = QRect(columns->sectionViewportPosition(logical), option.rect.y(), columns->sectionSize(logical),
                          option.rect.height());
        if (firstShown == lastShown)
            cell.viewItemPosition = QStyleOptionViewItem::OnlyOne;
        else if (visual == firstShown)
            cell.viewItemPosition = QStyleOptionViewItem::Beginning;
        else if (visual == lastShown)
            cell.viewItemPosition = QStyleOptionViewItem::End;
        else
            cell.viewItemPosition = QStyleOptionViewItem::Middle;
        // The model is addressed by logical column while the loop runs over visual places. The row
        // panel is painted before the delegate, which would otherwise be covered by it.
        const QModelIndex item = files->index(row, logical);
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, painter, this);
        itemDelegateForIndex(item)->paint(painter, cell, item);
    }

    // The current row of a focused list is framed across all its columns.
    const QModelIndex current = currentIndex();
    if (allColumnsShowFocus() && hasFocus() && current.isValid() && current.row() == row) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to all style options, leaving the focus option's own
        // background colour to be set below.
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            option.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        // Starts left of the viewport when the list is scrolled sideways: columns 600 wide in
        // total, scrolled by 50, give a frame from -50 to 550.
        focus.rect = QRect(-columns->offset(), option.rect.y(), columns->length(), option.rect.height());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
}

}  // namespace sonikor
