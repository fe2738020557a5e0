#include "app/FileListModel.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <utility>

#include "app/FormTools.h"
#include "app/PolishWords.h"
#include "app/ToolTipText.h"
#include "platform/Path.h"

namespace sonikor {

namespace {

constexpr std::array<const char*, TFileListModel::ColumnCount> Headers = {"Katalog bazowy", "Oryginalna nazwa",
                                                                          "Sugerowana nazwa"};
// Before the reason of a row that a rename run left in the list.
constexpr const char* StayReasonLead = "Nazwa nie została zmieniona: ";

int ToRow(std::size_t row)
{
    return static_cast<int>(row);
}

}  // namespace

TFileListModel::TFileListModel(TFileList& list_, QObject* parent) : QAbstractTableModel(parent), list(list_)
{
    list.SetObserver(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        toolTipWidth = ToolTipWidth(*screen);
}

TFileListModel::~TFileListModel()
{
    list.SetObserver(nullptr);
}

void TFileListModel::BindSelection(QItemSelectionModel* selection_)
{
    selection = selection_;
    connect(selection, &QItemSelectionModel::selectionChanged, this, &TFileListModel::TakeSelection);
    if (!list.Empty())
        ShowSelection(0, list.Count() - 1);
}

int TFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ToRow(list.Count());
}

int TFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= ToRow(list.Count()))
        return {};
    if (role == Qt::ToolTipRole)
        return ToolTip(index.row());
    if (role != Qt::DisplayRole)
        return {};
    const TFileRow& row = list.Row(static_cast<std::size_t>(index.row()));
    // An MP3 row shows its names without ".mp3", as always; a row of another format with its
    // extension, so that the rows of one song in two formats can be told apart, and the new
    // name shows the lower-case extension it gets.
    const bool mp3 = RowFormat(row) == TFileFormat::Mp3;
    switch (index.column()) {
    case 0:
        return PathToQt(row.BaseFolder);
    case 1:
        return PathToQt(mp3 ? row.OriginalName : std::string(platform::NamePart(row.Path)));
    case 2:
        return ToQt(mp3 || row.SuggestedName.empty() ? row.SuggestedName
                                                      : row.SuggestedName + std::string(RowExtension(row)));
    default:
        return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(Headers[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool TFileListModel::IsRowSelected(int row) const
{
    return row >= 0 && row < ToRow(list.Count()) && list.Row(static_cast<std::size_t>(row)).Selected;
}

QStringList TFileListModel::ToolTipLines(int row) const
{
    QStringList lines;
    for (int column = 0; column < ColumnCount; ++column)
        lines << QString::fromUtf8(Headers[static_cast<std::size_t>(column)]) + QStringLiteral(": ") +
                     data(index(row, column)).toString();
    const TFileRow& shown = list.Row(static_cast<std::size_t>(row));
    if (shown.StayReason)
        lines << QString::fromUtf8(StayReasonLead) + ToQt(PolishReason(*shown.StayReason));
    return lines;
}

QString TFileListModel::ToolTip(int row) const
{
    // A long path or reason is broken to fit the screen, never cut at its edge.
    return WrappedToolTip(ToolTipLines(row), QToolTip::font(), toolTipWidth);
}

void TFileListModel::BeginAppend(std::size_t first, std::size_t last)
{
    changingRows = true;
    beginInsertRows({}, ToRow(first), ToRow(last));
}

void TFileListModel::EndAppend()
{
    endInsertRows();
    changingRows = false;
}

void TFileListModel::BeginRemove(std::size_t first, std::size_t last)
{
    changingRows = true;
    beginRemoveRows({}, ToRow(first), ToRow(last));
}

void TFileListModel::EndRemove()
{
    endRemoveRows();
    changingRows = false;
}

void TFileListModel::BeginReset()
{
    changingRows = true;
    beginResetModel();
}

void TFileListModel::EndReset()
{
    endResetModel();
    changingRows = false;
    // A reset clears the view's selection; rows that stay selected get it back.
    if (list.SelectedCount() > 0)
        ShowSelection(0, list.Count() - 1);
}

void TFileListModel::RowsChanged(std::size_t first, std::size_t last)
{
    emit dataChanged(index(ToRow(first), 0), index(ToRow(last), ColumnCount - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

void TFileListModel::SelectionChanged(std::size_t first, std::size_t last)
{
    if (!takingSelection)
        ShowSelection(first, last);
}

void TFileListModel::ShowSelection(std::size_t first, std::size_t last)
{
    if (!selection || list.Empty())
        return;
    last = std::min(last, list.Count() - 1);
    // For the whole list the old selection is cleared first, since comparing an old and a new
    // selection of many runs is slow; and before the new runs are made, so that the two are
    // never held at once.
    showingSelection = true;
    if (first == 0 && last == list.Count() - 1) {
        selection->clearSelection();
    } else {
        selection->select(QItemSelection(index(ToRow(first), 0), index(ToRow(last), ColumnCount - 1)),
                          QItemSelectionModel::Deselect);
    }
    // The runs span every column, so no Rows flag: with it Qt merges every range with every other.
    QItemSelection runs;
    std::size_t row = first;
    while (row <= last) {
        if (!list.Row(row).Selected) {
            ++row;
            continue;
        }
        const std::size_t start = row;
        while (row <= last && list.Row(row).Selected)
            ++row;
        runs.select(index(ToRow(start), 0), index(ToRow(row - 1), ColumnCount - 1));
    }
    if (!runs.isEmpty())
        selection->select(runs, QItemSelectionModel::Select);
    showingSelection = false;
}

void TFileListModel::TakeSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (showingSelection || changingRows)
        return;
    takingSelection = true;
    {
        TFileList::Batch batch(list);
        const std::pair<const QItemSelection*, bool> changes[] = {{&deselected, false}, {&selected, true}};
        for (const auto& [ranges, selectedNow] : changes)
            for (const QItemSelectionRange& range : *ranges)
                for (int row = range.top(); row <= range.bottom(); ++row)
                    if (row < ToRow(list.Count()))
                        list.SetSelected(static_cast<std::size_t>(row), selectedNow);
    }
    takingSelection = false;
}

}  // namespace sonikor
