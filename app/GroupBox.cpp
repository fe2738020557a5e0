/*
 * Paints a group box as an etched frame with its caption set into the top line.
 */
#include "app/GroupBox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace sonikor {

namespace {

// The caption starts this far from the box's left edge.
constexpr int CaptionLeft = 8;

}  // namespace

int TGroupBox::FrameTop() const
{
    // Integer halves: a font height of 17 puts the line at 8. Without a caption the frame takes
    // the full height.
    return title().isEmpty() ? 0 : fontMetrics().height() / 2;
}

void TGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawShadeRect(&painter, rect().adjusted(0, FrameTop(), 0, 0), palette(), true, 1, 0);
    if (title().isEmpty())
        return;
    const QRect caption(CaptionLeft, 0, fontMetrics().horizontalAdvance(title()), fontMetrics().height());
    // Wipes the frame line behind the caption, so it comes after the frame and before the text.
    painter.fillRect(caption, palette().window());
    style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

}  // namespace sonikor
