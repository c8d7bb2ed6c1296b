/*
 * Opens SQLite files through Qt, runs statements on them and turns their failures into ErrorInfo.
 * open, shared, create and openWithoutLog all end in openConnection, which proves the file
 * readable and sets its journal mode. Tables keyed by normalised path know the living objects, so
 * closeAll can close every connection of a file and ClosedFile can open them again. exec reuses
 * prepared statements, while query hands a new one to its caller. inTransaction_ and lazyDepth_
 * mark the times when a connection may not be closed or switched.
 */
#include "Database.h"

#include "DiskSync.h"
#include "FileErrors.h"
#include "JetSql.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTime>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vk {

namespace {

// The size, in bytes, the write-ahead log's file is cut back to when the
// log starts again.
constexpr int kLogSizeLimit = 16 * 1024 * 1024;

// Makes the path absolute and takes out "." and "..", so that /data/x/../a.db and /data/a.db share
// one key. Links are not followed: a file reached through a link gets a key of its own.
QString normalPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Every open connection, by file; the shared ones also by file.
QHash<QString, int>& openCounts()
{
    // Changed only by the constructor and destructor. closeAll does not touch it, so a file put
    // aside for a replacement still counts as open for isOpen.
    static QHash<QString, int> h;
    return h;
}
QHash<QString, std::weak_ptr<Database>>& sharedConnections()
{
    // Weak pointers: the connection lives only while its users hold it. An expired entry locks to
    // null, and shared() then opens the file anew and overwrites the entry.
    static QHash<QString, std::weak_ptr<Database>> h;
    return h;
}
// Every connection object, by file: the ones a ClosedFile closes.
QHash<QString, QList<Database*>>& connectionsByFile()
{
    static QHash<QString, QList<Database*>> h;
    return h;
}

// The files whose disk a test made full, with the error their writes get.
QHash<QString, ErrorInfo>& writeFaults()
{
    static QHash<QString, ErrorInfo> h;
    return h;
}

// Whether `sql` would change the file (its first word).
bool changesFile(const QString& sql)
{
    static const QStringList verbs{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                   QStringLiteral("REPLACE"), QStringLiteral("CREATE"), QStringLiteral("ALTER"),
                                   QStringLiteral("DROP")};
    const QString text = sql.trimmed();
    qsizetype n = 0;
    while (n < text.size() && text.at(n).isLetter()) ++n;
    return verbs.contains(text.left(n), Qt::CaseInsensitive);
}

// Whether the file `path`, its folder (where its log files are made) and
// its log files, where there are any, may be written by this program now.
bool writableOnDisk(const QString& path)
{
    // SQLite creates its journal and log files in the folder, so a writable file in a folder that
    // refuses new files still cannot take a write.
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& p : {path, folder, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        // A missing log file is no obstacle; the folder's own check tells whether it can be made.
        if (p != path && p != folder && !QFileInfo::exists(p)) continue;
        // AT_EACCESS asks for the effective user and group, the ones that count when a file is
        // opened.
        if (::faccessat(AT_FDCWD, QFile::encodeName(p).constData(), W_OK, AT_EACCESS) != 0) return false;
    }
    return true;
}

// A statement that also wrote to other files than its connection's: the
// read-only one among them is named.
Status namingReadOnly(Status s, const QStringList& others)
{
    // Other errors pass unchanged, and so does a read-only one when every listed file turns out to
    // be writable.
    if (s.ok() || s.error().number != err::ReadOnlyDb) return s;
    for (const QString& f : others)
        if (!writableOnDisk(f)) return readOnlyFile(f);
    return s;
}

int nextConnectionNumber()
{
    // Shared by openConnection and inspectOnce, so each Qt connection gets a name not used before
    // in this process. Adding a connection under a name in use would replace the earlier one.
    static int n = 0;
    return ++n;
}

QString jetText(int number)
{
    // An unlisted number gives an empty string, and mapError then shows only the driver's text and
    // the context.
    switch (number) {
    case err::DuplicateKey:
        return QStringLiteral("The changes were not successful because they would create duplicate values in the "
                              "index or primary key.");
    case err::FieldTooLong: return QStringLiteral("Field is too small to accept the amount of data.");
    case err::NullInIndex: return QStringLiteral("Index or primary key cannot contain a Null value.");
    case err::FileInUse: return QStringLiteral("The database file is in use by another process.");
    case dberr::TableLocked: return QStringLiteral("The table is in use.");
    case err::ReadOnlyDb: return QStringLiteral("Cannot update. Database or object is read-only.");
    case err::DiskFullDb: return QStringLiteral("Disk or network error: the disk is full.");
    case err::DiskIoDb: return QStringLiteral("Disk or network error.");
    case err::Corrupt: return QStringLiteral("The database is corrupt or is not a database file.");
    case dberr::TooFewParameters: return QStringLiteral("Too few parameters: a field name is unknown.");
    case dberr::InputTableNotFound: return QStringLiteral("Cannot find the input table or query.");
    case err::BadQuery: return QStringLiteral("Syntax error in query expression.");
    case err::FieldExists: return QStringLiteral("The field already exists in the table.");
    case err::NoPermission: return QStringLiteral("No permission to use the database file.");
    case err::TypeMismatch: return QStringLiteral("Data type mismatch.");
    default: return {};
    }
}

}  // namespace

