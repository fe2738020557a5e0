#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/ListView.h"
#include "app/Placement.h"
#include "settings/SettingsFile.h"
#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

// Closes the main window as the compositor does when the user closes it, and waits until it has.
void CloseAsTheCompositorDoes(TGlowna& glowna)
{
    glowna.windowHandle()->close();
    QTRY_VERIFY(!glowna.isVisible());
}

}  // namespace

// The window under a Wayland compositor, where a program can't place its own windows: it opens at
// the size stored, the compositor puts it where it likes, and the place stored for X11 stays.
class WaylandTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void OpensAtTheStoredSizeAndKeepsThePlace_data();
    void OpensAtTheStoredSizeAndKeepsThePlace();
    void AResizedWindowKeepsThePlaceAndStoresItsSize();
    void DialogsOpenAndTakeTheirKeys();
};

void WaylandTest::initTestCase()
{
    QVERIFY2(CompositorPlacesWindows(), qPrintable(QGuiApplication::platformName()));
}

void WaylandTest::OpensAtTheStoredSizeAndKeepsThePlace_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("on the screen") << "X1=40\nX2=840\nY1=30\nY2=530\n" << QSize(800, 500) << false;
    // The place of a second screen of the X11 session: no screen here has it, and it stays.
    QTest::newRow("off every screen") << "X1=3000\nX2=3700\nY1=2000\nY2=2450\n" << QSize(700, 450) << false;
    QTest::newRow("maximised") << "X1=3000\nX2=3700\nY1=2000\nY2=2450\nMax=2\n" << QSize(700, 450) << true;
}

void WaylandTest::OpensAtTheStoredSizeAndKeepsThePlace()
{
    QFETCH(QString, stored);
    QFETCH(QSize, outer);
    QFETCH(bool, maximised);
    const std::string written = "[GlowneOkno]\n" + stored.toStdString() + "Kolumna1=150\n";
    TForms forms([&](const std::string& ini) { WriteFile(ini, written); });
    TGlowna& glowna = *forms.Glowna;
    glowna.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowna));
    QVERIFY(glowna.Placed());
    if (maximised) {
        QTRY_VERIFY(glowna.isMaximized());
    } else {
        QTRY_COMPARE(Outer(glowna).size(), outer);
    }
    QCOMPARE(glowna.Lista->header()->sectionSize(0), 150);
    CloseAsTheCompositorDoes(glowna);
    // Written back as read, whatever the compositor did with the window.
    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, 0, 0);
    const TWindowGeometry read = [&] {
        TempDir other;
        WriteFile(other / "Sonikor.ini", written);
        return LoadWindowGeometry(other / "Sonikor.ini", 0, 0);
    }();
    QCOMPARE(saved.X1, read.X1);
    QCOMPARE(saved.Y1, read.Y1);
    QCOMPARE(saved.X2, read.X2);
    QCOMPARE(saved.Y2, read.Y2);
    QCOMPARE(saved.Max, maximised ? 2 : 0);
    QCOMPARE(saved.Kolumna1, 150);
}

void WaylandTest::AResizedWindowKeepsThePlaceAndStoresItsSize()
{
    TForms forms([](const std::string& ini) { WriteFile(ini, "[GlowneOkno]\nX1=40\nX2=840\nY1=30\nY2=530\n"); });
    TGlowna& glowna = *forms.Glowna;
    glowna.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowna));
    QTRY_COMPARE(Outer(glowna).size(), QSize(800, 500));
    glowna.resize(glowna.size() + QSize(100, 50));
    QTRY_COMPARE(Outer(glowna).size(), QSize(900, 550));
    CloseAsTheCompositorDoes(glowna);
    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, 0, 0);
    QCOMPARE(saved.X1, 40);
    QCOMPARE(saved.Y1, 30);
    QCOMPARE(saved.X2, 40 + 900);
    QCOMPARE(saved.Y2, 30 + 550);
}

void WaylandTest::DialogsOpenAndTakeTheirKeys()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    glowna.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowna));
    // Escape presses Anuluj in the options, Enter closes About.
    forms.Opcjonalna->Klucz->setText(QStringLiteral("typed"));
    const std::pair<void (TGlowna::*)(), Qt::Key> runs[] = {{&TGlowna::OpcjeClick, Qt::Key_Escape},
                                                            {&TGlowna::InformacjeClick, Qt::Key_Return}};
    for (const auto& [open, key] : runs) {
        bool shown = false;
        bool stillOpen = true;
        WhenModal closer([&, key = key](QWidget* dialog) {
            shown = QTest::qWaitForWindowExposed(dialog) && static_cast<TFixedDialog*>(dialog)->Placed();
            PressKey(*dialog, key);
            stillOpen = dialog->isVisible();
        });
        (glowna.*open)();
        QVERIFY(closer.Ran());
        QVERIFY(shown);
        QVERIFY(!stillOpen);
    }
    QCOMPARE(forms.Opcjonalna->Options().Klucz, std::string("%1 - %2"));
}

SONIKOR_GUI_TEST_MAIN(WaylandTest)
#include "WaylandTest.moc"
