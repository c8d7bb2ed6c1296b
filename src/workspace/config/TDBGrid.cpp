/*
 * Shows a table model in a grid through a proxy that chooses, orders and captions the columns,
 * while rows pass through one to one. The proxy relays the source's signals and rebuilds its
 * column map whenever the source's columns may have changed. Display text is formatted in the
 * proxy while editing gets the raw value, which is how the cell editor recognises a decimal
 * number. The grid keeps the same proxy and swaps the source beneath it, fits widths once per
 * burst of changes, and reports moves, focus and typed keys to its owner; a flag mutes the moves
 * made by code.
 */
#include "TDBGrid.h"

#include "KeyRules.h"
#include "SaveRules.h"

#include <QHeaderView>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace vk {

namespace {

bool isDecimal(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// A cell holding a decimal number is edited as the grid shows it and as the
// boxes take it ("12,5"), not in a spin box of the system's own format.
class DecimalCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The choice rests on the type of the raw value, so text, whole numbers and empty cells
        // keep Qt's standard editor.
        if (!isDecimal(index.data(Qt::EditRole))) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // The pattern also accepts an empty text and a lone separator, so both can reach
        // setModelData, which treats each as a case of its own. The validator belongs to the
        // editor and is deleted with it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[,.]?[0-9]*")), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (e && isDecimal(v)) e->setText(saverules::decimalText(v.toDouble()));
        else QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* e = qobject_cast<QLineEdit*>(editor);
        // The cell's type is tested again because Qt's standard editor for text is a QLineEdit
        // too; the cast alone would send text cells through parseDecimal.
        if (!e || !isDecimal(index.data(Qt::EditRole))) return QStyledItemDelegate::setModelData(editor, model, index);
        const QString text = e->text().trimmed();
        if (text.isEmpty()) {
            // An emptied box writes an invalid variant, not 0, so "no value" stays distinct from a
            // typed zero.
            model->setData(index, QVariant());
            return;
        }
        // A lone separator is no number: the cell keeps its value.
        if (const auto d = saverules::parseDecimal(text)) model->setData(index, *d);
    }
};

}  // namespace

GridColumnsModel::GridColumnsModel(QObject* parent) : QAbstractProxyModel(parent) {}

// Captions belong to positions, not to fields: the resize keeps the caption of each column number
// that still exists and drops those past the new count. The reset makes attached views read the
// columns afresh.
void GridColumnsModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    captions_.resize(columns_.size());
    remap();
    endResetModel();
}

void GridColumnsModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    // The old source is disconnected before the switch; otherwise its later signals would go on
    // resetting this proxy and changing its rows.
    for (const auto& c : links_) disconnect(c);
    links_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // A reset of the source is mirrored in two halves, and the map is rebuilt between them
        // because the new contents may have other fields. Views therefore never read the proxy
        // with a map of the old columns.
        links_ << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        links_ << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            remap();
            endResetModel();
        });
        // A layout change, such as a sort, is passed on as a full reset instead of translating
        // persistent indexes. The price is that views lose their current cell and selection.
        links_ << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
        links_ << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
            remap();
            endResetModel();
        });
        // Row numbers are the same on both sides, so the range passes unchanged. The parent is
        // dropped because the proxy is a flat table.
        links_ << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                          [this](const QModelIndex&, int a, int b) { beginInsertRows({}, a, b); });
        links_ << connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        links_ << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                          [this](const QModelIndex&, int a, int b) { beginRemoveRows({}, a, b); });
        links_ << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        // Added or removed source columns cannot be passed on as a range: a source column may be
        // shown by several proxy columns or by none. A reset with a new map covers every case.
        links_ << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { beginResetModel(); });
        links_ << connect(source, &QAbstractItemModel::columnsInserted, this, [this] {
            remap();
            endResetModel();
        });
        links_ << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { beginResetModel(); });
        links_ << connect(source, &QAbstractItemModel::columnsRemoved, this, [this] {
            remap();
            endResetModel();
        });
        // The change is widened to whole rows because the proxy's order is free: source columns 2
        // to 3 may sit in proxy columns 5 and 0, which form no range. With no columns there is no
        // valid last cell to name, so nothing is sent.
        links_ << connect(source, &QAbstractItemModel::dataChanged, this,
                          [this](const QModelIndex& tl, const QModelIndex& br) {
                              const int cols = columnCount();
                              if (cols > 0) Q_EMIT dataChanged(index(tl.row(), 0), index(br.row(), cols - 1));
                          });
        links_ << connect(source, &QAbstractItemModel::headerDataChanged, this,
                          [this](Qt::Orientation o, int a, int b) {
                              // Vertical headers are the source's own and pass straight through. A
                              // horizontal change may rename a field, so the matching has to run
                              // again.
                              if (o == Qt::Vertical) {
                                  Q_EMIT headerDataChanged(o, a, b);
                                  return;
                              }
                              beginResetModel();
                              remap();
                              endResetModel();
                          });
    }
    remap();
    endResetModel();
}

