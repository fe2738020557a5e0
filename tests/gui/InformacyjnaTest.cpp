/*
 * Checks the information dialog and the link label it uses, both as the program wires them and
 * alone on a fake desktop. Layout and text are compared with tables of designed values, while
 * clicks and keys go to the real controls. Addresses and messages end up in the fake desktop's
 * lists, where the tests read them back. Tests that open the dialog modally set up their WhenModal
 * first, because its action has to run while the dialog is open.
 */
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/ProgramInfo.h"
#include "app/RUrllabel.h"
#include "tests/gui/GuiSupport.h"

using namespace sonikor;
using namespace sonikor::test;

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Purple(128, 0, 128);

// Sends the event straight to the widget, so the result doesn't depend on where the real mouse
// pointer is or on the widget being shown.
void Enter(QWidget& widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(&widget, &event);
}

void Leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each row. Each test builds its own forms or fake
// desktop, so nothing recorded in one is seen by another.
class InformacyjnaTest : public QObject {
    Q_OBJECT
private slots:
    void ControlsHaveTheirDesignedPlaceAndText_data();
    void ControlsHaveTheirDesignedPlaceAndText();
    void DialogIsFixedAndShowsTheIcon();
    void OkClosesTheDialog();
    void EnterAndEscapeCloseTheDialog();
    void LinksOpenTheirAddresses();
    void LinksChangeColourUnderTheMouse();
    void AddressIsBuiltFromTheKind_data();
    void AddressIsBuiltFromTheKind();
    void NewLabelLooksLikeALink();
    void ColourChangesOnlyWithDetectMouseYetCallbacksRun();
    void LeavingAlwaysReturnsToBlue();
    void MailSubjectOnlyOnMailLinks();
    void OpaqueCopyrightLineShowsNoBand();
};

void InformacyjnaTest::ControlsHaveTheirDesignedPlaceAndText_data()
{
    // Places are relative to the parent, which is the box Tlo for the labels in it. An empty text
    // means that only place and size are compared.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("Tlo") << "Tlo" << QRect(8, 4, 241, 94) << "";
    QTest::newRow("Ikonka") << "Ikonka" << QRect(10, 14, 33, 33) << "";
    QTest::newRow("Nazwa") << "Nazwa" << QRect(63, 10, 155, 24) << "Sonikor 1.00";
    QTest::newRow("Copyrightsy") << "Copyrightsy" << QRect(58, 34, 164, 13) << "© 2026 Sonikor";
    QTest::newRow("Mail") << "Mail" << QRect(67, 52, 106, 13) << "sonikor@example.org";
    QTest::newRow("Strona") << "Strona" << QRect(39, 70, 163, 13) << "example.org/sonikor";
    QTest::newRow("OK") << "OK" << QRect(81, 107, 96, 25) << "OK";
}

void InformacyjnaTest::ControlsHaveTheirDesignedPlaceAndText()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    TForms forms;
    auto* control = forms.Informacyjna->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->pos(), place.topLeft());
    // A label with text may be larger than designed when the font needs more room, but never
    // smaller. Mail, designed 106 wide, has to be 120 wide if its text measures 120. Everything
    // else keeps its exact size.
    if (auto* label = qobject_cast<QLabel*>(control); label && !text.isEmpty()) {
        QCOMPARE(label->text(), text);
        const QSize needed = label->fontMetrics().size(0, label->text());
        QVERIFY(label->width() >= std::max(place.width(), needed.width()));
        QVERIFY(label->height() >= std::max(place.height(), needed.height()));
    } else {
        QCOMPARE(control->size(), place.size());
    }
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
}

void InformacyjnaTest::DialogIsFixedAndShowsTheIcon()
{
    TForms forms;
    TInformacyjna& d = *forms.Informacyjna;
    QCOMPARE(d.windowTitle(), QStringLiteral("Informacje"));
    QCOMPARE(d.size(), QSize(259, 139));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.Tlo->title(), QString());
    QCOMPARE(d.Ikonka->pixmap().size(), QSize(32, 32));
    QCOMPARE(d.Nazwa->font().pixelSize(), 19);
    QVERIFY(d.Copyrightsy->autoFillBackground());
    QVERIFY(!d.Nazwa->autoFillBackground());
    QCOMPARE(d.Mail->toolTip(), QStringLiteral("Napisz do mnie"));
    QCOMPARE(d.Strona->toolTip(), QStringLiteral("Odwiedź moją stronę"));
    QVERIFY(!d.OK->icon().isNull());
    QVERIFY(!forms.Glowna->windowIcon().isNull());
}

