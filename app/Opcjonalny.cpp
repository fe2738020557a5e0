/*
 * Builds the options form and keeps the record options in step with its controls. Signals from the
 * edits and check boxes write into the record at once, ShowControls carries the record back to the
 * controls, and LoadOptions and SaveOptions move it from and to the settings file. OK therefore
 * only has to write the record, while Anuluj has to read the file again to drop what was typed.
 * Two binding tables pair controls with fields, so loops do the copying.
 */
#include "app/Opcjonalny.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Desktop.h"
#include "app/FormTools.h"
#include "app/GroupBox.h"
#include "app/PictureButton.h"
#include "app/ProgramInfo.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace sonikor {

namespace {

// Each edit box and check box shows the option field of its name.
struct TTextBinding {
    // Members are named by pointer, not by address, so one constant table serves whichever dialog
    // and record it is applied to.
    QLineEdit* TOpcjonalna::*Control;
    std::string TRenameOptions::*Field;
};
// A position in this table is also the position in exact, which handles the text of that edit box.
// An option with a new edit box needs a row here and one more element in exact.
constexpr TTextBinding TextBindings[] = {
    {&TOpcjonalna::Klucz, &TRenameOptions::Klucz},         {&TOpcjonalna::Katalog, &TRenameOptions::Katalog},
    {&TOpcjonalna::Artysta, &TRenameOptions::Artysta},     {&TOpcjonalna::Tytul, &TRenameOptions::Tytul},
    {&TOpcjonalna::Album, &TRenameOptions::Album},         {&TOpcjonalna::NrSciezki, &TRenameOptions::NrSciezki},
    {&TOpcjonalna::Rok, &TRenameOptions::Rok},             {&TOpcjonalna::Gatunek, &TRenameOptions::Gatunek},
};
struct TFlagBinding {
    QCheckBox* TOpcjonalna::*Control;
    bool TRenameOptions::*Field;
};
constexpr TFlagBinding FlagBindings[] = {
    {&TOpcjonalna::TenSam, &TRenameOptions::TenSam},
    {&TOpcjonalna::Podkatalogi, &TRenameOptions::Podkatalogi},
};

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* group = new TGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    Place(*group, place.x(), place.y(), place.width(), place.height());
    return group;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect place)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    Place(*edit, place.x(), place.y(), place.width(), place.height());
    NameForAccessibility(*edit);
    return edit;
}

// A default QSize is -1 by -1 and so not valid; leaving the size out makes the label take the size
// of its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint place, QSize size = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    if (size.isValid())
        label->resize(size);
    else
        label->adjustSize();
    GrowToFit(*label);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap picture,
                        QRect place)
{
    auto* button = new TPictureButton(StandardIcon(picture), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    Place(*button, place.x(), place.y(), place.width(), place.height());
    return button;
}

}  // namespace

