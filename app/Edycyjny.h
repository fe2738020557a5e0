#pragma once

#include "app/FixedDialog.h"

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

    // Stores a non-empty new name in the first selected row, then closes.
    void OKClick();
    void AnulujClick();

private:
    TFileList& list;
};

}  // namespace sonikor
