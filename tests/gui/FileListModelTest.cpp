/*
 * Checks that a file list, the model over it and a view's selection agree after changes from
 * either side. Changes go in through TFileList, the list commands or the view's selection model,
 * and are read back as row flags, selected indexes, tooltips or pixels. BindSelection comes after
 * setModel, because setModel gives the view a new selection model and a binding to the earlier one
 * would be of no use. The reasons why rows stayed take another path: outcomes are collected in
 * TRunOutcomes, handed to ShowStayReasons and read from the fourth line of a tooltip.
 */
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

#include "app/FileListModel.h"
#include "app/ListView.h"
#include "tests/gui/GuiSupport.h"
#include "workflow/ListCommands.h"

using namespace sonikor;

namespace {

// The row starts unselected and without a suggestion, so a test sees just the flags and
// suggestions it sets itself.
TFileRow Row(const std::string& name)
{
    return TFileRow{"/m/", name, {}, false, "/m/" + name + ".mp3"};
}

// The names count from f0, so a name tells the row's first index even after others are removed.
// Passing the whole vector to Append adds the rows as one batch.
std::vector<TFileRow> Rows(std::size_t count)
{
    std::vector<TFileRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(Row(std::string("f").append(std::to_string(i))));
    return rows;
}

}  // namespace

class FileListModelTest : public QObject {
    Q_OBJECT
private slots:
    void ModelKeepsItsContractThroughEveryChange();
    void ViewSelectionAndRowFlagsStayTheSame();
    void WholeListChangesReachTheViewAtOnce();
    void ListDrawsTheRowsFlagsAsQtDrawsItsSelection();
    void TooltipsGiveTheFullTextsAsTheyStand();
    void StayReasonsFollowTheirRows();
};

void FileListModelTest::ModelKeepsItsContractThroughEveryChange()
{
    TFileList list;
    TFileListModel model(list);
    // The tester listens to the model's signals and checks the model's consistency at each change,
    // reporting a breach as a test failure. That is why some steps below, such as selecting and
    // inverting, have no check of their own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    model.BindSelection(view.selectionModel());

    list.Append(Row("a"));
    list.Append(Rows(5));
    QCOMPARE(model.rowCount(), 6);
    list.SetSuggestedName(2, "x");
    QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("x"));
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    // One row and then five make 6; rows 1 and 3 are selected, so 4 remain, and removing row 0
    // leaves 3.
    RemoveSelectedRows(list);
    QCOMPARE(model.rowCount(), 4);
    list.Remove(0);
    QCOMPARE(model.rowCount(), 3);
    SelectAllRows(list);
    InvertSelection(list);
    RemoveAllRows(list);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(view.selectionModel()->selectedRows().isEmpty());
}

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
    QVERIFY(!list.Row(0).Selected && list.Row(1).Selected && list.Row(2).Selected && !list.Row(3).Selected);
    // The index names one cell; the Rows flag widens the change to the whole row. Without it the
    // other cells of row 1 would stay selected in the view.
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QVERIFY(!list.Row(1).Selected);
    QCOMPARE(list.SelectedCount(), 1U);

    // From the rows to the view.
    list.SetSelected(5, true);
    QVERIFY(view.selectionModel()->isRowSelected(5, {}));
    InvertSelection(list);
    QList<int> shown;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        shown << index.row();
    // selectedRows promises no order, hence the sort. Rows 2 and 5 were selected before the
    // inversion, so 0, 1, 3 and 4 are expected now.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, (QList<int>{0, 1, 3, 4}));

    // Removing rows keeps both sides the same.
    list.Remove(0);
    // With row 0 gone, the selected rows 1, 3 and 4 have become 0, 2 and 3. The flags and the
    // view's selection must both have moved up by one.
    for (std::size_t i = 0; i < list.Count(); ++i)
        QCOMPARE(view.selectionModel()->isRowSelected(static_cast<int>(i), {}), list.Row(i).Selected);
}