QString columnType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Byte: return QStringLiteral("TINYINT");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Long: return QStringLiteral("LONG INTEGER");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME");
    // NOCASE makes comparisons, sorting and unique indexes ignore the case of ASCII letters: 'Ana'
    // and 'ANA' collide in a unique index.
    case FieldType::Text: return QStringLiteral("TEXT COLLATE NOCASE");
    // A counter is the table's primary key, which SQLite cannot add to an existing table; addField
    // refuses it for that reason.
    case FieldType::Counter: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

QString quoteName(const QString& name)
{
    QString n = name;
    // A quote within the name is doubled, as SQL asks: a"b becomes "a""b". The name therefore
    // cannot end early and run into the statement.
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

Database::Database(QString path, QString connectionName)
    : path_(std::move(path)), connectionName_(std::move(connectionName))
{
    // openConnection has already normalised path_. The destructor looks up the same key, so path_
    // must not change while the object lives.
    openCounts()[path_] += 1;
    connectionsByFile()[path_].append(this);
}

Database::~Database()
{
    sync_.reset();  // what was committed lazily goes to the disk first
    // Prepared statements must go before the close, because SQLite keeps a connection alive while
    // unfinalized statements hang on it.
    statements_.clear();
    {
        // The handle has a block of its own: removeDatabase wants every QSqlDatabase copy of that
        // name gone first.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) {
            // A transaction still open here is undone, not committed.
            if (inTransaction_) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
    auto& counts = openCounts();
    if (--counts[path_] <= 0) counts.remove(path_);
    auto& byFile = connectionsByFile();
    byFile[path_].removeOne(this);
    if (byFile[path_].isEmpty()) byFile.remove(path_);
}

// The false stops Qt from opening the connection on lookup. One closed by closeConnection must
// stay closed until reopenConnection.
QSqlDatabase Database::connection() const { return QSqlDatabase::database(connectionName_, false); }

// Once the driver has opened the file, the Database object owns the connection name. When the
// schema check or configure then fails, the shared pointer is dropped and the destructor closes
// and unregisters everything, so those returns need no clean-up.
Result<std::shared_ptr<Database>> Database::openConnection(const QString& path, bool durable)
{
    const QString p = normalPath(path);
    const QString name = QStringLiteral("vk_db_%1").arg(nextConnectionNumber());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            return ErrorInfo{648, QStringLiteral("The SQLite driver of Qt is not installed.")};
        }
        db.setDatabaseName(p);
        // A statement that meets another connection's lock waits up to 5000 ms before it fails
        // with FileInUse.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            ErrorInfo e = mapError(db.lastError(), p);
            if (e.number == err::ReadOnlyDb) e = readOnlyFile(p);
            // Empties the local handle, which would otherwise still be using the name that is
            // being removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return e;
        }
    }
    std::shared_ptr<Database> d(new Database(p, name));
    // Reading the schema tells a database from any other file.
    auto check = d->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // A file of another kind can pass open(), since SQLite reads its header only at the first
    // statement.
    if (!check.ok()) return check.error();
    if (Status s = d->configure(durable); !s.ok()) return s.error();
    return d;
}

