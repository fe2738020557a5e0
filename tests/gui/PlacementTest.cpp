/*
 * Checks how the main window's rectangle, state and column widths travel between the settings file
 * and the screen. A case usually hands TForms a function that fills the ini file, shows the window
 * with ShowPlaced and compares its Outer rectangle. The cases about saving then close the window
 * and read the file back with LoadWindowGeometry. Rectangles are compared with the frame included,
 * since that is what the file stores.
 */
#include <QGuiApplication>
#include <QProcess>
#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include <algorithm>

#include "app/ListView.h"
#include "app/Placement.h"
#include "settings/SettingsFile.h"
#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

// Returns a function that writes the ini file for TForms. The section is captured by value because
// the parameter is gone by the time the function runs. Callers pass only the key lines; the
// section heading is added here.
std::function<void(const std::string&)> Stored(std::string section)
{
    return [section](const std::string& ini) { WriteFile(ini, "[GlowneOkno]\n" + section); };
}

// The whole screen, including space taken by panels, because the centred position is worked out
// from the full size and not from the available area.
QRect Screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. As the class is declared in a .cpp file, the moc output has to be
// included at the end.
class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void FirstStartCentresTheDesignedWindow();
    void StoredRectangleIsRestored_data();
    void StoredRectangleIsRestored();
    void NormalPlacementRoundTrips();
    void MaximisedPlacementRoundTrips();
    void OnlyMaxTwoMaximises_data();
    void OnlyMaxTwoMaximises();
    void RectangleOffEveryScreenIsMovedOntoThePrimary();
    void ColumnWidthsRoundTrip();
    void FailingSaveAtExitIsShownAndTheWindowStillCloses();
    void StartsAndClosesKeepTheStoredRectangle();
    void FrameToldLateKeepsTheOuterRectangle();
};

void PlacementTest::FirstStartCentresTheDesignedWindow()
{
    TForms forms;
    ShowPlaced(*forms.Glowna);
    // On a 1366 x 768 screen this is left 683 - 320 = 363 and top 384 - 185 = 199.
    const QRect expected(Screen().width() / 2 - 640 / 2, Screen().height() / 2 - 370 / 2, 640, 370);
    QCOMPARE(Outer(*forms.Glowna), expected);
    QVERIFY(!forms.Glowna->isMaximized());
    for (int column = 0; column < 3; ++column)
        QCOMPARE(forms.Glowna->Lista->header()->sectionSize(column), 197);
}

void PlacementTest::StoredRectangleIsRestored_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QRect>("outer");
    // X2 and Y2 lie just past the right and bottom edges: 730 - 30 gives a width of 700 and 490 -
    // 40 a height of 450.
    QTest::newRow("all four") << "X1=30\nX2=730\nY1=40\nY2=490\n" << QRect(30, 40, 700, 450);
    // A missing far edge falls back to the designed size, counted from the stored near edge.
    QTest::newRow("X2 and Y2 missing") << "X1=50\nY1=60\n" << QRect(50, 60, 640, 370);
    QTest::newRow("X2 missing") << "X1=50\nY1=60\nY2=500\n" << QRect(50, 60, 640, 440);
    // The window is never narrower than its minimum, whatever is stored.
    const int left = Screen().width() / 2 - 320;
    // An unreadable X1 counts as missing, so the centred left edge is used while X2 still holds.
    // On a screen 1280 wide, left is 320 and 800 - 320 = 480 is raised to 640; on one 800 wide,
    // left is 80 and the width stays 720.
    QTest::newRow("not a number") << "X1=abc\nX2=800\nY1=10\nY2=400\n"
                                  << QRect(left, 10, std::max(800 - left, 640), 390);
}

void PlacementTest::StoredRectangleIsRestored()
{
    QFETCH(QString, section);
    QFETCH(QRect, outer);
    TForms forms(Stored(section.toStdString()));
    ShowPlaced(*forms.Glowna);
    QCOMPARE(Outer(*forms.Glowna), outer);
}