// The order matters towards the end: controls first, then the tab order and connections, and
// LoadOptions last, because it fills the controls and relies on the handlers being connected.
TOpcjonalna::TOpcjonalna(std::string iniPath_, QWidget& mainWindow, IFolderPicker& picker_, TDesktop& desktop_)
    : TFixedDialog(QStringLiteral("Opcjonalna"), QSize(462, 303), &mainWindow),
      iniPath(std::move(iniPath_)),
      picker(picker_),
      desktop(desktop_)
{
    setObjectName(QStringLiteral("Opcjonalna"));

    // Positions inside a group count from the group's corner: Klucz at 10, 17 in a group at 8, 6
    // lies at 18, 23 in the dialog.
    GKlucz = MakeGroup(this, "GKlucz", QStringLiteral(" Klucz zmiany nazwy "), {8, 6, 233, 93});
    Klucz = MakeEdit(GKlucz, "Klucz", {10, 17, 213, 21});
    L1 = MakeLabel(GKlucz, "L1", QStringLiteral("%1 - Artysta\n%2 - Tytuł\n%3 - Album"), {9, 46}, {55, 39});
    L2 = MakeLabel(GKlucz, "L2", QStringLiteral("%4 - Nr ścieżki\n%5 - Rok\n%6 - Gatunek"), {82, 46}, {69, 39});
    L3 = MakeLabel(GKlucz, "L3", QStringLiteral("%7 - Bitrate"), {170, 46}, {53, 13});
    // L3 has one line where L1 and L2 have three (13 high against 39). Aligning them all to the
    // top keeps their first lines level.
    for (QLabel* label : {L1, L2, L3})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GKatalog = MakeGroup(this, "GKatalog", QStringLiteral(" Katalog docelowy "), {249, 6, 207, 93});
    TenSam = new QCheckBox(QStringLiteral("Taki sam jak katalog bazowy"), GKatalog);
    TenSam->setObjectName(QStringLiteral("TenSam"));
    Place(*TenSam, 10, 23, 169, 17);
    GrowToFit(*TenSam);
    Katalog = MakeEdit(GKatalog, "Katalog", {10, 54, 157, 21});
    Przegladaj = MakeButton(GKatalog, "Przegladaj", QString(), QStyle::SP_DirOpenIcon, {176, 54, 21, 21});
    Przegladaj->setToolTip(QStringLiteral("Przeglądaj"));
    NameForAccessibility(*Przegladaj);

    GDomyslne = MakeGroup(this, "GDomyslne", QStringLiteral(" Wartości domyślne "), {8, 105, 448, 110});
    L4 = MakeLabel(GDomyslne, "L4", QStringLiteral("Artysta"), {10, 21});
    Artysta = MakeEdit(GDomyslne, "Artysta", {60, 17, 157, 21});
    L5 = MakeLabel(GDomyslne, "L5", QStringLiteral("Tytuł"), {230, 21});
    Tytul = MakeEdit(GDomyslne, "Tytul", {281, 17, 157, 21});
    L6 = MakeLabel(GDomyslne, "L6", QStringLiteral("Album"), {10, 52});
    Album = MakeEdit(GDomyslne, "Album", {60, 48, 157, 21});
    L7 = MakeLabel(GDomyslne, "L7", QStringLiteral("Nr ścieżki"), {230, 52});
    NrSciezki = MakeEdit(GDomyslne, "NrSciezki", {281, 48, 157, 21});
    L8 = MakeLabel(GDomyslne, "L8", QStringLiteral("Rok"), {10, 83});
    Rok = MakeEdit(GDomyslne, "Rok", {60, 79, 157, 21});
    L9 = MakeLabel(GDomyslne, "L9", QStringLiteral("Gatunek"), {230, 83});
    Gatunek = MakeEdit(GDomyslne, "Gatunek", {281, 79, 157, 21});
    const std::pair<QLabel*, QLineEdit*> buddies[] = {{L4, Artysta}, {L5, Tytul},     {L6, Album},
                                                      {L7, NrSciezki}, {L8, Rok}, {L9, Gatunek}};
    // A buddy ties the caption to its edit box, which lets accessibility tools name the box by it.
    for (const auto& [label, edit] : buddies)
        label->setBuddy(edit);

    GInne = MakeGroup(this, "GInne", QStringLiteral(" Inne "), {8, 221, 448, 40});
    Podkatalogi = new QCheckBox(QStringLiteral("Uwzględniaj zawartość podkatalogów"), GInne);
    Podkatalogi->setObjectName(QStringLiteral("Podkatalogi"));
    Place(*Podkatalogi, 10, 15, 207, 17);
    GrowToFit(*Podkatalogi);

    OK = MakeButton(this, "OK", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {101, 271, 100, 25});
    Anuluj = MakeButton(this, "Anuluj", QStringLiteral("Anuluj"), QStyle::SP_DialogCancelButton, {261, 271, 100, 25});

    QWidget* const tabOrder[] = {Klucz, TenSam, Katalog, Przegladaj, Artysta, Tytul,   Album,
                                 NrSciezki, Rok, Gatunek, Podkatalogi, OK, Anuluj};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
    // starting at 1 to have a predecessor.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Stops the build if the table and exact differ in length, since the loops index both with the
    // same i.
    static_assert(std::size(TextBindings) == std::tuple_size_v<decltype(exact)>);
    // textChanged also fires when the program sets the text, so loaded and picked values take the
    // same way into the record as typed ones. The index is captured by value because the handler
    // outlives the loop.
    for (std::size_t i = 0; i < std::size(TextBindings); ++i)
        connect(this->*TextBindings[i].Control, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            options.*TextBindings[i].Field = exact[i].Bytes(text);
        });
    for (const auto& binding : FlagBindings)
        connect(this->*binding.Control, &QCheckBox::toggled, this,
                [this, binding](bool ticked) { options.*binding.Field = ticked; });
    // A second handler on the same signal. Qt calls handlers in the order they were connected, so
    // the record is already updated when TenSamClick runs.
    connect(TenSam, &QCheckBox::toggled, this, &TOpcjonalna::TenSamClick);
    connect(Przegladaj, &QPushButton::clicked, this, &TOpcjonalna::PrzegladajClick);
    connect(OK, &QPushButton::clicked, this, &TOpcjonalna::OKClick);
    connect(Anuluj, &QPushButton::clicked, this, &TOpcjonalna::AnulujClick);
    SetKeyButtons(*OK, *Anuluj);

    LoadOptions();
}