Status Database::configure(bool durable)
{
    // Stays false until the file has accepted the log, so a failure below leaves LazyCommits and
    // copyTo treating it as a file without one.
    logged_ = false;
    if (durable) {
        auto mode = scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (!mode.ok()) return mode.status();
        // SQLite may answer with the mode that stays in force instead of an error, so the answer
        // itself is compared.
        if (mode->toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return readOnlyFile(path_);  // a file that is not in the log's mode, and may not be put in it
        logged_ = true;
        // When the log starts again its file is cut back to this size: a
        // burst of laps that outran the checkpoints does not keep its room.
        if (Status lim = exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(kLogSizeLimit)); !lim.ok())
            return lim;
    } else {
        // In this mode committed data is in the file itself and no -wal or -shm stays beside it,
        // as a file that is to be moved or handed on needs.
        auto mode = scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (!mode.ok()) return mode.status();
    }
    // synchronous belongs to the connection, not to the file, so it is set after each opening.
    // With FULL, a commit returns only after its data has been flushed.
    return exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

Result<std::shared_ptr<Database>> Database::openWithoutLog(const QString& path)
{
    const QString p = normalPath(path);
    const QFileInfo fi(p);
    // SQLite would create a missing file on opening, and a mistyped path would then look like an
    // empty database.
    if (!fi.exists()) return ErrorInfo{err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(p)};
    if (fi.isDir()) return ErrorInfo{err::BadDatabaseName, QStringLiteral("'%1' is a folder, not a database.").arg(p)};
    return openConnection(p, false);
}

void Database::closeConnection()
{
    sync_.reset();  // its flush and its last checkpoint first
    // The autocheckpoint setting ends with the connection, so the note that it was restored ends
    // too. Otherwise LazyCommits would skip restoring it after a reopening.
    checkpointsBack_ = false;
    statements_.clear();
    {
        QSqlDatabase db = connection();
        if (db.isOpen()) db.close();
    }
    // ClosedFile::reopen picks out its connections by this flag.
    closed_ = true;
}

Status Database::reopenConnection()
{
    {
        // The same name is opened again, so pointers to this Database stay good while the file
        // under them is replaced. Queries made before the close do not carry over.
        QSqlDatabase db = connection();
        if (!db.open()) return mapFailure(db.lastError(), path_);
    }
    closed_ = false;
    ++generation_;
    return configure(logged_);
}

Result<std::unique_ptr<Database::ClosedFile>> Database::closeAll(const QString& path)
{
    const QString p = normalPath(path);
    const QList<Database*> connections = connectionsByFile().value(p);
    // Every connection is looked at before the first is closed, so a refusal leaves them all as
    // they were.
    for (const Database* d : connections) {
        if (d->closed_)
            return ErrorInfo{err::FileInUse, QStringLiteral("The file '%1' is already closed for a replacement.").arg(p)};
        // Closing would throw away the open transaction. It would also take sync_ from a
        // LazyCommits still in scope, whose destructor uses it.
        if (d->inTransaction_ || d->lazyDepth_ > 0)
            return ErrorInfo{err::FileInUse, QStringLiteral("The file '%1' is in use: a transaction is open on it.").arg(p)};
    }
    // Made before anything is closed: when a return below gives an error, its destructor opens the
    // connections again.
    std::unique_ptr<ClosedFile> closed(new ClosedFile(p));
    for (Database* d : connections) d->closeConnection();
    // The last close copied the log into the file and removed it. A log that
    // is still there holds commits that the file does not: the file cannot
    // be put aside without it (the connections open again on it).
    const QFileInfo log(p + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0)
        return ErrorInfo{err::DiskIoDb,
                         QStringLiteral("The log of '%1' could not be copied into the file.").arg(p)};
    // What is left here is an empty log and its index. Beside a new file of the same name they
    // would pass for that file's own.
    QFile::remove(p + QStringLiteral("-wal"));
    QFile::remove(p + QStringLiteral("-shm"));
    return closed;
}

// A destructor cannot hand back a status. A caller who needs it calls reopen() first, and this
// call then finds closed_ false and does nothing.
Database::ClosedFile::~ClosedFile() { (void)reopen(); }

Status Database::ClosedFile::reopen()
{
    if (!closed_) return {};
    closed_ = false;
    Status first;
    // The list is read anew: an object destroyed in the meantime is no longer in it, and one
    // opened in the meantime is passed over because it is not closed.
    for (Database* d : connectionsByFile().value(path_)) {
        if (!d->closed_) continue;
        const Status st = d->reopenConnection();
        // One failure does not stop the loop; the others are still opened, and the first error is
        // returned.
        if (!st.ok() && first.ok()) first = st;
    }
    return first;
}

Status Database::copyTo(const QString& target)
{
    if (inTransaction_) return Status::fail(err::InvalidProcedure, QStringLiteral("A transaction is open."));
    const QString dst = normalPath(target);
    // Gives a plain error for a target that is already there. O_EXCL below refuses one that
    // appears between this test and the creation.
    if (QFileInfo::exists(dst)) return Status::fail(err::FileExists, QStringLiteral("File already exists: '%1'.").arg(dst));
    if (logged_) {
        // Everything committed goes into the file, and the log starts again.
        auto q = query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (!q.ok()) return q.status();
        // The first column is 1 when another reader or writer kept the checkpoint from finishing;
        // the file alone would then lack commits that are still in the log.
        const bool busy = q->next() && q->value(0).toInt() != 0;
        // Ends the statement before the file is read directly.
        q->finish();
        if (busy)
            return Status::fail(err::FileInUse,
                                QStringLiteral("The file '%1' is in use: its log cannot be copied into it.").arg(path_));
    }
    const int in = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errnoError(errno, path_);
    const int out = ::open(QFile::encodeName(dst).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const ErrorInfo e = errnoError(errno, dst);
        ::close(in);
        return e;
    }
    int failure = 0;
    QString failed = dst;
    char buf[64 * 1024];
    for (;;) {
        // With full reads, a file of 150000 bytes comes as 65536, 65536 and 18928, then 0 ends the
        // loop. A read broken off by a signal is simply repeated.
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            failed = path_;
            break;
        }
        if (n == 0) break;
        // A write may take less than it is given: if 40000 of 65536 bytes go out, the next turn
        // sends the remaining 25536 from buf + 40000.
        for (ssize_t done = 0; done < n && !failure;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno != EINTR) failure = errno;
            } else {
                done += w;
            }
        }
        if (failure) break;
    }
    // The copy has no log beside it: its header says so (bytes 18 and 19,
    // the write and read versions, 1 for a rollback journal instead of 2
    // for a log), so that opening it needs no log and no shared memory.
    if (!failure) {
        const char legacy[2] = {1, 1};
        // A short write need not set errno, hence EIO as the fallback; failure must not stay 0
        // here.
        if (::pwrite(out, legacy, sizeof legacy, 18) != static_cast<ssize_t>(sizeof legacy)) failure = errno ? errno : EIO;
    }
    if (!failure && ::fsync(out) != 0) failure = errno;
    // An error held back by the system may show only at fsync or close, so both are checked. An
    // earlier failure keeps its code.
    if (::close(out) != 0 && !failure) failure = errno;
    ::close(in);
    if (failure) {
        // Half a copy must not pass for a whole one. The file was created above, so nothing that
        // was there before is lost.
        QFile::remove(dst);
        // A used-up quota is told as a full disk.
        if (failure == ENOSPC || failure == EDQUOT) return diskFull(dst);
        return errnoError(failure, failed);
    }
    return {};
}