void PlacementTest::NormalPlacementRoundTrips()
{
    TForms forms(Stored("X1=30\nX2=730\nY1=40\nY2=490\nMax=0\n"));
    ShowPlaced(*forms.Glowna);
    forms.Glowna->move(44, 55);
    // In Qt, move places the frame but resize sets the size without it, so the outer size is
    // measured afterwards instead of being calculated.
    forms.Glowna->resize(forms.Glowna->width() + 20, forms.Glowna->height() + 10);
    const QRect outer = Outer(*forms.Glowna);
    QVERIFY(forms.Glowna->close());

    // X2 and Y2 are left + width and top + height.
    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
    QCOMPARE(saved.X1, 44);
    QCOMPARE(saved.Y1, 55);
    QCOMPARE(saved.X2, 44 + outer.width());
    QCOMPARE(saved.Y2, 55 + outer.height());
    QCOMPARE(saved.Max, 0);

    forms.End();
    // The second window starts from a copy of what the first one wrote, so the rectangle has to
    // survive the file itself.
    TForms again([&](const std::string& ini) { WriteFile(ini, ReadFile(forms.Ini)); });
    ShowPlaced(*again.Glowna);
    QCOMPARE(Outer(*again.Glowna), outer);
}

void PlacementTest::MaximisedPlacementRoundTrips()
{
    TForms forms(Stored("X1=30\nX2=730\nY1=40\nY2=490\nMax=2\n"));
    ShowPlaced(*forms.Glowna);
    // The window system reports the maximised state some time after the show, hence the waiting
    // check.
    QTRY_VERIFY(forms.Glowna->isMaximized());
    QCOMPARE(forms.Glowna->NormalOuterGeometry(), QRect(30, 40, 700, 450));
    forms.Glowna->close();

    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
    // The fields run X1, X2, Y1, Y2, Max and the three widths. The normal rectangle must be saved,
    // not the one filling the screen, or restoring later would have nothing to go back to.
    QCOMPARE(saved, (TWindowGeometry{30, 730, 40, 490, 2, 197, 197, 197}));

    // Restoring the window gives the rectangle it had before it was maximised.
    TForms again(Stored("X1=30\nX2=730\nY1=40\nY2=490\nMax=2\n"));
    ShowPlaced(*again.Glowna);
    QTRY_VERIFY(again.Glowna->isMaximized());
    again.Glowna->showNormal();
    QTRY_COMPARE(Outer(*again.Glowna), QRect(30, 40, 700, 450));
}

void PlacementTest::OnlyMaxTwoMaximises_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1, closed minimised") << 1 << false;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << false;
    // 258 is 256 + 2, so only its low byte counts.
    QTest::newRow("258 as an 8-bit state is 2") << 258 << true;
}

void PlacementTest::OnlyMaxTwoMaximises()
{
    QFETCH(int, max);
    QFETCH(bool, maximised);
    TForms forms(Stored("X1=30\nY1=40\nMax=" + std::to_string(max) + "\n"));
    ShowPlaced(*forms.Glowna);
    // A waiting check for "not maximised" would pass at once, before a wrong maximise could
    // arrive. The fixed wait gives it time to show.
    QTest::qWait(20);
    QCOMPARE(forms.Glowna->isMaximized(), maximised);
}

void PlacementTest::RectangleOffEveryScreenIsMovedOntoThePrimary()
{
    TForms forms(Stored("X1=-5000\nX2=-4300\nY1=9000\nY2=9400\n"));
    ShowPlaced(*forms.Glowna);
    const QRect outer = Outer(*forms.Glowna);
    // The size comes from the stored edges, -4300 + 5000 = 700 and 9400 - 9000 = 400. Only the
    // position may change.
    QCOMPARE(outer.size(), QSize(700, 400));
    QVERIFY(QGuiApplication::primaryScreen()->geometry().intersects(outer));
}

void PlacementTest::ColumnWidthsRoundTrip()
{
    // Zero is a real stored width and must not be replaced by the default 197. The window is never
    // shown here, so the widths have to be applied before that.
    TForms forms(Stored("Kolumna1=0\nKolumna2=150\nKolumna3=300\n"));
    QHeaderView& header = *forms.Glowna->Lista->header();
    QCOMPARE(header.sectionSize(0), 0);
    QCOMPARE(header.sectionSize(1), 150);
    QCOMPARE(header.sectionSize(2), 300);
    header.resizeSection(2, 123);
    forms.Glowna->close();
    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
    QCOMPARE(saved.Kolumna1, 0);
    QCOMPARE(saved.Kolumna2, 150);
    QCOMPARE(saved.Kolumna3, 123);
}

