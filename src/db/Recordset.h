#pragma once
// The records of a record source, with a current record: what a data
// control's Recordset offers. The rows are read once (at open and at
// Requery) and kept in memory, so no statement stays open on the file and a
// table can be altered while a recordset over it exists.
//
// A record source that is a table name, or a SELECT of one table (plain
// columns or *, with WHERE / ORDER BY), is updatable: AddNew / Edit / Update /
// Delete write through to the table at once, each Update being one committed
// transaction unless the database is inside one. Other sources (joins, GROUP
// BY, saved queries) are read-only (err::ReadOnlyDb, 3027).
//
// Positions: an empty recordset is at BOF and EOF at once. MoveNext past the
// last record reaches EOF; MovePrevious before the first reaches BOF; moving
// further fails with 3021. Reading a field at BOF/EOF fails with 3021 (no
// current record). Moving cancels a pending AddNew/Edit, as with DAO.
//
// Added records appear at the end until the next Requery; after AddNew +
// Update the current record stays where it was and LastModified() is the new
// record's bookmark. After Delete there is no current record until a move;
// MoveNext then goes to the record after the deleted one.
//
// Field names are matched without regard to case. Values come back as
// stored: whole numbers as qlonglong, Booleans as -1/0 (QVariant::toBool()
// reads them right), dates as QDateTime, Null as a null QVariant. Values set
// are converted to the column's type: a Boolean as -1/0, text holding a
// number into a number column (decimal comma accepted), an empty text into a
// number column as Null; text that is no number fails with
// err::TypeMismatch (13); a text longer than the field allows fails with
// err::FieldTooLong (3017) at Update; a duplicate key with 3022.
#include "Database.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace vk {

class Recordset : public QObject {
    Q_OBJECT
public:
    enum class EditMode { None, Edit, AddNew };

    explicit Recordset(QObject* parent = nullptr);
    ~Recordset() override;

    // Opens `recordSource` (a table or saved-query name, or a Jet SELECT) on
    // `db` and reads its rows; the first record becomes current.
    Status open(std::shared_ptr<Database> db, const QString& recordSource);
    // The same for a Jet SELECT with "?" placeholders, bound to `params` in
    // order at every read of the source.
    Status open(std::shared_ptr<Database> db, const QString& recordSource, const QVariantList& params);
    // The same as a new object, owned by the returned pointer (give a parent
    // only when the parent outlives that pointer; nullptr is usual).
    static Result<std::unique_ptr<Recordset>> open(std::shared_ptr<Database> db, const QString& recordSource,
                                                    QObject* parent);
    // Re-reads the record source; the first record becomes current.
    Status Requery();
    // Forgets the rows and the database (the data control's release).
    void close();
    bool isOpen() const { return db_ != nullptr; }

    std::shared_ptr<Database> database() const { return db_; }
    QString recordSource() const { return source_; }
    bool updatable() const { return !table_.isEmpty(); }
    QString tableName() const { return table_; }  // the base table of an updatable source

    // Position.
    bool bof() const;  // BOF
    bool eof() const;  // EOF
    bool hasCurrent() const;  // neither BOF nor EOF nor deleted
    int RecordCount() const { return int(rows_.size()); }
    int AbsolutePosition() const;                 // 0-based; -1 without a current record
    Status setAbsolutePosition(int row);          // 3021 when out of range
    Status MoveFirst();
    Status MoveLast();
    Status MoveNext();
    Status MovePrevious();

    // Fields of the current record (or of the edit buffer during AddNew/Edit).
    QStringList fieldNames() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    int fieldIndex(const QString& name) const;  // -1 when unknown; without regard to case
    Result<QVariant> field(const QString& name) const;
    // The field's value, or a null QVariant when there is none (no current
    // record, unknown field): for readers that treat both as empty.
    QVariant value(const QString& name) const;
    // Sets a field in the edit buffer (3020 outside AddNew/Edit, 3265 for an
    // unknown field, 13 when the value does not convert).
    Status setField(const QString& name, const QVariant& value);

    // Editing.
    Status AddNew();
    Status Edit();   // 3021 without a current record
    Status Update();  // writes the edit buffer; 3020 outside AddNew/Edit
    void CancelUpdate();
    Status Delete();  // deletes the current record
    EditMode editMode() const { return editMode_; }

