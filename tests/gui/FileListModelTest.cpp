/*
 * Checks the model that stands between the file list and its view. Changes are made to TFileList,
 * or to the view's selection, and the tests look at what arrives on the other side: row counts,
 * signals, selection ranges, drawn pixels and tooltip texts. BindSelection ties the rows' Selected
 * flags to a selection model, so it is called after setModel has given the view one. The later
 * tests follow the reasons why files kept their names, from the row through its tooltip to the
 * Polish summary of a whole run.
 */
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>

#include <set>

#include "app/FileListModel.h"
#include "app/ListView.h"
#include "app/PolishWords.h"
#include "app/ToolTipText.h"
#include "platform/FileSystem.h"
#include "tests/gui/GuiSupport.h"
#include "workflow/ListCommands.h"

using namespace sonikor;

namespace {

// An unselected row without a suggestion. The path is made from the name, so two rows of the same
// name stand for the same file.
TFileRow Row(const std::string& name)
{
    return TFileRow{"/m/", name, {}, false, "/m/" + name + ".mp3", {}};
}

// Rows named f0, f1 and so on, so that a name tells where the row stood before others were
// removed.
std::vector<TFileRow> Rows(std::size_t count)
{
    std::vector<TFileRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(Row(std::string("f").append(std::to_string(i))));
    return rows;
}

}  // namespace

// Slots ending in _data supply the table for the slot of the same name; the others run once.
class FileListModelTest : public QObject {
    Q_OBJECT
private slots:
    void ModelKeepsItsContractThroughEveryChange();
    void ViewSelectionAndRowFlagsStayTheSame();
    void WholeListChangesReachTheViewAtOnce();
    void ListDrawsTheRowsFlagsAsQtDrawsItsSelection();
    void TooltipsGiveTheFullTextsAsTheyStand();
    void StayReasonsFollowTheirRows();
    void TwoRowsOfOneFileKeepTheirOwnReasons();
    void EveryReasonARunMeetsIsShownInPolish();
    void EveryKindAndNoticeHasPolishWords();
    void LongTooltipLinesBreakToTheWidth();
    void ARunsSummaryCountsInPolish_data();
    void ARunsSummaryCountsInPolish();
    void AGroupOfReasonsNamesWhatSetsItApart();
};

// The tester listens to the model's signals and checks its answers after each of them, so most of
// the checking happens inside the list calls. The counts go 1 + 5 = 6, then 4 without the two
// selected rows, 3 without row 0, and 0 at the end.
void FileListModelTest::ModelKeepsItsContractThroughEveryChange()
{
    TFileList list;
    TFileListModel model(list);
    // Attached before the first change, so that it sees the list grow from empty. A breach is
    // reported as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view gets its selection model from setModel, so binding has to come after it.
    model.BindSelection(view.selectionModel());

    list.Append(Row("a"));
    list.Append(Rows(5));
    QCOMPARE(model.rowCount(), 6);
    list.SetSuggestedName(2, "x");
    // Column 2 holds the suggested name.
    QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("x"));
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    RemoveSelectedRows(list);
    QCOMPARE(model.rowCount(), 4);
    list.Remove(0);
    QCOMPARE(model.rowCount(), 3);
    // Selecting all and inverting leaves nothing selected, so the rows are then removed with the
    // selection already empty.
    SelectAllRows(list);
    InvertSelection(list);
    RemoveAllRows(list);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(view.selectionModel()->selectedRows().isEmpty());
}