Result<std::shared_ptr<Database>> Database::open(const QString& path)
{
    const QString p = normalPath(path);
    const QFileInfo fi(p);
    if (!fi.exists()) return ErrorInfo{err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(p)};
    if (fi.isDir()) return ErrorInfo{err::BadDatabaseName, QStringLiteral("'%1' is a folder, not a database.").arg(p)};
    return openConnection(p, true);
}

Result<std::shared_ptr<Database>> Database::shared(const QString& path)
{
    const QString p = normalPath(path);
    // While one user still holds the connection, every other caller for the file gets the same
    // object.
    if (auto existing = sharedConnections().value(p).lock()) return existing;
    auto r = open(p);
    // A failed opening is not remembered, so the next call tries again.
    if (!r.ok()) return r;
    sharedConnections()[p] = *r;
    return r;
}

Result<std::shared_ptr<Database>> Database::create(const QString& path)
{
    const QString p = normalPath(path);
    if (QFileInfo::exists(p)) return ErrorInfo{err::FileExists, QStringLiteral("File already exists: '%1'.").arg(p)};
    // SQLite creates the file but not the folder it belongs in.
    if (!QFileInfo(QFileInfo(p).absolutePath()).isDir())
        return ErrorInfo{err::PathNotFound, QStringLiteral("Path not found: '%1'.").arg(QFileInfo(p).absolutePath())};
    // Made without a log. A later open() puts the file in write-ahead mode, which is recorded in
    // the file and stays.
    return openConnection(p, false);
}

bool Database::isOpen(const QString& path) { return openCounts().value(normalPath(path)) > 0; }

// Opens the file read-only, outside the tables of connections, so an inspection is not seen by
// isOpen or closeAll. With `alone`, immutable=1 tells SQLite that nobody changes the file: it
// takes no locks and does not read a log, so only the file's own contents are judged.
Status Database::inspectOnce(const QString& path, bool alone, bool full, QStringList* tables)
{
    const QString name = QStringLiteral("vk_inspect_%1").arg(nextConnectionNumber());
    Status result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            result = Status::fail(648, QStringLiteral("The SQLite driver of Qt is not installed."));
        } else {
            if (alone) {
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
                // The path is percent-encoded, because a ? or # in a folder's name would otherwise
                // start the query or fragment of the URI.
                db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
            } else {
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
                db.setDatabaseName(path);
            }
            const auto run = [&](const QString& sql, QStringList* rows) -> Status {
                QSqlQuery q(db);
                if (!q.exec(sql)) return Database::mapError(q.lastError(), path);
                while (q.next())
                    if (rows) *rows << q.value(0).toString();
                return {};
            };
            // A sound file gives the single row "ok"; any other text describes the first problem,
            // where (1) ends the check. quick_check leaves out the comparison of indexes with
            // their tables, which integrity_check also makes.
            QStringList rows;
            if (!db.open()) {
                result = Database::mapError(db.lastError(), path);
            } else if (Status s = run(full ? QStringLiteral("PRAGMA integrity_check(1)") : QStringLiteral("PRAGMA quick_check(1)"), &rows);
                       !s.ok()) {
                result = s;
            } else if (rows.value(0) != QLatin1String("ok")) {
                result = Status::fail(err::Corrupt, QStringLiteral("The database '%1' is damaged: %2").arg(path, rows.value(0)));
            } else if (tables) {
                tables->clear();
                result = run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
                             tables);
            }
            db.close();
        }
    }
    // Only here, after the block, are the handle and the lambda's queries gone.
    QSqlDatabase::removeDatabase(name);
    if (!result.ok() && result.error().number == err::Corrupt && !result.error().description.contains(path))
        return Status::fail(err::Corrupt, result.error().description + QStringLiteral(" [") + path + QLatin1Char(']'));
    return result;
}

