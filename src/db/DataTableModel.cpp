/*
 * Shows a control's recordset as a Qt table without keeping a copy of the records. Signals of the
 * recordset are turned into the begin and end calls that Qt views expect, and data and setData go
 * straight to the recordset by row and field. Sorting is done by the database: sort rewrites the
 * record source and refreshes the control, and the resulting reset brings the new order to the
 * views.
 */
#include "DataTableModel.h"

#include "DataControl.h"
#include "Database.h"

#include <QRegularExpression>

namespace vk {

DataTableModel::DataTableModel(DataControl* control, QObject* parent) : QAbstractTableModel(parent), control_(control)
{
    Recordset* rs = control_->recordset();
    // Qt needs each begin call before the rows change and its end call after, so the recordset's
    // signals are tied in pairs.
    connect(rs, &Recordset::aboutToReset, this, [this] { beginResetModel(); });
    connect(rs, &Recordset::rowsReset, this, [this] { endResetModel(); });
    connect(rs, &Recordset::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(rs, &Recordset::rowInserted, this, [this](int) { endInsertRows(); });
    connect(rs, &Recordset::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(rs, &Recordset::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(rs, &Recordset::rowChanged, this, [this](int row) {
        // With no columns the right-hand index would be -1; max keeps it at 0.
        Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    });
    connect(rs, &Recordset::currentChanged, this, &DataTableModel::currentRowChanged);
}

void DataTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

void DataTableModel::setColumns(const QStringList& fields)
{
    // A reset, because the number and meaning of the columns may both change.
    beginResetModel();
    columns_ = fields;
    endResetModel();
}

QStringList DataTableModel::columns() const { return columns_.isEmpty() ? control_->recordset()->fieldNames() : columns_; }

void DataTableModel::setHeaders(const QStringList& captions)
{
    headers_ = captions;
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Outside the list, value() gives an empty name instead of failing; sort and headerData rely on
// that.
QString DataTableModel::fieldAt(int column) const { return columns().value(column); }

int DataTableModel::sourceColumn(int column) const
{
    // With no chosen fields, the grid's columns and the record's fields have the same numbers.
    if (columns_.isEmpty()) return column;
    return control_->recordset()->fieldIndex(columns_.value(column));
}

int DataTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : control_->recordset()->RecordCount();
}

int DataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const QVariant v = control_->recordset()->valueAt(index.row(), sourceColumn(index.column()));
    // Only the display is reshaped; the edit role gets the stored value, so an editor never writes
    // a mask back.
    if (role == Qt::DisplayRole && display_) return display_(fieldAt(index.column()), v);
    return v;
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editable_) return false;
    // The status is kept because Qt's bool cannot carry the reason of a refusal.
    lastStatus_ = control_->recordset()->setValueAt(index.row(), sourceColumn(index.column()), value);
    return lastStatus_.ok();
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const QString caption = headers_.value(section);
    return caption.isEmpty() ? fieldAt(section) : caption;
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable_ && control_->recordset()->updatable()) f |= Qt::ItemIsEditable;
    return f;
}

// "Select * from Pilots order by Nom" sorted by Dorsal, descending: the scan finds the clause at
// position 21, keeps the text before it and gives "Select * from Pilots order by [Dorsal] DESC".
QString DataTableModel::withOrderBy(const QString& recordSource, const QString& field, bool descending)
{
    const QString src = recordSource.trimmed();
    // A record source is Jet text: names go in brackets ("..." is a literal there).
    QString name = field;
    // A closing bracket would end the quoted name early.
    name.remove(QLatin1Char(']'));
    const QString order = QLatin1Char('[') + name + QLatin1Char(']') + (descending ? QStringLiteral(" DESC") : QString());
    // One bracketed, quoted or plain word is a table or query name; anything with spaces outside
    // quotes or brackets is taken as a SELECT.
    static const QRegularExpression bareName(QStringLiteral(R"re(^(\[[^\]]+\]|"(?:[^"]|"")+"|[^\s\[\]"'(),;*=<>]+)$)re"));
    if (bareName.match(src).hasMatch()) return QStringLiteral("Select * from ") + src + QStringLiteral(" order by ") + order;
    // The last ORDER BY outside quotes and brackets is replaced.
    int depth = 0;
    QChar quote;
    int last = -1;
    static const QRegularExpression orderBy(QStringLiteral(R"re(^order\s+by\b)re"), QRegularExpression::CaseInsensitiveOption);
    // Inside quotes or brackets only the closing character counts, and an ORDER BY within
    // parentheses belongs to a subquery, so it is passed over.
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) quote = c;
        else if (c == QLatin1Char('[')) quote = QLatin1Char(']');
        else if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) && (i == 0 || src[i - 1].isSpace()) &&
                 orderBy.match(src.mid(i, 40)).hasMatch())
            last = i;
    }
    QString base = last >= 0 ? src.left(last).trimmed() : src;
    // A closing semicolon would cut off the clause added after it.
    if (base.endsWith(QLatin1Char(';'))) base.chop(1);
    return base + QStringLiteral(" order by ") + order;
}

void DataTableModel::sort(int column, Qt::SortOrder order)
{
    const QString field = fieldAt(column);
    // A column that does not exist, such as Qt's -1 for no sorting, leaves the order as it is.
    if (field.isEmpty()) return;
    control_->setRecordSource(withOrderBy(control_->RecordSource(), field, order == Qt::DescendingOrder));
    lastStatus_ = control_->Refresh();
}

}  // namespace vk
