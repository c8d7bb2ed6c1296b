#pragma once
// The few data-control operations the workspace uses, each returning a
// status instead of throwing, over the data layer's DataControl.
#include "ErrorInfo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAbstractItemModel;

namespace vk {

class DataControl;

namespace dc {

using FieldValues = QList<QPair<QString, QVariant>>;

// A text as a quoted literal for criteria ('' inside for each ').
QString quoted(const QString& text);

// Database name and record source, then a refresh.
Status bind(DataControl* c, const QString& databaseName, const QString& recordSource);
Status setRecordSource(DataControl* c, const QString& recordSource);
Status refresh(DataControl* c);
QString databaseName(DataControl* c);

// The recordset is empty (at its beginning-of-file mark) or missing.
bool isEmpty(DataControl* c);
// Like isEmpty, but a missing recordset is an error.
Result<bool> bof(DataControl* c);
// Field of the current record.
Result<QVariant> field(DataControl* c, const QString& name);
// Every value of `name`, in record order (lists of the data-bound combos).
QStringList fieldValues(DataControl* c, const QString& name);

Status moveFirst(DataControl* c);
Status moveLast(DataControl* c);
int currentRow(DataControl* c);
int rowCount(DataControl* c);
Status moveTo(DataControl* c, int row);
// FindFirst on the recordset; false when nothing matched (the current
// record then stays where it was).
Result<bool> findFirst(DataControl* c, const QString& criteria);
// FindFirst of `field` = `value` (text compared without regard to case; the
// value is bound, never spliced into a criterion).
Result<bool> findFirstEqual(DataControl* c, const QString& field, const QVariant& value);
// FindFirst on a copy: whether a record matches, the current record unmoved.
Result<bool> exists(DataControl* c, const QString& criteria);

// The field of the first record whose `keyField` equals `key`, looked up on a copy
// (the current record unmoved); an invalid value when none matches.
Result<QVariant> lookupEqual(DataControl* c, const QString& keyField, const QVariant& key, const QString& field);

// Edits the current record: sets the fields and updates.
Status writeFields(DataControl* c, const FieldValues& values);
// Adds a record with the fields, updates, and makes it current.
Status addRecord(DataControl* c, const FieldValues& values);
// Deletes the current record.
Status deleteCurrent(DataControl* c);
// Runs a statement on the database of the control.
Status execute(DataControl* c, const QString& sql);
// Runs `work` inside one transaction on the database of the control:
// committed when it succeeds, rolled back otherwise.
Status inTransaction(DataControl* c, const std::function<Status()>& work);

// Table model for grids bound to the control.
QAbstractItemModel* model(DataControl* c);

}  // namespace dc
}  // namespace vk
