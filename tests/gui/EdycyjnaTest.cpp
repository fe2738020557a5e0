/*
 * Checks the dialog that edits one suggested name, both as it is laid out and as it works when the
 * main window opens it. The behaviour tests put rows into the main window's list, prepare a
 * WhenModal handler and then call EdytujSugerowanaNazwe1Click. The handler has to exist before
 * that call, because the call comes back after the dialog has closed and the handler is what
 * closes it. What was stored is then read from the list, not from the dialog. Each run of a test
 * makes its own TForms, so no text, focus or row carries over to the next.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row.
class EdycyjnaTest : public QObject {
    Q_OBJECT
private slots:
    void ControlsHaveTheirDesignedPlace_data();
    void ControlsHaveTheirDesignedPlace();
    void DialogIsFixedAndStaraIsReadOnly();
    void ButtonsDecideWhatIsStored_data();
    void ButtonsDecideWhatIsStored();
    void OpensWithTheFocusInNowaAndItsTextSelected();
    void KeysPressTheDialogsButtons_data();
    void KeysPressTheDialogsButtons();
    void ASuggestionThatIsNotUtf8SurvivesAnUnchangedOk();
};

// The name is the object name the control is looked up by, and the rectangle is x, y, width,
// height inside the dialog. The empty captions of the two edit fields are never compared, as only
// labels and buttons have theirs checked.
void EdycyjnaTest::ControlsHaveTheirDesignedPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::newRow("L1") << "L1" << QRect(7, 13, 72, 13) << "Obecna nazwa";
    QTest::newRow("L2") << "L2" << QRect(8, 44, 62, 13) << "Nowa nazwa";
    QTest::newRow("Stara") << "Stara" << QRect(92, 9, 312, 21) << "";
    QTest::newRow("Nowa") << "Nowa" << QRect(92, 40, 312, 21) << "";
    QTest::newRow("OK") << "OK" << QRect(88, 71, 96, 25) << "OK";
    QTest::newRow("Anuluj") << "Anuluj" << QRect(228, 71, 96, 25) << "Anuluj";
}

void EdycyjnaTest::ControlsHaveTheirDesignedPlace()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    TForms forms;
    auto* control = forms.Edycyjna->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->pos(), place.topLeft());
    // A label keeps its designed corner but may be wider than designed, since its text can need
    // more room in another font. With a designed width of 72 and a text 80 wide, the label has to
    // be at least 80. Other controls must match their size exactly.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        const QSize text = label->fontMetrics().size(0, label->text());
        QVERIFY(label->width() >= std::max(place.width(), text.width()));
    } else {
        QCOMPARE(control->size(), place.size());
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
        // The button's width is fixed by the design, so its caption and icon have to fit into it:
        // a size hint above 96 would mean they are cut off.
        QVERIFY(button->sizeHint().width() <= button->width());
        QVERIFY(!button->icon().isNull());
    }
}

void EdycyjnaTest::DialogIsFixedAndStaraIsReadOnly()
{
    TForms forms;
    TEdycyjna& d = *forms.Edycyjna;
    QCOMPARE(d.windowTitle(), QStringLiteral("Zmiana sugerowanej nazwy"));
    QCOMPARE(d.size(), QSize(412, 104));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(d.Stara->isReadOnly());
    QVERIFY(!d.Nowa->isReadOnly());
    // The read-only field takes the button colour as its background, so that it doesn't look
    // editable.
    QCOMPARE(d.Stara->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Active, QPalette::Button));
    const std::vector<QWidget*> expected = {d.Stara, d.Nowa, d.OK, d.Anuluj};
    std::vector<QWidget*> chain;
    // The focus chain is a ring, so the walk ends when it is back at Stara. Widgets that Tab
    // doesn't stop at are passed over, and the limit of ten entries ends a walk that gathers stops
    // without coming back.
    QWidget* widget = d.Stara;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != d.Stara && chain.size() < 10);
    QCOMPARE(chain, expected);
}

// The text is stored with its blanks, even when it is nothing but blanks. Empty text is the one
// case where OK leaves the old suggestion.
void EdycyjnaTest::ButtonsDecideWhatIsStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK stores the text as typed") << "  Nowa.mp3 " << true << "  Nowa.mp3 ";
    QTest::newRow("OK with blanks stores them") << "   " << true << "   ";
    QTest::newRow("OK with nothing keeps the old") << "" << true << "stara";
    QTest::newRow("Anuluj keeps the old") << "inna" << false << "stara";
}

void EdycyjnaTest::ButtonsDecideWhatIsStored()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    TForms forms;
    TFileList& list = forms.Glowna->FileList();
    for (const char* name : {"r1", "r2", "r3"})
        list.Append(TFileRow{"/m/", name, "", false, std::string("/m/") + name + ".mp3", {}});
    // Two rows are selected but one is edited: row 1 has to take the result, and row 2 has to keep
    // its empty suggestion.
    list.SetSuggestedName(1, "stara");
    list.SetSelected(1, true);
    list.SetSelected(2, true);
    TEdycyjna& d = *forms.Edycyjna;
    WhenModal closer([&](QWidget*) {
        d.Nowa->setText(typed);
        QTest::mouseClick(ok ? d.OK : d.Anuluj, Qt::LeftButton);
    });
    forms.Glowna->EdytujSugerowanaNazwe1Click();
    // Without this check a dialog that never opened would pass the rows that expect the old name.
    QVERIFY(closer.Ran());
    QVERIFY(!d.isVisible());
    QCOMPARE(Utf8(list.Row(1).SuggestedName), stored);
    QCOMPARE(list.Row(2).SuggestedName, std::string());
}

void EdycyjnaTest::OpensWithTheFocusInNowaAndItsTextSelected()
{
    TForms forms;
    TFileList& list = forms.Glowna->FileList();
    list.Append(TFileRow{"/m/", "r", "old", true, "/m/r.mp3", {}});
    TEdycyjna& d = *forms.Edycyjna;
    forms.Glowna->show();
    // Each opening, also after the user left the focus elsewhere.
    for (int opening = 0; opening < 2; ++opening) {
        // Taken inside the handler, before typing replaces the selection, and compared once the
        // dialog has closed.
        QString selected;
        WhenModal closer([&](QWidget*) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Nowa));
            selected = d.Nowa->selectedText();
            // What the user types replaces the old name.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nowy"));
            // Leaves the focus on OK, so the second opening has to bring it back to Nowa by
            // itself.
            d.OK->setFocus();
            PressKey(d, Qt::Key_Return);
        });
        forms.Glowna->EdytujSugerowanaNazwe1Click();
        QVERIFY(closer.Ran());
        // The first opening offers the row's \"old\"; the second offers \"Nowy\", which the first
        // one stored.
        QCOMPARE(selected, QString::fromStdString(opening == 0 ? "old" : "Nowy"));
        QCOMPARE(list.Row(0).SuggestedName, std::string("Nowy"));
    }
}

void EdycyjnaTest::KeysPressTheDialogsButtons_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Enter in Nowa") << "Nowa" << int(Qt::Key_Return) << "typed";
    QTest::newRow("Enter of the keypad") << "Nowa" << int(Qt::Key_Enter) << "typed";
    QTest::newRow("Enter in the read-only Stara") << "Stara" << int(Qt::Key_Return) << "typed";
    QTest::newRow("Escape") << "Nowa" << int(Qt::Key_Escape) << "old";
    QTest::newRow("Enter on the focused Anuluj") << "Anuluj" << int(Qt::Key_Return) << "old";
    QTest::newRow("Escape on the focused OK") << "OK" << int(Qt::Key_Escape) << "old";
}

void EdycyjnaTest::KeysPressTheDialogsButtons()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, stored);
    TForms forms;
    TFileList& list = forms.Glowna->FileList();
    list.Append(TFileRow{"/m/", "r", "old", true, "/m/r.mp3", {}});
    TEdycyjna& d = *forms.Edycyjna;
    forms.Glowna->show();
    // Starts as true, so that it fails the test unless the handler has run and seen the dialog
    // closed by the key.
    bool stillOpen = true;
    WhenModal closer([&](QWidget*) {
        d.Nowa->setText(QStringLiteral("typed"));
        d.findChild<QWidget*>(focus)->setFocus();
        // The keypad's Enter is a key code of its own and comes with the keypad modifier, so it is
        // sent that way.
        PressKey(d, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        stillOpen = d.isVisible();
    });
    forms.Glowna->EdytujSugerowanaNazwe1Click();
    QVERIFY(closer.Ran());
    QVERIFY(!stillOpen);
    QCOMPARE(Utf8(list.Row(0).SuggestedName), stored);
}

// The lone byte E9 can't be decoded, so the field shows U+FFFD in its place. Storing the shown
// text would write that character's three bytes over the original one; an unchanged OK must leave
// the byte as it was.
void EdycyjnaTest::ASuggestionThatIsNotUtf8SurvivesAnUnchangedOk()
{
    TForms forms;
    TFileList& list = forms.Glowna->FileList();
    // A tag-less file keeps its own name, whose bytes needn't be UTF-8.
    list.Append(TFileRow{"/m/", "caf\xE9", "caf\xE9", true, "/m/caf\xE9.mp3", {}});
    TEdycyjna& d = *forms.Edycyjna;
    // An empty entry means the field is left alone. It has to come first, because the second pass
    // replaces the suggestion with \"kawa\".
    for (const QString& typed : {QString(), QStringLiteral("kawa")}) {
        QString shown;
        WhenModal closer([&](QWidget*) {
            shown = d.Stara->text();
            if (!typed.isEmpty())
                d.Nowa->setText(typed);
            QTest::mouseClick(d.OK, Qt::LeftButton);
        });
        forms.Glowna->EdytujSugerowanaNazwe1Click();
        QVERIFY(closer.Ran());
        if (typed.isEmpty()) {
            QCOMPARE(shown, QStringLiteral("caf\uFFFD"));
            QCOMPARE(list.Row(0).SuggestedName, std::string("caf\xE9"));
        } else {
            QCOMPARE(list.Row(0).SuggestedName, typed.toStdString());
        }
    }
}

SONIKOR_GUI_TEST_MAIN(EdycyjnaTest)
#include "EdycyjnaTest.moc"
