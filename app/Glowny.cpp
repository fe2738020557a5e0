#include "app/Glowny.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/Desktop.h"
#include "app/Edycyjny.h"
#include "app/FileListModel.h"
#include "app/FormTools.h"
#include "app/Informacyjny.h"
#include "app/ListView.h"
#include "app/Opcjonalny.h"
#include "app/PictureButton.h"
#include "app/Placement.h"
#include "app/PolishWords.h"
#include "app/ProgramInfo.h"
#include "app/ProgressBar.h"
#include "history/JournaledMoves.h"
#include "history/Recovery.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "workflow/AddingFiles.h"
#include "workflow/ListCommands.h"
#include "workflow/NameSuggestion.h"
#include "workflow/Renaming.h"
#include "workflow/RunSummary.h"

namespace sonikor {

namespace {

// One row describes one button. Control is a pointer to the member that CreateControls fills and
// FormDblClick later reads, so both walk the same table.
struct TButtonDesign {
    QPushButton* TGlowna::*Control;
    const char* Name;
    int Left;
    const char* Caption;
    const char* DoubleClickCaption;
    QStyle::StandardPixmap Picture;
    void (TGlowna::*Click)();
};
// Each Left is 104 more than the one before: a 96-pixel button and a gap of 8. The last ends at
// 520 + 96 = 616, the panel's width. The array's size must match its rows, since missing rows
// would be filled with null member pointers that CreateControls would then use.
const std::array<TButtonDesign, 6> Buttons = {{
    {&TGlowna::DodajPlik, "DodajPlik", 0, "Dodaj plik", "Final", QStyle::SP_FileIcon, &TGlowna::DodajPlikClick},
    {&TGlowna::DodajKatalog, "DodajKatalog", 104, "Dodaj katalog", "Fantasy", QStyle::SP_DirIcon,
     &TGlowna::DodajKatalogClick},
    {&TGlowna::SugerujNazwy, "SugerujNazwy", 208, "Sugeruj nazwy", "Tactics", QStyle::SP_FileDialogContentsView,
     &TGlowna::SugerujNazwyClick},
    {&TGlowna::ZmienNazwy, "ZmienNazwy", 312, "Zmień nazwy", "(r)", QStyle::SP_DialogSaveButton,
     &TGlowna::ZmienNazwyClick},
    {&TGlowna::Opcje, "Opcje", 416, "Opcje", "rządzi", QStyle::SP_FileDialogDetailedView, &TGlowna::OpcjeClick},
    {&TGlowna::Informacje, "Informacje", 520, "Informacje", ":)", QStyle::SP_MessageBoxInformation,
     &TGlowna::InformacjeClick},
}};

// Items of the list's popup menu, top to bottom; an item without a caption is a separator. A key
// runs its item while the list has the focus, and the menu shows it beside the caption.
struct TMenuDesign {
    QAction* TGlowna::*Item;
    const char* Name;
    const char* Caption;
    void (TGlowna::*Click)();
    QKeyCombination Key = Qt::Key_unknown;
};
const std::array<TMenuDesign, 12> MenuItems = {{
    {&TGlowna::DodajPlik1, "DodajPlik1", "Dodaj plik", &TGlowna::DodajPlikClick},
    {&TGlowna::DodajKatalog1, "DodajKatalog1", "Dodaj katalog", &TGlowna::DodajKatalogClick},
    {&TGlowna::N4, "N4", nullptr, nullptr},
    {&TGlowna::EdytujSugerowanaNazwe1, "EdytujSugerowanaNazwe1", "Edytuj sugerowaną nazwę",
     &TGlowna::EdytujSugerowanaNazwe1Click, Qt::Key_F2},
    {&TGlowna::N1, "N1", nullptr, nullptr},
    {&TGlowna::OdwrocZaznaczenie1, "OdwrocZaznaczenie1", "Odwróć zaznaczenie", &TGlowna::OdwrocZaznaczenie1Click},
    {&TGlowna::ZaznaczWszystkie1, "ZaznaczWszystkie1", "Zaznacz wszystkie", &TGlowna::ZaznaczWszystkie1Click,
     Qt::CTRL | Qt::Key_A},
    {&TGlowna::N3, "N3", nullptr, nullptr},
    {&TGlowna::UsunZaznaczone1, "UsunZaznaczone1", "Usuń zaznaczone", &TGlowna::UsunZaznaczone1Click,
     Qt::Key_Delete},
    {&TGlowna::UsunWszystkie1, "UsunWszystkie1", "Usuń wszystkie", &TGlowna::UsunWszystkie1Click},
    {&TGlowna::N2, "N2", nullptr, nullptr},
    {&TGlowna::RozmiescKolumny1, "RozmiescKolumny1", "Rozmieść kolumny", &TGlowna::RozmiescKolumny1Click},
}};

// Three such columns take 591 of the list's 616 designed pixels. FormCreate soon replaces these
// widths with the loaded ones.
constexpr int DesignedColumnWidth = 197;

// The wait cursor over the program while a run works.
class TBusyCursor {
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. The destructor
    // does it on every way out of a run, exceptions included.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor a second time.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Neither file dialog has a places bar.
void HidePlacesBar(QFileDialog& dialog)
{
    dialog.setSidebarUrls({});
    // The side bar is a child of Qt's own dialog, looked up by its object name, so callers choose
    // the non-native dialog first. If no such child is found, only the list of places is emptied.
    if (auto* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar")))
        sidebar->hide();
}

// Centres the folder picker, with its frame, on the work area when it opens.
class TPickerCentring : public QObject {
public:
    // The filter sees the picker's events before the picker does, which lets the placement start
    // with the Show event itself.
    explicit TPickerCentring(QWidget& picker) : placement(picker) { picker.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* picker = static_cast<QWidget*>(watched);
            const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
            // The picker and the work area are captured by value, so the function doesn't depend
            // on this event's local variables if it runs after the event, when the frame is told.
            placement.Place([picker, workArea](const QMargins& frame) {
                const QSize outer = picker->size().grownBy(frame);
                return QRect(FolderPickerPosition(workArea, outer), outer);
            });
        }
        // False lets the event go on to the picker, which still has to handle its own showing.
        return false;
    }

private:
    TOuterPlacement placement;
};

// A placement that lies wholly off every screen is moved onto the primary screen.
QRect KeepOnScreen(QRect outer)
{
    const auto screens = QGuiApplication::screens();
    // Any overlap with a screen counts as visible, so a window partly off the edge stays where the
    // user left it.
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&](const QScreen* screen) { return screen->geometry().intersects(outer); });
    if (visible || screens.isEmpty())
        return outer;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // A 640 x 400 window on a work area of 1920 x 1040 at the origin goes to (640, 320). The lower
    // bound of 0 keeps a window larger than the work area at its top left corner instead of
    // pushing its title bar out of sight.
    outer.moveTopLeft({work.left() + std::max(0, (work.width() - outer.width()) / 2),
                       work.top() + std::max(0, (work.height() - outer.height()) / 2)});
    return outer;
}

QSize FrameSize(const QMargins& frame)
{
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

// The file dialog's types: "*.mp3" alone, as always, or with the other formats of the list, all
// of them together first.
constexpr std::array<const char*, FileFormatCount> FormatFilterNames{"Pliki MP3", "Pliki FLAC", "Pliki Ogg Vorbis",
                                                                      "Pliki Opus", "Pliki M4A"};
constexpr const char* Mp3Filter = "Pliki MP3 (*.mp3)";

QStringList FileDialogFilters(TFileFormats formats)
{
    if (formats.Mp3Only())
        return {QString::fromUtf8(Mp3Filter)};
    QStringList patterns;
    QStringList filters;
    for (const TFileFormat format : AllFileFormats) {
        if (!formats.Has(format))
            continue;
        const QString pattern = QStringLiteral("*") + QString::fromUtf8(FormatExtension(format));
        patterns << pattern;
        filters << QString::fromUtf8(FormatFilterNames[static_cast<std::size_t>(format)]) + QStringLiteral(" (") +
                       pattern + QStringLiteral(")");
    }
    filters.prepend(QStringLiteral("Pliki muzyczne (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")"));
    return filters;
}

}  // namespace

QPoint FolderPickerPosition(const QRect& workArea, const QSize& pickerOuter)
{
    return {workArea.width() / 2 - pickerOuter.width() / 2, workArea.height() / 2 - pickerOuter.height() / 2};
}

// Gives empty text for an address that isn't a local file; both drag handlers take that as "not
// usable".
std::string LocalPathBytes(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
#ifdef Q_OS_WIN
    // The local path of the address ("C:/Music/a.mp3", "//server/share/a.mp3"), not its path
    // part ("/C:/Music/a.mp3").
    return PathFromQt(url.toLocalFile());
#else
    // A POSIX path has no place for a host name, so a file on another host is refused rather than
    // looked up here under the same path.
    const QString host = url.host();
    if (!host.isEmpty() && host != QStringLiteral("localhost"))
        return {};
    // The encoded path keeps bytes that aren't UTF-8 as %XX, so decoding it gives the name's bytes.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
#endif
}

void TClientArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A child that ignores a double click passes it up to this widget, so the position is checked:
    // only a click on the bare area counts.
    if (childAt(event->position().toPoint()) == nullptr && OnBareDoubleClick)
        OnBareDoubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

// The order of the three steps matters: CreateMenu connects to Lista, and FormCreate sizes the
// columns, which exist only once the list has its model.
TGlowna::TGlowna(std::string iniPath_, TDesktop& desktop_, QWidget* parent)
    : QMainWindow(parent), iniPath(std::move(iniPath_)), desktop(desktop_)
{
    setObjectName(QStringLiteral("Glowna"));
    setWindowTitle(QString::fromUtf8(ProgramTitle));
    setWindowIcon(QIcon(ProgramPicture()));
    setFont(FormFont());
    CreateControls();
    CreateMenu();
    FormCreate();
}

TGlowna::~TGlowna()
{
    // This comes first, while the header and the window can still be asked for their sizes. After
    // a normal close it does nothing, because the geometry is already saved.
    FormDestroy();
    // The model watches the list, which goes before the window's children do.
    list.SetObserver(nullptr);
    // Deleting the model takes it out of the window's children, so Qt doesn't delete it again.
    delete Model;
    Model = nullptr;
}

// Only the addresses are kept: the dialogs are not owned here and must outlive every command that
// uses them.
void TGlowna::SetDialogs(TOpcjonalna& opcjonalna_, TInformacyjna& informacyjna_, TEdycyjna& edycyjna_)
{
    opcjonalna = &opcjonalna_;
    informacyjna = &informacyjna_;
    edycyjna = &edycyjna_;
}

void TGlowna::CreateControls()
{
    Client = new TClientArea(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->OnBareDoubleClick = [this] { FormDblClick(); };
    setCentralWidget(Client);
    resize(DesignedClientSize);

    Lista = new TListView(Client);
    Lista->setObjectName(QStringLiteral("Lista"));
    Place(*Lista, 8, 8, 616, 273);
    Lista->setRootIsDecorated(false);
    Lista->setItemsExpandable(false);
    Lista->setUniformRowHeights(true);
    Lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setAllColumnsShowFocus(true);
    Lista->setSortingEnabled(false);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setContextMenuPolicy(Qt::CustomContextMenu);
    Lista->header()->setStretchLastSection(false);
    Lista->header()->setSectionsMovable(false);
    Lista->header()->setMinimumSectionSize(0);
    NameForAccessibility(*Lista);
    Model = new TFileListModel(list, this);
    Lista->setModel(Model);
    Model->BindSelection(Lista->selectionModel());
    for (int column = 0; column < TFileListModel::ColumnCount; ++column)
        Lista->header()->resizeSection(column, DesignedColumnWidth);

    Postep = new TProgressBar(Client);
    Postep->setObjectName(QStringLiteral("Postep"));
    Place(*Postep, 8, 290, 616, 12);
    NameForAccessibility(*Postep);

    Narzedzia = new QWidget(Client);
    Narzedzia->setObjectName(QStringLiteral("Narzedzia"));
    Place(*Narzedzia, 8, 311, 616, 31);
    for (const TButtonDesign& design : Buttons) {
        auto* button = new TPictureButton(StandardIcon(design.Picture), QString::fromUtf8(design.Caption), Narzedzia);
        button->setObjectName(QString::fromLatin1(design.Name));
        button->setIconSize({16, 16});
        Place(*button, design.Left, 0, 96, 25);
        connect(button, &QPushButton::clicked, this, design.Click);
        this->*design.Control = button;
    }

    Otworz = new QFileDialog(this, QStringLiteral("Wskaż pliki MP3"));
    Otworz->setObjectName(QStringLiteral("Otworz"));
    Otworz->setOption(QFileDialog::DontUseNativeDialog);
    Otworz->setAcceptMode(QFileDialog::AcceptOpen);
    Otworz->setFileMode(QFileDialog::ExistingFiles);
    Otworz->setNameFilter(QString::fromUtf8(Mp3Filter));
    Otworz->setDefaultSuffix(QStringLiteral("mp3"));
    Otworz->setSizeGripEnabled(true);
    HidePlacesBar(*Otworz);

    setAcceptDrops(true);
}

void TGlowna::CreateMenu()
{
    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    for (const TMenuDesign& design : MenuItems) {
        QAction* item = design.Caption ? Menu->addAction(QString::fromUtf8(design.Caption)) : Menu->addSeparator();
        item->setObjectName(QString::fromLatin1(design.Name));
        if (design.Click)
            connect(item, &QAction::triggered, this, design.Click);
        if (design.Key != QKeyCombination(Qt::Key_unknown)) {
            item->setShortcut(QKeySequence(design.Key));
            item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            item->setShortcutVisibleInContextMenu(true);
            Lista->addAction(item);
        }
        this->*design.Item = item;
    }
    connect(Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& place) { Menu->popup(Lista->viewport()->mapToGlobal(place)); });
}

void TGlowna::FormCreate()
{
    setMinimumSize(MinimumOuterSize);
    // The default centres the designed outer size on the whole primary screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TWindowGeometry stored =
        LoadWindowGeometry(iniPath, screen.width() / 2 - MinimumOuterSize.width() / 2,
                           screen.height() / 2 - MinimumOuterSize.height() / 2);
    const QRect outer(QPoint(stored.X1, stored.Y1), QSize(stored.X2 - stored.X1, stored.Y2 - stored.Y1));
    // Where the compositor places the window, the stored place is kept as it was for the next
    // start on X11, whatever this session's screens are.
    restoredOuter = CompositorPlacesWindows() ? outer : KeepOnScreen(outer);
    normalOuter = restoredOuter;
    // No frame is known before the window is shown; the showing places it again.
    setGeometry(restoredOuter);
    placementPending = true;
    // The window state is an 8-bit value; only 2 means maximised.
    maximisePending = static_cast<std::uint8_t>(stored.Max) == 2;
    const std::array<std::int32_t, 3> widths = {stored.Kolumna1, stored.Kolumna2, stored.Kolumna3};
    for (int column = 0; column < TFileListModel::ColumnCount; ++column)
        Lista->header()->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

void TGlowna::TakeFrame()
{
    // With a frame of 4 pixels at the sides and bottom and 30 at the top, the client minimum is 8
    // narrower and 34 lower than the outer one. The layout is done again because the panel's place
    // depends on the frame, and a new frame need not bring a resize event.
    setMinimumSize(MinimumOuterSize - FrameSize(placement.Frame()));
    FormResize();
}

// Remembers the outer rectangle only in the normal state, so that maximising or minimising leaves
// the last normal one for NormalOuterGeometry.
void TGlowna::KeepNormalOuter()
{
    // While the placement is still under way, the window is on its way to the wanted rectangle.
    if (isVisible() && InNormalState(*this))
        normalOuter = placement.Placing() ? placement.Wanted() : geometry().marginsAdded(placement.Frame());
}

void TGlowna::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing restores the stored place; a later one leaves the window where it is.
    if (placementPending) {
        placementPending = false;
        // The stored rectangle is the window with its frame, which the window manager tells only
        // after the window is shown: the placement follows each frame it tells.
        placement.OnFrameChanged = [this] { TakeFrame(); };
        // The frame is ignored because the stored rectangle already includes it. Maximising comes
        // after this, so that the placement is given its normal rectangle first.
        placement.Place([this](const QMargins&) { return restoredOuter; });
        if (maximisePending)
            setWindowState(windowState() | Qt::WindowMaximized);
        maximisePending = false;
    }
}

void TGlowna::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    KeepNormalOuter();
}

void TGlowna::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    KeepNormalOuter();
    FormResize();
}