void TOpcjonalna::LoadOptions()
{
    // Reading into a new record means that a field the loader does not set has its default, not an
    // earlier edit.
    TRenameOptions loaded;
    sonikor::LoadOptions(iniPath, loaded);
    // The record is filled directly, not left to the signals, because a control that already shows
    // the loaded value sends none.
    options = loaded;
    ShowControls();
    // toggled fires only on a change. A new check box is unticked, so a loaded false sends no
    // signal, and this call sets the folder controls to match.
    TenSamClick();
}

void TOpcjonalna::SaveOptions()
{
    sonikor::SaveOptions(iniPath, options);
}

void TOpcjonalna::ShowControls()
{
    // Setting a control writes its value back into the record, so work from a copy.
    const TRenameOptions shown = options;
    for (std::size_t i = 0; i < std::size(TextBindings); ++i)
        exact[i].Show(*(this->*TextBindings[i].Control), shown.*TextBindings[i].Field);
    for (const auto& binding : FlagBindings)
        (this->*binding.Control)->setChecked(shown.*binding.Field);
}

// Reads the check box instead of taking an argument, so it can be called directly after loading
// too. The folder text is kept while disabled and returns to use when the box is unticked.
void TOpcjonalna::TenSamClick()
{
    const bool ownFolder = TenSam->isChecked();
    Katalog->setEnabled(!ownFolder);
    Przegladaj->setEnabled(!ownFolder);
    SetBackground(*Katalog, ownFolder ? QPalette::Button : QPalette::Base);
}

void TOpcjonalna::PrzegladajClick()
{
    const std::string folder = picker.BrowseForFolder(QStringLiteral("Wskaż katalog doccelowy:"), 1);
    // An empty answer means no folder was chosen; the present one stays.
    if (folder.empty())
        return;
    // The picker's path goes in byte for byte, like a loaded one.
    for (std::size_t i = 0; i < std::size(TextBindings); ++i)
        if (TextBindings[i].Control == &TOpcjonalna::Katalog)
            exact[i].Show(*Katalog, folder);
}

void TOpcjonalna::OKClick()
{
    try {
        // If writing fails, the reason is shown and the dialog stays open with the edits intact,
        // so the user can try again or cancel. Other exception types are not caught here.
        SaveOptions();
    } catch (const EIniFileException& error) {
        desktop.ShowMessage(this, QMessageBox::Critical, QString::fromUtf8(ProgramTitle), QString::fromUtf8(error.what()));
        return;
    }
    CloseDialog();
}

void TOpcjonalna::AnulujClick()
{
    // Edits are already in the record at this point, so closing alone would keep them in use.
    // Reloading puts back the saved values in both the record and the controls.
    LoadOptions();
    CloseDialog();
}

}  // namespace sonikor
