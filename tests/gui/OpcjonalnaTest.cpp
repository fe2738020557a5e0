#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "settings/SettingsFile.h"
#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

QColor Background(const QWidget& control)
{
    return control.palette().color(QPalette::Base);
}

QColor Standard(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role);
}

}  // namespace

class OpcjonalnaTest : public QObject {
    Q_OBJECT
private slots:
    void ControlsHaveTheirDesignedPlaceAndText_data();
    void ControlsHaveTheirDesignedPlaceAndText();
    void DialogIsFixedWithoutTitleButtons();
    void TabOrderFollowsTheGroups();
    void CreationLoadsTheStoredOptions();
    void ControlsAreTheOptions();
    void TargetFolderRuleFollowsTenSam();
    void BrowseFillsTheTargetFolder();
    void OkSavesAndHides();
    void FailingSaveKeepsTheDialogOpen();
    void AnulujThrowsTheEditsAway();
    void EnterAndEscapePressNeitherButton();
};

void OpcjonalnaTest::ControlsHaveTheirDesignedPlaceAndText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("GKlucz") << "GKlucz" << QRect(8, 6, 233, 93) << " Klucz zmiany nazwy ";
    QTest::newRow("Klucz") << "Klucz" << QRect(10, 17, 213, 21) << "%1 - %2";
    QTest::newRow("L1") << "L1" << QRect(9, 46, 55, 39) << "%1 - Artysta\n%2 - Tytuł\n%3 - Album";
    QTest::newRow("L2") << "L2" << QRect(82, 46, 69, 39) << "%4 - Nr ścieżki\n%5 - Rok\n%6 - Gatunek";
    QTest::newRow("L3") << "L3" << QRect(170, 46, 53, 13) << "%7 - Bitrate";
    QTest::newRow("GKatalog") << "GKatalog" << QRect(249, 6, 207, 93) << " Katalog docelowy ";
    QTest::newRow("TenSam") << "TenSam" << QRect(10, 23, 169, 17) << "Taki sam jak katalog bazowy";
    QTest::newRow("Katalog") << "Katalog" << QRect(10, 54, 157, 21) << "";
    QTest::newRow("Przegladaj") << "Przegladaj" << QRect(176, 54, 21, 21) << "";
    QTest::newRow("GDomyslne") << "GDomyslne" << QRect(8, 105, 448, 110) << " Wartości domyślne ";
    QTest::newRow("Artysta") << "Artysta" << QRect(60, 17, 157, 21) << "Nieznany";
    QTest::newRow("Tytul") << "Tytul" << QRect(281, 17, 157, 21) << "Bez tytułu";
    QTest::newRow("Album") << "Album" << QRect(60, 48, 157, 21) << "Bez tytułu";
    QTest::newRow("NrSciezki") << "NrSciezki" << QRect(281, 48, 157, 21) << "0";
    QTest::newRow("Rok") << "Rok" << QRect(60, 79, 157, 21) << "0000";
    QTest::newRow("Gatunek") << "Gatunek" << QRect(281, 79, 157, 21) << "Nieznany";
    QTest::newRow("L4") << "L4" << QRect(10, 21, 0, 0) << "Artysta";
    QTest::newRow("L5") << "L5" << QRect(230, 21, 0, 0) << "Tytuł";
    QTest::newRow("L6") << "L6" << QRect(10, 52, 0, 0) << "Album";
    QTest::newRow("L7") << "L7" << QRect(230, 52, 0, 0) << "Nr ścieżki";
    QTest::newRow("L8") << "L8" << QRect(10, 83, 0, 0) << "Rok";
    QTest::newRow("L9") << "L9" << QRect(230, 83, 0, 0) << "Gatunek";
    QTest::newRow("GInne") << "GInne" << QRect(8, 221, 448, 40) << " Inne ";
    QTest::newRow("Podkatalogi") << "Podkatalogi" << QRect(10, 15, 207, 17) << "Uwzględniaj zawartość podkatalogów";
    QTest::newRow("OK") << "OK" << QRect(101, 271, 100, 25) << "OK";
    QTest::newRow("Anuluj") << "Anuluj" << QRect(261, 271, 100, 25) << "Anuluj";
}

