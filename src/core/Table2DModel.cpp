/*
 * Adapts a Table2D, held by plain pointer and not owned, to Qt's views. Rows map one to one, while
 * columns pass through tableColumn() once setColumns() has chosen them. Reads ask the style
 * callback first and then the table; edits are checked by flags() before they reach it. The table
 * sends no signals, so code that changes it directly must call Rebind() or cellsChanged() for the
 * views to follow.
 */
#include "Table2DModel.h"

#include <algorithm>

namespace vk {

Table2DModel::Table2DModel(Table2D* table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

void Table2DModel::setTable(Table2D* table)
{
    beginResetModel();
    table_ = table;
    endResetModel();
}

void Table2DModel::Rebind()
{
    beginResetModel();
    endResetModel();
}

void Table2DModel::cellsChanged(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (rowCount() == 0 || columnCount() == 0)
        return;
    // Map table columns to model columns: refresh the whole row span when the
    // columns are remapped.
    int c0 = 0, c1 = columnCount() - 1;
    // Remapped columns may be out of order, so a table range need not be one model range; the full
    // width is refreshed then.
    if (allColumns_) {
        c0 = std::max(0, firstColumn);
        c1 = std::min(columnCount() - 1, lastColumn);
    }
    Q_EMIT dataChanged(index(std::max(0, firstRow), c0), index(std::min(rowCount() - 1, lastRow), c1));
}

void Table2DModel::setColumns(const std::vector<int>& columns)
{
    beginResetModel();
    columns_ = columns;
    // From here on the list rules, and an empty one shows no columns.
    allColumns_ = false;
    endResetModel();
}

int Table2DModel::tableColumn(int modelColumn) const
{
    if (allColumns_)
        return modelColumn;
    // The table treats column -1 as outside, so it reads as empty and refuses writes.
    if (modelColumn < 0 || modelColumn >= static_cast<int>(columns_.size()))
        return -1;
    return columns_[static_cast<size_t>(modelColumn)];
}

int Table2DModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !table_)
        return 0;
    return table_->rowCount();
}

int Table2DModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !table_)
        return 0;
    return allColumns_ ? table_->columnCount() : static_cast<int>(columns_.size());
}

QVariant Table2DModel::data(const QModelIndex& index, int role) const
{
    if (!table_ || !index.isValid())
        return {};
    const int column = tableColumn(index.column());
    // A valid answer wins for whatever role was asked, the displayed text included.
    if (style_) {
        QVariant styled = style_(index.row(), column, role);
        if (styled.isValid())
            return styled;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return table_->text(index.row(), column);
    return {};
}

bool Table2DModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!table_ || !index.isValid() || role != Qt::EditRole)
        return false;
    const int column = tableColumn(index.column());
    // This check also covers setData() calls made from code, not just a view's editor.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    if (!table_->set(index.row(), column, value))
        return false;
    Q_EMIT dataChanged(index, index);
    // The signal carries the table's column, whereas dataChanged carries the model's index.
    Q_EMIT cellEdited(index.row(), column);
    return true;
}

QVariant Table2DModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_.at(section);
    // Empty text replaces the row numbers Qt would show by default.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags Table2DModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without a callback the whole grid is read-only.
    if (editable_ && editable_(index.row(), tableColumn(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace vk