QRect TGlowna::NormalOuterGeometry() const
{
    if (InNormalState(*this))
        return geometry().marginsAdded(placement.Frame());
    return normalOuter;
}

void TGlowna::FormResize()
{
    // No layout manager is used; the margins are in these numbers. A client area of 633 x 343
    // gives a list of 616 x 273, the bar at 290 and the panel at 311, the places set in
    // CreateControls.
    const int listWidth = width() - 17;
    const int listHeight = height() - 70;
    Lista->setGeometry(8, 8, listWidth, listHeight);
    Postep->setGeometry(8, listHeight + 17, listWidth, Postep->height());
    // The panel is centred on the window's outer width, not on the client width.
    const QMargins frame = placement.Frame();
    // With a client width of 633 and side borders of 4 pixels, the outer width is 641 and the
    // panel's left edge is 320 - 308 - 5 = 7.
    const int outerWidth = width() + frame.left() + frame.right();
    Narzedzia->move(outerWidth / 2 - Narzedzia->width() / 2 - 5, listHeight + 38);
}

// Changes the captions only: icons and handlers stay, and nothing here puts the old captions back.
void TGlowna::FormDblClick()
{
    for (const TButtonDesign& design : Buttons)
        (this->*design.Control)->setText(QString::fromUtf8(design.DoubleClickCaption));
}