void FileListModelTest::WholeListChangesReachTheViewAtOnce()
{
    TFileList list;
    TFileListModel model(list);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    model.BindSelection(view.selectionModel());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy selectionChanged(view.selectionModel(), &QItemSelectionModel::selectionChanged);

    list.Append(Rows(100000));
    // A single signal for the batch lets the view update once; one per row would make it do so 100
    // 000 times.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 100000);

    SelectAllRows(list);
    // One range for the whole list, not one per row.
    QCOMPARE(view.selectionModel()->selection().size(), 1);
    QCOMPARE(view.selectionModel()->selection().front().height(), 100000);
    // Up to two signals are accepted for the whole change; selecting row by row would send far
    // more.
    QVERIFY(selectionChanged.count() <= 2);

    InvertSelection(list);
    QVERIFY(view.selectionModel()->selection().isEmpty());
    RemoveAllRows(list);
    QCOMPARE(model.rowCount(), 0);
}

// The list as the main window sets it up.
template <class View>
void SetUp(View& view, QAbstractItemModel& model)
{
    // Both views compared below go through here, since a different size or setting would make
    // their images differ for reasons that have nothing to do with the selection.
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setAllColumnsShowFocus(true);
    view.setModel(&model);
    view.resize(360, 200);
    view.show();
}

