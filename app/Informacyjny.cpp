/*
 * Builds a fixed-size dialog that shows the program's picture, its name, the author line and two
 * links, and closes on its single button. The constructor does nearly all the work: it creates the
 * controls, places them in design coordinates and connects the button to OKClick. Nothing is
 * loaded or saved here.
 */
#include "app/Informacyjny.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/FormTools.h"
#include "app/GroupBox.h"
#include "app/PictureButton.h"
#include "app/ProgramInfo.h"
#include "app/RUrllabel.h"

namespace sonikor {

namespace {

const QColor LinkActiveColor{128, 0, 128};

// One text serves as both the visible caption and the link's target, so the two cannot drift
// apart. The type is passed separately because the text is not examined here.
void SetUpLink(TRUrllabel& link, const char* text, TUrlType type, const QString& toolTip)
{
    link.setText(QString::fromUtf8(text));
    link.setToolTip(toolTip);
    link.SetUrlType(type);
    link.SetURL(QString::fromUtf8(text));
    link.SetActiveColor(LinkActiveColor);
}

}  // namespace

TInformacyjna::TInformacyjna(TDesktop& desktop, QWidget* mainWindow)
    : TFixedDialog(QStringLiteral("Informacje"), QSize(259, 139), mainWindow)
{
    setObjectName(QStringLiteral("Informacyjna"));

    // Children of Tlo are placed from its corner, not the dialog's: Mail at 67, 52 in a box at 8,
    // 4 lies at 75, 56 in the dialog. Qt parents delete their children, so the class needs no
    // deletes.
    Tlo = new TGroupBox(this);
    Tlo->setObjectName(QStringLiteral("Tlo"));
    Place(*Tlo, 8, 4, 241, 94);

    Ikonka = new QLabel(Tlo);
    Ikonka->setObjectName(QStringLiteral("Ikonka"));
    Ikonka->setPixmap(ProgramPicture());
    Ikonka->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(*Ikonka, 10, 14, 33, 33);
    NameForAccessibility(*Ikonka);

    Nazwa = new QLabel(QString::fromUtf8(ProgramNameAndVersion), Tlo);
    Nazwa->setObjectName(QStringLiteral("Nazwa"));
    Nazwa->setFont(FormFont(19));
    Place(*Nazwa, 63, 10, 155, 24);

    Copyrightsy = new QLabel(QString::fromUtf8(AuthorLine), Tlo);
    Copyrightsy->setObjectName(QStringLiteral("Copyrightsy"));
    Copyrightsy->setAutoFillBackground(true);
    Place(*Copyrightsy, 58, 34, 164, 13);

    Mail = new TRUrllabel(desktop, Tlo);
    Mail->setObjectName(QStringLiteral("Mail"));
    SetUpLink(*Mail, AuthorMail, TUrlType::Mail, QStringLiteral("Napisz do mnie"));
    Place(*Mail, 67, 52, 106, 13);

    Strona = new TRUrllabel(desktop, Tlo);
    Strona->setObjectName(QStringLiteral("Strona"));
    SetUpLink(*Strona, AuthorPage, TUrlType::Http, QStringLiteral("Odwiedź moją stronę"));
    Place(*Strona, 39, 70, 163, 13);

    OK = new TPictureButton(StandardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Place(*OK, 81, 107, 96, 25);
    connect(OK, &QPushButton::clicked, this, &TInformacyjna::OKClick);
    // Its one button closes it, by Enter and by Escape alike.
    SetKeyButtons(*OK, *OK);

    // Comes after the texts and fonts are set, since the room a label needs depends on both. The
    // casts give the braced list one element type; with mixed pointer types it would not compile.
    for (QLabel* label : {Nazwa, Copyrightsy, static_cast<QLabel*>(Mail), static_cast<QLabel*>(Strona)})
        GrowToFit(*label);
}

void TInformacyjna::OKClick()
{
    CloseDialog();
}

}  // namespace sonikor
