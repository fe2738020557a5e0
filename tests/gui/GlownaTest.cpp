/*
 * Exercises the main window through Qt Test: tests that need windows build their own TForms, act
 * on it by clicks, keys, menu triggers, drops or direct calls, and compare the outcome with
 * expected values. The rows live in a TFileList which the view Lista shows through a model, so
 * several tests look at both sides. File pickers and message boxes go through forms.Fake, which
 * answers for the user and records what was shown. A modal dialog blocks the command that opens
 * it, so a WhenModal handler has to be created before that command runs. Checks that depend on X11
 * or a window manager are guarded by OnX11 and UnderWindowManager.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "app/FileListModel.h"
#include "app/FormTools.h"
#include "app/ListView.h"
#include "app/Placement.h"
#include "app/PolishWords.h"
#include "app/ProgressBar.h"
#include "app/StartPaths.h"
#include "history/RunHistory.h"
#include "history/RunJournal.h"
#include "tests/audio/FormatBuilders.h"
#include "tests/gui/GuiSupport.h"
#include "workflow/AddingFiles.h"
#include "workflow/Feedback.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

// Gathers the names in row order, so one comparison covers content, order and duplicates together.
// They stay std::string, so names that aren't valid UTF-8 can be compared byte for byte.
std::vector<std::string> OriginalNames(const TFileList& list)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i)
        names.push_back(list.Row(i).OriginalName);
    return names;
}

// Converts what OriginalNames gives into a QStringList, the type of the rowsAfter column, so that
// a fetched expectation compares with it directly.
QStringList RowNames(const TFileList& list)
{
    QStringList names;
    for (const std::string& name : OriginalNames(list))
        names << Utf8(name);
    return names;
}

// Reads the Selected flag of the rows and not the view's selection model, which lets a test check
// the two separately. The indices come out ascending, so expected lists must be written ascending
// too.
QList<int> SelectedRows(const TFileList& list)
{
    QList<int> selected;
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (list.Row(i).Selected)
            selected << static_cast<int>(i);
    return selected;
}

// Appends rows straight to the list without creating a file: "x" becomes a row with base folder
// /music/, name x, no suggestion, unselected, and path /music/x.mp3. Tests that suggest or rename
// on such rows count on those files not being there.
void AddRows(TFileList& list, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        list.Append(TFileRow{"/music/", name, {}, false, "/music/" + name + ".mp3", {}});
}

// Takes the buttons from left to right as they stand on the panel. The double click test compares
// the result with a list of six words, so a new button must be added in both places.
QStringList ButtonCaptions(const TGlowna& glowna)
{
    QStringList captions;
    for (const QPushButton* button : {glowna.DodajPlik, glowna.DodajKatalog, glowna.SugerujNazwy, glowna.ZmienNazwy,
                                      glowna.Opcje, glowna.Informacje})
        captions << button->text();
    return captions;
}

// The event only points to the mime data and doesn't own it, so the caller must keep data alive
// longer than the event. The returned event belongs to the caller. It falls on the middle of the
// target.
QDropEvent* MakeDrop(QWidget& target, const QList<QUrl>& urls, QMimeData& data)
{
    data.setUrls(urls);
    return new QDropEvent(QPointF(target.width() / 2.0, target.height() / 2.0), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the table for the slot of the same name. A failed QCOMPARE or QVERIFY only returns from
// the function it stands in, so inside a lambda it leaves the lambda and the test goes on after
// it.
class GlownaTest : public QObject {
    Q_OBJECT
private slots:
    void ControlsHaveTheirDesignedPlaceAndCaption_data();
    void ControlsHaveTheirDesignedPlaceAndCaption();
    void FontIsEightPointSansSerif();
    void ListIsAReportOverTheFileList();
    void TabOrderRunsFromTheListThroughTheButtons();
    void ControlsWithoutCaptionAreNamedForAccessibility();
    void MenuHasTwelveItemsInOrder();
    void MenuCommandsWorkOnTheRows_data();
    void MenuCommandsWorkOnTheRows();
    void SpreadingColumnsGivesEqualWidths();
    void EditCommandOpensTheEditorOnTheFirstSelectedRow();
    void EditCommandWithoutSelectionShowsNothing();
    void AddFileTakesThePickedFilesInOrder();
    void WithFormatyTheFileDialogOffersTheirTypesAndTheRowsShowTheirExtensions();
    void OpenDialogHasItsSettings();
    void AddFolderUsesTheFolderPicker();
    void FolderPickerIsCentredOnTheWorkArea();
    void FolderPickerRuleIgnoresTheWorkAreaOffset();
    void DropAddsFilesAndFoldersInTheirOrder();
    void DropKeepsPathBytes();
    void SuggestingSetsTheProgressRange();
    void SuggestingLetsTheWindowPaintButTakesNoDrops();
    void RenamingMovesFilesAndEmptiesTheList();
    void InformationBoxesComeInTheirOrder();
    void OptionsAndAboutButtonsShowTheirDialogsModally();
    void ResizeMovesListBarAndPanel();
    void WindowCannotBeMadeSmallerThanMinimum();
    void DoubleClickOnBareAreaChangesCaptions_data();
    void DoubleClickOnBareAreaChangesCaptions();
    void DialogsAreCentredOverTheMainWindow();
    void CentringRuleDropsRemainders();
    void RowsThatStayShowWhyInTheirTooltips();
    void RunsShowTheWaitCursorButNotOverTheirMessages();
    void WindowManagerShowsTheCaptionsAlone();
    void DialogsAskForNoTitleButtonsAndCantBeMinimised();
    void QtsOwnDialogsSpeakPolish();
    void ButtonPicturesDiffer();
    void ARunThatLeavesRowsSaysWhatBecameOfThem();
    void ListKeysRunTheMenusCommands_data();
    void ListKeysRunTheMenusCommands();
    void ListKeysNeedTheListsFocus();
    void EnterPressesTheFocusedButton();
    void ARowsTooltipFitsTheScreen();
    void StartPathsAreAbsoluteAndKeepTheirBytes();
    void TheSettingsFilesCodePageReadsEightBitTags();
};

// The button places are relative to the panel Narzedzia, the first two relative to the window.
// Buttons are 96 wide with gaps of 8, so each starts 104 after the one before; the last ends at
// 520 + 96 = 616, exactly the panel's width.
void GlownaTest::ControlsHaveTheirDesignedPlaceAndCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    // The first two rows carry a null caption because only push buttons have their caption
    // compared.
    QTest::newRow("Postep") << "Postep" << QRect(8, 290, 616, 12) << QString();
    QTest::newRow("Narzedzia") << "Narzedzia" << QRect(8, 311, 616, 31) << QString();
    QTest::newRow("DodajPlik") << "DodajPlik" << QRect(0, 0, 96, 25) << "Dodaj plik";
    QTest::newRow("DodajKatalog") << "DodajKatalog" << QRect(104, 0, 96, 25) << "Dodaj katalog";
    QTest::newRow("SugerujNazwy") << "SugerujNazwy" << QRect(208, 0, 96, 25) << "Sugeruj nazwy";
    QTest::newRow("ZmienNazwy") << "ZmienNazwy" << QRect(312, 0, 96, 25) << "Zmień nazwy";
    QTest::newRow("Opcje") << "Opcje" << QRect(416, 0, 96, 25) << "Opcje";
    QTest::newRow("Informacje") << "Informacje" << QRect(520, 0, 96, 25) << "Informacje";
}

// The size is compared for every row of the table, the position only for children of Narzedzia,
// which keep their place inside it. The bar and the panel follow the window's size, and
// ResizeMovesListBarAndPanel checks where those two stand.
void GlownaTest::ControlsHaveTheirDesignedPlaceAndCaption()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    QCOMPARE(glowna.windowTitle(), QStringLiteral("Sonikor"));
    // Before the window is laid out for its placement, the controls stand where they were designed.
    auto* control = glowna.findChild<QWidget*>(name);
    // The control was looked up by its object name, so renaming an object in the form breaks the
    // row even when the member keeps its name. Stopping here avoids using a null pointer below.
    QVERIFY(control);
    QCOMPARE(control->geometry().size(), place.size());
    if (name.size() > 0 && control->parentWidget() == glowna.Narzedzia)
        QCOMPARE(control->pos(), place.topLeft());
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->isEnabled());
        // The caption and picture fit the designed button.
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(QString::number(button->sizeHint().width())));
    }
}

// Sizes are compared in pixels, which don't change with the screen's resolution. Eight points at
// 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11.
void GlownaTest::FontIsEightPointSansSerif()
{
    TForms forms;
    for (QWidget* form : std::initializer_list<QWidget*>{forms.Glowna.get(), forms.Opcjonalna.get(),
                                                         forms.Informacyjna.get(), forms.Edycyjna.get()})
        QCOMPARE(form->font().pixelSize(), 11);
    QCOMPARE(forms.Glowna->Lista->font().pixelSize(), 11);
    QCOMPARE(forms.Informacyjna->Nazwa->font().pixelSize(), 19);
}

// Checks the view's settings first and then that a row appended to the list is readable through
// the model. The column width of 197 is what the spreading rule gives for a width of 616: (616 -
// 25) / 3 = 197.
void GlownaTest::ListIsAReportOverTheFileList()
{
    TForms forms;
    QTreeView& lista = *forms.Glowna->Lista;
    QCOMPARE(lista.model()->columnCount(), 3);
    const QStringList headers = {"Katalog bazowy", "Oryginalna nazwa", "Sugerowana nazwa"};
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(lista.model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        QCOMPARE(lista.header()->sectionSize(column), 197);
    }
    // With the last section stretched Qt would widen it to fill the view, and it would no longer
    // keep the width it was given.
    QVERIFY(!lista.header()->stretchLastSection());
    QCOMPARE(lista.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(lista.selectionBehavior(), QAbstractItemView::SelectRows);
    // Without sorting, view row n is row n of the TFileList. The selection and editing tests rely
    // on that when they use one number for both.
    QVERIFY(!lista.isSortingEnabled());
    QCOMPARE(lista.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Uniform heights let the view measure one row instead of each of them, which matters with
    // lists as long as the 20 000 rows used further down.
    QVERIFY(lista.uniformRowHeights());
    QCOMPARE(lista.contextMenuPolicy(), Qt::CustomContextMenu);

    // The row goes into the TFileList behind the view's back, and the model has to show it without
    // a refresh call. Columns 0, 1 and 2 must give the base folder, the original name and the
    // suggested name.
    TFileList& list = forms.Glowna->FileList();
    list.Append(TFileRow{"/music/", "Live", "A - T", false, "/music/Live.mp3", {}});
    const QModelIndex index = lista.model()->index(0, 2);
    QCOMPARE(lista.model()->data(lista.model()->index(0, 0)).toString(), QStringLiteral("/music/"));
    QCOMPARE(lista.model()->data(lista.model()->index(0, 1)).toString(), QStringLiteral("Live"));
    QCOMPARE(lista.model()->data(index).toString(), QStringLiteral("A - T"));
    QVERIFY(!(lista.model()->flags(index) & Qt::ItemIsEditable));
}

// Walks the window's focus ring once, starting at the list, and keeps the widgets the Tab key
// would stop at. The result must match in order and in number, so an extra focusable control fails
// the test as well.
void GlownaTest::TabOrderRunsFromTheListThroughTheButtons()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    const std::vector<QWidget*> expected = {glowna.Lista,        glowna.DodajPlik, glowna.DodajKatalog,
                                            glowna.SugerujNazwy, glowna.ZmienNazwy, glowna.Opcje,
                                            glowna.Informacje};
    std::vector<QWidget*> chain;
    QWidget* widget = glowna.Lista;
    // The ring also passes through widgets that take no Tab focus, hence the filter. The walk ends
    // on coming back to the list; the limit of 20 collected widgets ends it too if the ring
    // doesn't lead back there.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->window() == &glowna)
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != glowna.Lista && chain.size() < 20);
    QCOMPARE(chain, expected);
}

// A control without a caption gives a screen reader nothing to say unless it has an accessible
// name, and here that name is the object name. It is read twice, as the widget's property and
// through the accessibility interface that a screen reader queries.
void GlownaTest::ControlsWithoutCaptionAreNamedForAccessibility()
{
    TForms forms;
    const std::vector<QWidget*> uncaptioned = {
        forms.Glowna->Lista,         forms.Glowna->Postep,       forms.Opcjonalna->Klucz,
        forms.Opcjonalna->Katalog,   forms.Opcjonalna->Przegladaj, forms.Opcjonalna->Artysta,
        forms.Opcjonalna->Tytul,     forms.Opcjonalna->Album,    forms.Opcjonalna->NrSciezki,
        forms.Opcjonalna->Rok,       forms.Opcjonalna->Gatunek,  forms.Edycyjna->Stara,
        forms.Edycyjna->Nowa,
    };
    for (QWidget* control : uncaptioned) {
        QCOMPARE(control->accessibleName(), control->objectName());
        // The interface belongs to Qt's own cache and must not be deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), control->objectName());
    }
}

// Position in the table is position in the menu, so moving an item fails the test. The twelve are
// eight commands and four separators; separators have object names as well and are checked by
// them.
void GlownaTest::MenuHasTwelveItemsInOrder()
{
    TForms forms;
    // A null Caption marks a separator, for which the text and the key aren't looked at. An empty
    // Key means that the command must have no shortcut.
    const struct {
        const char* Name;
        const char* Caption;
        const char* Key;
    } expected[] = {
        {"DodajPlik1", "Dodaj plik", ""},
        {"DodajKatalog1", "Dodaj katalog", ""},
        {"N4", nullptr, ""},
        {"EdytujSugerowanaNazwe1", "Edytuj sugerowaną nazwę", "F2"},
        {"N1", nullptr, ""},
        {"OdwrocZaznaczenie1", "Odwróć zaznaczenie", ""},
        {"ZaznaczWszystkie1", "Zaznacz wszystkie", "Ctrl+A"},
        {"N3", nullptr, ""},
        {"UsunZaznaczone1", "Usuń zaznaczone", "Del"},
        {"UsunWszystkie1", "Usuń wszystkie", ""},
        {"N2", nullptr, ""},
        {"RozmiescKolumny1", "Rozmieść kolumny", ""},
    };
    const QList<QAction*> items = forms.Glowna->Menu->actions();
    QCOMPARE(items.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const auto& [name, caption, key] = expected[i];
        QCOMPARE(items[i]->objectName(), QString::fromLatin1(name));
        QCOMPARE(items[i]->isSeparator(), caption == nullptr);
        if (caption) {
            QCOMPARE(items[i]->text(), QString::fromUtf8(caption));
            QVERIFY(items[i]->isEnabled());
            // The key is shown beside the caption, and works while the list has the focus.
            QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(key));
            // Qt listens for a shortcut on the widgets its action was added to, so the action has
            // to be on the list and not just in the menu. The context then limits it to times when
            // the list or a child of it has the focus; ListKeysNeedTheListsFocus tries the
            // opposite case.
            if (*key) {
                QVERIFY(items[i]->isShortcutVisibleInContextMenu());
                QCOMPARE(items[i]->shortcutContext(), Qt::WidgetWithChildrenShortcut);
                QVERIFY(forms.Glowna->Lista->actions().contains(items[i]));
            }
        }
    }
}

// Indices count from 0 while the row titles count from 1: "invert 1 and 3" selects 0 and 2 and
// expects 1 and 3 afterwards.
void GlownaTest::MenuCommandsWorkOnTheRows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<int>>("selectedBefore");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QList<int>>("selectedAfter");
    const QStringList all = {"a", "b", "c", "d"};
    QTest::newRow("select all") << "ZaznaczWszystkie1" << QList<int>{} << all << QList<int>{0, 1, 2, 3};
    QTest::newRow("invert 1 and 3") << "OdwrocZaznaczenie1" << QList<int>{0, 2} << all << QList<int>{1, 3};
    QTest::newRow("invert all") << "OdwrocZaznaczenie1" << QList<int>{0, 1, 2, 3} << all << QList<int>{};
    // Inverting with nothing selected leaves nothing selected; it doesn't select the whole list as
    // a plain flip of each flag would.
    QTest::newRow("invert none") << "OdwrocZaznaczenie1" << QList<int>{} << all << QList<int>{};
    QTest::newRow("remove selected") << "UsunZaznaczone1" << QList<int>{1, 3} << QStringList{"a", "c"}
                                     << QList<int>{};
    QTest::newRow("remove none selected") << "UsunZaznaczone1" << QList<int>{} << all << QList<int>{};
    // Row 2 is selected only to show that this command pays no heed to the selection: the other
    // three rows go too.
    QTest::newRow("remove all") << "UsunWszystkie1" << QList<int>{2} << QStringList{} << QList<int>{};
}

// Follows the selection both ways: from the view into the rows before the command, and from the
// rows back into the view after it. Each command is one action triggered by its object name,
// without opening the menu.
void GlownaTest::MenuCommandsWorkOnTheRows()
{
    QFETCH(QString, item);
    QFETCH(QList<int>, selectedBefore);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QList<int>, selectedAfter);
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    TFileList& list = glowna.FileList();
    AddRows(list, {"a", "b", "c", "d"});
    // The user's selection in the view reaches the rows.
    for (int row : selectedBefore)
        glowna.Lista->selectionModel()->select(glowna.Model->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Checked before the command runs, so a selection that didn't get from the view to the rows
    // isn't mistaken for a fault in the command.
    QCOMPARE(static_cast<int>(list.SelectedCount()), selectedBefore.size());

    glowna.findChild<QAction*>(item)->trigger();

    QCOMPARE(RowNames(list), rowsAfter);
    QCOMPARE(SelectedRows(list), selectedAfter);
    // The view shows the rows' selection.
    QList<int> shown;
    for (const QModelIndex& index : glowna.Lista->selectionModel()->selectedRows())
        shown << index.row();
    // The selection model promises no order for the rows it returns, so they are sorted before
    // being compared with an ascending list.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, selectedAfter);
    QCOMPARE(glowna.Model->rowCount(), rowsAfter.size());
}

// The window is shown first so that the list has its real width. The columns start at 50, 51 and
// 52, which means equal widths can't be left over from before. The division drops its remainder: a
// list 623 wide gives (623 - 25) / 3 = 199.
void GlownaTest::SpreadingColumnsGivesEqualWidths()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    glowna.show();
    for (int column = 0; column < 3; ++column)
        glowna.Lista->header()->resizeSection(column, 50 + column);
    glowna.RozmiescKolumny1->trigger();
    const int expected = (glowna.Lista->width() - 25) / 3;
    for (int column = 0; column < 3; ++column)
        QCOMPARE(glowna.Lista->header()->sectionSize(column), expected);
}

// Rows 1 and 4 are selected, and only the first of them may be edited. The dialog's two fields
// both start with the current suggestion, and the text in Nowa becomes the new one on OK.
void GlownaTest::EditCommandOpensTheEditorOnTheFirstSelectedRow()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    TFileList& list = glowna.FileList();
    AddRows(list, {"r1", "r2", "r3", "r4", "r5"});
    list.SetSuggestedName(1, "two");
    list.SetSelected(1, true);
    list.SetSelected(4, true);
    QString shownOld;
    QString shownNew;
    // Has to exist before the trigger, which returns only once the dialog is closed. The values
    // are copied out and compared afterwards, because a failed check in here would leave just the
    // lambda.
    WhenModal closer([&](QWidget* dialog) {
        QCOMPARE(dialog, forms.Edycyjna.get());
        shownOld = forms.Edycyjna->Stara->text();
        shownNew = forms.Edycyjna->Nowa->text();
        forms.Edycyjna->Nowa->setText(QStringLiteral("Nowa nazwa"));
        QTest::mouseClick(forms.Edycyjna->OK, Qt::LeftButton);
    });
    glowna.EdytujSugerowanaNazwe1->trigger();
    QCOMPARE(shownOld, QStringLiteral("two"));
    QCOMPARE(shownNew, QStringLiteral("two"));
    QCOMPARE(list.Row(1).SuggestedName, std::string("Nowa nazwa"));
    // Row 4 was selected as well and must stay without a suggestion.
    QCOMPARE(list.Row(4).SuggestedName, std::string());
    QCOMPARE(glowna.Model->data(glowna.Model->index(1, 2)).toString(), QStringLiteral("Nowa nazwa"));
    QVERIFY(!forms.Edycyjna->isVisible());
}

// Shows an absence, so it needs a handler that would notice a dialog and some time for one to
// appear. The 50 ms give the event loop that time before Ran() is asked.
void GlownaTest::EditCommandWithoutSelectionShowsNothing()
{
    TForms forms;
    AddRows(forms.Glowna->FileList(), {"a"});
    WhenModal closer([](QWidget*) {});
    forms.Glowna->EdytujSugerowanaNazwe1Click();
    QTest::qWait(50);
    QVERIFY(!closer.Ran());
}

// The rows keep the picker's order, B before a, and aren't sorted. The extension is recognised in
// either case and cut off, so B.MP3 becomes B, while typed.wav isn't an MP3 name and stays whole.
// None of the three files is created: names from this dialog are taken without a look at the disk.
void GlownaTest::AddFileTakesThePickedFilesInOrder()
{
    TForms forms;
    const std::string b = forms.Dir / "B.MP3";
    const std::string a = forms.Dir / "a.mp3";
    const std::string typed = forms.Dir / "typed.wav";
    // Answers only the dialog named Otworz. Another picker would get an empty list, which counts
    // as cancelled, so opening the wrong dialog shows up as missing rows.
    forms.Fake.Picker = [&](QFileDialog& picker) {
        return picker.objectName() == QStringLiteral("Otworz") ? QStringList{Utf8(b), Utf8(a), Utf8(typed)}
                                                               : QStringList();
    };
    // The spy counts from the moment it is made, so it must come before the click.
    QSignalSpy inserted(forms.Glowna->Lista->model(), &QAbstractItemModel::rowsInserted);
    QTest::mouseClick(forms.Glowna->DodajPlik, Qt::LeftButton);
    QCOMPARE(OriginalNames(forms.Glowna->FileList()), (std::vector<std::string>{"B", "a", "typed.wav"}));
    QCOMPARE(inserted.count(), 1);  // the chosen files come as one batch
    // The menu item runs the same command; a cancelled picker adds nothing.
    forms.Glowna->DodajPlik1->trigger();
    // The same three files again: a file already on the list isn't left out, hence 3 + 3 = 6.
    QCOMPARE(forms.Glowna->FileList().Count(), 6U);
    forms.Fake.Picker = [](QFileDialog&) { return QStringList(); };
    forms.Glowna->DodajPlik1->trigger();
    QCOMPARE(forms.Glowna->FileList().Count(), 6U);
}

void GlownaTest::WithFormatyTheFileDialogOffersTheirTypesAndTheRowsShowTheirExtensions()
{
    // The function receives the path of the settings file and writes it before the forms read
    // their settings; writing it after this line would be too late for them.
    TForms forms([](const std::string& ini) { WriteFile(ini, "[Opcje]\nFormaty=mp3 flac\n"); });
    const std::string flac = forms.Dir / "a.FLAC";
    // A FLAC file must begin with its stream information block, so that one comes first. The
    // comment block holds the artist A and the title T from which the suggestion "A - T" is made.
    WriteFile(flac, test::FlacFile({{test::FlacStreamInfo, test::StreamInfoBody(44100, 2, 16, 44100)},
                                    {test::FlacComment, test::VorbisCommentBody("v", {"ARTIST=A", "TITLE=T"})}}));
    const std::string ogg = forms.Dir / "b.ogg";
    QStringList offered;
    forms.Fake.Picker = [&](QFileDialog& picker) {
        offered = picker.nameFilters();
        return QStringList{Utf8(flac), Utf8(ogg)};
    };
    forms.Glowna->DodajPlikClick();
    // The filter joining the formats comes first, followed by one for each format in the order of
    // the Formaty line.
    QCOMPARE(offered, (QStringList{QStringLiteral("Pliki muzyczne (*.mp3 *.flac)"), QStringLiteral("Pliki MP3 (*.mp3)"),
                                   QStringLiteral("Pliki FLAC (*.flac)")}));
    // The Ogg file, of a format not on the list, is an MP3 row named whole, as always.
    QCOMPARE(OriginalNames(forms.Glowna->FileList()), (std::vector<std::string>{"a", "b.ogg"}));
    // The row holds the name "a", and the model shows it with the extension as the file has it,
    // a.FLAC. The suggestion gets the extension in lower case, A - T.flac. The Ogg file was not
    // written to the disk, and its whole name comes back as its suggestion.
    forms.Glowna->SugerujNazwyClick();
    const QAbstractItemModel& model = *forms.Glowna->Lista->model();
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("a.FLAC"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("A - T.flac"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("b.ogg"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("b.ogg"));
}

// These are the settings without a Formaty line. The dialog must be Qt's own and not the
// platform's, since QtsOwnDialogsSpeakPolish looks up the labels and buttons inside it.
void GlownaTest::OpenDialogHasItsSettings()
{
    TForms forms;
    QFileDialog& otworz = *forms.Glowna->Otworz;
    QCOMPARE(otworz.windowTitle(), QStringLiteral("Wskaż pliki MP3"));
    QCOMPARE(otworz.nameFilters(), QStringList{QStringLiteral("Pliki MP3 (*.mp3)")});
    QCOMPARE(otworz.defaultSuffix(), QStringLiteral("mp3"));
    QCOMPARE(otworz.fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(otworz.acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(otworz.testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(otworz.isSizeGripEnabled());
    QVERIFY(!otworz.isVisible());
}

// Of the four files only the two MP3 files directly in the folder count at first: the extension is
// matched in either case, notes.txt is passed over, and sub isn't entered until the option is set.
void GlownaTest::AddFolderUsesTheFolderPicker()
{
    TForms forms;
    WriteFile(forms.Dir / "music/one.mp3", "");
    WriteFile(forms.Dir / "music/two.MP3", "");
    WriteFile(forms.Dir / "music/notes.txt", "");
    WriteFile(forms.Dir / "music/sub/three.mp3", "");
    QString title;
    bool onlyFolders = false;
    forms.Fake.Picker = [&](QFileDialog& picker) {
        title = picker.windowTitle();
        onlyFolders = picker.fileMode() == QFileDialog::Directory && picker.testOption(QFileDialog::ShowDirsOnly) &&
                      picker.testOption(QFileDialog::DontUseNativeDialog);
        return QStringList{Utf8(forms.Dir / "music")};
    };
    QTest::mouseClick(forms.Glowna->DodajKatalog, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Wskaż katalog zawierający pliki MP3:"));
    QVERIFY(onlyFolders);
    std::vector<std::string> names = OriginalNames(forms.Glowna->FileList());
    // Sorted because the test doesn't lay down the order in which files of one folder are found.
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (std::vector<std::string>{"one", "two"}));

    // With subfolders searched, the menu item adds the subfolder's file after the folder's own.
    forms.Opcjonalna->Podkatalogi->setChecked(true);
    // The list is emptied so that the count of 3 comes from the second adding alone. Row 2 must be
    // the subfolder's file whichever way round the first two stand.
    forms.Glowna->UsunWszystkie1->trigger();
    forms.Glowna->DodajKatalog1->trigger();
    QCOMPARE(forms.Glowna->FileList().Count(), 3U);
    QCOMPARE(forms.Glowna->FileList().Row(2).OriginalName, std::string("three"));
}

// The fake picker shows the dialog itself, because its position can only be judged on a real
// window. The sizes 401 and 301 are odd so that the dropped remainders matter.
void GlownaTest::FolderPickerIsCentredOnTheWorkArea()
{
    TForms forms;
    bool shown = false;
    forms.Fake.Picker = [&](QFileDialog& picker) {
        picker.resize(401, 301);
        picker.show();
        // The check macros leave by a plain return, which wouldn't fit in a function that returns
        // a QStringList, so they sit in an inner lambda without a result. If one fails, shown
        // stays false for the check at the end, and the picker is still hidden.
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            // The picker's frame, told after it is shown, is part of the rule.
            if (UnderWindowManager())
                QTRY_VERIFY(!FrameMargins(picker).isNull());
            const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
            QTRY_COMPARE(Outer(picker).topLeft(), FolderPickerPosition(workArea, Outer(picker).size()));
            // Only folders, and no places bar, as in the file dialog.
            QVERIFY(picker.sidebarUrls().isEmpty());
            QVERIFY(picker.findChild<QWidget*>(QStringLiteral("sidebar"))->isHidden());
            shown = true;
        }();
        picker.hide();
        return QStringList();
    };
    // The picker gave back no path, and BrowseForFolder reports that as an empty string.
    QCOMPARE(forms.Glowna->BrowseForFolder(QStringLiteral("x"), 1), std::string());
    QVERIFY(shown);
}

// Worked through, the result is 500 - 200 = 300 and 350 - 150 = 200. Had the offset been added, it
// would be 500 and 230.
void GlownaTest::FolderPickerRuleIgnoresTheWorkAreaOffset()
{
    // A work area 1000 x 700 starting at 200,30 and a picker of 401 x 301: the halves drop their
    // remainders and the work area's own left and top are not added.
    QCOMPARE(FolderPickerPosition(QRect(200, 30, 1000, 700), QSize(401, 301)), QPoint(500 - 200, 350 - 150));
}

// Of the six addresses three lead to rows. notes.txt isn't an MP3, the web address isn't a local
// file, and missing.mp3 doesn't exist, which matters here although the file dialog takes such
// names. The folder stands where it was dropped, between LOUD and first, and deeper isn't
// searched.
void GlownaTest::DropAddsFilesAndFoldersInTheirOrder()
{
    TForms forms;
    WriteFile(forms.Dir / "first.mp3", "");
    WriteFile(forms.Dir / "LOUD.MP3", "");
    WriteFile(forms.Dir / "notes.txt", "");
    WriteFile(forms.Dir / "folder/inside.mp3", "");
    WriteFile(forms.Dir / "folder/deeper/deep.mp3", "");
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(Utf8(forms.Dir / "notes.txt")),
        QUrl::fromLocalFile(Utf8(forms.Dir / "LOUD.MP3")),
        QUrl::fromLocalFile(Utf8(forms.Dir / "folder")),
        QUrl(QStringLiteral("https://example.org/remote.mp3")),
        QUrl::fromLocalFile(Utf8(forms.Dir / "missing.mp3")),
        QUrl::fromLocalFile(Utf8(forms.Dir / "first.mp3")),
    };
    TGlowna& glowna = *forms.Glowna;
    QVERIFY(glowna.acceptDrops());
    QMimeData data;
    // Declared after the mime data, so it is destroyed first and doesn't outlive what it points
    // to.
    std::unique_ptr<QDropEvent> drop(MakeDrop(glowna, urls, data));
    // A drag reaches a window as an enter event before the drop, and a window that doesn't accept
    // the enter gets no drop from a real drag.
    QDragEnterEvent enter(drop->position().toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&glowna, &enter);
    QVERIFY(enter.isAccepted());
    QCoreApplication::sendEvent(&glowna, drop.get());
    QCOMPARE(OriginalNames(glowna.FileList()), (std::vector<std::string>{"LOUD", "inside", "first"}));
}

// Paths are compared as bytes because the single byte E9 isn't valid UTF-8 and would not survive
// as text in a QString. An address that isn't a local file gives an empty string.
void GlownaTest::DropKeepsPathBytes()
{
    // A name that isn't UTF-8 arrives percent-encoded and keeps its bytes.
    QCOMPARE(LocalPathBytes(QUrl::fromEncoded("file:///tmp/caf%E9.mp3")), std::string("/tmp/caf\xE9.mp3"));
    QCOMPARE(LocalPathBytes(QUrl::fromLocalFile(QStringLiteral("/tmp/żółw.mp3"))), std::string("/tmp/żółw.mp3"));
    QCOMPARE(LocalPathBytes(QUrl(QStringLiteral("http://host/a.mp3"))), std::string());
}

// The range runs over row indices and not over a count: three rows give 0 to 2, and the last row
// leaves the bar at 2. The bar's own Min, Max and Position must agree with the minimum, maximum
// and value of the QProgressBar under it.
void GlownaTest::SuggestingSetsTheProgressRange()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    QCOMPARE(glowna.Postep->Min(), 0);
    QCOMPARE(glowna.Postep->Max(), 100);
    QCOMPARE(glowna.Postep->Position(), 0);
    AddRows(glowna.FileList(), {"x", "y", "z"});
    QTest::mouseClick(glowna.SugerujNazwy, Qt::LeftButton);
    QCOMPARE(glowna.Postep->Min(), 0);
    QCOMPARE(glowna.Postep->Max(), 2);
    QCOMPARE(glowna.Postep->Position(), 2);
    QCOMPARE(glowna.Postep->maximum(), 2);
    QCOMPARE(glowna.Postep->value(), 2);
    // Files that can't be read keep their names as suggestions.
    QCOMPARE(glowna.FileList().Row(0).SuggestedName, std::string("x"));
    QVERIFY(forms.Fake.Messages.empty());
}

void GlownaTest::SuggestingLetsTheWindowPaintButTakesNoDrops()
{
    // 20 000 analyses take far longer than the few milliseconds between two turns of the event
    // loop, so a timer due at once fires during the run, with the workers and without them.
    for (const unsigned jobs : {1u, 2u}) {
        TForms forms;
        TGlowna& glowna = *forms.Glowna;
        // One job means no workers and two means that they are used; both ways have to keep the
        // window painting.
        glowna.SuggestJobs = jobs;
        WriteFile(forms.Dir / "a.mp3", "not audio");
        constexpr int Rows = 20000;
        // One small file stands for all the rows, since the list accepts the same path many times.
        AddFilesToList(glowna.FileList(), std::vector<std::string>(Rows, forms.Dir / "a.mp3"));
        // Both start with values that fail the checks below, so a timer that didn't fire during
        // the run can't pass unnoticed.
        int positionSeen = -1;
        bool dropsSeen = true;
        // A timer due at once fires only when the event loop turns. It can run before the click
        // handler returns only if the handler lets events through, which is what this test is
        // after. Drops are refused meanwhile so that the list isn't changed under the run.
        QTimer::singleShot(0, &glowna, [&] {
            positionSeen = glowna.Postep->Position();
            dropsSeen = glowna.acceptDrops();
        });
        glowna.SugerujNazwyClick();
        QVERIFY2(positionSeen > 0 && positionSeen < Rows, "the timer fired during the run");
        QVERIFY(!dropsSeen);
        QVERIFY(glowna.acceptDrops());
        QCOMPARE(glowna.Postep->Position(), Rows - 1);  // held inside the range, as the bar holds it
        QCOMPARE(glowna.FileList().Row(Rows - 1).SuggestedName, std::string("a"));
    }
}

// The content "1" and "2" tells the files apart after the move, so swapped names would be noticed.
// Rows whose files were renamed leave the list, and with nothing left over no message is shown.
void GlownaTest::RenamingMovesFilesAndEmptiesTheList()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    WriteFile(forms.Dir / "one.mp3", "1");
    WriteFile(forms.Dir / "two.mp3", "2");
    AddFileToList(glowna.FileList(), forms.Dir / "one.mp3");
    AddFileToList(glowna.FileList(), forms.Dir / "two.mp3");
    glowna.FileList().SetSuggestedName(0, "Jeden");
    glowna.FileList().SetSuggestedName(1, "Dwa");
    // The journal is written below XDG_STATE_HOME, so that is pointed into the test's own folder
    // before the click; otherwise the run would land in the history of whoever runs the test. The
    // guard puts the old value back even when a check returns early.
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(forms.Dir / "state"));
    const auto restore = qScopeGuard([&stateHome] { qputenv("XDG_STATE_HOME", stateHome); });
    QTest::mouseClick(glowna.ZmienNazwy, Qt::LeftButton);
    QCOMPARE(glowna.FileList().Count(), 0U);
    // The run is journaled, in silence, so that the companion can undo it.
    const TRunHistory history;
    const std::vector<std::string> runs = history.Runs();
    QCOMPARE(runs.size(), std::size_t{1});
    TRunRecord run;
    QVERIFY(history.Read(runs.front(), run));
    QCOMPARE(run.Program, std::string("sonikor"));
    QCOMPARE(run.Moves.size(), std::size_t{2});
    // The move of the second row stands first in the record, although Jeden comes first on the
    // list.
    QCOMPARE(run.Moves[0].To, forms.Dir / "Dwa.mp3");
    QCOMPARE(glowna.Model->rowCount(), 0);
    QCOMPARE(ReadFile(forms.Dir / "Jeden.mp3"), std::string("1"));
    QCOMPARE(ReadFile(forms.Dir / "Dwa.mp3"), std::string("2"));
    QCOMPARE(glowna.Postep->Min(), 0);
    // Two rows give the range 0 to 1, by the same rule as for suggesting.
    QCOMPARE(glowna.Postep->Max(), 1);
    QCOMPARE(glowna.Postep->Position(), 1);
    QVERIFY(forms.Fake.Messages.empty());
}

// Provokes three refusals in turn with a single row: an empty key, a missing target folder, and a
// row without a suggestion. The collected texts are compared as one list, so their number and
// order count as much as their wording.
void GlownaTest::InformationBoxesComeInTheirOrder()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    TOpcjonalna& opcje = *forms.Opcjonalna;
    // Nothing to do on an empty list.
    glowna.SugerujNazwyClick();
    glowna.ZmienNazwyClick();
    QVERIFY(forms.Fake.Messages.empty());

    AddRows(glowna.FileList(), {"a"});
    opcje.Klucz->setText(QString());
    glowna.SugerujNazwyClick();
    opcje.Klucz->setText(QStringLiteral("%1"));
    // The missing target folder is reported before the missing suggestion.
    opcje.TenSam->setChecked(false);
    opcje.Katalog->setText(QString());
    glowna.ZmienNazwyClick();
    // Takes away the folder problem, leaving the missing suggestion as the only reason to refuse.
    opcje.TenSam->setChecked(true);
    glowna.ZmienNazwyClick();

    // Word for word the program's own texts.
    QCOMPARE(forms.Fake.Texts(),
             (QStringList{Utf8("Zdefiniuj najpierw poprawny Klucz zmiany nazwy używając dialogu Opcje."),
                          Utf8("Wskazany w dialogu Opcje katalog docelowy nie istnieje."),
                          Utf8("Użyj najpierw opcji Sugeruj nazwy.")}));
    for (const TShownMessage& message : forms.Fake.Messages) {
        QCOMPARE(message.Caption, QStringLiteral("Informacja"));
        QCOMPARE(message.Icon, QMessageBox::Information);
        QCOMPARE(message.Owner, static_cast<QWidget*>(&glowna));
    }
    // The refused commands must leave the row on the list.
    QCOMPARE(glowna.FileList().Count(), 1U);
}

// The click returns only after the dialog is closed, so the handler has to close it. It also notes
// whether the dialog was modal, which can be seen only while it is open.
void GlownaTest::OptionsAndAboutButtonsShowTheirDialogsModally()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    glowna.show();
    const std::pair<QPushButton*, QDialog*> cases[] = {{glowna.Opcje, forms.Opcjonalna.get()},
                                                       {glowna.Informacje, forms.Informacyjna.get()}};
    for (const auto& [button, dialog] : cases) {
        QWidget* seen = nullptr;
        bool modal = false;
        // A structured binding can't be captured by name in C++17, so dialog is copied into a
        // capture of its own.
        WhenModal closer([&, dialog = dialog](QWidget* shown) {
            seen = shown;
            modal = shown->isModal() && dialog->isVisible();
            static_cast<TFixedDialog*>(dialog)->CloseDialog();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(seen, static_cast<QWidget*>(dialog));
        QVERIFY(modal);
        QVERIFY(!dialog->isVisible());
    }
}

// Follows the layout from the window's size. With a list h high, the window's inside is h + 70
// high, the bar starts at h + 17 and the panel at h + 38; being 31 high, the panel ends at h + 69,
// one pixel above the bottom edge.
void GlownaTest::ResizeMovesListBarAndPanel()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    const QRect list = glowna.Lista->geometry();
    const QRect bar = glowna.Postep->geometry();
    const QRect panel = glowna.Narzedzia->geometry();
    QCOMPARE(list, QRect(8, 8, glowna.width() - 17, glowna.height() - 70));
    QCOMPARE(bar, QRect(8, list.height() + 17, list.width(), 12));
    // Centred by the width with the frame and then moved 5 to the left: a window 640 wide overall
    // puts the panel at 320 - 308 - 5 = 7.
    QCOMPARE(panel, QRect(Outer(glowna).width() / 2 - 616 / 2 - 5, list.height() + 38, 616, 31));

    // A hundred more is even, so the panel's half of it is exactly 50 whether or not the old width
    // was odd. The list and the bar take the whole hundred as width.
    glowna.resize(glowna.width() + 100, glowna.height());
    QCOMPARE(glowna.Lista->geometry(), list.adjusted(0, 0, 100, 0));
    QCOMPARE(glowna.Postep->geometry(), bar.adjusted(0, 0, 100, 0));
    QCOMPARE(glowna.Narzedzia->geometry(), panel.translated(50, 0));
    QCOMPARE(glowna.DodajKatalog->x() - glowna.DodajPlik->x(), 104);

    glowna.resize(glowna.width(), glowna.height() + 40);
    QCOMPARE(glowna.Lista->height(), list.height() + 40);
    QCOMPARE(glowna.Postep->y(), bar.y() + 40);
    QCOMPARE(glowna.Narzedzia->y(), panel.y() + 40);
}

// The minimum of 640 x 370 counts the frame, while Qt's minimumSize doesn't, so the two differ by
// the frame's margins. With margins of 4 at the sides and bottom and 24 at the top, Qt's minimum
// would be 632 x 342. The frame must be known by then, hence ShowPlaced.
void GlownaTest::WindowCannotBeMadeSmallerThanMinimum()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    const QMargins frame = FrameMargins(glowna);
    QCOMPARE(glowna.minimumSize() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()),
             QSize(640, 370));
    glowna.resize(100, 100);
    QCOMPARE(Outer(glowna).size(), QSize(640, 370));
}

// Only spots where the client area has no child under them change the captions. The gap between
// two buttons looks bare but belongs to the panel, so it does nothing.
void GlownaTest::DoubleClickOnBareAreaChangesCaptions_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("changes");
    QTest::newRow("margin between list and bar") << "between" << true;
    QTest::newRow("left margin") << "margin" << true;
    QTest::newRow("list") << "Lista" << false;
    QTest::newRow("button") << "DodajPlik" << false;
    QTest::newRow("gap between buttons") << "Narzedzia" << false;
    QTest::newRow("progress bar") << "Postep" << false;
}

void GlownaTest::DoubleClickOnBareAreaChangesCaptions()
{
    QFETCH(QString, target);
    QFETCH(bool, changes);
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    const QStringList designed = ButtonCaptions(glowna);
    const QStringList changed = {"Final", "Fantasy", "Tactics", "(r)", "rządzi", ":)"};

    // The place is in the coordinates of the chosen widget, which is the client area unless a
    // branch replaces it. The list ends at h + 7 and the bar starts at h + 17, so 4 below the
    // list's last line is between them. On the panel, x = 100 lies between the first button's end
    // at 96 and the second's start at 104.
    QWidget* widget = glowna.Client;
    QPoint place;
    if (target == QLatin1String("between"))
        place = QPoint(100, glowna.Lista->geometry().bottom() + 4);
    else if (target == QLatin1String("margin"))
        place = QPoint(3, 100);
    else if (target == QLatin1String("Lista"))
        widget = glowna.Lista->viewport(), place = QPoint(20, 20);
    else if (target == QLatin1String("Narzedzia"))
        widget = glowna.Narzedzia, place = QPoint(100, 12);
    else
        widget = glowna.findChild<QWidget*>(target), place = widget->rect().center();
    // Makes sure that the spot is what the table says before anything is clicked, so a changed
    // layout fails here and doesn't quietly test another spot. The place is first turned into
    // client coordinates, as childAt expects.
    QCOMPARE(glowna.Client->childAt(widget->mapTo(glowna.Client, place)) == nullptr, changes);

    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, place);
    QCOMPARE(ButtonCaptions(glowna), changes ? changed : designed);
    // A second double click changes nothing further.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, place);
    QCOMPARE(ButtonCaptions(glowna), changes ? changed : designed);
}

// Two rounds, with the main window moved in between, show that a dialog is placed anew at each
// showing and doesn't keep its earlier position.
void GlownaTest::DialogsAreCentredOverTheMainWindow()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    // Each rule speaks of the windows with their frames, at the first showing (whose frame the
    // window manager tells only after the dialog is shown) and after the main window has moved.
    for (const QPoint mainAt : {Outer(glowna).topLeft(), QPoint(37, 41)}) {
        glowna.move(mainAt);
        QTRY_COMPARE(Outer(glowna).topLeft(), mainAt);
        for (TFixedDialog* dialog :
             std::initializer_list<TFixedDialog*>{forms.Opcjonalna.get(), forms.Informacyjna.get()}) {
            dialog->show();
            QTRY_VERIFY(dialog->Placed());
            QCOMPARE(Outer(*dialog).topLeft(),
                     CentreOver(Outer(glowna), Outer(*dialog).size()));
            dialog->CloseDialog();
        }
        // The editor opens where it was designed, wherever the main window is.
        forms.Edycyjna->show();
        QTRY_VERIFY(forms.Edycyjna->Placed());
        QCOMPARE(Outer(*forms.Edycyjna).topLeft(), QPoint(193, 107));
        forms.Edycyjna->CloseDialog();
    }
}

// Both sizes are halved before subtracting, which can differ from halving the difference. In the
// second case the top is -50 + 185 - 151 = -16, while half of 370 - 303 is 33 and would give -17.
// Negative results stand, as nothing pulls the dialog back onto the screen.
void GlownaTest::CentringRuleDropsRemainders()
{
    // Main window at 10,20 of 501 x 301, dialog 265 x 167: top 20 + 150 - 83, left 10 + 250 - 132.
    QCOMPARE(CentreOver(QRect(10, 20, 501, 301), QSize(265, 167)), QPoint(128, 87));
    // A main window partly off the screen places the dialog partly off it too.
    QCOMPARE(CentreOver(QRect(-400, -50, 640, 370), QSize(462, 303)), QPoint(-400 + 320 - 231, -50 + 185 - 151));
}

// One file moves and two stay for different reasons: two.mp3 because its new name is taken,
// three.mp3 because it has no suggestion. The file that held the name must keep its content.
void GlownaTest::RowsThatStayShowWhyInTheirTooltips()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    for (const char* name : {"one", "two", "three", "taken"})
        WriteFile(forms.Dir / (std::string(name) + ".mp3"), name);
    for (const char* name : {"one", "two", "three"})
        AddFileToList(glowna.FileList(), forms.Dir / (std::string(name) + ".mp3"));
    glowna.FileList().SetSuggestedName(0, "Jeden");
    glowna.FileList().SetSuggestedName(1, "taken");  // a file of that name is there already
    QTest::mouseClick(glowna.ZmienNazwy, Qt::LeftButton);
    QCOMPARE(forms.Fake.Messages.size(), 1U);  // the run's summary
    QCOMPARE(OriginalNames(glowna.FileList()), (std::vector<std::string>{"two", "three"}));
    // Each row that stayed says why, in Polish, below its cells' texts.
    QStringList reasons;
    for (int row = 0; row < 2; ++row) {
        // The tooltip is HTML, so a document turns it into plain text before it is split. Its four
        // lines are the three cells and the reason, with the original name on the second line and
        // the reason on the last.
        QTextDocument tooltip;
        tooltip.setHtml(glowna.Model->data(glowna.Model->index(row, 0), Qt::ToolTipRole).toString());
        const QStringList lines = tooltip.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].endsWith(Utf8(glowna.FileList().Row(static_cast<std::size_t>(row)).OriginalName)));
        reasons << lines[3];
    }
    QCOMPARE(reasons, (QStringList{Utf8("Nazwa nie została zmieniona: plik o nowej nazwie już istnieje"),
                                   Utf8("Nazwa nie została zmieniona: brak sugerowanej nazwy")}));
    QCOMPARE(ReadFile(forms.Dir / "taken.mp3"), std::string("taken"));
}

// The bar's signal is used as a probe: it fires while a run is working, which is when the override
// cursor can be read. A reading of -1 would mean that no override cursor was set.
void GlownaTest::RunsShowTheWaitCursorButNotOverTheirMessages()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    AddRows(glowna.FileList(), {"a", "b", "c"});
    QList<int> during;
    connect(glowna.Postep, &QProgressBar::valueChanged, this, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        during << (cursor ? int(cursor->shape()) : -1);
    });
    QTest::mouseClick(glowna.SugerujNazwy, Qt::LeftButton);
    QTest::mouseClick(glowna.ZmienNazwy, Qt::LeftButton);  // the files aren't there: every row stays
    QVERIFY(!during.isEmpty());
    // Compares with a list of the same length filled with the wait cursor, so a single different
    // reading fails it.
    QCOMPARE(during, QList<int>(during.size(), int(Qt::WaitCursor)));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // A message in the middle of a run is shown with the ordinary cursor.
    int underMessage = -1;
    // Takes the place of the message box and reads the cursor at the moment a message would be on
    // the screen.
    forms.Fake.Desktop.ShowMessage = [&](QWidget*, QMessageBox::Icon, const QString&, const QString&) {
        underMessage = QGuiApplication::overrideCursor()->shape();
    };
    forms.Opcjonalna->Klucz->setText(QString());
    QTest::mouseClick(glowna.SugerujNazwy, Qt::LeftButton);
    QCOMPARE(underMessage, int(Qt::ArrowCursor));
    // Override cursors are stacked, so null here means that each one set during the run was also
    // taken off, including the arrow for the message.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Qt can add the application's name to a title on its way to the window manager, and windowTitle()
// doesn't show that. The titles are therefore read back from the X server. WindowProperty returns
// them in quotation marks, which are part of the expected texts.
void GlownaTest::WindowManagerShowsTheCaptionsAlone()
{
    if (!OnX11())
        QSKIP("the window manager's titles are read on X11");
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    const auto title = [](const QWidget& window) { return WindowProperty(window, "_NET_WM_NAME"); };
    QCOMPARE(title(glowna), QStringLiteral("\"Sonikor\""));
    const std::pair<TFixedDialog*, QString> dialogs[] = {{forms.Opcjonalna.get(), QStringLiteral("Opcjonalna")},
                                                         {forms.Informacyjna.get(), QStringLiteral("Informacje")},
                                                         {forms.Edycyjna.get(), QStringLiteral("Zmiana sugerowanej nazwy")}};
    for (const auto& [dialog, caption] : dialogs) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(title(*dialog), QLatin1Char('"') + caption + QLatin1Char('"'));
        dialog->CloseDialog();
    }
    glowna.Otworz->show();
    QVERIFY(QTest::qWaitForWindowExposed(glowna.Otworz));
    QCOMPARE(title(*glowna.Otworz), QStringLiteral("\"Wskaż pliki MP3\""));
    glowna.Otworz->hide();
    // The information boxes as the program shows them.
    QString boxTitle;
    // Waits until the box is on the screen before reading its title, since the property belongs to
    // the native window.
    WhenModal closer([&](QWidget* box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        boxTitle = title(*box);
    });
    SystemDesktop().ShowMessage(&glowna, QMessageBox::Information, Utf8(NoticeCaption),
                                Utf8(std::string(NoticeText(TNotice::NoSuggestions))));
    QCOMPARE(boxTitle, QStringLiteral("\"Informacja\""));
}

// Checks the three dialogs in two steps: what they ask of the window manager, and what happens if
// they are minimised all the same. They must come back by themselves.
void GlownaTest::DialogsAskForNoTitleButtonsAndCantBeMinimised()
{
    TForms forms;
    ShowPlaced(*forms.Glowna);
    for (TFixedDialog* dialog : std::initializer_list<TFixedDialog*>{forms.Opcjonalna.get(), forms.Informacyjna.get(),
                                                                    forms.Edycyjna.get()}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_VERIFY(dialog->Placed());
        if (OnX11()) {
            // The window asks for none of minimise, maximise and close (Motif hints: flags,
            // functions, decorations, ...).
            const QStringList hints = WindowProperty(*dialog, "_MOTIF_WM_HINTS").split(QStringLiteral(", "));
            // The property has five fields, of which flags and functions are read here. They are
            // printed as hexadecimal numbers.
            QCOMPARE(hints.size(), 5);
            bool read = false;
            const unsigned functions = hints[1].toUInt(&read, 16);
            // The lowest bit of the flags says that the functions field counts; without it a
            // window manager ignores the field. Functions of 0x6 would pass the next check and
            // 0x26 would fail it, because 0x20 is one of the three bits.
            QVERIFY(read && (hints[0].toUInt(nullptr, 16) & 1U));
            QCOMPARE(functions & (0x08U | 0x10U | 0x20U), 0U);
        }
        if (UnderWindowManager()) {
            const QString allowed = WindowProperty(*dialog, "_NET_WM_ALLOWED_ACTIONS");
            QVERIFY(!allowed.isEmpty());
            // The environment variable names the window manager the tests run under, because the
            // two supported here treat the hints differently.
            if (qEnvironmentVariable("SONIKOR_TEST_WM") == QLatin1String("icewm")) {
                // A window manager that honours the hints allows none of the three, so it draws
                // no button for them.
                for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE"})
                    QVERIFY2(!allowed.contains(QLatin1String(action)), qPrintable(allowed));
            } else {
                // openbox draws its buttons whatever a window asks; its fixed size is honoured.
                QVERIFY2(!allowed.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")) &&
                             !allowed.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")),
                         qPrintable(allowed));
            }
            // Minimised from the window manager, as its title-bar button does.
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(dialog->winId())});
        } else {
            dialog->showMinimized();
        }
        // A modal dialog out of sight would leave the main window blocked with nothing to show.
        QTRY_VERIFY(!dialog->isMinimized());
        // For Qt a minimised window still counts as visible, so the mapped attribute is checked as
        // well.
        QTRY_VERIFY(dialog->isVisible() && dialog->testAttribute(Qt::WA_Mapped));
        if (UnderWindowManager())
            QTRY_VERIFY(WindowProperty(*dialog, "WM_STATE").contains(QStringLiteral("Normal")));
        dialog->CloseDialog();
    }
}

// Each label is checked twice. Equal to Qt's own translation alone would also hold with no
// translation loaded, since tr() then returns the English text; different from the English alone
// would accept a wrong one.
void GlownaTest::QtsOwnDialogsSpeakPolish()
{
    TForms forms;
    QFileDialog& otworz = *forms.Glowna->Otworz;
    const std::pair<const char*, const char*> labels[] = {{"lookInLabel", "Look in:"}, {"fileTypeLabel", "Files of type:"}};
    for (const auto& [name, english] : labels) {
        const QLabel* label = otworz.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label);
        QCOMPARE(label->text(), QFileDialog::tr(english));
        QVERIFY2(label->text() != QString::fromLatin1(english), name);
    }
    const auto* buttons = otworz.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    // Tried with and without the ampersand, as the mnemonic may or may not be part of the button's
    // text.
    QVERIFY(buttons->button(QDialogButtonBox::Cancel)->text() != QStringLiteral("&Cancel"));
    QVERIFY(buttons->button(QDialogButtonBox::Cancel)->text() != QStringLiteral("Cancel"));
    // The folder picker alike.
    QString accept;
    QString folderLabel;
    // The folder picker exists only while BrowseForFolder runs, so its texts are copied out here.
    // In a dialog that picks folders, the button with the Open role reads Choose.
    forms.Fake.Picker = [&](QFileDialog& picker) {
        const auto* box = picker.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        accept = box->buttons().isEmpty() ? QString() : box->button(QDialogButtonBox::Open)->text();
        folderLabel = picker.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        return QStringList();
    };
    forms.Glowna->BrowseForFolder(QStringLiteral("x"), 1);
    QCOMPARE(accept, QFileDialog::tr("&Choose"));
    QVERIFY(accept != QStringLiteral("&Choose"));
    QCOMPARE(folderLabel, QFileDialog::tr("Directory:"));
    QVERIFY(folderLabel != QStringLiteral("Directory:"));
}

// Each picture is compared with those before it, which covers the 15 pairs of six buttons. They
// are drawn at one size so that a different size can't make equal pictures look different.
void GlownaTest::ButtonPicturesDiffer()
{
    TForms forms;
    std::vector<QImage> pictures;
    for (const QPushButton* button : {forms.Glowna->DodajPlik, forms.Glowna->DodajKatalog, forms.Glowna->SugerujNazwy,
                                      forms.Glowna->ZmienNazwy, forms.Glowna->Opcje, forms.Glowna->Informacje}) {
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        for (const QImage& other : pictures)
            QVERIFY2(picture != other, qPrintable(button->objectName()));
        pictures.push_back(picture);
    }
}

// Goes through the summary of a run that couldn't rename everything: the counts of moved and
// remaining files, and then one line per reason with its own count.
void GlownaTest::ARunThatLeavesRowsSaysWhatBecameOfThem()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    // Five files: two get their names, two find theirs taken, one has no suggestion.
    for (const char* name : {"a", "b", "c", "d", "e", "taken1", "taken2"})
        WriteFile(forms.Dir / (std::string(name) + ".mp3"), name);
    for (const char* name : {"a", "b", "c", "d", "e"})
        AddFileToList(glowna.FileList(), forms.Dir / (std::string(name) + ".mp3"));
    // Row by row: a moves to A, b finds taken1 there, c has an empty suggestion, which counts as
    // none, d finds taken2 there, and e moves to E. That makes 2 moved and 3 left, with one reason
    // given twice and the other once.
    const char* suggestions[] = {"A", "taken1", "", "taken2", "E"};
    for (std::size_t row = 0; row < 5; ++row)
        glowna.FileList().SetSuggestedName(row, suggestions[row]);
    // The program's own box, as the user meets it.
    forms.Fake.Desktop.ShowMessage = SystemDesktop().ShowMessage;
    QString caption;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Copies what the box shows and closes it with Return. The handler is set up before the click,
    // which doesn't return while the box is open.
    WhenModal closer([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        title = WindowProperty(*box, "_NET_WM_NAME");
        PressKey(*box, Qt::Key_Return);
    });
    QTest::mouseClick(glowna.ZmienNazwy, Qt::LeftButton);
    QVERIFY(closer.Ran());
    QCOMPARE(caption, QStringLiteral("Informacja"));
    QCOMPARE(icon, QMessageBox::Information);
    if (OnX11())
        QCOMPARE(title, QStringLiteral("\"Informacja\""));
    QCOMPARE(text, Utf8("Nowe nazwy otrzymały 2 pliki, na liście zostały 3 pliki:\n"
                        "• plik o nowej nazwie już istnieje – 2\n"
                        "• brak sugerowanej nazwy – 1"));
    QCOMPARE(OriginalNames(glowna.FileList()), (std::vector<std::string>{"b", "c", "d"}));

    // A run where every row moves says nothing, as before.
    forms.Fake.Desktop.ShowMessage = TFakeDesktop().Desktop.ShowMessage;
    // The remaining rows b, c and d now stand at 0, 1 and 2, so these suggestions are free names
    // for each of them.
    glowna.FileList().SetSuggestedName(0, "B");
    glowna.FileList().SetSuggestedName(1, "C");
    glowna.FileList().SetSuggestedName(2, "D");
    WhenModal none([](QWidget*) {});
    glowna.ZmienNazwyClick();
    // Gives a box that shouldn't come time to appear before Ran() is asked.
    QTest::qWait(50);
    QVERIFY(!none.Ran());
    QCOMPARE(glowna.FileList().Count(), 0U);
}

// Rows 1 and 3 are selected before each key. Delete removes b and d, Ctrl+A selects all four rows,
// and F2 changes neither rows nor selection but opens the editor, which the last column says.
void GlownaTest::ListKeysRunTheMenusCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<bool>("edits");
    const QStringList all = {"a", "b", "c", "d"};
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << QStringList{"a", "c"} << QList<int>{} << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << all << QList<int>{0, 1, 2, 3} << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << 0 << all << QList<int>{1, 3} << true;
}

// The keys go to the window as a user's would, so the shortcut, its context and the command are
// tried together. The window must be shown and the list focused first, or the shortcuts wouldn't
// apply.
void GlownaTest::ListKeysRunTheMenusCommands()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QList<int>, selectedAfter);
    QFETCH(bool, edits);
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    TFileList& list = glowna.FileList();
    AddRows(list, {"a", "b", "c", "d"});
    list.SetSuggestedName(1, "bee");
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    ShowPlaced(glowna);
    glowna.Lista->setFocus();
    QTRY_VERIFY(glowna.Lista->hasFocus());
    QString edited;
    // Cancels the editor, so F2 leaves the rows as they were and the checks at the end hold for
    // the three keys alike.
    WhenModal editor([&](QWidget* dialog) {
        QCOMPARE(dialog, static_cast<QWidget*>(forms.Edycyjna.get()));
        edited = forms.Edycyjna->Stara->text();
        forms.Edycyjna->AnulujClick();
    });
    PressKey(glowna, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Waits only when an editor is expected; for the other keys the next line makes sure that none
    // came.
    if (edits)
        QTRY_VERIFY(editor.Ran());
    QCOMPARE(editor.Ran(), edits);
    if (edits)
        QCOMPARE(edited, QStringLiteral("bee"));  // the first selected row
    QCOMPARE(RowNames(list), rowsAfter);
    QCOMPARE(SelectedRows(list), selectedAfter);
}

// The counterpart of the Delete case above: a row is selected, but a button has the focus, so the
// key must not reach the list's command and both rows stay.
void GlownaTest::ListKeysNeedTheListsFocus()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    AddRows(glowna.FileList(), {"a", "b"});
    glowna.FileList().SetSelected(0, true);
    ShowPlaced(glowna);
    glowna.ZmienNazwy->setFocus();
    QTRY_VERIFY(glowna.ZmienNazwy->hasFocus());
    PressKey(glowna, Qt::Key_Delete);
    QCOMPARE(glowna.FileList().Count(), 2U);
}

// A Qt push button outside a dialog answers to Space but not to Enter by default, so the main
// window has to provide for it. Key_Return is the main key and Key_Enter the one on the keypad,
// which comes with the keypad modifier.
void GlownaTest::EnterPressesTheFocusedButton()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    ShowPlaced(glowna);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Back from the dialog of the round before.
        glowna.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&glowna));
        glowna.Informacje->setFocus();
        QTRY_VERIFY(glowna.Informacje->hasFocus());
        QWidget* shown = nullptr;
        WhenModal closer([&](QWidget* dialog) { shown = dialog; });
        PressKey(glowna, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_VERIFY(closer.Ran());
        QCOMPARE(shown, static_cast<QWidget*>(forms.Informacyjna.get()));
    }
}

// Builds the longest tooltip a row can be expected to have, a name of 276 characters with a reason
// below it, and checks that it is broken to fit the screen without losing text.
void GlownaTest::ARowsTooltipFitsTheScreen()
{
    TForms forms;
    TGlowna& glowna = *forms.Glowna;
    // A name far wider than any screen, which no target's file system takes.
    const std::string longName = "Kapela Wiatr - " + std::string(240, 'x') + " (wersja rozszerzona)";
    // The long name is the suggestion, so the tooltip is asked for over the third column. The row
    // is filled in directly because no such file could be made.
    TFileRow row{"/muzyka/", "track01", longName, false, "/muzyka/track01.mp3", {}};
    glowna.FileList().Append(std::move(row));
    glowna.FileList().SetStayReason(
        0, NameRefusal(platform::NameProblem{platform::NameProblemKind::TooManyBytes, 0, {}, 291}, "ext4"));
    ShowPlaced(glowna);
    QTreeView& lista = *glowna.Lista;
    const QRect cell = lista.visualRect(lista.model()->index(0, 2));
    const QPoint at = cell.center();
    // Sends the request that Qt would make after the mouse has rested over the cell, so the test
    // needs neither a mouse nor the delay.
    QHelpEvent help(QEvent::ToolTip, at, lista.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(lista.viewport(), &help);
    QLabel* tip = nullptr;
    // Qt gives no access to the tooltip's window, so it is searched for by class name among the
    // top-level widgets. The macro repeats the search until one is visible and leaves it in tip.
    QTRY_VERIFY((tip = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                return qobject_cast<QLabel*>(widget);
        return static_cast<QLabel*>(nullptr);
    }()) != nullptr);
    const QRect screen = lista.screen()->availableGeometry();
    // The text may take the screen's width less 24 on either side; the label's margin and frame
    // are added, and 4 to spare. On a screen 1280 wide, with a margin of 2 and a frame of 1, the
    // limit is 1280 - 48 + 4 + 2 + 4 = 1242.
    QVERIFY2(tip->width() <= screen.width() - 2 * 24 + 2 * tip->margin() + 2 * tip->frameWidth() + 4,
             qPrintable(QString::number(tip->width())));
    QVERIFY2(screen.contains(tip->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(tip->x()).arg(tip->y())
                                                               .arg(tip->width()).arg(tip->height())));
    // Every word is there, the reason whole, whatever the breaks.
    QTextDocument shown;
    shown.setHtml(tip->text());
    // The raw text keeps the breaks inside a paragraph as line separators. Removing them joins a
    // name that was broken in the middle, so it can be searched for whole.
    const QString plain = shown.toRawText().remove(QChar::LineSeparator);
    QVERIFY(plain.contains(Utf8("Sugerowana nazwa: " + longName)));
    QVERIFY(plain.endsWith(Utf8("Nazwa nie została zmieniona: nazwa za długa dla systemu plików ext4: 291 bajtów")));
    // Takes the tooltip off the screen so that the next test doesn't find it there.
    QToolTip::hideText();
}

// A relative path is put behind the given folder, an absolute one stays, and an empty one is
// dropped, so five arguments give four paths. "../up" is joined but not resolved, and the folder
// "/" doesn't lead to a double slash.
void GlownaTest::StartPathsAreAbsoluteAndKeepTheirBytes()
{
    QCOMPARE(StartPaths({"a.mp3", "/abs/b.mp3", "", "sub/caf\xE9", "../up"}, "/home/ola"),
             (std::vector<std::string>{"/home/ola/a.mp3", "/abs/b.mp3", "/home/ola/sub/caf\xE9", "/home/ola/../up"}));
    QCOMPARE(StartPaths({"a.mp3"}, "/"), (std::vector<std::string>{"/a.mp3"}));
    // Added as a drop adds them: a folder searched by the subfolder option, other names ignored.
    TForms forms;
    WriteFile(forms.Dir / "Muzyka/one.mp3", "");
    WriteFile(forms.Dir / "Muzyka/notes.txt", "");
    WriteFile(forms.Dir / "Muzyka/sub/two.mp3", "");
    WriteFile(forms.Dir / "single.MP3", "");
    forms.Opcjonalna->Podkatalogi->setChecked(true);
    // Muzyka gives its own file and then its subfolder's, and single.MP3 follows as it did among
    // the arguments. missing.mp3 doesn't exist and adds no row.
    forms.Glowna->FormDropFiles(StartPaths({"Muzyka", "single.MP3", "missing.mp3"}, forms.Dir.Path()));
    QCOMPARE(OriginalNames(forms.Glowna->FileList()), (std::vector<std::string>{"one", "two", "single"}));
}

void GlownaTest::TheSettingsFilesCodePageReadsEightBitTags()
{
    // Three MPEG-1 Layer III frames and an ID3v1 tag whose text is Windows-1250, whatever the
    // locale of the test.
    const auto field = [](std::string text, std::size_t width) { return text.append(width - text.size(), '\0'); };
    std::string mp3;
    // Each frame is 4 header bytes and 413 zero bytes, 417 together. The length has to agree with
    // the header, or a reader wouldn't find the next frame where it looks for it.
    for (int frame = 0; frame < 3; ++frame)
        mp3 += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    // The tag must be exactly 128 bytes at the end of the file: 3 + 30 + 30 + 30 + 4 + 30 + 1. Its
    // order is title, artist, album, year, comment and genre, so the title stands before the
    // artist here and after it in the suggestion. A text passed to field must not be longer than
    // its width, since the padding is the difference of the two.
    mp3 += "TAG" + field("G\xEA\x9Cl", 30) + field("Za\xBF\xF3\xB3\xE6", 30) + field("", 30) + field("", 4) +
           field("", 30) + "\xFF";
    TForms forms([](const std::string& ini) { WriteFile(ini, "[Opcje]\nStronaKodowa=1250\n"); });
    // Makes sure that the setting was read, so a wrong name further down points to the reading of
    // the tag.
    QCOMPARE(forms.Opcjonalna->Options().StronaKodowa, 1250u);
    WriteFile(forms.Dir / "latin2.mp3", mp3);
    AddFileToList(forms.Glowna->FileList(), forms.Dir / "latin2.mp3");
    forms.Glowna->SugerujNazwyClick();
    QCOMPARE(Utf8(forms.Glowna->FileList().Row(0).SuggestedName), Utf8("Zażółć - Gęśl"));
    // The dialog's OK leaves the line as the user wrote it.
    forms.Opcjonalna->OKClick();
    // Looks for the line in the saved file itself, because comparing the option would not show
    // whether its spelling was kept.
    QVERIFY(ReadFile(forms.Ini).find("StronaKodowa=1250\n") != std::string::npos);
}

// The generated file has to be included below the class, because a class with Q_OBJECT that is
// defined in a source file has no header from which its meta-object code could be built.
SONIKOR_GUI_TEST_MAIN(GlownaTest)
#include "GlownaTest.moc"
