#pragma once

#include <QDialog>
#include <QPoint>

#include <optional>

#include "app/Placement.h"

class QPushButton;

namespace sonikor {

// What the three dialogs share: a fixed client size, no buttons in the title bar, the forms'
// font, placement over the centre of the main window at every showing (unless the dialog has a
// designed screen position of its own), and the keys of a dialog: Enter presses the focused
// button, or the dialog's OK when no button has the focus, and Escape presses the dialog's
// cancelling button. Every place is that of the window with its frame.
class TFixedDialog : public QDialog {
    Q_OBJECT
public:
    TFixedDialog(const QString& caption, QSize clientSize, QWidget* mainWindow);

    // Closes the dialog, ending its modal run; it is only hidden and keeps what it holds.
    void CloseDialog();

    // The buttons that Enter and Escape press (the same one in a dialog with one button) while no
    // button has the focus; a focused button takes Enter itself (TPictureButton).
    void SetKeyButtons(QPushButton& enter, QPushButton& escape);

    // Opens at this outer top-left in screen coordinates instead of over the main window.
    void SetScreenPosition(QPoint position);
    // Whether the dialog stands where its showing placed it, with the frame the window manager
    // gave it.
    bool Placed() const { return !placement.Placing(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QPoint> screenPosition;
    QPushButton* escapeButton = nullptr;
    TOuterPlacement placement{*this};
};

}  // namespace sonikor