    // Searching. A Jet criterion as the program writes it ("codi =12",
    // "nomcursa ='Final'", "codipilot =3 and pasada = 2"), evaluated over the
    // source's fields. The result and NoMatch() tell whether a record was
    // found; without a match the current record stays where it was.
    Result<bool> FindFirst(const QString& jetCriteria);
    Result<bool> FindNext(const QString& jetCriteria);
    Result<bool> FindLast(const QString& jetCriteria);
    Result<bool> FindPrevious(const QString& jetCriteria);
    // The same with a native SQLite condition and bound values:
    // FindFirst("nomcursa = ?", {name}). Use this for any text typed by the
    // operator.
    Result<bool> FindFirst(const QString& sqlCondition, const QVariantList& params);
    Result<bool> FindNext(const QString& sqlCondition, const QVariantList& params);
    // FindFirst of `field` = `value` (text without regard to case).
    Result<bool> findFirstEqual(const QString& field, const QVariant& value);
    // First record whose field, as text, begins with `prefix`, without regard
    // to case and taken literally (type-ahead search). No SQL involved.
    bool findFirstStartingWith(const QString& field, const QString& prefix);
    bool NoMatch() const { return noMatch_; }

    // Bookmarks: opaque values naming one record of this recordset (and of
    // its clones) until the next Requery.
    Result<QVariant> Bookmark() const;  // 3021 without a current record
    Status setBookmark(const QVariant& bookmark);  // 3159 when it names no record
    QVariant LastModified() const { return lastModified_; }  // null when nothing was written

    // An independent recordset over the same rows and bookmarks, with its own
    // current record (positioned on the first record). Writes through a
    // clone reach the file at once; the original sees them after Requery.
    // Owned by the returned pointer, like open().
    std::unique_ptr<Recordset> Clone(QObject* parent = nullptr) const;

    // Direct access by row, for grids: the value of column `column` of row
    // `row` (0-based, in record order).
    QVariant valueAt(int row, int column) const;
    // Edits one cell of row `row` and updates it at once (grid editing).
    Status setValueAt(int row, int column, const QVariant& value);

Q_SIGNALS:
    void currentChanged(int row);     // the current record moved (-1: none)
    void aboutToReset();              // the rows are about to be read again or dropped
    void rowsReset();                 // rows read again (open, Requery, close)
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);        // a record was added at `row`
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);         // the record at `row` was deleted
    void rowChanged(int row);         // the record at `row` was rewritten

private:
    struct Row {
        qint64 serial = 0;  // the bookmark
        qint64 rowid = 0;   // the base table's row id (updatable sources)
        QVector<QVariant> values;
    };
    struct Column {
        QString name;         // as the source names it
        QString tableColumn;  // the base table's column it reads; empty: computed
        QString declType;     // upper-case declared type of that column
        int affinity = 0;     // how values are converted for that column
    };

    Status resolveSource();
    Status load(bool announce = true);
    Status describeTable();
    Result<Row> readRow(qint64 rowid);
    Row insertedRow(qint64 rowid) const;
    Result<QSqlQuery*> prepared(const QString& sql);
    // The rows `condition` holds for: a test of a row by its index, or none
    // when it holds for no row at all (a find then reads no row).
    using RowTest = std::function<bool(int row)>;
    Result<std::optional<RowTest>> matches(const QString& condition, const QVariantList& params);
    Result<bool> find(const QString& condition, const QVariantList& params, int start, int step);
    int nextStart() const;
    int rowOfSerial(qint64 serial) const;
    void moveTo(int pos);
    void cancelEdit();
    void clearState();
    // Rows, position, edit buffer and search state.
    void clearRows();

    std::shared_ptr<Database> db_;  // declared first: outlives the cached statements
    QHash<QString, QSqlQuery> statements_;
    int statementsGeneration_ = 0;  // the connection's generation they were prepared on
    QString source_;
    QVariantList params_;  // the record source's parameters
    QString selectSql_;   // the query that reads the rows
    QString columnsSql_;  // the column list of an updatable source ("*", "General.*", "a, b")
    QString table_;
    QVector<Column> columns_;
    QStringList fields_;
    QHash<QString, int> index_;             // lower-case field name -> column
    QHash<QString, int> exactIndex_;        // field name as spelt by the source -> column
    QHash<QByteArray, QString> insertSql_;  // INSERT statement by the set of fields written
    QHash<QString, QString> tableColumns_;  // lower-case name -> column of the base table
    QHash<QString, QString> tableTypes_;    // lower-case name -> declared type
    QStringList primaryKey_;
    QHash<QString, QVariant> tableDefaults_;  // lower-case name -> literal default value
    bool literalDefaults_ = false;            // every default is a plain literal
    QString rowidColumn_;                     // an INTEGER PRIMARY KEY column (the row id itself)
    QVector<Row> rows_;
    int pos_ = 0;  // -1 BOF, rows_.size() EOF
    bool deletedCurrent_ = false;
    bool noMatch_ = false;
    EditMode editMode_ = EditMode::None;
    QVector<QVariant> buffer_;
    QVector<bool> dirty_;
    QHash<QString, QVariant> extraBuffer_;  // lower-case base-table column outside the source -> value
    QVariant lastModified_;
};

}  // namespace vk