void InformacyjnaTest::OkClosesTheDialog()
{
    TForms forms;
    WhenModal closer([&](QWidget*) { QTest::mouseClick(forms.Informacyjna->OK, Qt::LeftButton); });
    forms.Glowna->InformacjeClick();
    QVERIFY(closer.Ran());
    QVERIFY(!forms.Informacyjna->isVisible());
}

void InformacyjnaTest::EnterAndEscapeCloseTheDialog()
{
    TForms forms;
    forms.Glowna->show();
    QVERIFY(forms.Informacyjna->OK->isDefault());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // Starts as true, so the check below fails unless the action ran and saw the dialog
        // closed. It is read inside the action because WhenModal closes a dialog that is still
        // open afterwards.
        bool stillOpen = true;
        WhenModal closer([&](QWidget* dialog) {
            // The keypad's Enter is a key of its own in Qt and arrives with the keypad modifier,
            // so it is sent that way.
            PressKey(*dialog, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            stillOpen = dialog->isVisible();
        });
        forms.Glowna->InformacjeClick();
        QVERIFY(closer.Ran());
        QVERIFY2(!stillOpen, qPrintable(QKeySequence(key).toString()));
    }
}

void InformacyjnaTest::LinksOpenTheirAddresses()
{
    TForms forms;
    forms.Informacyjna->show();
    QTest::mouseClick(forms.Informacyjna->Mail, Qt::LeftButton);
    QTest::mouseClick(forms.Informacyjna->Strona, Qt::LeftButton);
    // The mail link has no subject, yet its address still ends in "?Subject=".
    QCOMPARE(forms.Fake.Opened, (std::vector<QString>{QStringLiteral("mailto:sonikor@example.org?Subject="),
                                                      QStringLiteral("http://example.org/sonikor")}));
    QVERIFY(forms.Informacyjna->isVisible());
}

void InformacyjnaTest::LinksChangeColourUnderTheMouse()
{
    TForms forms;
    // Both links turn purple here, while a new label's ActiveColor is red (see
    // NewLabelLooksLikeALink), so the colour has to come from the dialog.
    for (TRUrllabel* link : {forms.Informacyjna->Mail, forms.Informacyjna->Strona}) {
        QCOMPARE(link->FontColor(), Blue);
        Enter(*link);
        QCOMPARE(link->FontColor(), Purple);
        Leave(*link);
        QCOMPARE(link->FontColor(), Blue);
    }
}

void InformacyjnaTest::AddressIsBuiltFromTheKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("address");
    // The blanks around the address are kept: the parts are joined as they stand, neither trimmed
    // nor encoded.
    QTest::newRow("http") << int(TUrlType::Http) << " host/path " << "" << "" << "http:// host/path ";
    QTest::newRow("mail without subject") << int(TUrlType::Mail) << "a@b.c" << "" << "" << "mailto:a@b.c?Subject=";
    QTest::newRow("mail with subject") << int(TUrlType::Mail) << "a@b.c" << "Hi there" << ""
                                       << "mailto:a@b.c?Subject=Hi there";
    QTest::newRow("ftp") << int(TUrlType::Ftp) << "ftp.host/pub" << "" << "" << "ftp://ftp.host/pub";
    // A custom prefix is put in front unchanged, with no "//" added: "news:" and "host" give
    // "news:host".
    QTest::newRow("custom") << int(TUrlType::Custom) << "host" << "" << "news:" << "news:host";
    QTest::newRow("custom without prefix") << int(TUrlType::Custom) << "host/x" << "" << "" << "host/x";
}

void InformacyjnaTest::AddressIsBuiltFromTheKind()
{
    QFETCH(int, type);
    QFETCH(QString, url);
    QFETCH(QString, subject);
    QFETCH(QString, custom);
    QFETCH(QString, address);
    // The same row is checked twice, first on the plain function and then through a label's click,
    // so the label must pass on its four properties unchanged.
    QCOMPARE(LinkAddress(static_cast<TUrlType>(type), url, subject, custom), address);

    TFakeDesktop fake;
    TRUrllabel link(fake.Desktop);
    // The kind comes before the subject, since a label that isn't of the Mail kind refuses a
    // subject and shows a message instead.
    link.SetUrlType(static_cast<TUrlType>(type));
    link.SetURL(url);
    link.SetCustomUrlType(custom);
    link.SetMailSubject(subject);
    link.Click();
    QCOMPARE(fake.Opened, std::vector<QString>{address});
}

