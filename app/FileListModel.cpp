#include "app/FileListModel.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <array>
#include <utility>

#include "app/FormTools.h"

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
    switch (index.column()) {
    case 0:
        return PathToQt(row.BaseFolder);
    case 1:
        return PathToQt(row.OriginalName);
    case 2:
        return ToQt(row.SuggestedName);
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

QString TFileListModel::ToolTip(int row) const
{
    QStringList lines;
    for (int column = 0; column < ColumnCount; ++column)
        lines << QString::fromUtf8(Headers[static_cast<std::size_t>(column)]) + QStringLiteral(": ") +
                     data(index(row, column)).toString();
    const auto position = static_cast<std::size_t>(row);
    if (position < reasons.size() && !reasons[position].empty())
        lines << QString::fromUtf8(StayReasonLead) + ToQt(reasons[position]);
    // As rich text, so that a name that looks like markup is shown as it is, and a long path
    // isn't wrapped.
    QStringList escaped;
    for (const QString& line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

void TFileListModel::TRunOutcomes::Add(const TRenameOutcome& outcome)
{
    if (outcome.Moved)
        Moved.push_back(outcome.Row);
    else if (!outcome.Reason.empty())
        Stayed.emplace_back(outcome.Row, outcome.Reason);
}

void TFileListModel::ShowStayReasons(const TRunOutcomes& outcomes)
{
    // Each renamed row above a row that stayed has moved it up by one.
    std::vector<std::size_t> moved = outcomes.Moved;
    std::sort(moved.begin(), moved.end());
    reasons.assign(list.Count(), {});
    for (const auto& [position, reason] : outcomes.Stayed) {
        const auto above = static_cast<std::size_t>(std::lower_bound(moved.begin(), moved.end(), position) -
                                                    moved.begin());
        if (const std::size_t row = position - above; row < reasons.size())
            reasons[row] = reason;
    }
    if (!list.Empty())
        emit dataChanged(index(0, 0), index(ToRow(list.Count() - 1), ColumnCount - 1), {Qt::ToolTipRole});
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
    if (first < reasons.size())
        reasons.erase(reasons.begin() + static_cast<std::ptrdiff_t>(first),
                      reasons.begin() + static_cast<std::ptrdiff_t>(std::min(last + 1, reasons.size())));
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
    // A reset removes rows without saying which; the rows that remain keep their order, so their
    // reasons are found again by their paths, in order.
    if (std::any_of(reasons.begin(), reasons.end(), [](const std::string& reason) { return !reason.empty(); })) {
        for (std::size_t row = 0; row < reasons.size(); ++row)
            reasonsBeforeReset.emplace_back(list.Row(row).Path, std::move(reasons[row]));
    }
    reasons.clear();
    changingRows = true;
    beginResetModel();
}

void TFileListModel::EndReset()
{
    if (!reasonsBeforeReset.empty()) {
        std::size_t before = 0;
        for (std::size_t row = 0; row < list.Count() && before < reasonsBeforeReset.size(); ++row) {
            while (before < reasonsBeforeReset.size() && reasonsBeforeReset[before].first != list.Row(row).Path)
                ++before;
            if (before < reasonsBeforeReset.size()) {
                reasons.resize(row + 1);
                reasons[row] = std::move(reasonsBeforeReset[before++].second);
            }
        }
        reasonsBeforeReset.clear();
    }
    endResetModel();
    changingRows = false;
    // A reset clears the view's selection; rows that stay selected get it back.
    if (list.SelectedCount() > 0)
        ShowSelection(0, list.Count() - 1);
}

void TFileListModel::RowsChanged(std::size_t first, std::size_t last)
{
    // A new suggestion: the reason of the last run no longer holds.
    for (std::size_t row = first; row <= last && row < reasons.size(); ++row)
        reasons[row].clear();
    emit dataChanged(index(ToRow(first), 0), index(ToRow(last), ColumnCount - 1), {Qt::DisplayRole});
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