void TGlowna::FormDestroy()
{
    if (saved)
        return;
    saved = true;
    QRect outer = NormalOuterGeometry();
    // The program never learns where the compositor put the window: the stored place stays.
    if (CompositorPlacesWindows())
        outer.moveTopLeft(restoredOuter.topLeft());
    TWindowGeometry geometry;
    geometry.X1 = outer.left();
    geometry.X2 = outer.left() + outer.width();
    geometry.Y1 = outer.top();
    geometry.Y2 = outer.top() + outer.height();
    geometry.Max = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    geometry.Kolumna1 = Lista->header()->sectionSize(0);
    geometry.Kolumna2 = Lista->header()->sectionSize(1);
    geometry.Kolumna3 = Lista->header()->sectionSize(2);
    try {
        SaveWindowGeometry(iniPath, geometry);
    } catch (const EIniFileException& error) {
        desktop.ShowMessage(this, QMessageBox::Critical, QString::fromUtf8(ProgramTitle), QString::fromUtf8(error.what()));
    }
}

void TGlowna::closeEvent(QCloseEvent* event)
{
    FormDestroy();
    QMainWindow::closeEvent(event);
}

std::string TGlowna::BrowseForFolder(const QString& title, std::uint32_t flags)
{
    QFileDialog picker(this, title);
    picker.setObjectName(QStringLiteral("BrowseForFolder"));
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::Directory);
    // Flag 1: only folders of the file system can be chosen.
    picker.setOption(QFileDialog::ShowDirsOnly, (flags & 1U) != 0);
    HidePlacesBar(picker);
    // Declared after the picker, so it is destroyed first and its placement doesn't outlive the
    // widget it refers to.
    TPickerCentring centring(picker);
    const QStringList chosen = desktop.RunPicker(picker);
    return chosen.isEmpty() ? std::string() : PathFromQt(chosen.front());
}