void InformacyjnaTest::NewLabelLooksLikeALink()
{
    TFakeDesktop fake;
    TRUrllabel link(fake.Desktop);
    QCOMPARE(link.FontColor(), Blue);
    QVERIFY(link.font().underline());
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link.DetectMouse());
    QCOMPARE(link.ActiveColor(), Red);
    QCOMPARE(link.UrlType(), TUrlType::Http);
    QVERIFY(link.URL().isEmpty());
    QVERIFY(link.MailSubject().isEmpty());
}

void InformacyjnaTest::ColourChangesOnlyWithDetectMouseYetCallbacksRun()
{
    TFakeDesktop fake;
    TRUrllabel link(fake.Desktop);
    QStringList calls;
    // Each callback notes the colour it finds at that moment, which proves the order of colour
    // change and callback. With DetectMouse off the callbacks still run, but both find blue.
    link.OnMouseEnter = [&](TRUrllabel* sender) {
        QCOMPARE(sender, &link);
        calls << QStringLiteral("enter ") + sender->FontColor().name();
    };
    link.OnMouseLeave = [&](TRUrllabel* sender) { calls << QStringLiteral("leave ") + sender->FontColor().name(); };
    Enter(link);
    Leave(link);
    link.SetDetectMouse(false);
    Enter(link);
    Leave(link);
    // The callbacks come after the colour change.
    QCOMPARE(calls, (QStringList{"enter #ff0000", "leave #0000ff", "enter #0000ff", "leave #0000ff"}));
}

void InformacyjnaTest::LeavingAlwaysReturnsToBlue()
{
    TFakeDesktop fake;
    TRUrllabel link(fake.Desktop);
    // A colour other than blue shows that leaving doesn't restore the earlier colour: green turns
    // red on entering and blue on leaving.
    link.SetFontColor(QColor(0, 128, 0));
    Enter(link);
    QCOMPARE(link.FontColor(), Red);
    Leave(link);
    QCOMPARE(link.FontColor(), Blue);
}

void InformacyjnaTest::MailSubjectOnlyOnMailLinks()
{
    TFakeDesktop fake;
    TRUrllabel link(fake.Desktop);
    link.SetURL(QStringLiteral("a@b.c"));
    link.SetMailSubject(QStringLiteral("Hello"));
    QCOMPARE(fake.Texts(), QStringList{QStringLiteral("Must be only on MAIL type")});
    QCOMPARE(fake.Messages.front().Caption, QString::fromUtf8(ProgramTitle));
    QCOMPARE(fake.Messages.front().Icon, QMessageBox::NoIcon);
    QVERIFY(link.MailSubject().isEmpty());

    // The same call succeeds once the kind is Mail. The message count staying at 1 shows that no
    // second message came.
    link.SetUrlType(TUrlType::Mail);
    link.SetMailSubject(QStringLiteral("Hello"));
    QCOMPARE(fake.Messages.size(), 1U);
    link.Click();
    QCOMPARE(fake.Opened, std::vector<QString>{QStringLiteral("mailto:a@b.c?Subject=Hello")});
}

void InformacyjnaTest::OpaqueCopyrightLineShowsNoBand()
{
    TForms forms;
    TInformacyjna& d = *forms.Informacyjna;
    const QImage image = d.grab().toImage();
    // Right of the line's text, inside its own rectangle, and right of the label, inside the box.
    const QRect label = d.Copyrightsy->geometry().translated(d.Tlo->pos());
    const int textEnd = label.left() + d.Copyrightsy->fontMetrics().horizontalAdvance(d.Copyrightsy->text());
    // Makes sure that there are pixels to compare: at least one between the text's end and the
    // label's edge, and one between the label and the box's edge. The 4 pixels keep the samples
    // off the glyphs and borders.
    QVERIFY(textEnd + 4 < label.right() && label.right() + 4 < d.Tlo->geometry().right());
    const QColor behind = image.pixelColor(label.right() + 4, label.center().y());
    // The label fills its own background, so any difference from the box's colour would show as a
    // band to the right of the text.
    for (int x = textEnd + 4; x <= label.right(); ++x)
        QCOMPARE(image.pixelColor(x, label.center().y()), behind);
}

// The class is declared in a .cpp file, so the generated moc code has to be included after it.
SONIKOR_GUI_TEST_MAIN(InformacyjnaTest)
#include "InformacyjnaTest.moc"