// Rebuilds map_, which holds for each proxy column the source column it shows, or -1. It emits
// nothing itself, so callers wrap it in a model reset.
void GridColumnsModel::remap()
{
    map_.clear();
    QAbstractItemModel* src = sourceModel();
    const int srcCols = src ? src->columnCount() : 0;
    // Without configured columns the proxy shows every source column in its own order. Captions
    // only grow here, so those already set outlive a source with fewer columns.
    if (columns_.isEmpty()) {
        for (int i = 0; i < srcCols; ++i) map_ << i;
        if (captions_.size() < srcCols) captions_.resize(srcCols);
        return;
    }
    for (const GridColumn& c : columns_) {
        int found = -1;
        if (!c.field.isEmpty()) {
            for (int i = 0; i < srcCols && found < 0; ++i) {
                // The field name is looked for under UserRole first, so a source can show one
                // header text and still be matched by another name. The search stops at the first
                // match, which settles duplicate names.
                QVariant name = src->headerData(i, Qt::Horizontal, Qt::UserRole);
                if (!name.isValid()) name = src->headerData(i, Qt::Horizontal, Qt::DisplayRole);
                if (name.toString().compare(c.field, Qt::CaseInsensitive) == 0) found = i;
            }
        } else if (c.sourceColumn >= 0 && c.sourceColumn < srcCols) {
            // A fixed column is checked against the present source, so a number past its end stays
            // -1 and gives an empty column, not a wrong one.
            found = c.sourceColumn;
        }
        // An absent field still takes an entry, which keeps positions in map_ equal to proxy
        // column numbers.
        map_ << found;
    }
}

int GridColumnsModel::sourceColumnOf(int column) const { return column >= 0 && column < map_.size() ? map_[column] : -1; }

QModelIndex GridColumnsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

int GridColumnsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !sourceModel()) return 0;
    return sourceModel()->rowCount();
}

// Configured columns count even when there is no source, so the grid keeps its headers while
// nothing is bound.
int GridColumnsModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return columns_.isEmpty() ? map_.size() : columns_.size();
}

QModelIndex GridColumnsModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel()) return {};
    const int sc = sourceColumnOf(proxyIndex.column());
    if (sc < 0) return {};
    return sourceModel()->index(proxyIndex.row(), sc);
}

// A source column shown twice maps back to its first proxy column; one that is not shown gives an
// invalid index.
QModelIndex GridColumnsModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid()) return {};
    const int c = map_.indexOf(sourceIndex.column());
    if (c < 0) return {};
    return index(sourceIndex.row(), c);
}

// Formatting applies to DisplayRole alone. EditRole hands out the untouched value, and
// DecimalCellDelegate depends on that to see a double and not its text.
QVariant GridColumnsModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex s = mapToSource(index);
    if (!s.isValid()) return {};
    QVariant v = s.data(role);
    if (role == Qt::DisplayRole) {
        // Dates as the operator writes them; a time only when there is one.
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime d = v.toDateTime();
            // Midnight counts as "no time": a value at 00:00 shows the day alone, one at 18:30
            // shows both.
            return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                           : d.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        }
        if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Decimal numbers as the boxes show them.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return saverules::decimalText(v.toDouble());
    }
    return v;
}

bool GridColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex s = mapToSource(index);
    return s.isValid() && sourceModel()->setData(s, value, role);
}