void OpcjonalnaTest::ControlsHaveTheirDesignedPlaceAndText()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    TForms forms;
    auto* control = forms.Opcjonalna->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->pos(), place.topLeft());
    QString shown;
    QSize needed = control->sizeHint();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        shown = group->title();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        shown = edit->text(), needed = control->size();
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        shown = box->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text(), needed = label->fontMetrics().size(0, label->text());
    else if (auto* button = qobject_cast<QPushButton*>(control))
        shown = button->text();
    QCOMPARE(shown, text);
    // The designed size, or larger where the text needs it; nothing is cut.
    QVERIFY(control->width() >= place.width() && control->height() >= place.height());
    QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(),
             qPrintable(QStringLiteral("%1 needs %2 x %3").arg(name).arg(needed.width()).arg(needed.height())));
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QGroupBox*>(control) || qobject_cast<QPushButton*>(control))
        QCOMPARE(control->size(), place.size());
}

void OpcjonalnaTest::DialogIsFixedWithoutTitleButtons()
{
    TForms forms;
    TOpcjonalna& dialog = *forms.Opcjonalna;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Opcjonalna"));
    QCOMPARE(dialog.size(), QSize(462, 303));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Przegladaj->toolTip(), QStringLiteral("Przeglądaj"));
    QVERIFY(!dialog.Przegladaj->icon().isNull());
    QVERIFY(!dialog.OK->autoDefault() && !dialog.OK->isDefault());
    QVERIFY(!dialog.Anuluj->autoDefault() && !dialog.Anuluj->isDefault());
}

void OpcjonalnaTest::TabOrderFollowsTheGroups()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    d.TenSam->setChecked(false);
    const std::vector<QWidget*> expected = {d.Klucz,  d.TenSam, d.Katalog, d.Przegladaj,  d.Artysta, d.Tytul, d.Album,
                                            d.NrSciezki, d.Rok, d.Gatunek, d.Podkatalogi, d.OK,      d.Anuluj};
    std::vector<QWidget*> chain;
    QWidget* widget = d.Klucz;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != d.Klucz && chain.size() < 30);
    QCOMPARE(chain, expected);
}

void OpcjonalnaTest::CreationLoadsTheStoredOptions()
{
    TForms forms([](const std::string& ini) {
        WriteFile(ini, "[Opcje]\nKlucz=%2 (%1)\nKatalog=/out\nTenSam=0\nPodkatalogi=1\nRok=1999\n");
    });
    TOpcjonalna& d = *forms.Opcjonalna;
    QCOMPARE(d.Klucz->text(), QStringLiteral("%2 (%1)"));
    QCOMPARE(d.Katalog->text(), QStringLiteral("/out"));
    QVERIFY(!d.TenSam->isChecked());
    QVERIFY(d.Podkatalogi->isChecked());
    QCOMPARE(d.Rok->text(), QStringLiteral("1999"));
    QCOMPARE(d.Artysta->text(), QStringLiteral("Nieznany"));
    QVERIFY(d.Katalog->isEnabled());
    QCOMPARE(d.Options().Klucz, std::string("%2 (%1)"));
}

void OpcjonalnaTest::ControlsAreTheOptions()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    const std::pair<QLineEdit*, std::string TRenameOptions::*> edits[] = {
        {d.Klucz, &TRenameOptions::Klucz},     {d.Katalog, &TRenameOptions::Katalog},
        {d.Artysta, &TRenameOptions::Artysta}, {d.Tytul, &TRenameOptions::Tytul},
        {d.Album, &TRenameOptions::Album},     {d.NrSciezki, &TRenameOptions::NrSciezki},
        {d.Rok, &TRenameOptions::Rok},         {d.Gatunek, &TRenameOptions::Gatunek},
    };
    for (const auto& [edit, field] : edits) {
        edit->setText(QStringLiteral(" ąę %1 "));
        QCOMPARE(d.Options().*field, std::string(" ąę %1 "));
    }
    d.TenSam->setChecked(false);
    d.Podkatalogi->setChecked(true);
    QVERIFY(!d.Options().TenSam);
    QVERIFY(d.Options().Podkatalogi);
}

void OpcjonalnaTest::TargetFolderRuleFollowsTenSam()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    d.show();
    QVERIFY(d.TenSam->isChecked());
    QVERIFY(!d.Katalog->isEnabled());
    QVERIFY(!d.Przegladaj->isEnabled());
    QCOMPARE(Background(*d.Katalog), Standard(QPalette::Button));
    d.Katalog->setText(QStringLiteral("/kept"));

    QTest::mouseClick(d.TenSam, Qt::LeftButton);
    QVERIFY(!d.TenSam->isChecked());
    QVERIFY(d.Katalog->isEnabled());
    QVERIFY(d.Przegladaj->isEnabled());
    QCOMPARE(Background(*d.Katalog), Standard(QPalette::Base));
    QCOMPARE(d.Katalog->text(), QStringLiteral("/kept"));

    QTest::mouseClick(d.TenSam, Qt::LeftButton);
    QVERIFY(!d.Katalog->isEnabled());
    QCOMPARE(Background(*d.Katalog), Standard(QPalette::Button));
    QCOMPARE(d.Katalog->text(), QStringLiteral("/kept"));
    d.CloseDialog();
}

