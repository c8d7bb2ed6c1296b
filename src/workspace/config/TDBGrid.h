#pragma once
// The workspace's grid: a table view with its own column collection (field
// and caption per column) over any table model, so captions survive a
// rebinding and a grid can show a chosen subset of a recordset's fields.
#include <QAbstractProxyModel>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace vk {

// One column of a grid: the source field it shows (matched without regard to
// case against the source's horizontal headers), or a fixed source column
// when no field is given.
struct GridColumn {
    QString field;
    int sourceColumn = -1;
};

// Column-mapping proxy: column i of the proxy shows the source column of
// columns()[i]; header captions are kept here and never written to the source.
class GridColumnsModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GridColumnsModel(QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void setSourceModel(QAbstractItemModel* source) override;
    // Source column shown in proxy column `column`, -1 when the field is absent.
    int sourceColumnOf(int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override;

private:
    void remap();
    QList<GridColumn> columns_;
    QVector<int> map_;
    QVector<QString> captions_;
    QList<QMetaObject::Connection> links_;
};

// The grid. Read-only unless told otherwise; typed characters go to the
// key-press handler (type-ahead), navigation keys move the current cell.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    TDBGrid(const QString& name, QWidget* parent = nullptr);

    GridColumnsModel* columnsModel() const { return columns_; }
    void setColumns(const QList<GridColumn>& columns) { columns_->setColumns(columns); }
    // Binds the grid to a table model (nullptr: no rows).
    void setDataSource(QAbstractItemModel* source);
    QAbstractItemModel* dataSource() const { return columns_->sourceModel(); }

    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    // Makes `row` current without raising RowColChange.
    void setCurrentRowSilently(int row);

    QString Tag;                 // free use by the owner (sort field of a grid)
    bool FetchRowStyle = false;  // row-style event switched on

    // KeyPress with the character code; set it to 0 to swallow the key.
    std::function<void(int16_t& keyAscii)> KeyPress;

Q_SIGNALS:
    void RowColChange();  // new current row or column, by the operator or by code
    void GotFocus();
    void HeadClick(int column);
    void DblClick();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Columns sized to their caption and contents once the rows settle.
    void scheduleFit();
    void fitColumns();

    GridColumnsModel* columns_;
    bool silent_ = false;
    bool fitPending_ = false;
};

}  // namespace vk