// The rows' flags and the view's selection are two records of one thing, and a change to either
// has to reach the other without starting an endless exchange.
void FileListModelTest::ViewSelectionAndRowFlagsStayTheSame()
{
    TFileList list;
    TFileListModel model(list);
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    model.BindSelection(view.selectionModel());
    list.Append(Rows(6));

    // From the view to the rows.
    view.selectionModel()->select(QItemSelection(model.index(1, 0), model.index(2, 2)),
                                  QItemSelectionModel::Select);
    // The range covers columns 0 to 2 of rows 1 and 2, so both rows are selected whole; the rows
    // next to them must not be touched.
    QVERIFY(!list.Row(0).Selected && list.Row(1).Selected && list.Row(2).Selected && !list.Row(3).Selected);
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QVERIFY(!list.Row(1).Selected);
    // Row 2 is left, and the list's own count has to agree with the flags.
    QCOMPARE(list.SelectedCount(), 1U);

    // From the rows to the view.
    list.SetSelected(5, true);
    QVERIFY(view.selectionModel()->isRowSelected(5, {}));
    // Rows 2 and 5 were selected, so inverting the six rows gives 0, 1, 3 and 4.
    InvertSelection(list);
    QList<int> shown;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        shown << index.row();
    // Qt doesn't promise an order for the selected rows, so they are sorted before the comparison.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, (QList<int>{0, 1, 3, 4}));

    // Removing rows keeps both sides the same.
    list.Remove(0);
    // The selected rows 1, 3 and 4 have moved up to 0, 2 and 3. A side that kept the old numbers
    // would differ here.
    for (std::size_t i = 0; i < list.Count(); ++i)
        QCOMPARE(view.selectionModel()->isRowSelected(static_cast<int>(i), {}), list.Row(i).Selected);
}

// With this many rows, a signal or a selection range for each row would make the view crawl. The
// test counts signals and ranges instead of measuring time, so its result doesn't depend on the
// machine.
void FileListModelTest::WholeListChangesReachTheViewAtOnce()
{
    TFileList list;
    TFileListModel model(list);
    QTreeView view;
    // Lets the view take one row's height for all instead of measuring each of the 100000.
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    model.BindSelection(view.selectionModel());
    // Both spies start before the rows are added, so their counts cover everything from the empty
    // list on.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy selectionChanged(view.selectionModel(), &QItemSelectionModel::selectionChanged);

    list.Append(Rows(100000));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 100000);

    SelectAllRows(list);
    // One range for the whole list, not one per row.
    QCOMPARE(view.selectionModel()->selection().size(), 1);
    QCOMPARE(view.selectionModel()->selection().front().height(), 100000);
    // A small fixed number is allowed for the whole change; what must not happen is a count that
    // grows with the rows.
    QVERIFY(selectionChanged.count() <= 2);

    InvertSelection(list);
    // Inverting a full selection has to leave no ranges at all, not a range of no rows.
    QVERIFY(view.selectionModel()->selection().isEmpty());
    RemoveAllRows(list);
    QCOMPARE(model.rowCount(), 0);
}

// The list as the main window sets it up.
template <class View>
void SetUp(View& view, QAbstractItemModel& model)
{
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setAllColumnsShowFocus(true);
    // This gives the view a new selection model, so a selection is bound after SetUp and not
    // before it.
    view.setModel(&model);
    // Both views get the same size, as images of different sizes are never equal.
    view.resize(360, 200);
    view.show();
}