void PlacementTest::FailingSaveAtExitIsShownAndTheWindowStillCloses()
{
    TForms forms;
    const std::string unwritable = forms.Dir / "no-such-folder/Sonikor.ini";
    // Built by hand to get an ini path whose folder doesn't exist. It shares the fake desktop of
    // the forms, so its message is recorded there.
    auto glowna = std::make_unique<TGlowna>(unwritable, forms.Fake.Desktop);
    glowna->SetDialogs(*forms.Opcjonalna, *forms.Informacyjna, *forms.Edycyjna);
    ShowPlaced(*glowna);
    QVERIFY(glowna->close());
    QVERIFY(!glowna->isVisible());
    QCOMPARE(forms.Fake.Texts(), QStringList{Utf8("Unable to write to " + unwritable)});
    QCOMPARE(forms.Fake.Messages.front().Caption, QStringLiteral("Sonikor"));
    // Saved once, at the end, not again when the object goes.
    glowna.reset();
    QCOMPARE(forms.Fake.Messages.size(), 1U);
}

// A small error per start, such as adding the frame to the size, would add up over several runs,
// so every run is compared with the first.
void PlacementTest::StartsAndClosesKeepTheStoredRectangle()
{
    // The first start has no settings file; each later one reads what the one before wrote.
    std::string stored;
    QRect first;
    for (int start = 0; start < 4; ++start) {
        TForms forms([&](const std::string& ini) {
            if (!stored.empty())
                WriteFile(ini, stored);
        });
        ShowPlaced(*forms.Glowna);
        const QRect outer = Outer(*forms.Glowna);
        if (start == 0) {
            first = outer;
            QCOMPARE(outer.size(), QSize(640, 370));
        }
        QCOMPARE(outer, first);
        QVERIFY(forms.Glowna->close());
        const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
        // QRect takes its second corner as the last point inside, while X2 and Y2 lie one past it.
        // With X1=30 and X2=730 the corners are 30 and 729, which is 700 wide.
        QCOMPARE(QRect(QPoint(saved.X1, saved.Y1), QPoint(saved.X2 - 1, saved.Y2 - 1)), first);
        stored = ReadFile(forms.Ini);
    }
}

void PlacementTest::FrameToldLateKeepsTheOuterRectangle()
{
    // A window manager that starts after the window is placed frames it late.
    const QString startWindowManager = qEnvironmentVariable("SONIKOR_TEST_LATE_WM");
    if (startWindowManager.isEmpty())
        QSKIP("needs an X server without a window manager (tests/gui/with-window-manager.sh --late)");
    TForms forms(Stored("X1=30\nX2=730\nY1=40\nY2=490\n"));
    ShowPlaced(*forms.Glowna);
    // Without a window manager there is no frame, so the outer rectangle is the window itself.
    QVERIFY(FrameMargins(*forms.Glowna).isNull());
    QCOMPARE(Outer(*forms.Glowna), QRect(30, 40, 700, 450));

    QStringList command = QProcess::splitCommand(startWindowManager);
    QProcess windowManager;
    // takeFirst removes the program from the list, and start takes the list by reference, so only
    // the arguments are passed on.
    windowManager.start(command.takeFirst(), command);
    QVERIFY(windowManager.waitForStarted());
    // Wait for the frame first: the rectangle is already right without one, so the next check
    // alone could pass too early.
    QTRY_VERIFY(!FrameMargins(*forms.Glowna).isNull());
    QTRY_COMPARE(Outer(*forms.Glowna), QRect(30, 40, 700, 450));
    QVERIFY(forms.Glowna->close());
    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
    QCOMPARE(QRect(QPoint(saved.X1, saved.Y1), QPoint(saved.X2 - 1, saved.Y2 - 1)), QRect(30, 40, 700, 450));
    windowManager.terminate();
    QVERIFY(windowManager.waitForFinished());
}

SONIKOR_GUI_TEST_MAIN(PlacementTest)
#include "PlacementTest.moc"