Status Database::inspect(const QString& path, bool full, QStringList* tables)
{
    const QString p = normalPath(path);
    const QFileInfo fi(p);
    if (!fi.exists()) return Status::fail(err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(p));
    if (fi.isDir()) return Status::fail(err::BadDatabaseName, QStringLiteral("'%1' is a folder, not a database.").arg(p));
    Status s = inspectOnce(p, false, full, tables);
    // A read-only connection still needs the log's index file beside a file
    // kept in write-ahead mode: where the folder refuses it, the file alone.
    // (A file another connection is writing is not read alone: it would look
    // damaged half-way through a write.)
    if (!s.ok() && (s.error().number == err::ReadOnlyDb || s.error().number == err::FileNotFoundDb ||
                    s.error().number == err::NoPermission)) {
        const Status alone = inspectOnce(p, true, full, tables);
        // The second look counts only when it gives a verdict, sound or damaged. Otherwise the
        // error of the ordinary opening is kept.
        if (alone.ok() || alone.error().number == err::Corrupt) s = alone;
    }
    return s;
}

ErrorInfo Database::mapError(const QSqlError& e, const QString& context)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // The low byte of an extended SQLite code is its primary code: 1299 = 5 * 256 + 19 and 275 = 1
    // * 256 + 19 are both constraint failures, told apart below by the whole code. Without a
    // numeric code, primary is -1 and the default case looks at the text.
    const int primary = ok ? (code & 0xff) : -1;
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    int number = 3001;
    switch (primary) {
    case 19:  // SQLITE_CONSTRAINT
        if (code == 1299) number = err::NullInIndex;       // NOT NULL
        else if (code == 275) number = err::FieldTooLong;  // CHECK: the text limits
        else number = err::DuplicateKey;                   // UNIQUE, PRIMARY KEY
        break;
    case 5: number = err::FileInUse; break;  // BUSY
    case 6: number = dberr::TableLocked; break;
    case 8: number = err::ReadOnlyDb; break;
    case 13: number = err::DiskFullDb; break;
    case 10: number = err::DiskIoDb; break;
    case 11:
    case 26: number = err::Corrupt; break;
    case 14: number = err::FileNotFoundDb; break;
    case 3:
    case 23: number = err::NoPermission; break;
    case 7: number = 7; break;
    case 20: number = err::TypeMismatch; break;
    case 1:
        // Code 1 is SQLite's general error, so only the message tells an unknown column from a
        // missing table or bad syntax. Any other text keeps 3001.
        if (text.contains(QLatin1String("no such column"))) number = dberr::TooFewParameters;
        else if (text.contains(QLatin1String("no such table"))) number = dberr::InputTableNotFound;
        else if (text.contains(QLatin1String("duplicate column name"))) number = err::FieldExists;
        else if (text.contains(QLatin1String("syntax error")) || text.contains(QLatin1String("incomplete input")) ||
                 text.contains(QLatin1String("unrecognized token")))
            number = err::BadQuery;
        break;
    default:
        if (text.contains(QLatin1String("Driver not loaded"))) number = 648;
        break;
    }
    // The parts come in a fixed order: the sentence for the number, the driver's text in
    // parentheses, the context in brackets, as in "The table is in use. (database table is locked)
    // [DROP TABLE t]".
    QString desc = jetText(number);
    if (!desc.isEmpty()) desc += QLatin1Char(' ');
    desc += QLatin1Char('(') + text + QLatin1Char(')');
    if (!context.isEmpty()) desc += QStringLiteral(" [") + context + QLatin1Char(']');
    return ErrorInfo{number, desc};
}

ErrorInfo Database::mapFailure(const QSqlError& e, const QString& context) const
{
    ErrorInfo mapped = mapError(e, context);
    // The statement in `context` would not say which file refuses writing. Execute and copyRows
    // can still put an attached file in its place through namingReadOnly.
    if (mapped.number == err::ReadOnlyDb) return readOnlyFile(path_);
    // A disk that refused the write is told with the file it holds, never
    // with the statement that met it.
    if (isDiskFault(mapped.number)) return diskFaultFile(mapped.number, path_);
    return mapped;
}

QVariant Database::toStorage(const QVariant& v)
{
    // A typed null, such as an empty QDate, becomes a plain invalid QVariant, which is bound as
    // NULL.
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
    // True is -1, as in Jet, so a condition written as "= 1" does not find it.
    case QMetaType::Bool: return QVariant(qlonglong(v.toBool() ? -1 : 0));
    // Dates are stored as text with the largest unit first and leading zeros, so that sorting the
    // text sorts by time. Seconds are the smallest unit kept; milliseconds are dropped.
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return v;
    }
}

