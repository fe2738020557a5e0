#include "app/Edycyjny.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/FormTools.h"
#include "app/PictureButton.h"
#include "workflow/FileList.h"
#include "workflow/ListCommands.h"

namespace sonikor {

TEdycyjna::TEdycyjna(TFileList& list_, QWidget* mainWindow)
    : TFixedDialog(QStringLiteral("Zmiana sugerowanej nazwy"), QSize(412, 104), mainWindow), list(list_)
{
    setObjectName(QStringLiteral("Edycyjna"));
    // The editor has no placement rule of its own: it opens where it was designed.
    SetScreenPosition(QPoint(193, 107));

    L1 = new QLabel(QStringLiteral("Obecna nazwa"), this);
    L1->setObjectName(QStringLiteral("L1"));
    Place(*L1, 7, 13, 72, 13);
    L2 = new QLabel(QStringLiteral("Nowa nazwa"), this);
    L2->setObjectName(QStringLiteral("L2"));
    Place(*L2, 8, 44, 62, 13);

    Stara = new QLineEdit(this);
    Stara->setObjectName(QStringLiteral("Stara"));
    Stara->setReadOnly(true);
    SetBackground(*Stara, QPalette::Button);
    Place(*Stara, 92, 9, 312, 21);

    Nowa = new QLineEdit(this);
    Nowa->setObjectName(QStringLiteral("Nowa"));
    Place(*Nowa, 92, 40, 312, 21);

    OK = new TPictureButton(StandardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Place(*OK, 88, 71, 96, 25);
    Anuluj = new TPictureButton(StandardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Anuluj"), this);
    Anuluj->setObjectName(QStringLiteral("Anuluj"));
    Place(*Anuluj, 228, 71, 96, 25);

    L1->setBuddy(Stara);
    L2->setBuddy(Nowa);
    for (QLineEdit* edit : {Stara, Nowa})
        NameForAccessibility(*edit);
    for (QLabel* label : {L1, L2})
        GrowToFit(*label);
    setTabOrder(Stara, Nowa);
    setTabOrder(Nowa, OK);
    setTabOrder(OK, Anuluj);

    connect(OK, &QPushButton::clicked, this, &TEdycyjna::OKClick);
    connect(Anuluj, &QPushButton::clicked, this, &TEdycyjna::AnulujClick);
    SetKeyButtons(*OK, *Anuluj);
}

void TEdycyjna::showEvent(QShowEvent* event)
{
    // The user came to type the new name: over the old one, as it stands selected.
    Nowa->setFocus(Qt::OtherFocusReason);
    Nowa->selectAll();
    TFixedDialog::showEvent(event);
}

void TEdycyjna::ShowSuggestion(const std::string& name)
{
    Stara->setText(ToQt(name));
    // The member nowa holds the exact bytes, Nowa is the edit box; OKClick needs both to give an
    // untouched name back unchanged.
    nowa.Show(*Nowa, name);
}

void TEdycyjna::OKClick()
{
    // The main window takes no input while the editor is open, so the first selected row is the
    // one the editor was opened for.
    if (const auto row = RowToEdit(list))
        StoreEditedSuggestion(list, *row, nowa.Bytes(Nowa->text()));
    CloseDialog();
}

void TEdycyjna::AnulujClick()
{
    CloseDialog();
}

}  // namespace sonikor
