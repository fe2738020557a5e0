#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

#include "app/FolderPicker.h"
#include "app/Placement.h"
#include "workflow/Feedback.h"
#include "workflow/FileList.h"

class QAction;
class QFileDialog;
class QMenu;
class QPushButton;

namespace sonikor {

struct TDesktop;
class TEdycyjna;
class TFileListModel;
class TListView;
class TInformacyjna;
class TOpcjonalna;
class TProgressBar;

// The main window's client area; a double click on a bare part of it (not on a control) is
// reported through OnBareDoubleClick.
class TClientArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> OnBareDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The main window: the file list, the progress bar and the button bar. It owns the file list,
// shows the workflow's information boxes and keeps its placement in section GlowneOkno.
class TGlowna : public QMainWindow, public IMessages, public IFolderPicker {
    Q_OBJECT
public:
    static constexpr QSize DesignedClientSize{632, 343};
    static constexpr QSize MinimumOuterSize{640, 370};

    // Restores the placement and column widths from the settings file at iniPath.
    TGlowna(std::string iniPath, TDesktop& desktop, QWidget* parent = nullptr);
    ~TGlowna() override;

    // The dialogs are created after the main window; they are handed in once they exist.
    void SetDialogs(TOpcjonalna& opcjonalna, TInformacyjna& informacyjna, TEdycyjna& edycyjna);

    TFileList& FileList() { return list; }
    // Worker threads of "Sugeruj nazwy" (0: as many as suit the machine); the benchmark sets it.
    unsigned SuggestJobs = 0;
    const TFileList& FileList() const { return list; }

    // The folder picker, centred on the screen's work area; the chosen folder or empty text.
    std::string BrowseForFolder(const QString& title, std::uint32_t flags) override;

    void Information(TNotice notice) override;

    TClientArea* Client;
    TListView* Lista;
    TFileListModel* Model;
    TProgressBar* Postep;
    QWidget* Narzedzia;
    QPushButton* DodajPlik;
    QPushButton* DodajKatalog;
    QPushButton* SugerujNazwy;
    QPushButton* ZmienNazwy;
    QPushButton* Opcje;
    QPushButton* Informacje;
    QFileDialog* Otworz;
    QMenu* Menu;
    QAction* DodajPlik1;
    QAction* DodajKatalog1;
    QAction* N4;
    QAction* EdytujSugerowanaNazwe1;
    QAction* N1;
    QAction* OdwrocZaznaczenie1;
    QAction* ZaznaczWszystkie1;
    QAction* N3;
    QAction* UsunZaznaczone1;
    QAction* UsunWszystkie1;
    QAction* N2;
    QAction* RozmiescKolumny1;

    void DodajPlikClick();
    void DodajKatalogClick();
    void SugerujNazwyClick();
    void ZmienNazwyClick();
    void OpcjeClick();
    void InformacjeClick();
    void EdytujSugerowanaNazwe1Click();
    void OdwrocZaznaczenie1Click();
    void ZaznaczWszystkie1Click();
    void UsunZaznaczone1Click();
    void UsunWszystkie1Click();
    void RozmiescKolumny1Click();

    void FormResize();
    void FormDblClick();
    // Names dropped on the window, in the order the file manager gave them.
    void FormDropFiles(const std::vector<std::string>& names);
    // Writes the placement, the window state and the column widths; runs once, at the end. A
    // failing write is shown and the program still ends.
    void FormDestroy();

    // The window's outer rectangle as it is shown in the normal state, also while maximised.
    QRect NormalOuterGeometry() const;
    // Whether the window stands where it was placed at its showing, with the frame the window
    // manager gave it.
    bool Placed() const { return !placement.Placing(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    // The program's information box, captioned "Informacja".
    void ShowInformation(const QString& text);
    void CreateControls();
    void CreateMenu();
    // The minimum size and the button bar's place depend on the frame.
    void TakeFrame();
    // The outer rectangle of the normal state is kept from every move and resize in it.
    void KeepNormalOuter();

    std::string iniPath;
    TDesktop& desktop;
    TFileList list;
    TOpcjonalna* opcjonalna = nullptr;
    TInformacyjna* informacyjna = nullptr;
    TEdycyjna* edycyjna = nullptr;

    TOuterPlacement placement{*this};
    QRect restoredOuter;        // the placement restored at creation, applied at the first showing
    QRect normalOuter;          // the outer rectangle in the normal state, also while maximised
    bool placementPending = false;
    bool maximisePending = false;
    bool saved = false;
};

// Where the folder picker opens: the work area's halves less the picker's halves, without the
// work area's own left and top.
QPoint FolderPickerPosition(const QRect& workArea, const QSize& pickerOuter);
// The path bytes of a dropped local file's address, byte for byte; empty for any other address.
std::string LocalPathBytes(const QUrl& url);

}  // namespace sonikor