Status Database::bindAndExec(QSqlQuery& q, const QVariantList& params, const QString& context)
{
    // Values fill the placeholders in the order of the list.
    for (const QVariant& p : params) q.addBindValue(toStorage(p));
    if (!q.exec()) return mapFailure(q.lastError(), context);
    // Reads through query and scalar overwrite the count as well, so the count of a write must be
    // picked up before the next statement.
    recordsAffected_ = q.numRowsAffected();
    return {};
}

// An empty `fault` makes the disk well again. The key is the normalised path, so the fault meets
// every Database on that file.
void Database::failWritesTo(const QString& path, std::optional<ErrorInfo> fault)
{
    if (fault)
        writeFaults().insert(normalPath(path), *fault);
    else
        writeFaults().remove(normalPath(path));
}

ErrorInfo Database::diskFull(const QString& context)
{
    // Adds the words SQLite itself uses, so the error reads like one that came through mapError.
    QString desc = jetText(err::DiskFullDb) + QStringLiteral(" (database or disk is full)");
    if (!context.isEmpty()) desc += QStringLiteral(" [") + context + QLatin1Char(']');
    return ErrorInfo{err::DiskFullDb, desc};
}

std::optional<ErrorInfo> Database::writeFault(const QString& sql) const
{
    // Runs before each exec; while no fault is set, the statement's text is not even looked at.
    if (writeFaults().isEmpty() || !changesFile(sql)) return std::nullopt;
    const auto f = writeFaults().constFind(path_);
    if (f == writeFaults().constEnd()) return std::nullopt;
    // As a failure of this connection is told (mapFailure).
    if (isDiskFault(f->number)) return diskFaultFile(f->number, path_);
    return *f;
}

// For statements whose rows nobody needs: the statement is finished before returning, so a result
// can only be read through query or scalar.
Status Database::exec(const QString& sql, const QVariantList& params)
{
    if (auto f = writeFault(sql)) return *f;
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // Statements with values written into their text would fill the table without end. At 64
        // entries it is emptied, and whatever is needed again is prepared again.
        if (statements_.size() >= 64) statements_.clear();
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql)) return mapFailure(q.lastError(), sql);
        it = statements_.insert(sql, q);
    }
    QSqlQuery& q = it.value();
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, toStorage(params[i]));
    if (!q.exec()) {
        const ErrorInfo e = mapFailure(q.lastError(), sql);
        q.finish();
        return e;
    }
    recordsAffected_ = q.numRowsAffected();
    // Resets the statement but keeps it prepared. Left active, it could go on holding a lock or
    // keep a later COMMIT or DETACH from succeeding.
    q.finish();
    return {};
}

Result<QSqlQuery> Database::query(const QString& sql, const QVariantList& params)
{
    // Not taken from statements_: the caller walks through the rows while other calls run, and
    // executing a shared statement again would lose his place. Until he finishes it, the query may
    // keep a read open on the file.
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return mapFailure(q.lastError(), sql);
    Status s = bindAndExec(q, params, sql);
    if (!s.ok()) return s;
    return q;
}

Result<QVariant> Database::scalar(const QString& sql, const QVariantList& params)
{
    auto q = query(sql, params);
    if (!q.ok()) return q.error();
    // A result without rows is a success with an invalid QVariant, not an error.
    QVariant v;
    if (q->next()) v = q->value(0);
    q->finish();
    return v;
}

// Counts only inserts made on this connection, so it must be asked before the next insert. A
// failure also gives 0.
qint64 Database::lastInsertRowId()
{
    auto v = scalar(QStringLiteral("SELECT last_insert_rowid()"));
    return v.ok() ? v->toLongLong() : 0;
}

// Each other file named by the statement is attached under its alias, the translated statement
// runs once, and the attached files are detached again whether it succeeded or not.
Status Database::Execute(const QString& jetSql)
{
    const JetSql::Translation t = JetSql::translate(jetSql);
    recordsAffected_ = 0;
    QStringList attached;
    Status s;
    for (const auto& [alias, file] : t.attachments) {
        const QString p = normalPath(file);
        // ATTACH would create a missing file, so a wrong path is stopped here.
        if (!QFileInfo::exists(p)) {
            s = Status::fail(err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(p));
            break;
        }
        s = exec(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {p});
        if (!s.ok()) break;
        attached << alias;
        // An attached database has a synchronous setting of its own; the main file's does not
        // cover it.
        s = exec(QStringLiteral("PRAGMA ") + alias + QStringLiteral(".synchronous=FULL"));
        if (!s.ok()) break;
    }
    int affected = 0;
    if (s.ok()) {
        s = exec(t.sql);
        // Kept aside, because each DETACH also runs through exec and overwrites recordsAffected_.
        // An UPDATE of 12 rows must still report 12.
        affected = recordsAffected_;
    }
    for (const QString& alias : attached) exec(QStringLiteral("DETACH DATABASE ") + alias);
    recordsAffected_ = affected;
    // The file this connection is on may be the one written, or not.
    if (!writableOnDisk(path_)) return s;
    // This connection's own file can be written, so a read-only error must come from one of the
    // attached files.
    QStringList files;
    for (const auto& [alias, file] : t.attachments) files << normalPath(file);
    return namingReadOnly(s, files);
}

