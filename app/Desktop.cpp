/*
 * Fills a TDesktop with functions that work on the real desktop; the picker and the message box
 * run modally, so those two calls return only once the user has answered.
 */
#include "app/Desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace sonikor {

TDesktop SystemDesktop()
{
    TDesktop desktop;
    desktop.RunPicker = [](QFileDialog& picker) {
        return picker.exec() == QDialog::Accepted ? picker.selectedFiles() : QStringList();
    };
    desktop.ShowMessage = [](QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
        box.exec();
    };
    desktop.OpenAddress = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    return desktop;
}

}  // namespace sonikor
