/*
 * Builds the forms on a fake desktop and gives the GUI tests the means to drive and measure them.
 * A test makes the forms first, sets up a WhenModal before it opens a modal dialog, and then reads
 * what the fake desktop recorded. The remaining helpers ask the window system or a drawn image
 * what a window really looks like.
 */
#include "tests/gui/GuiSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/Placement.h"

namespace sonikor::test {

TFakeDesktop::TFakeDesktop()
{
    // The handlers capture this, so a copied object's handlers would still write into the first
    // one's lists.
    Desktop.RunPicker = [this](QFileDialog& picker) { return Picker(picker); };
    Desktop.ShowMessage = [this](QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
        Messages.push_back({owner, icon, caption, text});
    };
    Desktop.OpenAddress = [this](const QString& address) { Opened.push_back(address); };
}

QStringList TFakeDesktop::Texts() const
{
    QStringList texts;
    for (const TShownMessage& message : Messages)
        texts << message.Text;
    return texts;
}

TForms::TForms(const std::function<void(const std::string& iniPath)>& prepare) : Ini(Dir / "Sonikor.ini")
{
    if (prepare)
        prepare(Ini);
    Glowna = std::make_unique<TGlowna>(Ini, Fake.Desktop);
    Opcjonalna = std::make_unique<TOpcjonalna>(Ini, *Glowna, *Glowna, Fake.Desktop);
    Informacyjna = std::make_unique<TInformacyjna>(Fake.Desktop, Glowna.get());
    Edycyjna = std::make_unique<TEdycyjna>(Glowna->FileList(), Glowna.get());
    Glowna->SetDialogs(*Opcjonalna, *Informacyjna, *Edycyjna);
}

TForms::~TForms()
{
    End();
}

void TForms::End()
{
    // The dialogs were built with Glowna's address, so they go before it. A reset of an empty
    // pointer does nothing, which lets the destructor call End() again after a test has.
    Edycyjna.reset();
    Informacyjna.reset();
    Opcjonalna.reset();
    Glowna.reset();
}

WhenModal::WhenModal(std::function<void(QWidget* dialog)> action_) : action(std::move(action_)), timer(new QTimer)
{
    // Polls every 10 ms from whichever event loop is running, so it also fires inside the dialog's
    // exec(). Ticks without a modal dialog change nothing.
    QObject::connect(timer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the action, which may run an event loop itself (PressKey waits in one);
        // another tick there would start the action a second time.
        timer->stop();
        ran = true;
        action(dialog);
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    timer->start(10);
}

WhenModal::~WhenModal()
{
    delete timer;
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool UnderWindowManager()
{
    return OnX11() && !qEnvironmentVariable("SONIKOR_TEST_WM").isEmpty();
}

QRect Outer(const QWidget& window)
{
    return window.geometry().marginsAdded(FrameMargins(window));
}

QString WindowProperty(const QWidget& window, const char* name)
{
    if (!OnX11())
        return {};
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes xprop print text as UTF-8, which is how its output is decoded below.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("-notype"), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {};
    // "NAME = value", or "NAME:" and the fields on lines of their own.
    const QString output = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QString key = QString::fromLatin1(name);
    // For _NET_WM_NAME, 12 characters long, the value starts at 12 + 3 = 15.
    if (output.startsWith(key + QStringLiteral(" = ")))
        return output.mid(key.size() + 3);
    if (output.startsWith(key + QStringLiteral(":")))
        return output.mid(key.size() + 1).trimmed();
    return {};
}

QRect DrawnRect(QWidget& control, QSize canvas)
{
    const QSize designed = control.size();
    control.resize(canvas);
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground the control's background stays transparent, so only what it
    // paints itself counts below.
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    control.resize(designed);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // A Wayland compositor activates windows as it likes and tells the program nothing of it.
    if (CompositorPlacesWindows())
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    else
        QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

void ShowPlaced(TGlowna& glowna)
{
    glowna.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowna));
    // Exposure alone doesn't mean placed, so this keeps handling events until one of the two holds
    // or the wait times out.
    QTRY_VERIFY(glowna.Placed() || glowna.isMaximized());
}

}  // namespace sonikor::test
