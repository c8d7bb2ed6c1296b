#pragma once
// The one definition of every table of the master database slot.mdb and of
// the three race templates. Files are generated from it (WorkFolder, the
// velkor-setup tool) and tests compare files against it.
#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vk::schema {

struct Field {
    QString name;
    FieldType type = FieldType::Long;
    int maxLength = 0;      // text limit; 0: none
    bool primaryKey = false;  // unique and required (text keys without regard to case)
    bool unique = false;      // unique when present (text without regard to case)
    QVariant defaultValue;  // null: none
};

struct Table {
    QString name;
    QVector<Field> fields;
    QVector<QStringList> indexes;  // plain (non-unique) indexes, by field names
    const Field* field(const QString& name) const;  // without regard to case
};

struct View {
    QString name;
    QString sql;  // the SELECT
};

struct InitialRow {
    QString table;
    QVector<QPair<QString, QVariant>> values;
};

struct File {
    QString fileName;  // "slot.mdb", "carreravpt.mdb", ...
    QVector<Table> tables;
    QVector<View> views;
    QVector<InitialRow> rows;
    const Table* table(const QString& name) const;  // without regard to case
};

const File& master();      // slot.mdb
const File& carreraVPT();  // bases/carreravpt.mdb: races by pilots and quick races
const File& carreraVET();  // bases/CarreraVET.mdb: races by teams
const File& entrena();     // bases/entrena.mdb: practice
// The three templates.
QVector<const File*> templates();

// The CREATE TABLE statement of a table.
QString createTableSql(const Table& t);
// The indexes of table Historial (each a list of fields): the heat loading's
// and the classification's look-ups by competitor, heat, segment and lane.
QVector<QStringList> historialIndexes();
// The name of the index of `fields` on `table`: ix_<table>_<fields>.
QString indexName(const QString& table, const QStringList& fields);
// CREATE INDEX IF NOT EXISTS of `fields` on `table`, named ix_<table>_<fields>.
QString createIndexSql(const QString& table, const QStringList& fields);
// Adds to an existing file the indexes of `file` it lacks (tables or fields
// the file does not have are passed over); rows are not touched.
Status ensureIndexes(Database& d, const File& file);
// Creates `path` (which must not exist) with the tables, indexes, views and
// rows of `file`, in one transaction.
Status createFile(const File& file, const QString& path);

}  // namespace vk::schema
