#pragma once
// Data steps of the workspace's saves that read or write more than the
// current record of a data control.
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

class DataControl;

// The largest `Codi` of the table behind the control, read from the file (so
// rows the control has not re-read yet count too); 0 for an empty table.
Result<int64_t> largestCode(DataControl* c);

// Re-reads the control and makes the record whose `keyField` equals `key`
// current again (the first record when it is gone). Nothing moves when `key`
// is empty.
Status refreshKeeping(DataControl* c, const QString& keyField, const QVariant& key);

}  // namespace vk