// A column without a source field can still be selected, so a selected row has no gaps, but it is
// not editable.
Qt::ItemFlags GridColumnsModel::flags(const QModelIndex& index) const
{
    const QModelIndex s = mapToSource(index);
    if (s.isValid()) return sourceModel()->flags(s);
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The caption wins, then the configured field name, then the source's own header. The test is for
// a null caption, not an empty one, so an empty non-null caption blanks the header while an unset
// one falls through.
QVariant GridColumnsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical) return sourceModel() ? sourceModel()->headerData(section, o, role) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (section < captions_.size() && !captions_[section].isNull()) return captions_[section];
        if (section < columns_.size() && !columns_[section].field.isEmpty()) return columns_[section].field;
        const int sc = sourceColumnOf(section);
        return sc >= 0 && sourceModel() ? sourceModel()->headerData(sc, o, role) : QVariant();
    }
    return {};
}

bool GridColumnsModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role)
{
    if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
    if (section < 0 || section >= columnCount()) return false;
    if (captions_.size() <= section) captions_.resize(section + 1);
    captions_[section] = value.toString();
    Q_EMIT headerDataChanged(o, section, section);
    return true;
}

TDBGrid::TDBGrid(const QString& name, QWidget* parent) : QTableView(parent), columns_(new GridColumnsModel(this))
{
    setObjectName(name);
    setAccessibleName(name);
    // The view is tied to the proxy once; setDataSource changes only what lies beneath it, so the
    // selection model and the connections below stay valid.
    setModel(columns_);
    setItemDelegate(new DecimalCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(18);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::HeadClick);
    // Resets, new rows and new captions can each change the width a column needs, and scheduleFit
    // merges them into one pass.
    connect(columns_, &QAbstractItemModel::modelReset, this, &TDBGrid::scheduleFit);
    connect(columns_, &QAbstractItemModel::rowsInserted, this, &TDBGrid::scheduleFit);
    connect(columns_, &QAbstractItemModel::headerDataChanged, this, &TDBGrid::scheduleFit);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT DblClick(); });
}

// The silent flag keeps a rebinding from raising RowColChange, which owners may answer by loading
// a record.
void TDBGrid::setDataSource(QAbstractItemModel* source)
{
    silent_ = true;
    columns_->setSourceModel(source);
    silent_ = false;
}

// Several requests in one pass of the event loop give a single fit after it. The timer is bound to
// this grid, so nothing runs if the grid is deleted first.
void TDBGrid::scheduleFit()
{
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, &TDBGrid::fitColumns);
}

void TDBGrid::fitColumns()
{
    fitPending_ = false;
    QHeaderView* h = horizontalHeader();
    const int n = columns_->columnCount();
    for (int c = 0; c < n; ++c) {
        // The wider of caption and cells wins. A caption of 40 pixels over cells of 60 gives
        // max(56, 60) + 8 = 68; the result is then held within 48 to 280.
        const int wanted = std::max(h->fontMetrics().horizontalAdvance(columns_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16,
                                    sizeHintForColumn(c)) + 8;
        h->resizeSection(c, std::clamp(wanted, 48, 280));
    }
}

// A row outside the model clears the current cell and the selection. Otherwise the current column
// is kept, so a move by code does not throw the operator back to the first column.
void TDBGrid::setCurrentRowSilently(int row)
{
    silent_ = true;
    if (row < 0 || row >= columns_->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex i = columns_->index(row, std::max(0, col));
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    }
    silent_ = false;
}

// Runs for a change of column as well as of row. Losing the current cell raises nothing, so a
// handler of RowColChange can count on a current cell.
void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!silent_ && current.isValid()) Q_EMIT RowColChange();
}

void TDBGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    // Only the operator's own move into the grid counts: focus that comes
    // back with the window, or lands here when a tab is switched, must not
    // reload the boxes over unsaved typing.
    switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: Q_EMIT GotFocus(); break;
    default: break;
    }
}

// Characters from 32 up and Backspace go to KeyPress, if one is set and neither Ctrl nor Alt is
// held; the rest go to the view. The handler gets the code by reference and swallows the key by
// setting it to 0. In a grid that does not edit on typing the key ends here even when it was let
// through, so Qt's own search by typed letters does not move the row.
void TDBGrid::keyPressEvent(QKeyEvent* e)
{
    int16_t k = keyAsciiOf(e);
    const bool typed = k >= 32 || k == kKeyBackspace;
    if (typed && KeyPress && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        KeyPress(k);
        // A grid whose cells take typing gets the keys its handler let through.
        if (k != 0 && (editTriggers() & QAbstractItemView::AnyKeyPressed)) {
            QTableView::keyPressEvent(e);
            return;
        }
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

}  // namespace vk
