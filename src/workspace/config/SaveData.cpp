#include "SaveData.h"

#include "DataAccess.h"
#include "DataControl.h"

namespace vk {

Result<int64_t> largestCode(DataControl* c)
{
    if (!c) return Status::fail(err::NoCurrentRecord, QStringLiteral("No data control"));
    Recordset* rs = c->recordset();
    if (!rs->isOpen() || rs->tableName().isEmpty())
        return Status::fail(err::DatabaseNotFound, QStringLiteral("No table behind ") + c->objectName());
    auto db = c->openDatabase();
    if (!db.ok()) return db.status();
    auto v = (*db)->scalar(QStringLiteral("SELECT MAX(Codi) FROM ") + quoteName(rs->tableName()));
    if (!v.ok()) return v.status();
    return v->isNull() ? int64_t(0) : int64_t(v->toLongLong());
}

Status refreshKeeping(DataControl* c, const QString& keyField, const QVariant& key)
{
    if (Status s = dc::refresh(c); !s.ok()) return s;
    if (!key.isValid() || key.toString().isEmpty() || dc::isEmpty(c)) return {};
    auto found = dc::findFirstEqual(c, keyField, key);
    return found.ok() ? Status() : found.status();
}

}  // namespace vk
