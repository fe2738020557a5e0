/*
 * Checks the options dialog: its layout, how its controls stand for the rename options, and what
 * each way of closing it does to the options and to the settings file. Most behaviour is tested
 * through the main window, which opens the dialog modally while a WhenModal edits the controls and
 * presses a button. The outcome is then read from two places that may differ, the dialog's
 * Options() and the file itself. Tests that need stored values write the file through TForms'
 * prepare, before the dialog loads it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "settings/SettingsFile.h"
#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

// Base is the colour an edit box fills itself with. It is read from the control's own palette, so
// a colour set on that one control is seen.
QColor Background(const QWidget& control)
{
    return control.palette().color(QPalette::Base);
}

// Takes the Active group explicitly, so the expected colour is the same whether or not a window is
// active while the test runs.
QColor Standard(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role);
}

}  // namespace

// Each test builds its own TForms and so has its own temporary settings file; no option saved in
// one test reaches another.
class OpcjonalnaTest : public QObject {
    Q_OBJECT
private slots:
    void ControlsHaveTheirDesignedPlaceAndText_data();
    void ControlsHaveTheirDesignedPlaceAndText();
    void CheckBoxesGrowOnlyByWhatTheirCaptionLacks_data();
    void CheckBoxesGrowOnlyByWhatTheirCaptionLacks();
    void DialogIsFixedWithoutTitleButtons();
    void TabOrderFollowsTheGroups();
    void CreationLoadsTheStoredOptions();
    void ControlsAreTheOptions();
    void TargetFolderRuleFollowsTenSam();
    void BrowseFillsTheTargetFolder();
    void OkSavesAndHides();
    void FailingSaveKeepsTheDialogOpen();
    void AnulujThrowsTheEditsAway();
    void KeysPressTheDialogsButtons_data();
    void KeysPressTheDialogsButtons();
    void BytesThatAreNotUtf8SurviveUnchangedFields_data();
    void BytesThatAreNotUtf8SurviveUnchangedFields();
    void ClosedByTheWindowManagerNeitherSavesNorLoads();
    void ControlsKeepClearOfTheirGroupsTopLine_data();
    void ControlsKeepClearOfTheirGroupsTopLine();
};

void OpcjonalnaTest::ControlsHaveTheirDesignedPlaceAndText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    // Places are relative to the parent, so a control inside a group counts from that group's
    // corner. The texts of the edit boxes are the defaults, because no settings file is written
    // here.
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
    // A designed size of 0 x 0 leaves only the position and the room for the text to check.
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
    // The size hint is the room needed by groups and buttons; the branches below replace it for
    // the other kinds. An edit box scrolls its text, so its own size is taken as enough. A check
    // box gets an invalid size of -1 x -1, which always passes, since
    // CheckBoxesGrowOnlyByWhatTheirCaptionLacks measures it by its drawing.
    QSize needed = control->sizeHint();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        shown = group->title();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        shown = edit->text(), needed = control->size();
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        shown = box->text(), needed = {};
    else if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text(), needed = label->fontMetrics().size(0, label->text());
    else if (auto* button = qobject_cast<QPushButton*>(control))
        shown = button->text();
    QCOMPARE(shown, text);
    // The designed size, or larger where the text needs it; nothing is cut.
    QVERIFY(control->width() >= place.width() && control->height() >= place.height());
    QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(),
             qPrintable(QStringLiteral("%1 needs %2 x %3").arg(name).arg(needed.width()).arg(needed.height())));
    // These kinds may not grow at all, so the check for "at least as large" above is tightened to
    // an exact size.
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QGroupBox*>(control) || qobject_cast<QPushButton*>(control))
        QCOMPARE(control->size(), place.size());
}

void OpcjonalnaTest::CheckBoxesGrowOnlyByWhatTheirCaptionLacks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<bool>("fits");
    // A row with a name tests that check box of the dialog and ignores the caption. A row without
    // one builds a separate check box with the caption and a size chosen to be too narrow or too
    // low.
    QTest::newRow("TenSam") << "TenSam" << "" << QSize(169, 17) << true;
    QTest::newRow("Podkatalogi") << "Podkatalogi" << "" << QSize(207, 17) << true;
    QTest::newRow("a caption too long") << "" << "Uwzględniaj zawartość podkatalogów" << QSize(120, 17) << false;
    QTest::newRow("a box too low") << "" << "Inne" << QSize(120, 9) << false;
}

void OpcjonalnaTest::CheckBoxesGrowOnlyByWhatTheirCaptionLacks()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, designed);
    QFETCH(bool, fits);
    TForms forms;
    QCheckBox own(caption);
    // Uses the dialog's font, so that the caption measures the same as it would in the dialog.
    own.setFont(forms.Opcjonalna->font());
    own.resize(designed);
    QCheckBox& box = name.isEmpty() ? own : *forms.Opcjonalna->findChild<QCheckBox*>(name);
    // GrowToFit has to return true exactly when the designed size was too small.
    QCOMPARE(GrowToFit(box), !fits);
    // Given all the room it wants, the check box draws inside the size it has: nothing is cut.
    const QRect drawn = DrawnRect(box, {600, 60});
    QVERIFY(drawn.left() >= 0 && drawn.right() < box.width());
    // Only the height is compared, not the top and bottom edges, because a style may centre the
    // drawing in the canvas, which is 60 pixels high.
    QVERIFY(drawn.height() <= box.height());
    if (fits) {
        QCOMPARE(box.size(), designed);
    } else {
        // Grown by what the caption lacks, not by the style's padding around it.
        QVERIFY(box.width() <= std::max(designed.width(), drawn.right() + 2));
        QVERIFY(box.height() <= std::max(designed.height(), drawn.height() + 2));
    }
}

void OpcjonalnaTest::DialogIsFixedWithoutTitleButtons()
{
    TForms forms;
    TOpcjonalna& dialog = *forms.Opcjonalna;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Opcjonalna"));
    QCOMPARE(dialog.size(), QSize(462, 303));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // The dialog is left through its own buttons, so the title bar must offer neither a close nor
    // a help button.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Przegladaj->toolTip(), QStringLiteral("Przeglądaj"));
    QVERIFY(!dialog.Przegladaj->icon().isNull());
    // Enter presses OK unless another button has the focus.
    QVERIFY(dialog.OK->isDefault());
    QVERIFY(!dialog.Anuluj->isDefault());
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
    // The focus chain is a ring that also holds widgets the Tab key skips, such as labels, so
    // those are filtered out by their focus policy. The walk ends when it is back at Klucz. The
    // limit of 30, well above the 13 expected controls, ends it if the chain never returns there.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != d.Klucz && chain.size() < 30);
    QCOMPARE(chain, expected);
}

void OpcjonalnaTest::CreationLoadsTheStoredOptions()
{
    // The file leaves out Artysta, so the test also shows that a missing key gets its default
    // while the keys beside it are loaded.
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
    // Pairs each edit box with its field in TRenameOptions, so that one loop can catch two boxes
    // that are swapped or a box that isn't connected.
    const std::pair<QLineEdit*, std::string TRenameOptions::*> edits[] = {
        {d.Klucz, &TRenameOptions::Klucz},     {d.Katalog, &TRenameOptions::Katalog},
        {d.Artysta, &TRenameOptions::Artysta}, {d.Tytul, &TRenameOptions::Tytul},
        {d.Album, &TRenameOptions::Album},     {d.NrSciezki, &TRenameOptions::NrSciezki},
        {d.Rok, &TRenameOptions::Rok},         {d.Gatunek, &TRenameOptions::Gatunek},
    };
    for (const auto& [edit, field] : edits) {
        // The outer blanks, the letters outside ASCII and the %1 must all come through unchanged.
        // Options() is read right after the edit, without OK, so it has to follow the controls at
        // once.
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
    // A disabled folder box takes the colour of a button, which shows the user that it can't be
    // edited.
    QCOMPARE(Background(*d.Katalog), Standard(QPalette::Button));
    // Set while the box is disabled, to show below that switching TenSam off and on again never
    // clears the folder.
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
    // The picker receives the file dialog as the program set it up, so its title can be read here
    // without opening it.
    forms.Fake.Picker = [&](QFileDialog& picker) {
        title = picker.windowTitle();
        return QStringList{QStringLiteral("/chosen/folder")};
    };
    QTest::mouseClick(d.Przegladaj, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Wskaż katalog doccelowy:"));
    QCOMPARE(d.Katalog->text(), QStringLiteral("/chosen/folder"));
    QCOMPARE(d.Options().Katalog, std::string("/chosen/folder"));

    // An empty list stands for a cancelled picker, which must leave the folder chosen before in
    // place.
    forms.Fake.Picker = [](QFileDialog&) { return QStringList(); };
    d.PrzegladajClick();
    QCOMPARE(d.Katalog->text(), QStringLiteral("/chosen/folder"));
}

void OpcjonalnaTest::OkSavesAndHides()
{
    TForms forms;
    TOpcjonalna& d = *forms.Opcjonalna;
    WhenModal closer([&](QWidget*) {
        // An empty pattern and a folder that doesn't exist are both accepted: OK stores them
        // without a check or a message.
        d.Klucz->setText(QString());
        d.TenSam->setChecked(false);
        d.Katalog->setText(QStringLiteral("/no/such/folder"));
        QTest::mouseClick(d.OK, Qt::LeftButton);
    });
    QTest::mouseClick(forms.Glowna->Opcje, Qt::LeftButton);
    QVERIFY(closer.Ran());
    QVERIFY(!d.isVisible());
    // Read back from the file into a separate object, so this tests what was written and not what
    // the dialog still holds. The empty Klucz must stay empty and not turn into the default "%1 -
    // %2".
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
    // The folder "missing" is never created, so the file can't be written.
    const std::string unwritable = forms.Dir / "missing/Sonikor.ini";
    // A second dialog with its own path. It is declared after forms and so destroyed before them,
    // while the main window it refers to still exists.
    TOpcjonalna d(unwritable, *forms.Glowna, *forms.Glowna, forms.Fake.Desktop);
    bool stillOpen = false;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setText(QStringLiteral("%2"));
        QTest::mouseClick(d.OK, Qt::LeftButton);
        // Read between the two clicks: OK has failed by now, and Anuluj hasn't closed the dialog
        // yet.
        stillOpen = d.isVisible();
        QTest::mouseClick(d.Anuluj, Qt::LeftButton);
    });
    d.exec();
    QVERIFY(stillOpen);
    QCOMPARE(forms.Fake.Texts(), QStringList{Utf8("Unable to write to " + unwritable)});
    QCOMPARE(forms.Fake.Messages.front().Caption, QStringLiteral("Sonikor"));
    // The dialog itself must own the message, not the main window behind it.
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
    // The file has no Gatunek, so throwing the edit away has to bring back the default and not
    // merely skip the missing key.
    QCOMPARE(d.Gatunek->text(), QStringLiteral("Nieznany"));
    QVERIFY(!d.TenSam->isChecked());
    QVERIFY(d.Katalog->isEnabled());
    QCOMPARE(d.Options().Klucz, std::string("stored"));
    QCOMPARE(d.Options().Gatunek, std::string("Nieznany"));
}

void OpcjonalnaTest::KeysPressTheDialogsButtons_data()
{
    // Each row names the control with the focus, the key sent and the button that must react.
    // Enter goes to OK from an edit box or a check box, but a focused button takes it for itself.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("Enter in an edit box") << "Klucz" << int(Qt::Key_Return) << false << "OK";
    QTest::newRow("Enter of the keypad") << "Klucz" << int(Qt::Key_Enter) << true << "OK";
    QTest::newRow("Enter on a check box") << "Podkatalogi" << int(Qt::Key_Return) << false << "OK";
    QTest::newRow("Escape") << "Klucz" << int(Qt::Key_Escape) << false << "Anuluj";
    QTest::newRow("Enter on the focused Anuluj") << "Anuluj" << int(Qt::Key_Return) << false << "Anuluj";
    QTest::newRow("Enter on the focused OK") << "OK" << int(Qt::Key_Return) << false << "OK";
    QTest::newRow("Enter on the focused Przegladaj") << "Przegladaj" << int(Qt::Key_Return) << false
                                                     << "Przegladaj";
}

void OpcjonalnaTest::KeysPressTheDialogsButtons()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QString, pressed);
    TForms forms([](const std::string& ini) { WriteFile(ini, "[Opcje]\nKlucz=stored\nTenSam=0\n"); });
    TOpcjonalna& d = *forms.Opcjonalna;
    forms.Glowna->show();
    bool picked = false;
    // Records that Przegladaj was pressed and answers as a cancel, so the folder doesn't change.
    forms.Fake.Picker = [&](QFileDialog&) {
        picked = true;
        return QStringList();
    };
    bool stillOpen = false;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setText(QStringLiteral("typed"));
        d.findChild<QWidget*>(focus)->setFocus();
        PressKey(d, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // Has to be read here: after the Przegladaj row the dialog is still open, and WhenModal
        // closes it as soon as this action returns.
        stillOpen = d.isVisible();
    });
    forms.Glowna->OpcjeClick();
    QVERIFY(closer.Ran());
    QCOMPARE(picked, pressed == QLatin1String("Przegladaj"));
    // OK stores the edit, Anuluj throws it away; both close the dialog.
    QCOMPARE(stillOpen, pressed == QLatin1String("Przegladaj"));
    // The three outcomes differ. OK leaves "typed" in the options and in the file, and Anuluj
    // brings "stored" back in both. After Przegladaj the dialog is closed by WhenModal, which
    // leaves "typed" in the options but not in the file.
    const bool saved = pressed == QLatin1String("OK");
    QCOMPARE(ReadFile(forms.Ini).find("Klucz=typed") != std::string::npos, saved);
    QCOMPARE(d.Options().Klucz, std::string(pressed == QLatin1String("Anuluj") ? "stored" : "typed"));
}

void OpcjonalnaTest::BytesThatAreNotUtf8SurviveUnchangedFields_data()
{
    // An empty edited means that no field is touched. An empty typed means that a letter is typed
    // and the old text put back, which must count as unchanged.
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("artysta");
    QTest::newRow("nothing edited") << "" << "" << QByteArray("Nieznany\xB3");
    QTest::newRow("another field edited") << "Tytul" << "Inny" << QByteArray("Nieznany\xB3");
    QTest::newRow("edited and put back") << "Artysta" << "" << QByteArray("Nieznany\xB3");
    // A changed text is the text as shown, in UTF-8.
    QTest::newRow("the field itself edited") << "Artysta" << "!" << QByteArray("Nieznany\xEF\xBF\xBD!");
}

void OpcjonalnaTest::BytesThatAreNotUtf8SurviveUnchangedFields()
{
    QFETCH(QString, edited);
    QFETCH(QString, typed);
    QFETCH(QByteArray, artysta);
    // Written by another program, or in another code page: bytes that aren't UTF-8.
    const std::string stored = "[Opcje]\nKlucz=%1 \xB7 %2\nKatalog=/muzyka/caf\xE9\nTenSam=0\nArtysta=Nieznany\xB3\n";
    TForms forms([&](const std::string& ini) { WriteFile(ini, stored); });
    TOpcjonalna& d = *forms.Opcjonalna;
    // The options keep the bytes as they were read, while the edit box can only show U+FFFD in
    // place of \xB3. Saving the shown text would therefore change a field that the user never
    // touched.
    QCOMPARE(d.Options().Artysta, std::string("Nieznany\xB3"));
    QCOMPARE(d.Options().Katalog, std::string("/muzyka/caf\xE9"));
    QCOMPARE(d.Artysta->text(), QStringLiteral("Nieznany\uFFFD"));
    WhenModal closer([&](QWidget*) {
        if (!edited.isEmpty()) {
            auto* edit = d.findChild<QLineEdit*>(edited);
            const QString before = edit->text();
            // Typed key by key, as a user would, so that the box goes through its usual change
            // handling. The text is added at the end: "!" makes the saved value end in EF BF BD
            // 21, the UTF-8 of U+FFFD and "!".
            QTest::keyClicks(edit, typed.isEmpty() ? QStringLiteral("x") : typed);
            if (typed.isEmpty())
                edit->setText(before);
        }
        QTest::mouseClick(d.OK, Qt::LeftButton);
    });
    forms.Glowna->OpcjeClick();
    QVERIFY(closer.Ran());
    QCOMPARE(QByteArray::fromStdString(d.Options().Artysta), artysta);
    TRenameOptions saved;
    LoadOptions(forms.Ini, saved);
    QCOMPARE(saved, d.Options());
    // Klucz and Katalog aren't edited in any row, so their odd bytes must reach the file unchanged
    // even when another field was.
    QCOMPARE(saved.Klucz, std::string("%1 \xB7 %2"));
    QCOMPARE(saved.Katalog, std::string("/muzyka/caf\xE9"));
}

void OpcjonalnaTest::ClosedByTheWindowManagerNeitherSavesNorLoads()
{
    TForms forms([](const std::string& ini) { WriteFile(ini, "[Opcje]\nKlucz=stored\n"); });
    TOpcjonalna& d = *forms.Opcjonalna;
    WhenModal closer([&](QWidget*) {
        d.Klucz->setText(QStringLiteral("edited"));
        // close() returns true only if the dialog accepts being closed. WhenModal then finds it
        // hidden and doesn't close it a second time.
        QVERIFY(d.close());  // what the window manager's close asks for
    });
    forms.Glowna->OpcjeClick();
    QVERIFY(closer.Ran());
    QVERIFY(!d.isVisible());
    // The edits are the options for the rest of the run, and the file is as it was.
    QCOMPARE(d.Options().Klucz, std::string("edited"));
    // The whole file is compared, because a save would also have added the other options to it.
    QCOMPARE(ReadFile(forms.Ini), std::string("[Opcje]\nKlucz=stored\n"));
}

void OpcjonalnaTest::ControlsKeepClearOfTheirGroupsTopLine_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("control");
    // One row for each of the four groups, with a control from its topmost row, the one nearest
    // the line.
    QTest::newRow("Klucz") << "GKlucz" << "Klucz";
    QTest::newRow("TenSam") << "GKatalog" << "TenSam";
    QTest::newRow("Artysta") << "GDomyslne" << "Artysta";
    QTest::newRow("Podkatalogi") << "GInne" << "Podkatalogi";
}

void OpcjonalnaTest::ControlsKeepClearOfTheirGroupsTopLine()
{
    QFETCH(QString, group);
    QFETCH(QString, control);
    TForms forms;
    auto* box = forms.Opcjonalna->findChild<QGroupBox*>(group);
    QWidget* inside = box->findChild<QWidget*>(control);
    // The group drawn alone: its top line is the first row drawn across most of its width.
    QImage image(box->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Leaving out DrawChildren keeps the controls inside the group from being taken for part of
    // its frame.
    box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    int line = -1;
    for (int y = 0; y < image.height() && line < 0; ++y) {
        int drawn = 0;
        // Counts the pixels in this row that are neither transparent nor the plain window colour,
        // which leaves the frame and the caption.
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) != 0 && image.pixelColor(x, y) != box->palette().color(QPalette::Window);
        // More than half the width tells the frame's line from a row of caption letters or the two
        // side borders. GKlucz is 233 wide, so a row needs at least 117 such pixels.
        if (drawn > image.width() / 2)
            line = y;
    }
    QVERIFY(line >= 0);
    // The caption stands on the line, as designed, and the control a few pixels below it.
    const QFontMetrics metrics = box->fontMetrics();
    QVERIFY2(line > 0 && line < metrics.height(), qPrintable(QString::number(line)));
    // The control has to start at least 6 rows below the line. Podkatalogi, designed at y = 15,
    // passes only if the line is at row 9 or higher up.
    QVERIFY2(inside->y() >= line + 2 + 4, qPrintable(QStringLiteral("line %1, control at %2").arg(line).arg(inside->y())));
}

SONIKOR_GUI_TEST_MAIN(OpcjonalnaTest)
#include "OpcjonalnaTest.moc"
