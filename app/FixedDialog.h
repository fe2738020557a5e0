#pragma once

#include <QDialog>
#include <QPoint>

#include <optional>

#include "app/Placement.h"

namespace sonikor {

// What the three dialogs share: a fixed client size, no buttons in the title bar, the forms'
// font, placement over the centre of the main window at every showing (unless the dialog has a
// designed screen position of its own), and no key that presses a button for the user (neither
// Enter nor Escape closes the dialog). Every place is that of the window with its frame.
class TFixedDialog : public QDialog {
    Q_OBJECT
public:
    TFixedDialog(const QString& caption, QSize clientSize, QWidget* mainWindow);

    // Closes the dialog, ending its modal run; it is only hidden and keeps what it holds.
    void CloseDialog();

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
    TOuterPlacement placement{*this};
};

}  // namespace sonikor