// Compares the list pixel by pixel with a plain QTreeView given the same selection, so the
// expected look comes from Qt and the style in use and not from stored pictures. Each step changes
// the flags, the selection or the focus, and then compares again.
void FileListModelTest::ListDrawsTheRowsFlagsAsQtDrawsItsSelection()
{
    TFileList list;
    TFileListModel model(list);
    sonikor::TListView lista;
    SetUp(lista, model);
    model.BindSelection(lista.selectionModel());
    list.Append(Rows(8));
    // Gives one row, which is selected further down, some text in the third column, so that
    // selected text is compared there too.
    list.SetSuggestedName(2, "nazwa");
    // The same rows selected in a plain view of the same model, by its own selection model.
    QTreeView plain;
    SetUp(plain, model);
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // A window manager activates one of the two when it likes, and may place them a moment
    // after they are shown: each comparison waits for the two to settle, which a list drawn
    // wrongly never does.
    const auto sameAsPlain = [&] {
        // The plain view's selection is built anew from the flags on each call, since QTRY_VERIFY
        // may call this many times. Clearing the selection leaves the current row as it is, which
        // the later comparison of the frames relies on.
        plain.selectionModel()->clearSelection();
        for (std::size_t i = 0; i < list.Count(); ++i)
            if (list.Row(i).Selected)
                plain.selectionModel()->select(model.index(static_cast<int>(i), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return lista.viewport()->grab().toImage() == plain.viewport()->grab().toImage();
    };
    QTRY_VERIFY(sameAsPlain());  // nothing selected
    // Two neighbouring rows and a single one, so both a block and a lone row are drawn.
    for (std::size_t i : {1U, 2U, 5U})
        list.SetSelected(i, true);
    QTRY_VERIFY(sameAsPlain());
    // Now rows 0, 3, 4, 6 and 7 are selected, which is why row 7 can be deselected below.
    InvertSelection(list);
    QTRY_VERIFY(sameAsPlain());
    // What the user selects in the list is drawn too.
    lista.selectionModel()->select(model.index(7, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // The change made through the view has to reach the row's flag first, because the plain view
    // is selected from the flags.
    QVERIFY(!list.Row(7).Selected);
    QTRY_VERIFY(sameAsPlain());
    // And a selected row looks different from one that isn't.
    const QImage image = lista.viewport()->grab().toImage();
    // Takes a pixel near the right end of the third column. Rows 0 and 1 have no suggestion, so no
    // text can lie there and the colour is that of the background.
    const auto background = [&](int row) {
        const QRect cell = lista.visualRect(model.index(row, 2));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    // Makes sure the two rows compared do differ in their flags; otherwise equal colours would
    // prove nothing.
    QVERIFY(list.Row(0).Selected && !list.Row(1).Selected);
    QVERIFY(background(0) != background(1));
    // The current row of the focused list is framed in both alike (making it current selects it).
    lista.setCurrentIndex(model.index(3, 1));
    plain.setCurrentIndex(model.index(3, 1));
    QTRY_VERIFY(sameAsPlain());
    // Kept for the last check, which needs a picture of the list from before it was given the
    // focus.
    const QImage unfocused = lista.viewport()->grab().toImage();
    lista.activateWindow();
    lista.setFocus();
    QTRY_VERIFY(lista.hasFocus());
    // Grabbed before the other view is activated, since only one widget can have the focus at a
    // time.
    const QImage focusedLista = lista.viewport()->grab().toImage();
    plain.activateWindow();
    plain.setFocus();
    QTRY_VERIFY(plain.hasFocus());
    QCOMPARE(focusedLista, plain.viewport()->grab().toImage());
    // If neither view drew anything for the focus, the comparison above would still pass; this
    // shows that the focus does change the picture.
    QVERIFY(focusedLista != unfocused);
}

namespace {

// The tooltip's lines as plain text, the parts of a line broken to the screen's width joined again.
QStringList TooltipLines(const QAbstractItemModel& model, int row)
{
    // Reads the tooltip as Qt would show it. The raw text keeps two marks apart: a paragraph
    // separator ends a line of the tooltip, while a line separator is a break made for the width.
    // Removing the second kind makes the result the same on any screen.
    QTextDocument document;
    document.setHtml(model.data(model.index(row, 1), Qt::ToolTipRole).toString());
    return document.toRawText().remove(QChar::LineSeparator).split(QChar::ParagraphSeparator);
}

// The expected fourth line of a tooltip: fixed words followed by the reason.
QString StayLine(const QString& reason)
{
    return QStringLiteral("Nazwa nie została zmieniona: ") + reason;
}

}  // namespace

// The folder holds tags and the suggestion an ampersand. Put into the tooltip unescaped, the tags
// would be taken as markup and be missing from the text read back. The name of 300 letters makes a
// line long enough to be broken.
void FileListModelTest::TooltipsGiveTheFullTextsAsTheyStand()
{
    TFileList list;
    TFileListModel model(list);
    const std::string longName(300, 'x');
    list.Append(
        TFileRow{"/muzyka/<b>bold</b>/", longName, "A & B", false, "/muzyka/<b>bold</b>/" + longName + ".mp3", {}});
    // Every cell of the row, whichever cell the pointer is on; markup in a name is shown as it is.
    const QStringList expected = {QStringLiteral("Katalog bazowy: /muzyka/<b>bold</b>/"),
                                  QStringLiteral("Oryginalna nazwa: ") + QString::fromStdString(longName),
                                  QStringLiteral("Sugerowana nazwa: A & B")};
    QCOMPARE(TooltipLines(model, 0), expected);
    // The lines above were read from column 1; the other two columns have to give the same
    // tooltip.
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole), model.data(model.index(0, 2), Qt::ToolTipRole));
}

namespace {

// The stay reason of a row's tooltip, or nothing.
QString ReasonOf(const QAbstractItemModel& model, int row)
{
    // Three lines describe the row's cells and a fourth is there when the row has a reason, so
    // three lines give an empty string.
    const QStringList lines = TooltipLines(model, row);
    return lines.size() == 4 ? lines.back() : QString();
}

// Which of the optional arguments counts depends on the rule: a refused or control character uses
// the character, a device name or a non-ASCII character the text, and a name that is too long the
// length. A dot or blank at the end needs none of them.
TStayReason Refused(platform::NameProblemKind rule, std::string fileSystem, char character = 0, std::string text = {},
                    std::size_t length = 0)
{
    return NameRefusal(platform::NameProblem{rule, character, std::move(text), length}, std::move(fileSystem));
}

}  // namespace

// Reasons have to move with their rows while rows are removed in different ways, and to go when a
// new suggestion is stored. The tester watches the same steps for breaches of the model's
// contract.
void FileListModelTest::StayReasonsFollowTheirRows()
{
    TFileList list;
    TFileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.Append(Rows(6));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // As a run from the bottom up leaves them: f5 and f2 moved and left the list.
    list.SetStayReason(4, StayReason(TStayKind::TargetExists));
    list.SetStayReason(3, StayReason(TStayKind::NoSuggestion));
    list.SetStayReason(1, StayReason(TStayKind::NameTooLong));
    // One signal for each reason set. Its third argument lists the roles that changed, and the
    // tooltip has to be among them for the view to ask for the text again.
    QCOMPARE(changed.size(), 3);
    QVERIFY(changed.back().at(2).value<QList<int>>().contains(Qt::ToolTipRole));
    // A true removes the row at that place, here f2 and f5. What is left is f0, f1, f3 and f4, so
    // the reason set on row 4 is now on row 3 and the one from row 3 on row 2.
    list.RemoveRows({false, false, true, false, false, true});
    QCOMPARE(ReasonOf(model, 0), QString());
    QCOMPARE(ReasonOf(model, 1), StayLine(QStringLiteral("nazwa jest za długa")));
    QCOMPARE(ReasonOf(model, 2), StayLine(QStringLiteral("brak sugerowanej nazwy")));
    QCOMPARE(ReasonOf(model, 3), StayLine(QStringLiteral("plik o nowej nazwie już istnieje")));

    // Removing rows, one or several apart, keeps each reason with its row.
    list.Append(Row("new"));
    list.Remove(0);
    QCOMPARE(ReasonOf(model, 0), StayLine(QStringLiteral("nazwa jest za długa")));
    // The rows are f1, f3, f4 and new; removing the first and third leaves f3 with its reason and
    // new without one.
    list.RemoveRows({true, false, true, false});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(ReasonOf(model, 0), StayLine(QStringLiteral("brak sugerowanej nazwy")));
    QCOMPARE(ReasonOf(model, 1), QString());
    // A new suggestion, from the editor as from a run of suggestions: the old reason no longer holds.
    StoreEditedSuggestion(list, 0, "Nowa");
    QCOMPARE(ReasonOf(model, 0), QString());
    // The next run says anew.
    list.SetStayReason(1, StayReason(TStayKind::TargetExists));
    QCOMPARE(ReasonOf(model, 1), StayLine(QStringLiteral("plik o nowej nazwie już istnieje")));
}

// All three rows named a have the same path, so a reason looked up by path would be the same for
// each of them. The reason has to belong to the row itself.
void FileListModelTest::TwoRowsOfOneFileKeepTheirOwnReasons()
{
    TFileList list;
    TFileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The same file listed three times among others, each row with a reason of its own.
    list.Append({Row("a"), Row("a"), Row("b"), Row("a")});
    list.SetStayReason(0, StayReason(TStayKind::TargetExists));
    list.SetStayReason(1, StayReason(TStayKind::PermissionDenied));
    list.SetStayReason(2, StayReason(TStayKind::NoSpace));
    list.SetStayReason(3, StayReason(TStayKind::NotAFile));
    // Rows 0 and 2 apart: one reset, which names no row.
    list.RemoveRows({true, false, true, false});
    // The second and fourth rows are left, both of the same file, and each must still give the
    // reason it was set with.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(ReasonOf(model, 0), StayLine(QStringLiteral("brak uprawnień")));
    QCOMPARE(ReasonOf(model, 1), StayLine(QStringLiteral("to nie jest zwykły plik")));
}

// Sets each reason in turn on one row and reads it back from the tooltip, so the words are checked
// where the user meets them.
void FileListModelTest::EveryReasonARunMeetsIsShownInPolish()
{
    using platform::NameProblemKind;
    // Each reason the fault matrix and the rename's own tests reach, with what they give it.
    const struct {
        // Where StayReason has a second argument, it is the system's error number. It shows in the
        // text when the move failed for a reason without words of its own, as in \"(błąd 5)\";
        // elsewhere the words stand alone.
        TStayReason Reason;
        // The noun follows the Polish number forms: 302 gives \"jednostki\" but 301 \"jednostek\",
        // and 262 gives \"bajty\" but 312 \"bajtów\", because numbers ending in 12 to 14 don't
        // follow their last digit.
        std::string Polish;
    } cases[] = {
        {StayReason(TStayKind::NoSuggestion), "brak sugerowanej nazwy"},
        {StayReason(TStayKind::InvalidName), "niepoprawna nazwa"},
        {StayReason(TStayKind::SourceMissing, 2), "plik nie istnieje"},
        {StayReason(TStayKind::FolderMissing, 2), "katalog docelowy nie istnieje"},
        {StayReason(TStayKind::TargetExists, 17), "plik o nowej nazwie już istnieje"},
        {StayReason(TStayKind::NameTooLong, 36), "nazwa jest za długa"},
        {StayReason(TStayKind::PermissionDenied, 13), "brak uprawnień"},
        {StayReason(TStayKind::NoSpace, 28), "brak miejsca na dysku docelowym"},
        {StayReason(TStayKind::NotAFile), "to nie jest zwykły plik"},
        {StayReason(TStayKind::SourceChanged), "plik zmienił się podczas przenoszenia"},
        {StayReason(TStayKind::BothKept, 13), "nie można usunąć pliku źródłowego: zostały oba pliki"},
        {StayReason(TStayKind::Interrupted), "przerwano"},
        {TStayReason{TStayKind::UnderTemporaryName, 5, "/m/x.sonikor-move.mp3", {}, {}},
         "plik został pod nazwą tymczasową: /m/x.sonikor-move.mp3"},
        {Refused(NameProblemKind::RefusedCharacter, "vfat", ':'), "niedozwolone w systemie plików vfat: znak ':'"},
        {Refused(NameProblemKind::RefusedCharacter, "fuse.fusefat", '?'),
         "niedozwolone w systemie plików fuse.fusefat: znak '?'"},
        {Refused(NameProblemKind::DeviceName, "vfat", 0, "con"),
         "niedozwolone w systemie plików vfat: nazwa urządzenia 'con'"},
        {Refused(NameProblemKind::ControlCharacter, "vfat", '\n'),
         "niedozwolone w systemie plików vfat: znak sterujący 0x0A"},
        {Refused(NameProblemKind::EndsInDot, "exfat"), "niedozwolone w systemie plików exfat: kropka na końcu nazwy"},
        {Refused(NameProblemKind::EndsInBlank, "ntfs3"), "niedozwolone w systemie plików ntfs3: odstęp na końcu nazwy"},
        {Refused(NameProblemKind::NotAscii, "fuse.fusefat", 0, "ż"),
         "niedozwolone w systemie plików fuse.fusefat: znak 'ż' (dozwolone są tylko znaki ASCII)"},
        {Refused(NameProblemKind::TooManyUtf16Units, "vfat", 0, {}, 301),
         "nazwa za długa dla systemu plików vfat: 301 jednostek UTF-16"},
        {Refused(NameProblemKind::TooManyUtf16Units, "vfat", 0, {}, 302),
         "nazwa za długa dla systemu plików vfat: 302 jednostki UTF-16"},
        {Refused(NameProblemKind::TooManyBytes, "ext4", 0, {}, 348),
         "nazwa za długa dla systemu plików ext4: 348 bajtów"},
        {Refused(NameProblemKind::TooManyBytes, "ext4", 0, {}, 262),
         "nazwa za długa dla systemu plików ext4: 262 bajty"},
        {Refused(NameProblemKind::TooManyBytes, "ext4", 0, {}, 312),
         "nazwa za długa dla systemu plików ext4: 312 bajtów"},
        {StayReason(TStayKind::MoveFailed, 5),
         "nie udało się przenieść pliku: " + platform::SystemErrorText(5) + " (błąd 5)"},
    };
    TFileList list;
    TFileListModel model(list);
    // One row is enough, as each new reason replaces the one before it.
    list.Append(Row("a"));
    for (const auto& c : cases) {
        list.SetStayReason(0, c.Reason);
        QCOMPARE(ReasonOf(model, 0), StayLine(test::Utf8(c.Polish)));
    }
}

// Goes through the enumerations by number, which needs their values to run from 0 without gaps up
// to the count. A kind or notice added without words gives an empty text and fails by its number.
void FileListModelTest::EveryKindAndNoticeHasPolishWords()
{
    // The set keeps views and not copies, so the texts have to outlive the loop.
    std::set<std::string_view> words;
    for (std::size_t i = 0; i < StayKindCount; ++i) {
        const std::string_view kind = PolishReasonWords(static_cast<TStayKind>(i));
        QVERIFY2(!kind.empty(), qPrintable(QStringLiteral("kind %1 has no Polish words").arg(i)));
        words.insert(kind);
    }
    // The set drops duplicates, so a smaller size means that two kinds share the same words and
    // the user couldn't tell them apart.
    QCOMPARE(words.size(), StayKindCount);
    std::set<std::string_view> notices;
    for (std::size_t i = 0; i < NoticeCount; ++i) {
        const std::string_view text = NoticeText(static_cast<TNotice>(i));
        QVERIFY2(!text.empty(), qPrintable(QStringLiteral("notice %1 has no Polish words").arg(i)));
        notices.insert(text);
    }
    QCOMPARE(notices.size(), NoticeCount);
}

// The long line has to be broken and the short one left whole, and joining the parts must give
// back exactly the text that went in.
void FileListModelTest::LongTooltipLinesBreakToTheWidth()
{
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    // The path has folders to break after, a tag that must stay visible as text, and at the end
    // 300 letters without a separator, which can't fit the width and have to be broken somewhere
    // inside.
    const QString path = QStringLiteral("/muzyka/") + QString(40, QLatin1Char('k')) + QStringLiteral("/<b>") +
                         QString(40, QLatin1Char('a')) + QStringLiteral("/") + QString(300, QLatin1Char('x'));
    const QStringList lines = {QStringLiteral("Katalog bazowy: ") + path, QStringLiteral("krótka")};
    const int width = 200;
    QTextDocument document;
    document.setHtml(WrappedToolTip(lines, font, width));
    const QStringList paragraphs = document.toRawText().split(QChar::ParagraphSeparator);
    // Breaks made for the width must not start a new paragraph, so two lines in are two paragraphs
    // out.
    QCOMPARE(paragraphs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList parts = paragraphs[i].split(QChar::LineSeparator);
        // Nothing is lost or added, markup included; no part is wider than the width.
        QCOMPARE(parts.join(QString()), lines[i]);
        // Measured with the same font that was given for the wrapping; another font would give
        // other widths.
        for (const QString& part : parts)
            QVERIFY2(metrics.horizontalAdvance(part) <= width, qPrintable(part));
        QCOMPARE(parts.size() > 1, i == 0);
        // A path breaks after its separators where it can.
        if (i == 0)
            QVERIFY2(parts[1].startsWith(QLatin1Char('k')) || parts[0].endsWith(QLatin1Char('/')), qPrintable(parts[0]));
    }
    // The screen's width less a margin on each side.
    const QScreen& screen = *QGuiApplication::primaryScreen();
    // The 48 is taken off once for both sides, so a screen with 1920 available gives 1872.
    QCOMPARE(ToolTipWidth(screen), screen.availableGeometry().width() - 48);
}

// The numbers are picked for the Polish forms: 1 takes \"plik\", 3, 4 and 22 take \"pliki\", and
// 5, 12 and 49 take \"plików\". The verbs change along with them, and none moved has a sentence of
// its own.
void FileListModelTest::ARunsSummaryCountsInPolish_data()
{
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("unchanged");
    QTest::addColumn<QList<int>>("stayed");  // kinds, one a row
    QTest::addColumn<QString>("text");
    const int exists = int(TStayKind::TargetExists);
    const int missing = int(TStayKind::SourceMissing);
    QTest::newRow("one and one") << 1 << 0 << QList<int>{exists}
                                 << "Nową nazwę otrzymał 1 plik, na liście został 1 plik:\n"
                                    "• plik o nowej nazwie już istnieje – 1";
    QTest::newRow("none moved") << 0 << 0 << QList<int>{missing, exists, missing}
                                << "Żaden plik nie otrzymał nowej nazwy, na liście zostały 3 pliki:\n"
                                   "• plik nie istnieje – 2\n• plik o nowej nazwie już istnieje – 1";
    // Files that already had the right name count with the moved ones, so 3 and 1 are told as 4.
    // The round brackets make five copies of the kind; braces would make a list of the two
    // numbers.
    QTest::newRow("one already named") << 3 << 1 << QList<int>(5, missing)
                                       << "Nowe nazwy otrzymały 4 pliki, na liście zostało 5 plików:\n"
                                          "• plik nie istnieje – 5";
    // 12 and 22 both end in 2 but take different forms, so the last digit alone can't decide.
    QTest::newRow("twelve") << 12 << 0 << QList<int>(22, exists)
                            << "Nowe nazwy otrzymało 12 plików, na liście zostały 22 pliki:\n"
                               "• plik o nowej nazwie już istnieje – 22";
    QTest::newRow("49 and 3") << 49 << 0 << QList<int>(3, exists)
                              << "Nowe nazwy otrzymało 49 plików, na liście zostały 3 pliki:\n"
                                 "• plik o nowej nazwie już istnieje – 3";
}

void FileListModelTest::ARunsSummaryCountsInPolish()
{
    QFETCH(int, moved);
    QFETCH(int, unchanged);
    QFETCH(QList<int>, stayed);
    QFETCH(QString, text);
    TRunSummary summary;
    for (int i = 0; i < moved; ++i)
        summary.AddMoved();
    for (int i = 0; i < unchanged; ++i)
        summary.AddUnchanged();
    // The error number given here must not show up in the text, as these kinds have words of their
    // own.
    for (int kind : stayed)
        summary.AddStayed(StayReason(TStayKind(kind), 2));
    QCOMPARE(test::Utf8(PolishRunSummary(summary)), text);
}

// Four files make three groups. The two names too long for ext4 are counted together although
// their lengths differ, and neither length is given.
void FileListModelTest::AGroupOfReasonsNamesWhatSetsItApart()
{
    // A group of names refused by a file system names the file system, never one file's rule; a
    // failure the system reported names its error.
    TRunSummary summary;
    summary.AddStayed(NameRefusal(platform::NameProblem{platform::NameProblemKind::TooManyBytes, 0, {}, 291}, "ext4"));
    summary.AddStayed(NameRefusal(platform::NameProblem{platform::NameProblemKind::TooManyBytes, 0, {}, 300}, "ext4"));
    // Another file system and another rule, so a group of its own; the refused ':' is left out of
    // its line.
    summary.AddStayed(NameRefusal(platform::NameProblem{platform::NameProblemKind::RefusedCharacter, ':', {}, 0}, "vfat"));
    // This kind has no closer explanation than the system's, so its line keeps the error text and
    // number.
    summary.AddStayed(StayReason(TStayKind::MoveFailed, 5));
    QCOMPARE(test::Utf8(PolishRunSummary(summary)),
             test::Utf8("Żaden plik nie otrzymał nowej nazwy, na liście zostały 4 pliki:\n"
                        "• nazwa za długa dla systemu plików ext4 – 2\n"
                        "• niedozwolone w systemie plików vfat – 1\n"
                        "• nie udało się przenieść pliku: " + platform::SystemErrorText(5) + " (błąd 5) – 1"));
}

// The moc output is included after the class, because a class with Q_OBJECT that is defined in a
// source file needs its generated code compiled in the same place.
SONIKOR_GUI_TEST_MAIN(FileListModelTest)
#include "FileListModelTest.moc"
