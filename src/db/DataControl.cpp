/*
 * Joins a file name and a record source to one Recordset that lives as long as the control. The
 * setters only store what they are given; Refresh acts on it, dropping a connection to another
 * file, opening the database and filling the recordset, then tells its listeners. Execute opens
 * the database in the same way but leaves the records alone.
 */
#include "DataControl.h"

#include "DataTableModel.h"

#include <QDir>
#include <QFileInfo>

namespace vk {

namespace {
// Must give the same form as Database's own paths, because the two are compared as text.
QString normalPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}  // namespace

DataControl::DataControl(const QString& name, QObject* parent)
    : QObject(parent), recordset_(std::make_unique<Recordset>())
{
    setObjectName(name);
    connect(recordset_.get(), &Recordset::currentChanged, this, &DataControl::currentChanged);
}

DataControl::~DataControl()
{
    // The model reads through the recordset, so it goes first. Left to QObject's clean-up of
    // children, it would outlive recordset_.
    delete model_;
    model_ = nullptr;
    recordset_.reset();
    database_.reset();
}

void DataControl::setDatabaseName(const QString& path) { databaseName_ = path; }

// Also clears values bound to an earlier source.
void DataControl::setRecordSource(const QString& source) { setRecordSource(source, {}); }

void DataControl::setRecordSource(const QString& source, const QVariantList& params)
{
    recordSource_ = source;
    params_ = params;
}

Result<std::shared_ptr<Database>> DataControl::openDatabase()
{
    if (databaseName_.trimmed().isEmpty())
        return ErrorInfo{err::DatabaseNotFound,
                         QStringLiteral("Couldn't find database: the data control '%1' names no file.").arg(objectName())};
    if (database_ && database_->path() == normalPath(databaseName_)) return database_;
    auto db = Database::shared(databaseName_);
    if (!db.ok()) return db;
    database_ = *db;
    return db;
}

Status DataControl::Refresh()
{
    // Closed before its connection is let go, since the recordset was filled from it.
    if (database_ && database_->path() != normalPath(databaseName_)) {
        recordset_->close();
        database_.reset();
    }
    Status s;
    auto db = openDatabase();
    if (!db.ok()) {
        recordset_->close();
        s = db.status();
    } else if (recordSource_.trimmed().isEmpty()) {
        recordset_->close();
    } else {
        s = recordset_->open(*db, recordSource_, params_);
    }
    // Sent on failure too, so that bound views show the emptied recordset.
    Q_EMIT refreshed();
    return s;
}

void DataControl::release()
{
    recordset_->close();
    database_.reset();
    Q_EMIT refreshed();
}

Status DataControl::Execute(const QString& jetSql)
{
    auto db = openDatabase();
    if (!db.ok()) return db.status();
    return (*db)->Execute(jetSql);
}

DataTableModel* DataControl::model()
{
    if (!model_) model_ = new DataTableModel(this, this);
    return model_;
}

QVariant DataControl::searchBookmark() const
{
    auto b = recordset_->Bookmark();
    return b.ok() ? *b : QVariant();
}

void DataControl::restoreBookmark(const QVariant& bookmark)
{
    if (bookmark.isValid()) recordset_->setBookmark(bookmark);
}

bool DataControl::findFirstStartingWith(const QString& field, const QString& prefix)
{
    return recordset_->findFirstStartingWith(field, prefix);
}

}  // namespace vk
