#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace sonikor {

// What the forms ask of the desktop outside their own widgets. The program uses SystemDesktop();
// tests put in functions that answer at once, so that nothing waits for a user.
struct TDesktop {
    // Runs a file or folder picker modally: the chosen paths, none when the user cancelled.
    std::function<QStringList(QFileDialog& picker)> RunPicker;
    // A message box with a single OK button.
    std::function<void(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text)>
        ShowMessage;
    // Hands an address to the program registered for it; the result is not looked at.
    std::function<void(const QString& address)> OpenAddress;
};

TDesktop SystemDesktop();

}  // namespace sonikor
