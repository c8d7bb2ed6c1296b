#pragma once
// A data control: a database name and a record source that can be rebound at
// any time, and the recordset that Refresh builds from them. Several controls
// bound to the same file share one connection and see each other's writes
// after a Refresh.
//
// Also the type-ahead search's view of a grid's records (vk::RecordSearch):
// the typed text is compared in memory, never spliced into SQL.
#include "Database.h"
#include "Recordset.h"
#include "Zelq.h"

#include <QObject>
#include <QString>
#include <memory>

namespace vk {

class DataTableModel;

class DataControl : public QObject, public RecordSearch {
    Q_OBJECT
public:
    // `name` is the control's name in the window ("Pilots", "Carrera"); it
    // becomes the QObject name.
    explicit DataControl(const QString& name = {}, QObject* parent = nullptr);
    ~DataControl() override;

    // The file path. Changing it takes effect at the next Refresh.
    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path);
    // A table or saved-query name, or a Jet SELECT. Takes effect at the next
    // Refresh.
    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& source);
    // A Jet SELECT with "?" placeholders and the values bound to them.
    void setRecordSource(const QString& source, const QVariantList& params);

    // (Re)opens the database when its name changed and re-reads the record
    // source; the first record becomes current. On failure the recordset is
    // left empty and closed and the error is returned.
    Status Refresh();
    // Releases the recordset and the connection (before the table is altered
    // elsewhere, or a file is replaced). The names stay; Refresh reopens.
    void release();

    // The recordset: never null; empty and closed before the first Refresh.
    // The same object for the control's whole life (Refresh refills it).
    Recordset* recordset() const { return recordset_.get(); }
    // The open database, or null before a successful Refresh.
    std::shared_ptr<Database> database() const { return database_; }
    // Execute on the control's database (opened if needed, without reading
    // the record source).
    Status Execute(const QString& jetSql);
    // The database, opened when needed (for statements and table definitions).
    Result<std::shared_ptr<Database>> openDatabase();

    // A grid model over this control, created on first use and owned by it.
    DataTableModel* model();

    // vk::RecordSearch
    QVariant searchBookmark() const override;
    void restoreBookmark(const QVariant& bookmark) override;
    bool findFirstStartingWith(const QString& field, const QString& prefix) override;

Q_SIGNALS:
    void refreshed();             // after every Refresh (successful or not) and release
    void currentChanged(int row); // the recordset's current record moved

private:
    QString databaseName_;
    QString recordSource_;
    QVariantList params_;
    std::shared_ptr<Database> database_;
    std::unique_ptr<Recordset> recordset_;
    DataTableModel* model_ = nullptr;
};

}  // namespace vk
