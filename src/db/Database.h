#pragma once
// An open database file: one SQLite connection under a unique Qt connection
// name, opened in WAL mode with synchronous FULL, so that every committed
// statement survives a killed program or a power cut (the laps of a race are
// put on the disk from a thread of their own: LazyCommits). Statements written in
// the Jet dialect go through Execute (translated by JetSql); the program's own
// statements use exec/query with bound parameters and never concatenate text.
//
// All access runs on the thread that opened the file (the UI thread).
#include "ErrorInfo.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QSqlError;

namespace vk {

class DiskSync;

// Error numbers of the data layer that ErrorInfo.h does not list. Every
// failure of the layer carries one of these or one of vk::err.
namespace dberr {
constexpr int TableLocked = 3008;         // a table in use by another statement
constexpr int UpdateWithoutEdit = 3020;   // Update without AddNew or Edit
constexpr int TooFewParameters = 3061;    // a statement names an unknown field
constexpr int InputTableNotFound = 3078;  // no such table or query
constexpr int NotABookmark = 3159;        // bookmark of no record of this recordset
constexpr int ItemNotFound = 3265;        // no field of that name
}  // namespace dberr

// Field types, as a table definition's CreateField takes them.
enum class FieldType { Boolean, Byte, Integer, Long, Double, Date, Text, Counter };

// The SQLite column declaration of a field type ("LONG INTEGER", "SMALLINT",
// "TINYINT", "BOOLEAN", "DOUBLE", "DATETIME", "TEXT", "INTEGER PRIMARY KEY
// AUTOINCREMENT"); text columns compare without regard to case (NOCASE).
QString columnType(FieldType type);

// A name quoted for SQLite: "4port", "General".
QString quoteName(const QString& name);

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file for reading and writing (WAL, synchronous FULL,
    // a busy timeout). Never creates a file: a missing file fails with
    // err::FileNotFoundDb (3024) naming the full path, a file that is no
    // database with err::Corrupt (3049).
    static Result<std::shared_ptr<Database>> open(const QString& path);
    // The connection to `path` shared by every data control bound to it,
    // opened on first use and closed when the last holder lets it go.
    static Result<std::shared_ptr<Database>> shared(const QString& path);
    // Creates a new, empty database file in rollback-journal mode (templates
    // are copied as single files). Fails with err::FileExists (58) when
    // `path` exists.
    static Result<std::shared_ptr<Database>> create(const QString& path);
    // Whether a connection of this program holds `path` open.
    static bool isOpen(const QString& path);
    // Opens an existing file in rollback-journal mode, without a log beside
    // it: for a copy that this program alone writes before it takes another
    // file's place (see copyTo), whole once its commit is done.
    static Result<std::shared_ptr<Database>> openWithoutLog(const QString& path);

    // Every connection of this program to one file, closed for a moment so
    // that another file can be put in its place (renamed over it): their
    // disk threads end, their statements go, and the last close copies the
    // write-ahead log into the file and removes it. They open again, on the
    // file that then has the name, when this object goes (or at reopen());
    // recordsets keep their rows and prepare their statements anew.
    class ClosedFile {
    public:
        ~ClosedFile();
        ClosedFile(const ClosedFile&) = delete;
        ClosedFile& operator=(const ClosedFile&) = delete;
        // Opens the connections again; the first failure is returned (the
        // others are still tried).
        Status reopen();

    private:
        friend class Database;
        explicit ClosedFile(QString path) : path_(std::move(path)) {}
        QString path_;
        bool closed_ = true;
    };
    // Closes every connection to `path`. Fails, with every connection open
    // again and nothing changed, when one of them is in a transaction or the
    // log could not be wholly copied into the file (a disk without room, or
    // another program reading it).
    static Result<std::unique_ptr<ClosedFile>> closeAll(const QString& path);
    // Whether this connection is closed by a ClosedFile.
    bool closedForReplacement() const { return closed_; }
    // Counts the times the connection was opened again: statements prepared
    // on it before are gone and must be prepared anew.
    int generation() const { return generation_; }

    // A whole copy of the file at `target` (which must not exist), with
    // everything committed: the log is first copied into the file. The copy
    // is a file without a log (rollback-journal mode, see openWithoutLog),
    // flushed to the disk; a copy that fails (a full disk) is removed.
    Status copyTo(const QString& target);

    // Reads the file at `path` as it is, on a read-only connection (nothing
    // is written to it; where its folder takes no log files, the file alone
    // is read), and runs the database's own check: `full` its whole
    // integrity check, otherwise its quick check (every page of every table
    // and index is read and checked, but an index is not compared with its
    // table: far quicker on a large file). A missing file
    // fails with err::FileNotFoundDb (3024), a folder with
    // err::BadDatabaseName (3005), and a file that is no database or that
    // the check finds damaged with err::Corrupt (3049); each names the full
    // path. `tables`, when given, receives the names of the file's tables.
    static Status inspect(const QString& path, bool full, QStringList* tables = nullptr);
    // One read of inspect's: `alone` reads the main file without its log and
    // index files, and nothing is tried again the other way.
    static Status inspectOnce(const QString& path, bool alone, bool full, QStringList* tables = nullptr);

    QString path() const { return path_; }
    QString connectionName() const { return connectionName_; }
    QSqlDatabase connection() const;

    // Runs one statement written in the Jet dialect ("Delete * from manga",
    // "Update PilotsCursa SET enmanga = false", "INSERT INTO t IN 'file'
    // SELECT * FROM t IN 'file'" through ATTACH). RecordsAffected() tells the
    // rows it changed.
    Status Execute(const QString& jetSql);
    int RecordsAffected() const { return recordsAffected_; }

    // Runs a native SQLite statement with bound parameters ('?').
    Status exec(const QString& sql, const QVariantList& params = {});
    // Runs a native SQLite query with bound parameters; the query is
    // positioned before its first row.
    Result<QSqlQuery> query(const QString& sql, const QVariantList& params = {});
    // The first column of the first row (Null when there is none).
    Result<QVariant> scalar(const QString& sql, const QVariantList& params = {});
    // Row id of the last row inserted on this connection.
    qint64 lastInsertRowId();

    // Commits made while one of these lives do not wait for the disk on the
    // calling thread: they are in the log at once (a killed program keeps
    // them) and a thread of the file's own puts them on the disk right after
    // (see DiskSync). For the laps of a race, whose decoder must not stall
    // on the disk. Without effect inside a transaction, on a file without a
    // log, or once a flush of that thread has failed (commits then wait for
    // the disk again). Scopes may nest.
    class LazyCommits {
    public:
        explicit LazyCommits(Database& db);
        ~LazyCommits();
        LazyCommits(const LazyCommits&) = delete;
        LazyCommits& operator=(const LazyCommits&) = delete;

    private:
        Database& db_;
        bool on_ = false;
    };
    // Waits until every lazy commit made so far is on the disk; false when
    // `timeoutMs` passed first.
    bool waitSynced(int timeoutMs);
    // The thread of the lazy commits, once one was made (null before).
    const DiskSync* diskSync() const { return sync_.get(); }
    DiskSync* diskSync() { return sync_.get(); }

    // Whether the file takes writes on this connection: a write begun and
    // given up, nothing written. A connection opened while the file or its
    // folder could not be written keeps refusing writes after they can be:
    // when the file, its folder and its log files can be written now, it is
    // opened again first (recordsets keep their rows and prepare their
    // statements anew). A file that takes none fails with
    // err::ReadOnlyDb (readOnlyFile, naming it). Inside a transaction or a
    // LazyCommits scope nothing is tried.
    Status checkWritable();

    // Transactions. begin() inside a transaction fails (err::InvalidProcedure).
    Status begin();
    Status commit();
    Status rollback();
    bool inTransaction() const { return inTransaction_; }
    // Runs `work` in one transaction: committed when it returns ok, rolled
    // back otherwise (the work's error is returned).
    Status transaction(const std::function<Status()>& work);

    // Table definitions.
    Result<QStringList> tableNames();              // tables and saved queries (views)
    Result<bool> tableExists(const QString& table);
    Result<QStringList> fieldNames(const QString& table);  // in column order, as spelt in the file
    Result<bool> fieldExists(const QString& table, const QString& field);  // without regard to case
    // CreateField + Append: adds a field that is not required. A field of
    // that name already present fails with err::FieldExists (3191).
    Status addField(const QString& table, const QString& field, FieldType type);

    // Copies every row of `table` from the file `sourcePath` into the same
    // table of `targetPath` ("INSERT INTO t IN target SELECT * FROM t IN
    // source"); the paths are bound, never spliced into the statement.
    Status copyRows(const QString& table, const QString& sourcePath, const QString& targetPath);

    // For tests: a full disk under the file `path`. From now on every
    // statement that would change the file (INSERT, UPDATE, DELETE, REPLACE,
    // CREATE, ALTER, DROP), on any connection of this program, fails with
    // `fault` before it runs, as SQLite fails them when the disk has no room;
    // reads go on. std::nullopt gives the disk its room back.
    static void failWritesTo(const QString& path, std::optional<ErrorInfo> fault);
    // The fault of a full disk, as SQLite's own error maps it.
    static ErrorInfo diskFull(const QString& context = {});
    // The fault `sql` meets on this file's full disk, if a test made it full.
    std::optional<ErrorInfo> writeFault(const QString& sql) const;

    // A failure of SQLite as the error reporter's number: duplicate key 3022,
    // text too long 3017, missing key 3058, busy 3045, locked 3008, read-only
    // 3027, disk full 3026, I/O 3043, corrupt 3049, unknown field 3061,
    // unknown table 3078, syntax 3075, existing field 3191.
    static ErrorInfo mapError(const QSqlError& e, const QString& context = {});
    // The same for a failure on this connection: a file that takes no writes
    // is told as such, naming it (readOnlyFile), whatever the statement.
    ErrorInfo mapFailure(const QSqlError& e, const QString& context = {}) const;
    // A value as it is stored: true/false as -1/0, dates as ISO text
    // ("yyyy-MM-dd HH:mm:ss", a date alone as "yyyy-MM-dd").
    static QVariant toStorage(const QVariant& v);

private:
    Database(QString path, QString connectionName);
    static Result<std::shared_ptr<Database>> openConnection(const QString& path, bool durable);
    // The connection's settings, at its first opening and each reopening.
    Status configure(bool durable);
    void closeConnection();
    Status reopenConnection();
    Status bindAndExec(QSqlQuery& q, const QVariantList& params, const QString& context);
    // A write begun and given up.
    Status tryWrite();

    QString path_;
    QString connectionName_;
    QHash<QString, QSqlQuery> statements_;  // prepared statements of exec(), by text
    bool inTransaction_ = false;
    int recordsAffected_ = 0;
    bool logged_ = false;  // write-ahead log
    int lazyDepth_ = 0;
    bool checkpointsBack_ = false;  // automatic checkpoints on again after the disk thread failed
    bool closed_ = false;           // closed by a ClosedFile
    bool reopenPending_ = false;    // closed by checkWritable, whose reopening failed
    int generation_ = 0;
    std::unique_ptr<DiskSync> sync_;
};

}  // namespace vk
