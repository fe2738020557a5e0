#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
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

// Whether the tests run on an X11 server, where the window manager's view can be read.
bool OnX11();
// Whether a window manager frames the windows (tests/gui/with-window-manager.sh).
bool UnderWindowManager();
// A top-level window's outer rectangle with the frame as the window manager tells it now (the
// widget's own frameGeometry() learns a new frame only when the window moves or is resized).
QRect Outer(const QWidget& window);
// A property of a top-level window as the X server holds it, read with xprop: the text after
// " = " ("\"Opcjonalna\"" for _NET_WM_NAME), or the fields of a structured one ("window state:
// Normal ..." for WM_STATE); empty when the window has none, or off X11.
QString WindowProperty(const QWidget& window, const char* name);

// Shows the main window and waits until it stands where it was placed, with the frame the window
// manager gave it (or maximised).
void ShowPlaced(TGlowna& glowna);

// Presses a key on a shown top-level window as the window system hands it in: to the window's
// focused control, through the shortcuts and the dialog's own keys.
void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The rectangle that a control's drawing covers when it is given the size canvas (then put back),
// to see what its caption needs whatever room it has.
QRect DrawnRect(QWidget& control, QSize canvas);

}  // namespace sonikor::test

// A test program's entry: the application set up as the program sets it up (its name, and Qt's
// own texts in Polish), so that the tests see the windows a user sees.
#define SONIKOR_GUI_TEST_MAIN(TestObject)             \
    int main(int argc, char** argv)                   \
    {                                                 \
        QApplication application(argc, argv);         \
        sonikor::SetUpApplication(application);       \
        TestObject test;                              \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return QTest::qExec(&test, argc, argv);       \
    }