void TGlowna::Information(TNotice notice)
{
    ShowInformation(ToQt(std::string(NoticeText(notice))));
}

void TGlowna::ShowInformation(const QString& text)
{
    // A run's box comes under the run's wait cursor; the user is asked to act, not to wait.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    desktop.ShowMessage(this, QMessageBox::Information, QString::fromUtf8(NoticeCaption), text);
    QGuiApplication::restoreOverrideCursor();
}

void TGlowna::DodajPlikClick()
{
    // The formats of the options at this moment: a changed settings file is read by Anuluj.
    const TFileFormats formats = opcjonalna->Options().Formaty;
    const QStringList filters = FileDialogFilters(formats);
    if (Otworz->nameFilters() != filters)
        Otworz->setNameFilters(filters);
    std::vector<std::string> paths;
    for (const QString& file : desktop.RunPicker(*Otworz))
        paths.push_back(PathFromQt(file));
    AddFilesToList(list, std::move(paths), formats);
}

void TGlowna::DodajKatalogClick()
{
    const std::string folder = BrowseForFolder(QStringLiteral("Wskaż katalog zawierający pliki MP3:"), 1);
    if (!folder.empty())
        AddFolderToList(list, folder, opcjonalna->Options());
}

void TGlowna::SugerujNazwyClick()
{
    TBusyCursor busy;
    // The window repaints during the run; nothing dropped on it meanwhile may start another command.
    const bool accepted = acceptDrops();
    // The guard puts the old setting back when the run ends, by an exception as well; it restores
    // what was found, not simply true.
    setAcceptDrops(false);
    const auto restore = qScopeGuard([this, accepted] { setAcceptDrops(accepted); });
    SuggestNames(list, opcjonalna->Options(), *Postep, *this, SuggestJobs);
}

