#pragma once

#include <string>

#include "app/FixedDialog.h"
#include "app/FormTools.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace sonikor {

class TFileList;

// The suggested-name editor: shows a row's suggestion and takes a new one.
class TEdycyjna : public TFixedDialog {
    Q_OBJECT
public:
    TEdycyjna(TFileList& list, QWidget* mainWindow);

    QLabel* L1;
    QLabel* L2;
    QLineEdit* Stara;
    QLineEdit* Nowa;
    QPushButton* OK;
    QPushButton* Anuluj;

    // Puts a suggestion into both boxes, as the edit command does before showing the editor.
    void ShowSuggestion(const std::string& name);
    // Stores a non-empty new name in the first selected row, then closes.
    void OKClick();
    void AnulujClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFileList& list;
    TExactText nowa;
};

}  // namespace sonikor
