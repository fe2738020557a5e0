#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include "app/ListView.h"
#include "settings/SettingsFile.h"
#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

std::function<void(const std::string&)> Stored(std::string section)
{
    return [section](const std::string& ini) { WriteFile(ini, "[GlowneOkno]\n" + section); };
}

void ShowAndWait(TGlowna& glowna)
{
    glowna.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glowna));
}

QRect Screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

}  // namespace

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
};

void PlacementTest::FirstStartCentresTheDesignedWindow()
{
    TForms forms;
    ShowAndWait(*forms.Glowna);
    const QRect expected(Screen().width() / 2 - 640 / 2, Screen().height() / 2 - 370 / 2, 640, 370);
    QCOMPARE(forms.Glowna->frameGeometry(), expected);
    QVERIFY(!forms.Glowna->isMaximized());
    for (int column = 0; column < 3; ++column)
        QCOMPARE(forms.Glowna->Lista->header()->sectionSize(column), 197);
}

void PlacementTest::StoredRectangleIsRestored_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QRect>("outer");
    QTest::newRow("all four") << "X1=30\nX2=730\nY1=40\nY2=490\n" << QRect(30, 40, 700, 450);
    QTest::newRow("X2 and Y2 missing") << "X1=50\nY1=60\n" << QRect(50, 60, 640, 370);
    QTest::newRow("X2 missing") << "X1=50\nY1=60\nY2=500\n" << QRect(50, 60, 640, 440);
    QTest::newRow("not a number") << "X1=abc\nX2=800\nY1=10\nY2=400\n"
                                  << QRect(Screen().width() / 2 - 320, 10, 800 - (Screen().width() / 2 - 320), 390);
}

void PlacementTest::StoredRectangleIsRestored()
{
    QFETCH(QString, section);
    QFETCH(QRect, outer);
    TForms forms(Stored(section.toStdString()));
    ShowAndWait(*forms.Glowna);
    QCOMPARE(forms.Glowna->frameGeometry(), outer);
}

void PlacementTest::NormalPlacementRoundTrips()
{
    TForms forms(Stored("X1=30\nX2=730\nY1=40\nY2=490\nMax=0\n"));
    ShowAndWait(*forms.Glowna);
    forms.Glowna->move(44, 55);
    forms.Glowna->resize(forms.Glowna->width() + 20, forms.Glowna->height() + 10);
    const QRect outer = forms.Glowna->frameGeometry();
    QVERIFY(forms.Glowna->close());

    // X2 and Y2 are left + width and top + height.
    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
    QCOMPARE(saved.X1, 44);
    QCOMPARE(saved.Y1, 55);
    QCOMPARE(saved.X2, 44 + outer.width());
    QCOMPARE(saved.Y2, 55 + outer.height());
    QCOMPARE(saved.Max, 0);

    forms.End();
    TForms again([&](const std::string& ini) { WriteFile(ini, ReadFile(forms.Ini)); });
    ShowAndWait(*again.Glowna);
    QCOMPARE(again.Glowna->frameGeometry(), outer);
}

void PlacementTest::MaximisedPlacementRoundTrips()
{
    TForms forms(Stored("X1=30\nX2=730\nY1=40\nY2=490\nMax=2\n"));
    ShowAndWait(*forms.Glowna);
    QTRY_VERIFY(forms.Glowna->isMaximized());
    QCOMPARE(forms.Glowna->NormalOuterGeometry(), QRect(30, 40, 700, 450));
    forms.Glowna->close();

    const TWindowGeometry saved = LoadWindowGeometry(forms.Ini, -1, -1);
    QCOMPARE(saved, (TWindowGeometry{30, 730, 40, 490, 2, 197, 197, 197}));

    // Restoring the window gives the rectangle it had before it was maximised.
    TForms again(Stored("X1=30\nX2=730\nY1=40\nY2=490\nMax=2\n"));
    ShowAndWait(*again.Glowna);
    QTRY_VERIFY(again.Glowna->isMaximized());
    again.Glowna->showNormal();
    QTRY_COMPARE(again.Glowna->frameGeometry(), QRect(30, 40, 700, 450));
}

void PlacementTest::OnlyMaxTwoMaximises_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1, closed minimised") << 1 << false;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("258 as an 8-bit state is 2") << 258 << true;
}

void PlacementTest::OnlyMaxTwoMaximises()
{
    QFETCH(int, max);
    QFETCH(bool, maximised);
    TForms forms(Stored("X1=30\nY1=40\nMax=" + std::to_string(max) + "\n"));
    ShowAndWait(*forms.Glowna);
    QTest::qWait(20);
    QCOMPARE(forms.Glowna->isMaximized(), maximised);
}

void PlacementTest::RectangleOffEveryScreenIsMovedOntoThePrimary()
{
    TForms forms(Stored("X1=-5000\nX2=-4300\nY1=9000\nY2=9400\n"));
    ShowAndWait(*forms.Glowna);
    const QRect outer = forms.Glowna->frameGeometry();
    QCOMPARE(outer.size(), QSize(700, 400));
    QVERIFY(QGuiApplication::primaryScreen()->geometry().intersects(outer));
}

void PlacementTest::ColumnWidthsRoundTrip()
{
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
    auto glowna = std::make_unique<TGlowna>(unwritable, forms.Fake.Desktop);
    glowna->SetDialogs(*forms.Opcjonalna, *forms.Informacyjna, *forms.Edycyjna);
    ShowAndWait(*glowna);
    QVERIFY(glowna->close());
    QVERIFY(!glowna->isVisible());
    QCOMPARE(forms.Fake.Texts(), QStringList{Utf8("Unable to write to " + unwritable)});
    QCOMPARE(forms.Fake.Messages.front().Caption, QStringLiteral("Sonikor"));
    // Saved once, at the end, not again when the object goes.
    glowna.reset();
    QCOMPARE(forms.Fake.Messages.size(), 1U);
}

QTEST_MAIN(PlacementTest)
#include "PlacementTest.moc"