void TGlowna::ZmienNazwyClick()
{
    TBusyCursor busy;
    // Moves that a killed run left begun end first, in silence; each file is then under one name.
    RecoverMoves(TRunHistory(), false, {});
    // Each move goes into the run's journal, so that `sonikor-cli undo` can take the run back; a
    // journal that can't be written is passed over in silence.
    TJournaledMoves mover(ProgramCommand);
    // The rows that stay keep why, and show it in their tooltips; the run's end says how many.
    TRunSummary summary;
    RenameFiles(list, opcjonalna->Options(), *Postep, *this, mover,
                [&summary](const TRenameOutcome& outcome) { summary.Add(outcome); });
    if (summary.Stayed() > 0)
        ShowInformation(ToQt(PolishRunSummary(summary)));
}

void TGlowna::OpcjeClick()
{
    opcjonalna->exec();
}

void TGlowna::InformacjeClick()
{
    informacyjna->exec();
}

void TGlowna::EdytujSugerowanaNazwe1Click()
{
    // Without a row to edit the editor isn't opened. The suggestion is filled in before exec,
    // which returns only after the editor has closed.
    const auto row = RowToEdit(list);
    if (!row)
        return;
    edycyjna->ShowSuggestion(list.Row(*row).SuggestedName);
    edycyjna->exec();
}

