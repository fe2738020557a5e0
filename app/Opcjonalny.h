#pragma once

#include <array>
#include <string>

#include "app/FixedDialog.h"
#include "app/FolderPicker.h"
#include "app/FormTools.h"
#include "settings/RenameOptions.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sonikor {

struct TDesktop;

// The options dialog. It owns the one current options record; its controls edit that record in
// place: every change of a control is written into the record at once, and loading writes the
// record back into the controls.
class TOpcjonalna : public TFixedDialog {
    Q_OBJECT
public:
    // Loads the options from the settings file at iniPath. The dialog is owned by the main
    // window, whose folder picker chooses the target folder.
    TOpcjonalna(std::string iniPath, QWidget& mainWindow, IFolderPicker& picker, TDesktop& desktop);

    const TRenameOptions& Options() const { return options; }

    QGroupBox* GKlucz;
    QLineEdit* Klucz;
    QLabel* L1;
    QLabel* L2;
    QLabel* L3;
    QGroupBox* GKatalog;
    QCheckBox* TenSam;
    QLineEdit* Katalog;
    QPushButton* Przegladaj;
    QGroupBox* GDomyslne;
    QLabel* L4;
    QLineEdit* Artysta;
    QLabel* L5;
    QLineEdit* Tytul;
    QLabel* L6;
    QLineEdit* Album;
    QLabel* L7;
    QLineEdit* NrSciezki;
    QLabel* L8;
    QLineEdit* Rok;
    QLabel* L9;
    QLineEdit* Gatunek;
    QGroupBox* GInne;
    QCheckBox* Podkatalogi;
    QPushButton* OK;
    QPushButton* Anuluj;

    // Reads section Opcje into the record and the controls, then applies the target-folder rule.
    void LoadOptions();
    // Writes the record; throws EIniFileException when the settings file can't be written.
    void SaveOptions();

    void TenSamClick();
    void PrzegladajClick();
    // Saves, then closes; a failing save is shown and the dialog stays open.
    void OKClick();
    // Throws the edits away by loading the stored options again, then closes.
    void AnulujClick();

private:
    void ShowControls();

    std::string iniPath;
    IFolderPicker& picker;
    TDesktop& desktop;
    TRenameOptions options;
    // The bytes behind the eight edit boxes, in the order of their bindings.
    std::array<TExactText, 8> exact;
};

}  // namespace sonikor