void FileListModelTest::ListDrawsTheRowsFlagsAsQtDrawsItsSelection()
{
    TFileList list;
    TFileListModel model(list);
    sonikor::TListView lista;
    SetUp(lista, model);
    model.BindSelection(lista.selectionModel());
    list.Append(Rows(8));
    list.SetSuggestedName(2, "nazwa");
    // The same rows selected in a plain view of the same model, by its own selection model.
    QTreeView plain;
    SetUp(plain, model);
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // The plain view's selection model isn't bound to the rows, so its selection is rebuilt from
    // their flags before each comparison. Clearing it first drops what the last call left. Equal
    // images then mean that texts and backgrounds are drawn alike.
    const auto sameAsPlain = [&] {
        plain.selectionModel()->clearSelection();
        for (std::size_t i = 0; i < list.Count(); ++i)
            if (list.Row(i).Selected)
                plain.selectionModel()->select(model.index(static_cast<int>(i), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return lista.viewport()->grab().toImage() == plain.viewport()->grab().toImage();
    };
    QVERIFY(sameAsPlain());  // nothing selected
    for (std::size_t i : {1U, 2U, 5U})
        list.SetSelected(i, true);
    QVERIFY(sameAsPlain());
    InvertSelection(list);
    QVERIFY(sameAsPlain());
    // What the user selects in the list is drawn too.
    lista.selectionModel()->select(model.index(7, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QVERIFY(!list.Row(7).Selected);
    QVERIFY(sameAsPlain());
    // And a selected row looks different from one that isn't.
    const QImage image = lista.viewport()->grab().toImage();
    // Samples a pixel near the right edge of the third column, at mid height. Rows 0 and 1 have no
    // suggestion, so no text gets in the way and the pixel shows the row's background.
    const auto background = [&](int row) {
        const QRect cell = lista.visualRect(model.index(row, 2));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    QVERIFY(list.Row(0).Selected && !list.Row(1).Selected);
    QVERIFY(background(0) != background(1));
    // The current row of the focused list is framed in both alike (making it current selects it).
    lista.setCurrentIndex(model.index(3, 1));
    plain.setCurrentIndex(model.index(3, 1));
    // clearSelection leaves the current index where it is, so the plain view keeps row 3 current
    // while its selection is rebuilt.
    QVERIFY(sameAsPlain());
    const QImage unfocused = lista.viewport()->grab().toImage();
    lista.activateWindow();
    lista.setFocus();
    QTRY_VERIFY(lista.hasFocus());
    // Keyboard focus is in one window at a time, so this image is taken before the plain view gets
    // it. Each list is thus pictured in its own focused state.
    const QImage focusedLista = lista.viewport()->grab().toImage();
    plain.activateWindow();
    plain.setFocus();
    QTRY_VERIFY(plain.hasFocus());
    QCOMPARE(focusedLista, plain.viewport()->grab().toImage());
    // Guards against both views agreeing merely because neither draws its focus.
    QVERIFY(focusedLista != unfocused);
}

namespace {

// The tooltip's lines as plain text.
QStringList TooltipLines(const QAbstractItemModel& model, int row)
{
    // The tooltip is HTML, so it is parsed before it is split. Escaped markup in a name comes back
    // as typed, while an unescaped <b> would be taken as formatting and vanish from the text.
    QTextDocument document;
    document.setHtml(model.data(model.index(row, 1), Qt::ToolTipRole).toString());
    return document.toPlainText().split(QLatin1Char('\n'));
}

QString StayLine(const QString& reason)
{
    return QStringLiteral("Nazwa nie została zmieniona: ") + reason;
}

}  // namespace

void FileListModelTest::TooltipsGiveTheFullTextsAsTheyStand()
{
    TFileList list;
    TFileListModel model(list);
    // A tooltip that shortened long names would fail on these 300 letters.
    const std::string longName(300, 'x');
    list.Append(TFileRow{"/muzyka/<b>bold</b>/", longName, "A & B", false, "/muzyka/<b>bold</b>/" + longName + ".mp3"});
    // Every cell of the row, whichever cell the pointer is on; markup in a name is shown as it is.
    const QStringList expected = {QStringLiteral("Katalog bazowy: /muzyka/<b>bold</b>/"),
                                  QStringLiteral("Oryginalna nazwa: ") + QString::fromStdString(longName),
                                  QStringLiteral("Sugerowana nazwa: A & B")};
    QCOMPARE(TooltipLines(model, 0), expected);
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole), model.data(model.index(0, 2), Qt::ToolTipRole));
}

void FileListModelTest::StayReasonsFollowTheirRows()
{
    TFileList list;
    TFileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.Append(Rows(6));
    // A run from the bottom up: f5 and f2 moved and left the list, f4, f3, f1 and f0 stayed.
    const auto outcome = [](std::size_t row, bool moved, std::string reason) {
        return TRenameOutcome{row, {}, {}, moved, std::move(reason)};
    };
    const auto run = [](std::initializer_list<TRenameOutcome> reported) {
        TFileListModel::TRunOutcomes outcomes;
        for (const TRenameOutcome& each : reported)
            outcomes.Add(each);
        return outcomes;
    };
    const TFileListModel::TRunOutcomes outcomes =
        run({outcome(5, true, ""), outcome(4, false, "target exists"), outcome(3, false, "no suggestion"),
             outcome(2, true, ""), outcome(1, false, "name too long"), outcome(0, false, "")});
    // The moved rows leave the list first, while the outcomes still carry the indexes from before.
    // f4 was row 4 and one moved row, f2, stood above it, so its reason belongs to row 3 now.
    list.RemoveRows({false, false, true, false, false, true});
    model.ShowStayReasons(outcomes);
    const auto reasonOf = [&](int row) {
        const QStringList lines = TooltipLines(model, row);
        // A tooltip has three lines for the cells and a fourth just when there is a reason; f0
        // stayed with an empty reason and so has none.
        return lines.size() == 4 ? lines.back() : QString();
    };
    QCOMPARE(reasonOf(0), QString());
    QCOMPARE(reasonOf(1), StayLine(QStringLiteral("name too long")));
    QCOMPARE(reasonOf(2), StayLine(QStringLiteral("no suggestion")));
    QCOMPARE(reasonOf(3), StayLine(QStringLiteral("target exists")));

    // Removing rows, one or several apart, keeps each reason with its row.
    list.Append(Row("new"));
    list.Remove(0);
    QCOMPARE(reasonOf(0), StayLine(QStringLiteral("name too long")));
    // The rows are f1, f3, f4 and new at this point. Removing the first and third leaves f3 with
    // its reason and new without one.
    list.RemoveRows({true, false, true, false});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(reasonOf(0), StayLine(QStringLiteral("no suggestion")));
    QCOMPARE(reasonOf(1), QString());
    // A new suggestion: the old reason no longer holds.
    list.SetSuggestedName(0, "Nowa");
    QCOMPARE(reasonOf(0), QString());
    // The next run says anew.
    model.ShowStayReasons(run({outcome(1, false, "target exists")}));
    QCOMPARE(reasonOf(1), StayLine(QStringLiteral("target exists")));
    // An outcome with an empty reason clears the one shown by the run before.
    model.ShowStayReasons(run({outcome(1, false, "")}));
    QCOMPARE(reasonOf(1), QString());
}

SONIKOR_GUI_TEST_MAIN(FileListModelTest)
#include "FileListModelTest.moc"
