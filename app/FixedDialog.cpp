#include "app/FixedDialog.h"

#include <QKeyEvent>
#include <QPushButton>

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

void TFixedDialog::SetKeyButtons(QPushButton& enter, QPushButton& escape)
{
    enter.setDefault(true);
    escapeButton = &escape;
}

void TFixedDialog::SetScreenPosition(QPoint position)
{
    screenPosition = position;
}

void TFixedDialog::showEvent(QShowEvent* event)
{
    if (screenPosition) {
        placement.Place([this](const QMargins& frame) { return QRect(*screenPosition, size().grownBy(frame)); });
    } else if (QWidget* owner = parentWidget()) {
        // Over the main window as it stands now; the dialog's own frame may be told later.
        const QWidget& main = *owner->window();
        const QRect ownerOuter = main.geometry().marginsAdded(FrameMargins(main));
        placement.Place([this, ownerOuter](const QMargins& frame) {
            const QSize outer = size().grownBy(frame);
            return QRect(CentreOver(ownerOuter, outer), outer);
        });
    }
    QDialog::showEvent(event);
}

void TFixedDialog::changeEvent(QEvent* event)
{
    // A window manager may offer to minimise any window; a modal dialog hidden that way would
    // leave the main window blocked with nothing to show.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QDialog::changeEvent(event);
}

void TFixedDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the button, so that it does what a click does (Anuluj reloads the options);
    // QDialog's own Escape only rejects, as a close by the window manager does. Enter is QDialog's:
    // the focused button, else the default one.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escapeButton) {
        event->accept();
        if (escapeButton->isEnabled())
            escapeButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sonikor
