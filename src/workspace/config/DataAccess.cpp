/*
 * Puts null checks and error reporting around DataControl and its Recordset, so that callers get a
 * Status, a Result or an empty value when either is missing. Most functions go through rs(), which
 * yields null in both cases. Writes run Edit or AddNew, then setField for the values, then Update,
 * with CancelUpdate when a step after the first fails. Lookups that must leave the current record
 * alone search a clone.
 */
#include "DataAccess.h"

#include "DataControl.h"
#include "DataTableModel.h"

namespace vk::dc {

namespace {
// One failure stands for a missing control and for a control without a recordset, so callers
// cannot tell the two apart.
Status noControl() { return Status::fail(err::NoCurrentRecord, QStringLiteral("No data control")); }
Recordset* rs(DataControl* c) { return c ? c->recordset() : nullptr; }
}  // namespace

QString quoted(const QString& text)
{
    // For example O'Neil becomes 'O''Neil', which a criterion reads as one literal.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

Status bind(DataControl* c, const QString& databaseName, const QString& recordSource)
{
    if (!c) return noControl();
    // Both properties are set before the single Refresh, so it does not run on a new database with
    // the old source.
    c->setDatabaseName(databaseName);
    c->setRecordSource(recordSource);
    return c->Refresh();
}

Status setRecordSource(DataControl* c, const QString& recordSource)
{
    if (!c) return noControl();
    c->setRecordSource(recordSource);
    return c->Refresh();
}

Status refresh(DataControl* c) { return c ? c->Refresh() : noControl(); }

QString databaseName(DataControl* c) { return c ? c->DatabaseName() : QString(); }

bool isEmpty(DataControl* c)
{
    Recordset* r = rs(c);
    return !r || !r->isOpen() || r->RecordCount() == 0;
}

Result<bool> bof(DataControl* c) { return isEmpty(c); }

Result<QVariant> field(DataControl* c, const QString& name)
{
    Recordset* r = rs(c);
    if (!r) return noControl();
    return r->field(name);
}

QStringList fieldValues(DataControl* c, const QString& name)
{
    QStringList out;
    Recordset* r = rs(c);
    if (!r || !r->isOpen()) return out;
    // An unknown field gives an empty list, the same as a closed recordset.
    const int col = r->fieldIndex(name);
    if (col < 0) return out;
    for (int i = 0; i < r->RecordCount(); ++i) out << r->valueAt(i, col).toString();
    return out;
}

Status moveFirst(DataControl* c) { return rs(c) ? rs(c)->MoveFirst() : noControl(); }

Status moveLast(DataControl* c) { return rs(c) ? rs(c)->MoveLast() : noControl(); }

int currentRow(DataControl* c) { return rs(c) ? rs(c)->AbsolutePosition() : -1; }

int rowCount(DataControl* c) { return rs(c) && rs(c)->isOpen() ? rs(c)->RecordCount() : 0; }

Status moveTo(DataControl* c, int row) { return rs(c) ? rs(c)->setAbsolutePosition(row) : noControl(); }

Result<bool> findFirst(DataControl* c, const QString& criteria)
{
    if (!rs(c)) return noControl();
    return rs(c)->FindFirst(criteria);
}

Result<bool> findFirstEqual(DataControl* c, const QString& fieldName, const QVariant& value)
{
    if (!rs(c)) return noControl();
    return rs(c)->findFirstEqual(fieldName, value);
}

Result<bool> exists(DataControl* c, const QString& criteria)
{
    if (!rs(c)) return noControl();
    auto copy = rs(c)->Clone();
    return copy->FindFirst(criteria);
}

Result<QVariant> lookupEqual(DataControl* c, const QString& keyField, const QVariant& key, const QString& fieldName)
{
    if (!rs(c)) return noControl();
    auto copy = rs(c)->Clone();
    auto found = copy->findFirstEqual(keyField, key);
    // A failed search is an error, while a search without a match is a good result that holds an
    // invalid QVariant.
    if (!found.ok()) return found.status();
    if (!*found) return QVariant();
    return copy->field(fieldName);
}

Status writeFields(DataControl* c, const FieldValues& values)
{
    Recordset* r = rs(c);
    if (!r) return noControl();
    if (Status s = r->Edit(); !s.ok()) return s;
    for (const auto& v : values) {
        if (Status s = r->setField(v.first, v.second); !s.ok()) {
            // Ends the edit begun above; otherwise the recordset would stay in edit mode with some
            // of the fields set.
            r->CancelUpdate();
            return s;
        }
    }
    Status s = r->Update();
    if (!s.ok()) r->CancelUpdate();
    return s;
}

Status addRecord(DataControl* c, const FieldValues& values)
{
    Recordset* r = rs(c);
    if (!r) return noControl();
    if (Status s = r->AddNew(); !s.ok()) return s;
    for (const auto& v : values) {
        if (Status s = r->setField(v.first, v.second); !s.ok()) {
            r->CancelUpdate();
            return s;
        }
    }
    if (Status s = r->Update(); !s.ok()) {
        r->CancelUpdate();
        return s;
    }
    // The new record is made current through its bookmark. If this move fails, the caller gets a
    // failure although the record has been written.
    return r->setBookmark(r->LastModified());
}

Status deleteCurrent(DataControl* c) { return rs(c) ? rs(c)->Delete() : noControl(); }

Status execute(DataControl* c, const QString& sql) { return c ? c->Execute(sql) : noControl(); }

Status inTransaction(DataControl* c, const std::function<Status()>& work)
{
    if (!c) return noControl();
    auto db = c->openDatabase();
    // When the database does not open, `work` is not called at all.
    if (!db.ok()) return db.status();
    return (*db)->transaction(work);
}

QAbstractItemModel* model(DataControl* c) { return c ? c->model() : nullptr; }

}  // namespace vk::dc