Status Database::copyRows(const QString& table, const QString& sourcePath, const QString& targetPath)
{
    // INSERT INTO t IN target SELECT * FROM t IN source, with the paths bound
    // to ATTACH and the table name quoted.
    const QString src = normalPath(sourcePath), dst = normalPath(targetPath);
    for (const QString& p : {src, dst})
        if (!QFileInfo::exists(p)) return Status::fail(err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(p));
    QStringList attached;
    // Each step runs only if the one before it succeeded, and `attached` records how far it got.
    Status s = exec(QStringLiteral("ATTACH DATABASE ? AS vk_dst"), {dst});
    if (s.ok()) {
        attached << QStringLiteral("vk_dst");
        s = exec(QStringLiteral("ATTACH DATABASE ? AS vk_src"), {src});
    }
    if (s.ok()) {
        attached << QStringLiteral("vk_src");
        s = exec(QStringLiteral("PRAGMA vk_dst.synchronous=FULL"));
    }
    if (s.ok()) {
        // SELECT * matches columns by position, so both tables need the same columns in the same
        // order. One row that breaks a key or a limit fails the whole INSERT, and none of the rows
        // stay.
        s = exec(QStringLiteral("INSERT INTO vk_dst.") + quoteName(table) + QStringLiteral(" SELECT * FROM vk_src.") +
                 quoteName(table));
    }
    const int affected = recordsAffected_;
    for (const QString& alias : attached) exec(QStringLiteral("DETACH DATABASE ") + alias);
    recordsAffected_ = affected;
    // The source is only read, so the target alone can have refused the write.
    return namingReadOnly(s, {dst});
}