void TGlowna::OdwrocZaznaczenie1Click()
{
    InvertSelection(list);
}

void TGlowna::ZaznaczWszystkie1Click()
{
    SelectAllRows(list);
}

void TGlowna::UsunZaznaczone1Click()
{
    RemoveSelectedRows(list);
}

void TGlowna::UsunWszystkie1Click()
{
    RemoveAllRows(list);
}

void TGlowna::RozmiescKolumny1Click()
{
    // Works from the list's present width and isn't repeated on resizing; the resulting widths are
    // saved like those the user drags.
    const int width = EqualColumnWidth(Lista->width());
    for (int column = 0; column < TFileListModel::ColumnCount; ++column)
        Lista->header()->resizeSection(column, width);
}

void TGlowna::FormDropFiles(const std::vector<std::string>& names)
{
    AddDroppedNames(list, names, opcjonalna->Options());
}

void TGlowna::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime->hasUrls())
        return;
    const auto urls = mime->urls();
    // One usable path is enough to accept the drag, and without acceptance no drop event would
    // follow. The drop itself leaves out the other addresses.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return !LocalPathBytes(url).empty(); }))
        event->acceptProposedAction();
}

void TGlowna::dropEvent(QDropEvent* event)
{
    std::vector<std::string> names;
    // Paths keep the order in which the drag source gave them, and the names reach the list in one
    // call.
    for (const QUrl& url : event->mimeData()->urls())
        if (std::string path = LocalPathBytes(url); !path.empty())
            names.push_back(std::move(path));
    FormDropFiles(names);
    event->acceptProposedAction();
}

}  // namespace sonikor