void OpcjonalnaTest::BrowseFillsTheTargetFolder()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    d.TenSam->setChecked(false);
    d.Katalog->setText(QStringLiteral("/before"));
    QString title;
    forms.Fake.Picker = [&](QFileDialog& picker) {
        title = picker.windowTitle();
        return QStringList{QStringLiteral("/chosen/folder")};
    };
    QTest::mouseClick(d.Przegladaj, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Wskaż katalog doccelowy:"));
    QCOMPARE(d.Katalog->text(), QStringLiteral("/chosen/folder"));
    QCOMPARE(d.Options().Katalog, std::string("/chosen/folder"));

    forms.Fake.Picker = [](QFileDialog&) { return QStringList(); };
    d.PrzegladajClick();
    QCOMPARE(d.Katalog->text(), QStringLiteral("/chosen/folder"));
}

void OpcjonalnaTest::OkSavesAndHides()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setText(QString());
        d.TenSam->setChecked(false);
        d.Katalog->setText(QStringLiteral("/no/such/folder"));
        QTest::mouseClick(d.OK, Qt::LeftButton);
    });
    QTest::mouseClick(forms.Glowna->Opcje, Qt::LeftButton);
    QVERIFY(closer.Ran());
    QVERIFY(!d.isVisible());
    TRenameOptions stored;
    LoadOptions(forms.Ini, stored);
    QCOMPARE(stored.Klucz, std::string());
    QCOMPARE(stored.Katalog, std::string("/no/such/folder"));
    QVERIFY(!stored.TenSam);
    QCOMPARE(stored, d.Options());
}

void OpcjonalnaTest::FailingSaveKeepsTheDialogOpen()
{
    TForms forms;
    const std::string unwritable = forms.Dir / "missing/Sonikor.ini";
    TOpcjonalna d(unwritable, *forms.Glowna, *forms.Glowna, forms.Fake.Desktop);
    bool stillOpen = false;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setText(QStringLiteral("%2"));
        QTest::mouseClick(d.OK, Qt::LeftButton);
        stillOpen = d.isVisible();
        QTest::mouseClick(d.Anuluj, Qt::LeftButton);
    });
    d.exec();
    QVERIFY(stillOpen);
    QCOMPARE(forms.Fake.Texts(), QStringList{Utf8("Unable to write to " + unwritable)});
    QCOMPARE(forms.Fake.Messages.front().Caption, QStringLiteral("Sonikor"));
    QCOMPARE(forms.Fake.Messages.front().Owner, static_cast<QWidget*>(&d));
}

void OpcjonalnaTest::AnulujThrowsTheEditsAway()
{
    TForms forms([](const std::string& ini) { WriteFile(ini, "[Opcje]\nKlucz=stored\nTenSam=0\n"); });
    TOpcjonalna& d = *forms.Opcjonalna;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setText(QStringLiteral("edited"));
        d.Gatunek->setText(QStringLiteral("edited"));
        d.TenSam->setChecked(true);
        QTest::mouseClick(d.Anuluj, Qt::LeftButton);
    });
    forms.Glowna->OpcjeClick();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.Klucz->text(), QStringLiteral("stored"));
    QCOMPARE(d.Gatunek->text(), QStringLiteral("Nieznany"));
    QVERIFY(!d.TenSam->isChecked());
    QVERIFY(d.Katalog->isEnabled());
    QCOMPARE(d.Options().Klucz, std::string("stored"));
    QCOMPARE(d.Options().Gatunek, std::string("Nieznany"));
}

void OpcjonalnaTest::EnterAndEscapePressNeitherButton()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    bool stillOpen = false;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setFocus();
        d.Klucz->setText(QStringLiteral("typed"));
        QTest::keyClick(d.Klucz, Qt::Key_Return);
        QTest::keyClick(d.Klucz, Qt::Key_Enter);
        QTest::keyClick(&d, Qt::Key_Escape);
        QTest::keyClick(d.Klucz, Qt::Key_Escape);
        stillOpen = d.isVisible();
        d.CloseDialog();
    });
    d.exec();
    QVERIFY(stillOpen);
    QCOMPARE(d.Options().Klucz, std::string("typed"));
    QVERIFY(!Exists(forms.Ini));
}

QTEST_MAIN(OpcjonalnaTest)
#include "OpcjonalnaTest.moc"
