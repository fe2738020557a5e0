#include "app/FixedDialog.h"

#include <QKeyEvent>

#include "app/FormTools.h"

namespace sonikor {

TFixedDialog::TFixedDialog(const QString& caption, QSize clientSize, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setFont(FormFont());
    setModal(true);
}

void TFixedDialog::CloseDialog()
{
    done(QDialog::Rejected);
}

void TFixedDialog::SetScreenPosition(QPoint position)
{
    screenPosition = position;
}

void TFixedDialog::showEvent(QShowEvent* event)
{
    if (screenPosition) {
        move(*screenPosition);
    } else if (QWidget* owner = parentWidget()) {
        const QMargins frame = FrameMargins(*this);
        const QSize outer = size().grownBy(frame);
        move(CentreOver(owner->window()->frameGeometry(), outer));
    }
    QDialog::showEvent(event);
}

void TFixedDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace sonikor
