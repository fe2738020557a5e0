#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Desktop.h"
#include "app/Edycyjny.h"
#include "app/Glowny.h"
#include "app/Informacyjny.h"
#include "app/Opcjonalny.h"
#include "tests/support/TempDir.h"

namespace sonikor::test {

struct TShownMessage {
    QWidget* Owner = nullptr;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Caption;
    QString Text;
};

// A desktop that answers at once: it records the messages and addresses, and the pickers return
// what Picker says (nothing, as a cancel, unless a test sets it).
struct TFakeDesktop {
    std::vector<TShownMessage> Messages;
    std::vector<QString> Opened;
    std::function<QStringList(QFileDialog&)> Picker = [](QFileDialog&) { return QStringList(); };
    TDesktop Desktop;

    TFakeDesktop();
    TFakeDesktop(const TFakeDesktop&) = delete;
    TFakeDesktop& operator=(const TFakeDesktop&) = delete;
    QStringList Texts() const;
};

// The four forms as the program wires them, with the settings file in a temporary folder.
struct TForms {
    // prepare may write the settings file before the forms read it.
    explicit TForms(const std::function<void(const std::string& iniPath)>& prepare = {});

    TempDir Dir;
    std::string Ini;
    TFakeDesktop Fake;
    std::unique_ptr<TGlowna> Glowna;
    std::unique_ptr<TOpcjonalna> Opcjonalna;
    std::unique_ptr<TInformacyjna> Informacyjna;
    std::unique_ptr<TEdycyjna> Edycyjna;

    ~TForms();
    // Destroys the forms in the program's order of ending (the main window last).
    void End();
};

// Runs action on the modal dialog as soon as one is open (the next exec() of a test) and closes the
// dialog if the action left it open, so that no test hangs. Stops when it goes out of scope.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget* dialog)> action);
    ~WhenModal();
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;
    bool Ran() const { return ran; }

private:
    std::function<void(QWidget* dialog)> action;
    QTimer* timer;
    bool ran = false;
};

QString Utf8(const std::string& text);

}  // namespace sonikor::test