Database::LazyCommits::LazyCommits(Database& db) : db_(db)
{
    if (db.lazyDepth_ > 0) {
        // Scopes may nest: the outer one sets the depth to 1, an inner one makes it 2 and its end
        // 1 again. Only the outermost changes synchronous, on the way in and on the way out.
        ++db.lazyDepth_;
        on_ = true;
        return;
    }
    // SQLite refuses to change synchronous within a transaction, and without a log there is
    // nothing for the disk thread to flush. on_ then stays false and commits wait for the disk as
    // usual.
    if (db.inTransaction_ || !db.logged_) return;
    if (db.sync_ && db.sync_->failed()) {
        // The disk thread cannot be relied on: commits wait for the disk
        // here again, and this connection makes its own checkpoints.
        if (!db.checkpointsBack_)
            db.checkpointsBack_ = db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=1000")).ok();
        return;
    }
    if (!db.sync_) {
        // From now on the file's own thread makes the checkpoints, so that a
        // commit never copies the log back into the file on this thread.
        if (!db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")).ok()) return;
        // Kept after the scope ends and used again by the next one, until closeConnection or the
        // destructor ends it.
        db.sync_ = std::make_unique<DiskSync>(db.path_);
    }
    // Not even the log's header is synced when the log starts again (as it
    // would be with NORMAL): the disk thread flushes the whole log after each
    // commit, and its checkpoints, made with FULL, flush the log before they
    // copy a frame into the file and the file before the log may start
    // again. This connection makes no checkpoint while the thread lives.
    if (!db.exec(QStringLiteral("PRAGMA synchronous=OFF")).ok()) return;
    db.lazyDepth_ = 1;
    on_ = true;
}

Database::LazyCommits::~LazyCommits()
{
    // sync_ is sure to exist for the outermost scope: its constructor made or found it, and
    // closeAll refuses to close while lazyDepth_ is above 0.
    if (!on_ || --db_.lazyDepth_ > 0) return;
    (void)db_.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // Asks the thread to flush what was committed in the scope, without waiting for it; waitSynced
    // does the waiting.
    db_.sync_->request();
}

// Without a disk thread each commit has waited for the disk itself, so the answer is true at once.
bool Database::waitSynced(int timeoutMs) { return !sync_ || sync_->waitSynced(timeoutMs); }

Status Database::tryWrite()
{
    auto version = scalar(QStringLiteral("PRAGMA user_version"));
    if (!version.ok()) return version.status();
    // Already takes the write lock, so a file locked by another connection also shows up here, as
    // FileInUse.
    if (Status s = begin(); !s.ok()) return s;
    // The same value again: a write, once rolled back nothing changed.
    const Status s = exec(QStringLiteral("PRAGMA user_version = %1").arg(version->toLongLong()));
    (void)rollback();
    return s;
}

Status Database::checkWritable()
{
    // Nothing is tried during a transaction or a lazy scope, nor while closeAll keeps the file
    // closed. A connection closed by this method itself is told apart by reopenPending_, and that
    // one goes on.
    if (inTransaction_ || lazyDepth_ > 0 || (closed_ && !reopenPending_)) return {};
    if (!reopenPending_) {
        const Status s = tryWrite();
        // Only a read-only answer can be cured by opening the file again; any other result is
        // passed on.
        if (s.ok() || s.error().number != err::ReadOnlyDb) return s;
        // SQLite opens a file it may not write for reading, and the
        // connection stays so: it is opened again once the file and its
        // folder (where the log files are made) can be written. Until then
        // nothing is reopened.
        if (!writableOnDisk(path_)) return s;
        closeConnection();
        // If the reopening fails, the next call starts there and does not try to write on a closed
        // connection.
        reopenPending_ = true;
    }
    if (Status reopened = reopenConnection(); !reopened.ok()) return reopened;  // tried again at the next look
    reopenPending_ = false;
    return tryWrite();
}

Status Database::begin()
{
    if (inTransaction_) return Status::fail(err::InvalidProcedure, QStringLiteral("A transaction is already open."));
    // IMMEDIATE takes the write lock now, so a busy file fails here, before any work is done, and
    // not at the first write.
    Status s = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (s.ok()) inTransaction_ = true;
    return s;
}

Status Database::commit()
{
    if (!inTransaction_) return Status::fail(err::InvalidProcedure, QStringLiteral("No transaction is open."));
    Status s = exec(QStringLiteral("COMMIT"));
    // After a failed COMMIT, SQLite may still have the transaction open. The ROLLBACK ends it, so
    // that connection and flag agree, and the COMMIT's error is the one returned.
    if (!s.ok()) exec(QStringLiteral("ROLLBACK"));
    inTransaction_ = false;
    return s;
}

Status Database::rollback()
{
    if (!inTransaction_) return Status::fail(err::InvalidProcedure, QStringLiteral("No transaction is open."));
    // Cleared whatever the ROLLBACK answers: after an error such as a full disk, SQLite may
    // already have rolled back by itself.
    inTransaction_ = false;
    return exec(QStringLiteral("ROLLBACK"));
}

// Transactions do not nest, so `work` must not call begin, commit or rollback on this object. When
// it fails, all its writes are undone and its own status is returned, not the rollback's.
Status Database::transaction(const std::function<Status()>& work)
{
    Status s = begin();
    if (!s.ok()) return s;
    s = work();
    if (!s.ok()) {
        rollback();
        return s;
    }
    return commit();
}

Result<QStringList> Database::tableNames()
{
    // In LIKE a bare underscore matches any character, so it is escaped. SQLite's own tables, such
    // as the sqlite_sequence made for counters, are left out, and views are listed with the
    // tables.
    auto q = query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name"));
    if (!q.ok()) return q.error();
    QStringList names;
    while (q->next()) names << q->value(0).toString();
    return names;
}

Result<bool> Database::tableExists(const QString& table)
{
    // Names are compared without case, as SQLite does itself: Pilots and PILOTS are one table.
    auto v = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ? "
                                   "COLLATE NOCASE"),
                    {table});
    if (!v.ok()) return v.error();
    return v->toInt() > 0;
}

Result<QStringList> Database::fieldNames(const QString& table)
{
    auto exists = tableExists(table);
    if (!exists.ok()) return exists.error();
    if (!*exists)
        return ErrorInfo{dberr::InputTableNotFound,
                         QStringLiteral("Cannot find the input table or query '%1'.").arg(table)};
    // In this form the table's name is a bound value and needs no quoting. cid keeps the order in
    // which the columns were defined.
    auto q = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    if (!q.ok()) return q.error();
    QStringList names;
    while (q->next()) names << q->value(0).toString();
    return names;
}

Result<bool> Database::fieldExists(const QString& table, const QString& field)
{
    auto names = fieldNames(table);
    if (!names.ok()) return names.error();
    return names->contains(field, Qt::CaseInsensitive);
}

Status Database::addField(const QString& table, const QString& field, FieldType type)
{
    if (type == FieldType::Counter || field.trimmed().isEmpty())
        return Status::fail(err::InvalidProcedure, QStringLiteral("Cannot append field '%1'.").arg(field));
    // A missing table also comes back as an error here, before ALTER TABLE is tried.
    auto exists = fieldExists(table, field);
    if (!exists.ok()) return exists.status();
    if (*exists)
        return Status::fail(err::FieldExists,
                            QStringLiteral("The field '%1' already exists in table '%2'.").arg(field, table));
    // No default is given, so the rows already in the table hold NULL in the new column.
    return exec(QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" ADD COLUMN ") + quoteName(field) +
                QLatin1Char(' ') + columnType(type));
}

}  // namespace vk
