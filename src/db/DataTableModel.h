#pragma once
// A table model for grids bound to a data control: one row per record of its
// recordset, one column per field (or the fields chosen with setColumns).
// Follows the control through Refresh, AddNew/Update and Delete. A header
// click (sort) rebuilds the record source's ORDER BY and refreshes the
// control, as the grids of the program sort.
#include "ErrorInfo.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>

namespace vk {

class DataControl;

class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataTableModel(DataControl* control, QObject* parent = nullptr);

    DataControl* control() const { return control_; }

    // The fields shown, in order; empty (the default) shows every field of
    // the record source in its order. Unknown fields show empty cells.
    void setColumns(const QStringList& fields);
    QStringList columns() const;
    // Header captions by column; a missing caption shows the field name.
    void setHeaders(const QStringList& captions);
    // Cells may be edited (each edit is written at once); off by default.
    void setEditable(bool on) { editable_ = on; }
    // Optional display of a value (lap-time masks, Booleans as text, ...).
    void setDisplay(std::function<QVariant(const QString& field, const QVariant& value)> f) { display_ = std::move(f); }

    // The error of the last failed edit or sort (ok when none).
    const Status& lastStatus() const { return lastStatus_; }

    // The record source sorted by `field`: an existing ORDER BY is replaced,
    // a table name becomes "Select * from <table> order by <field>".
    static QString withOrderBy(const QString& recordSource, const QString& field, bool descending = false);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The field shown in column `column`.
    QString fieldAt(int column) const;

Q_SIGNALS:
    void currentRowChanged(int row);  // the control's current record moved

private:
    void reset();
    int sourceColumn(int column) const;

    DataControl* control_;
    QStringList columns_;
    QStringList headers_;
    bool editable_ = false;
    std::function<QVariant(const QString&, const QVariant&)> display_;
    Status lastStatus_;
};

}  // namespace vk
