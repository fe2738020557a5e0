#pragma once

#include "app/FixedDialog.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace sonikor {

struct TDesktop;
class TRUrllabel;

// The About dialog: the program's icon, name and version, the author's line and two links.
class TInformacyjna : public TFixedDialog {
    Q_OBJECT
public:
    TInformacyjna(TDesktop& desktop, QWidget* mainWindow);

    QGroupBox* Tlo;
    QLabel* Ikonka;
    QLabel* Nazwa;
    QLabel* Copyrightsy;
    TRUrllabel* Mail;
    TRUrllabel* Strona;
    QPushButton* OK;

    void OKClick();
};

}  // namespace sonikor
