#pragma once
// A grid's view of a Table2D (the unbound array mode of the grids): the grid
// shows the table's cells, Rebind() tells the views the table changed, and
// the window supplies headers, the visible columns and a style callback for
// the Parts' row and cell styles (leaders, best laps, heat colours). The
// style callback only reads: marks live in the tables, never in painting.
#include "Table2D.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace vk {

class Table2DModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Returns the data of `role` for the cell, or an invalid QVariant for the
    // default. Called with the table's row and column.
    using StyleFn = std::function<QVariant(int row, int column, int role)>;
    // Whether a cell may be edited by the operator.
    using EditableFn = std::function<bool(int row, int column)>;

    explicit Table2DModel(Table2D* table = nullptr, QObject* parent = nullptr);

    // Binds another table (the grid's Array) and rebinds.
    void setTable(Table2D* table);
    Table2D* table() const { return table_; }
    // The table changed in shape or content: views re-read everything.
    void Rebind();
    // A range of cells changed (cheap refresh while a heat runs).
    void cellsChanged(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // The table columns shown, in order (default: every column).
    void setColumns(const std::vector<int>& columns);
    void setHeaders(const QStringList& headers) { headers_ = headers; Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
    void setStyle(StyleFn fn) { style_ = std::move(fn); }
    void setEditable(EditableFn fn) { editable_ = std::move(fn); }
    // The table column behind a model column.
    int tableColumn(int modelColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The operator edited a cell (table row and column).
    void cellEdited(int row, int column);

private:
    Table2D* table_ = nullptr;
    std::vector<int> columns_;
    bool allColumns_ = true;
    QStringList headers_;
    StyleFn style_;
    EditableFn editable_;
};

}  // namespace vk
