/*
 * Keeps the rows of a table, view or SELECT in memory with a cursor over them, and writes changes
 * back to SQLite by rowid when the rows come from one table. Opening first turns the record source
 * into a SELECT, then load() runs it and fills the rows. An edit starts with AddNew or Edit,
 * collects converted values in a buffer, and reaches the database in Update; a cursor move drops
 * it. Searches let the database evaluate the condition and then look for the hits among the held
 * rows. Signals before and after a change of rows let a view follow along.
 */
#include "Recordset.h"

#include "JetSql.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>

namespace vk {

namespace {

// Bookmarks are unique in the whole program, so a clone's new records never
// share one with the original's.
qint64 nextSerial()
{
    static qint64 n = 0;
    return ++n;
}

// Picks the conversion in convertValue. Column keeps it as an int, and setField casts it back.
enum class Affinity { None, Int, Bool, Real, Date, Text };

// Expects the declared type in upper case. The tests are substring matches and the first hit wins,
// so their order matters: "TINYINT" gives Int, "DECIMAL(10,2)" gives Real, "DATETIME" gives Date
// and "VARCHAR(50)" gives Text. A type that matches nothing, or an empty one, gives None, and its
// values are stored unconverted.
Affinity affinityOf(const QString& declUpper)
{
    if (declUpper.isEmpty()) return Affinity::None;
    if (declUpper.contains(QLatin1String("BOOL"))) return Affinity::Bool;
    if (declUpper.contains(QLatin1String("INT"))) return Affinity::Int;
    if (declUpper.contains(QLatin1String("DOUB")) || declUpper.contains(QLatin1String("REAL")) ||
        declUpper.contains(QLatin1String("FLOA")) || declUpper.contains(QLatin1String("NUMERIC")) ||
        declUpper.contains(QLatin1String("DEC")))
        return Affinity::Real;
    if (declUpper.contains(QLatin1String("DATE")) || declUpper.contains(QLatin1String("TIME"))) return Affinity::Date;
    if (declUpper.contains(QLatin1String("TEXT")) || declUpper.contains(QLatin1String("CHAR")) ||
        declUpper.contains(QLatin1String("CLOB")))
        return Affinity::Text;
    return Affinity::None;
}

// Tries the formats in turn and returns the first that reads the whole trimmed text. With slashes
// the day comes first, so "3/4/2024" is 3 April. The result is an invalid QDateTime when no format
// fits, so callers must test isValid().
QDateTime parseDate(const QString& text)
{
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                    "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd", "d/M/yyyy H:mm:ss",
                                    "d/M/yyyy H:mm", "d/M/yyyy"};
    const QString t = text.trimmed();
    for (const char* f : formats) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

// Turns text in a date column into a QDateTime. Text that cannot be read as a date is passed on as
// it is, so the stored content still shows. Columns with no declared type, as in results that
// cannot be updated, keep their dates as text.
QVariant fromStorage(const QString& declUpper, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QVariant();
    if (affinityOf(declUpper) == Affinity::Date && v.typeId() == QMetaType::QString) {
        const QDateTime d = parseDate(v.toString());
        if (d.isValid()) return d;
    }
    return v;
}

// Writes to out only on success.
bool parseDecimal(const QString& text, double* out)
{
    QString t = text.trimmed();
    // A single comma with no point is taken as the decimal sign: "3,5" becomes 3.5, and "1,234"
    // becomes 1.234, not a thousand.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    // Text that reads as infinity or NaN is refused as well.
    if (ok && std::isfinite(d)) {
        *out = d;
        return true;
    }
    return false;
}

// Bool is not counted as a number here, so convertValue handles it separately.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// A value set by the program, in the form the column stores.
Result<QVariant> convertValue(Affinity affinity, const QVariant& v, const QString& field)
{
    // Null is accepted for any column type; a NOT NULL rule is left to the database to enforce.
    if (!v.isValid() || v.isNull()) return QVariant();
    const auto mismatch = [&] {
        return ErrorInfo{err::TypeMismatch,
                         QStringLiteral("Data type mismatch: '%1' does not fit field '%2'.").arg(v.toString(), field)};
    };
    const bool isText = v.typeId() == QMetaType::QString;
    switch (affinity) {
    case Affinity::Bool: {
        // True is stored as -1, and any other non-zero number is brought to -1 as well, so 0.5
        // also becomes -1.
        if (v.typeId() == QMetaType::Bool) return QVariant(qlonglong(v.toBool() ? -1 : 0));
        if (isText) {
            const QString t = v.toString().trimmed().toLower();
            // Blank text means null for Bool, Int, Real and Date columns. Only Text columns keep
            // an empty string as a value.
            if (t.isEmpty()) return QVariant();
            static const QStringList yes = {QStringLiteral("true"), QStringLiteral("verdadero"), QStringLiteral("yes"),
                                            QStringLiteral("sí"), QStringLiteral("si")};
            static const QStringList no = {QStringLiteral("false"), QStringLiteral("falso"), QStringLiteral("no")};
            if (yes.contains(t)) return QVariant(qlonglong(-1));
            if (no.contains(t)) return QVariant(qlonglong(0));
            double d = 0;
            if (parseDecimal(t, &d)) return QVariant(qlonglong(d != 0 ? -1 : 0));
            return mismatch();
        }
        if (isNumberType(v)) return QVariant(qlonglong(v.toDouble() != 0 ? -1 : 0));
        return mismatch();
    }
    case Affinity::Int: {
        if (v.typeId() == QMetaType::Bool) return QVariant(qlonglong(v.toBool() ? -1 : 0));
        // nearbyint follows the current rounding mode, by default half to even: 2.5 is stored as 2
        // and 3.5 as 4.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(qlonglong(std::nearbyint(v.toDouble())));
        if (isNumberType(v)) return QVariant(v.toLongLong());
        if (isText) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            bool ok = false;
            // Whole numbers are read as integers first, because a double would lose digits beyond
            // 2^53. Only text that fails here, such as "2,5", goes through parseDecimal and is
            // rounded, here to 2.
            const qlonglong n = t.toLongLong(&ok);
            if (ok) return QVariant(n);
            double d = 0;
            // The bound lies just under the largest 64-bit integer, about 9.22e18. Casting a
            // larger double to qlonglong would be undefined, so such text ends as a type mismatch.
            if (parseDecimal(t, &d) && std::fabs(d) < 9.2e18) return QVariant(qlonglong(std::nearbyint(d)));
        }
        return mismatch();
    }
    case Affinity::Real: {
        if (v.typeId() == QMetaType::Bool) return QVariant(double(v.toBool() ? -1 : 0));
        if (isNumberType(v)) return QVariant(v.toDouble());
        if (isText) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            double d = 0;
            if (parseDecimal(t, &d)) return QVariant(d);
        }
        return mismatch();
    }
    case Affinity::Date: {
        if (v.typeId() == QMetaType::QDateTime) return v;
        // A plain date gets the time at which that day starts, so date columns hold QDateTime
        // values throughout.
        if (v.typeId() == QMetaType::QDate) return QVariant(v.toDate().startOfDay());
        if (isText) {
            if (v.toString().trimmed().isEmpty()) return QVariant();
            const QDateTime d = parseDate(v.toString());
            if (d.isValid()) return QVariant(d);
        }
        return mismatch();
    }
    case Affinity::Text:
        // In Qt 6 a QVariant holding a null QString does not itself count as null, so the test at
        // the top misses it. An empty but non-null string stays text.
        if (v.typeId() == QMetaType::QString) return v.toString().isNull() ? QVariant() : v;
        if (v.typeId() == QMetaType::Bool) return QVariant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        return QVariant(Database::toStorage(v).toString());
    case Affinity::None: break;
    }
    return v;
}

// Builds a comparison key for a row that has no rowid. Each value is followed by a separator, so
// "a","bc" and "ab","c" differ, and null has its own mark to keep it apart from an empty string.
// Types are lost: the number 1 and the text "1" give the same key part.
QString rowKey(const QVector<QVariant>& values)
{
    QString k;
    for (const QVariant& v : values) {
        k += v.isNull() ? QStringLiteral("\x01") : v.toString();
        k += QChar(0x1f);
    }
    return k;
}

// Strips double quotes or square brackets from a name. Inside double quotes a doubled quote stands
// for one, so "a""b" yields a"b; bracketed text is taken literally. Other names come back
// unchanged.
QString unquoteName(const QString& token)
{
    if (token.size() >= 2 && token.startsWith(QLatin1Char('"')) && token.endsWith(QLatin1Char('"'))) {
        QString n = token.mid(1, token.size() - 2);
        n.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return n;
    }
    if (token.size() >= 2 && token.startsWith(QLatin1Char('[')) && token.endsWith(QLatin1Char(']')))
        return token.mid(1, token.size() - 2);
    return token;
}

// The text of a statement with its string literals blanked out.
QString withoutLiterals(const QString& sql)
{
    // Blanks characters in place, so length and positions stay the same. A doubled quote inside a
    // literal switches the flag off and on again, so 'it''s' is still treated as one literal. This
    // keeps a value such as 'Group' from looking like a keyword.
    QString out = sql;
    bool in = false;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('\'')) in = !in;
        else if (in) out[i] = QLatin1Char(' ');
    }
    return out;
}

}  // namespace

Recordset::Recordset(QObject* parent) : QObject(parent) {}

Recordset::~Recordset() = default;

// Hands out the recordset only if opening succeeded; otherwise it is destroyed here and the caller
// gets the error.
Result<std::unique_ptr<Recordset>> Recordset::open(std::shared_ptr<Database> db, const QString& recordSource,
                                                   QObject* parent)
{
    auto rs = std::make_unique<Recordset>(parent);
    Status s = rs->open(std::move(db), recordSource);
    if (!s.ok()) return s.error();
    return rs;
}

// Forgets all that was derived from the source, but leaves db_, source_ and params_ to the
// callers. The prepared statements go first, and callers run this before they release or replace
// db_, so that no query outlives its connection.
void Recordset::clearState()
{
    statements_.clear();
    selectSql_.clear();
    columnsSql_.clear();
    table_.clear();
    columns_.clear();
    fields_.clear();
    index_.clear();
    exactIndex_.clear();
    insertSql_.clear();
    tableColumns_.clear();
    tableTypes_.clear();
    primaryKey_.clear();
    tableDefaults_.clear();
    literalDefaults_ = false;
    rowidColumn_.clear();
    clearRows();
}

// Position 0 with no rows counts as both BOF and EOF, and becomes the first row once load() adds
// some.
void Recordset::clearRows()
{
    rows_.clear();
    pos_ = 0;
    deletedCurrent_ = false;
    noMatch_ = false;
    editMode_ = EditMode::None;
    buffer_.clear();
    dirty_.clear();
    extraBuffer_.clear();
    lastModified_ = QVariant();
}

// aboutToReset goes out while the old rows are still there, and rowsReset once they are gone, so
// listeners can bracket the change.
void Recordset::close()
{
    Q_EMIT aboutToReset();
    clearState();
    db_.reset();
    source_.clear();
    params_.clear();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(-1);
}

Status Recordset::open(std::shared_ptr<Database> db, const QString& recordSource)
{
    return open(std::move(db), recordSource, QVariantList());
}

Status Recordset::open(std::shared_ptr<Database> db, const QString& recordSource, const QVariantList& params)
{
    Q_EMIT aboutToReset();
    clearState();
    db_ = std::move(db);
    source_ = recordSource;
    params_ = params;
    Status s = db_ ? resolveSource()
                   : Status::fail(err::DatabaseNotFound, QStringLiteral("No database is open for this recordset."));
    // When the source cannot be resolved the database is let go, and a later Requery reports a
    // closed recordset. If only load() fails, db_ and the SELECT are kept and Requery can try
    // again.
    if (!s.ok()) {
        clearState();
        db_.reset();
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(-1);
        return s;
    }
    // aboutToReset was already sent above, so load() must not send it a second time.
    return load(false);
}

// Sets selectSql_, and for a source that can be written also table_, columnsSql_ and the table
// description. In that case the SELECT starts with the vk_rowid column; for a view or a complex
// query table_ stays empty and no such column is added. A query that is too complex to update is
// not an error.
Status Recordset::resolveSource()
{
    const QString src = source_.trimmed();
    if (src.isEmpty()) return Status::fail(dberr::InputTableNotFound, QStringLiteral("The record source is empty."));

    // Matches a source that is one name and nothing more: Orders, [Order Lines] or "Order Lines".
    // Text with spaces outside quotes or brackets, as in a SELECT, falls through to the query
    // branch.
    static const QRegularExpression bareName(QStringLiteral(R"re(^(\[[^\]]+\]|"(?:[^"]|"")+"|[^\s\[\]"'(),;*=<>]+)$)re"));
    if (bareName.match(src).hasMatch()) {
        const QString name = unquoteName(src);
        auto q = db_->query(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                           "AND name = ? COLLATE NOCASE"),
                            {name});
        if (!q.ok()) return q.status();
        if (!q->next())
            return Status::fail(dberr::InputTableNotFound,
                                QStringLiteral("Cannot find the input table or query '%1'.").arg(name));
        // The lookup ignores case, so the spelling from the schema is used from here on.
        const QString actual = q->value(0).toString();
        const bool isTable = q->value(1).toString() == QLatin1String("table");
        q->finish();
        if (!isTable) {
            selectSql_ = QStringLiteral("SELECT * FROM ") + quoteName(actual);
            return {};
        }
        table_ = actual;
        Status s = describeTable();
        if (!s.ok()) return s;
        columnsSql_ = QStringLiteral("*");
        selectSql_ = QStringLiteral("SELECT rowid AS vk_rowid, * FROM ") + quoteName(table_);
        // The order is fixed by the primary key, or by rowid without one, so the rows come in a
        // defined order after each load.
        if (!primaryKey_.isEmpty()) {
            QStringList keys;
            for (const QString& k : primaryKey_) keys << quoteName(k);
            selectSql_ += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
        } else {
            selectSql_ += QStringLiteral(" ORDER BY rowid");
        }
        return {};
    }

    const QString sql = JetSql::translate(src).sql;
    selectSql_ = sql;
    // A SELECT of plain columns of one table, with WHERE / ORDER BY, can be updated.
    static const QString item = QStringLiteral(R"re((?:"(?:[^"]|"")+"|[^\s,()"'*.;]+))re");
    // Splits the statement into columns, table and the rest. "SELECT a, b FROM T WHERE a = 1"
    // gives "a, b", "T" and " WHERE a = 1". A join, a second table or an alias after the table
    // name prevents the match, and the result stays read-only.
    static const QRegularExpression simple(
        QStringLiteral(R"re(^\s*SELECT\s+(.+?)\s+FROM\s+(%1)((?:\s+(?:WHERE|ORDER\s+BY)\b.*)?)\s*;?\s*$)re").arg(item),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Accepts a list of names or *, each with an optional qualifier. Parentheses and inner spaces
    // do not fit, so Count(*), "a AS b" and DISTINCT make the query read-only.
    static const QRegularExpression columnList(
        QStringLiteral(R"re(^\s*(?:(%1)\.)?(?:%1|\*)(?:\s*,\s*(?:(%1)\.)?(?:%1|\*))*\s*$)re").arg(item));
    static const QRegularExpression qualifier(QStringLiteral(R"re((%1)\.)re").arg(item));
    static const QRegularExpression notSimple(QStringLiteral(R"re(\b(JOIN|GROUP|UNION|HAVING|INTERSECT|EXCEPT)\b)re"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = simple.match(sql);
    if (!m.hasMatch()) return {};
    const QString cols = m.captured(1);
    const QString tableToken = m.captured(2);
    const QString rest = m.captured(3);
    // The rest is searched for grouping and set operators because rows built by them do not stand
    // for a single table row.
    if (!columnList.match(cols).hasMatch() || notSimple.match(withoutLiterals(rest)).hasMatch()) return {};
    const QString name = unquoteName(tableToken);
    // A qualifier must name the table itself. The comparison ignores case.
    auto it = qualifier.globalMatch(withoutLiterals(cols));
    while (it.hasNext()) {
        if (unquoteName(it.next().captured(1)).compare(name, Qt::CaseInsensitive) != 0) return {};
    }
    auto t = db_->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                         {name});
    if (!t.ok()) return t.status();
    if (t->isNull()) return {};  // a saved query, or an unknown table (the query reports it)
    table_ = t->toString();
    Status s = describeTable();
    if (!s.ok()) return s;
    // Kept without the rowid, so that readRow can fetch a single row with the same columns in the
    // same order.
    columnsSql_ = cols.trimmed();
    selectSql_ = QStringLiteral("SELECT ") + quoteName(table_) + QStringLiteral(".rowid AS vk_rowid, ") + columnsSql_ +
                 QStringLiteral(" FROM ") + tableToken + rest;
    return {};
}

// Reads column names, types, key and defaults of table_. The name and type maps are only added to,
// so Requery empties them before calling again.
Status Recordset::describeTable()
{
    auto q = db_->query(QStringLiteral("SELECT name, type, pk, dflt_value FROM pragma_table_info(?) ORDER BY cid"), {table_});
    if (!q.ok()) return q.status();
    QMap<int, QString> keys;
    tableDefaults_.clear();
    literalDefaults_ = true;
    rowidColumn_.clear();
    static const QRegularExpression number(QStringLiteral(R"re(^[-+]?\d+(\.\d+)?$)re"));
    while (q->next()) {
        const QString name = q->value(0).toString();
        const QString type = q->value(1).toString().toUpper();
        tableColumns_.insert(name.toLower(), name);
        tableTypes_.insert(name.toLower(), type);
        // pk is the 1-based place of a column in the primary key, or 0 outside it. The map sorts
        // by that place, so primaryKey_ follows the order of the key, not that of the columns.
        if (q->value(2).toInt() > 0) keys.insert(q->value(2).toInt(), name);
        // In SQLite a sole key column declared exactly INTEGER is another name for the rowid, so
        // its value is known right after an insert. With a key of several columns this does not
        // hold, and the name is cleared again below.
        if (q->value(2).toInt() == 1 && type == QLatin1String("INTEGER")) rowidColumn_ = name;
        const QVariant d = q->value(3);
        if (d.isNull()) continue;
        const QString text = d.toString().trimmed();
        QVariant literal;
        // The empty branch leaves literal invalid, which convertValue turns into null.
        if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        } else if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
            literal = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (number.match(text).hasMatch()) {
            literal = text;
        } else {
            literalDefaults_ = false;  // an expression: read the row back instead
            continue;
        }
        auto v = convertValue(affinityOf(type), literal, name);
        // A default that does not fit its column type also forces the row to be read back after an
        // insert.
        if (!v.ok()) literalDefaults_ = false;
        else tableDefaults_.insert(name.toLower(), *v);
    }
    q->finish();
    primaryKey_ = keys.values();
    if (keys.size() > 1) rowidColumn_.clear();
    return {};
}

// Runs selectSql_ and rebuilds columns and rows from it. Callers must have set db_ and resolved
// the source. The cursor ends on the first row, if there is one.
Status Recordset::load(bool announce)
{
    if (announce) Q_EMIT aboutToReset();
    statements_.clear();
    columns_.clear();
    fields_.clear();
    index_.clear();
    exactIndex_.clear();
    // The keys of these texts hold one digit per column, so they mean nothing once the columns
    // change.
    insertSql_.clear();
    clearRows();

    auto q = db_->query(selectSql_, params_);
    // rowsReset is sent on failure too, because listeners have already been told that a reset is
    // coming. The recordset is then empty.
    if (!q.ok()) {
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(-1);
        return q.status();
    }
    const QSqlRecord rec = q->record();
    // In an updatable result column 0 is vk_rowid. It is stored in Row::rowid and hidden from the
    // fields, so every later read is shifted by one.
    const int first = updatable() ? 1 : 0;
    for (int i = first; i < rec.count(); ++i) {
        Column c;
        c.name = rec.fieldName(i);
        if (updatable()) {
            // A column that matches no table column keeps an empty tableColumn, and setField
            // refuses to write it.
            c.tableColumn = tableColumns_.value(c.name.toLower());
            c.declType = tableTypes_.value(c.name.toLower());
            c.affinity = int(affinityOf(c.declType));
        }
        // If two names differ only in case, the lower-case index keeps the later one; the exact
        // index still tells them apart.
        index_.insert(c.name.toLower(), int(columns_.size()));
        exactIndex_.insert(c.name, int(columns_.size()));
        fields_ << c.name;
        columns_.push_back(c);
    }
    while (q->next()) {
        Row r;
        // Reloading gives every row a new serial, so bookmarks taken before a Requery are no
        // longer valid.
        r.serial = nextSerial();
        if (first) r.rowid = q->value(0).toLongLong();
        r.values.reserve(columns_.size());
        for (int i = 0; i < columns_.size(); ++i) r.values.push_back(fromStorage(columns_[i].declType, q->value(i + first)));
        rows_.push_back(std::move(r));
    }
    q->finish();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(AbsolutePosition());
    return {};
}

// Runs the same SELECT with the same parameters again, and drops any edit in progress. The source
// text itself is not resolved anew.
Status Recordset::Requery()
{
    if (!db_) return Status::fail(err::NoCurrentRecord, QStringLiteral("The recordset is closed."));
    // The table may have gained fields since it was read.
    if (updatable()) {
        tableColumns_.clear();
        tableTypes_.clear();
        primaryKey_.clear();
        Status s = describeTable();
        if (!s.ok()) return s;
    }
    return load();
}

// Returns a statement from the cache, keyed by its SQL text, and prepares it on first use. The
// pointer leads into statements_, so use it before that map changes, and call finish() once done
// with the result.
Result<QSqlQuery*> Recordset::prepared(const QString& sql)
{
    if (auto f = db_->writeFault(sql)) return *f;
    // Statements prepared before the connection was opened again are gone.
    if (statementsGeneration_ != db_->generation()) {
        statements_.clear();
        statementsGeneration_ = db_->generation();
    }
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QSqlQuery q(db_->connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql)) return db_->mapFailure(q.lastError(), sql);
        it = statements_.insert(sql, q);
    }
    return &it.value();
}

namespace {
// Binds by position from 0, so the values must follow the order of the question marks. On failure
// the error is read before finish() resets the statement; after success the caller must call
// finish().
Status runPrepared(const Database& db, QSqlQuery& q, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, Database::toStorage(params[i]));
    if (!q.exec()) {
        const ErrorInfo e = db.mapFailure(q.lastError(), q.lastQuery());
        q.finish();
        return e;
    }
    return {};
}
}  // namespace

// Fetches one row as the database holds it now. The serial is not set here: Update gives a new row
// one and keeps that of an edited row.
Result<Recordset::Row> Recordset::readRow(qint64 rowid)
{
    auto q = prepared(QStringLiteral("SELECT rowid AS vk_rowid, ") + columnsSql_ + QStringLiteral(" FROM ") +
                      quoteName(table_) + QStringLiteral(" WHERE rowid = ?"));
    if (!q.ok()) return q.error();
    QSqlQuery& query = **q;
    Status s = runPrepared(*db_, query, {rowid});
    if (!s.ok()) return s.error();
    Row r;
    if (!query.next()) {
        query.finish();
        return ErrorInfo{err::RecordLocked, QStringLiteral("The record was deleted by another user.")};
    }
    r.rowid = rowid;
    // The SELECT above puts the rowid first, hence i + 1.
    for (int i = 0; i < columns_.size(); ++i) r.values.push_back(fromStorage(columns_[i].declType, query.value(i + 1)));
    query.finish();
    return r;
}

// Works out a new row without a query: a value that was set wins, then the rowid for the column
// that stands for it, then the declared default, else null. For Id INTEGER PRIMARY KEY and Qty
// INTEGER DEFAULT 5 with nothing set and rowid 12, the row is 12, 5.
Recordset::Row Recordset::insertedRow(qint64 rowid) const
{
    Row r;
    r.rowid = rowid;
    r.values.reserve(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        const QString key = c.tableColumn.toLower();
        if (dirty_.value(i)) r.values.push_back(buffer_[i]);
        else if (extraBuffer_.contains(key)) r.values.push_back(extraBuffer_.value(key));
        else if (!rowidColumn_.isEmpty() && c.tableColumn == rowidColumn_) r.values.push_back(QVariant(rowid));
        else r.values.push_back(tableDefaults_.value(key));
    }
    return r;
}

// pos_ runs from -1, before the first row, to rows_.size(), past the last.
bool Recordset::bof() const { return rows_.isEmpty() || pos_ < 0; }
bool Recordset::eof() const { return rows_.isEmpty() || pos_ >= rows_.size(); }
// After a Delete pos_ already points at the following row, but that row does not count as current
// until the cursor moves.
bool Recordset::hasCurrent() const { return !deletedCurrent_ && pos_ >= 0 && pos_ < rows_.size(); }
int Recordset::AbsolutePosition() const { return hasCurrent() ? pos_ : -1; }

void Recordset::cancelEdit()
{
    editMode_ = EditMode::None;
    buffer_.clear();
    dirty_.clear();
    extraBuffer_.clear();
}

// Does no range check; callers pass -1 to rows_.size(). Unsaved edits are dropped without an
// error, and the signal is sent even if the position is unchanged, with -1 when it lies outside
// the rows.
void Recordset::moveTo(int pos)
{
    cancelEdit();
    deletedCurrent_ = false;
    pos_ = pos;
    Q_EMIT currentChanged(AbsolutePosition());
}

static ErrorInfo noCurrentRecord() { return ErrorInfo{err::NoCurrentRecord, QStringLiteral("No current record.")}; }

Status Recordset::setAbsolutePosition(int row)
{
    // A bad row number changes nothing, so an edit in progress survives it.
    if (row < 0 || row >= rows_.size()) return noCurrentRecord();
    moveTo(row);
    return {};
}

Status Recordset::MoveFirst()
{
    if (rows_.isEmpty()) return noCurrentRecord();
    moveTo(0);
    return {};
}

Status Recordset::MoveLast()
{
    if (rows_.isEmpty()) return noCurrentRecord();
    moveTo(int(rows_.size()) - 1);
    return {};
}

// Stepping off the last row is allowed and leads to EOF; only a further call fails. With 3 rows,
// position 2 goes to 3, and the next call reports no current record.
Status Recordset::MoveNext()
{
    if (deletedCurrent_) {
        moveTo(pos_);  // the record after the deleted one now sits at its place
        return {};
    }
    if (eof()) return noCurrentRecord();
    moveTo(pos_ + 1);
    return {};
}

// Mirrors MoveNext: from row 0 it goes to -1, which is BOF, and from EOF back to the last row.
Status Recordset::MovePrevious()
{
    if (deletedCurrent_) {
        moveTo(pos_ - 1);
        return {};
    }
    if (bof()) return noCurrentRecord();
    moveTo(pos_ - 1);
    return {};
}

// An exact match wins over one that ignores case. Returns -1 for an unknown name.
int Recordset::fieldIndex(const QString& name) const
{
    const auto exact = exactIndex_.constFind(name);
    if (exact != exactIndex_.constEnd()) return exact.value();
    return index_.value(name.toLower(), -1);
}

// During an edit this reads the buffer, so values set but not yet saved are seen. After AddNew the
// fields not set read as null, since defaults only appear with Update. A table column outside the
// SELECT can be read only once it has been set in the same edit.
Result<QVariant> Recordset::field(const QString& name) const
{
    const int c = fieldIndex(name);
    if (c < 0) {
        if (editMode_ != EditMode::None && extraBuffer_.contains(name.toLower())) return extraBuffer_.value(name.toLower());
        return ErrorInfo{dberr::ItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(name)};
    }
    if (editMode_ != EditMode::None) return buffer_.value(c);
    if (!hasCurrent()) return noCurrentRecord();
    return rows_[pos_].values.value(c);
}

// An unknown field or a missing current record also yields null here; call field() to tell these
// cases apart.
QVariant Recordset::value(const QString& name) const
{
    auto v = field(name);
    return v.ok() ? *v : QVariant();
}

// Converts the value and places it in the buffer; nothing is written before Update. A value that
// does not fit leaves the buffer as it was.
Status Recordset::setField(const QString& name, const QVariant& value)
{
    if (editMode_ == EditMode::None)
        return Status::fail(dberr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const int c = fieldIndex(name);
    if (c < 0) {
        // The table may have columns that the SELECT leaves out. They can still be written, and
        // wait in extraBuffer_ under their lower-case name.
        const QString tableColumn = tableColumns_.value(name.toLower());
        if (tableColumn.isEmpty())
            return Status::fail(dberr::ItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(name));
        auto v = convertValue(affinityOf(tableTypes_.value(name.toLower())), value, tableColumn);
        if (!v.ok()) return v.status();
        extraBuffer_.insert(name.toLower(), *v);
        return {};
    }
    if (columns_[c].tableColumn.isEmpty())
        return Status::fail(err::ReadOnlyDb, QStringLiteral("Field '%1' cannot be updated.").arg(name));
    auto v = convertValue(Affinity(columns_[c].affinity), value, columns_[c].name);
    if (!v.ok()) return v.status();
    buffer_[c] = *v;
    // Marks the field even if the value is the same as before, so Update will write it.
    dirty_[c] = true;
    return {};
}

// Leaves the cursor where it is and needs no current record.
Status Recordset::AddNew()
{
    if (!updatable())
        return Status::fail(err::ReadOnlyDb, QStringLiteral("Cannot update. Database or object is read-only."));
    cancelEdit();
    editMode_ = EditMode::AddNew;
    buffer_ = QVector<QVariant>(columns_.size());
    dirty_ = QVector<bool>(columns_.size(), false);
    return {};
}

Status Recordset::Edit()
{
    if (!updatable())
        return Status::fail(err::ReadOnlyDb, QStringLiteral("Cannot update. Database or object is read-only."));
    if (!hasCurrent()) return noCurrentRecord();
    cancelEdit();
    editMode_ = EditMode::Edit;
    // Works on a copy of the held row, not on a fresh read. Since Update writes only the marked
    // fields, changes made elsewhere to other fields are not overwritten.
    buffer_ = rows_[pos_].values;
    dirty_ = QVector<bool>(columns_.size(), false);
    return {};
}

void Recordset::CancelUpdate() { cancelEdit(); }

// Writes the marked fields as one INSERT or UPDATE, then brings the held row in line. If the
// statement fails, the edit stays open with its values, so the caller can correct them and try
// again or call CancelUpdate.
Status Recordset::Update()
{
    if (editMode_ == EditMode::None)
        return Status::fail(dberr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList names;
    QVariantList values;
    // The set of fields written, as the key of the cached INSERT text.
    QByteArray key(columns_.size(), '0');
    // With three columns of which the first and third are set, the key is "101"; an extra field
    // note makes it "101|note". Values are gathered in the same order, which columnNames must
    // follow so that each one meets its own question mark.
    for (int i = 0; i < columns_.size(); ++i) {
        if (!dirty_[i]) continue;
        key[i] = '1';
        values << buffer_[i];
    }
    for (auto it = extraBuffer_.cbegin(); it != extraBuffer_.cend(); ++it) {
        key += '|' + it.key().toUtf8();
        values << it.value();
    }
    const auto columnNames = [&] {
        QStringList n;
        for (int i = 0; i < columns_.size(); ++i)
            if (dirty_[i]) n << quoteName(columns_[i].tableColumn);
        for (auto it = extraBuffer_.cbegin(); it != extraBuffer_.cend(); ++it) n << quoteName(tableColumns_.value(it.key()));
        return n;
    };

    if (editMode_ == EditMode::AddNew) {
        auto cached = insertSql_.constFind(key);
        if (cached == insertSql_.constEnd()) {
            names = columnNames();
            QString sql = QStringLiteral("INSERT INTO ") + quoteName(table_);
            // An INSERT with an empty column list is not valid SQL, so a record with nothing set
            // uses this form.
            if (names.isEmpty()) {
                sql += QStringLiteral(" DEFAULT VALUES");
            } else {
                QStringList marks;
                for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
                sql += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                       marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            cached = insertSql_.insert(key, sql);
        }
        auto q = prepared(cached.value());
        if (!q.ok()) return q.status();
        Status s = runPrepared(*db_, **q, values);
        if (!s.ok()) return s;
        // The id must be read before finish() resets the statement.
        const qint64 rowid = (*q)->lastInsertId().toLongLong();
        (*q)->finish();
        // The stored row is known without reading it back when every default
        // is a plain value (values were converted to the column types above).
        Result<Row> row = literalDefaults_ ? Result<Row>(insertedRow(rowid)) : readRow(rowid);
        // The record is in the table by now, so the edit ends even if reading it back failed;
        // otherwise a second Update would insert it twice.
        cancelEdit();
        if (!row.ok()) return row.status();
        row->serial = nextSerial();
        // New rows go to the end, whatever the ORDER BY says, until the next Requery. The cursor
        // does not move to them; lastModified_ holds the bookmark for that.
        const int at = int(rows_.size());
        Q_EMIT rowAboutToBeInserted(at);
        rows_.push_back(std::move(*row));
        // With 3 rows and the cursor at EOF, pos_ is 3, which would become the new row; it is
        // moved to 4.
        if (pos_ >= at) pos_ = at + 1;  // EOF stays EOF
        lastModified_ = QVariant(row->serial);
        Q_EMIT rowInserted(at);
        return {};
    }

    if (!hasCurrent()) return noCurrentRecord();
    // The reference stays valid because rows_ is not resized on this path.
    Row& current = rows_[pos_];
    names = columnNames();
    if (!names.isEmpty()) {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = ?");
        const QString sql = QStringLiteral("UPDATE ") + quoteName(table_) + QStringLiteral(" SET ") +
                            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
        auto q = prepared(sql);
        if (!q.ok()) return q.status();
        // The rowid belongs to the last question mark, so it is added after the field values.
        values << current.rowid;
        Status s = runPrepared(*db_, **q, values);
        if (!s.ok()) return s;
        const int affected = (*q)->numRowsAffected();
        (*q)->finish();
        // No row with that rowid exists any more. The edit stays open in this case.
        if (affected == 0)
            return Status::fail(err::RecordLocked, QStringLiteral("The record was deleted by another user."));
    }
    cancelEdit();
    // Reading the row back picks up the work of triggers and changes by others. With no field
    // marked, Update does only this refresh. The serial is kept, so bookmarks to the row stay
    // valid.
    auto row = readRow(current.rowid);
    if (!row.ok()) return row.status();
    current.values = row->values;
    lastModified_ = QVariant(current.serial);
    Q_EMIT rowChanged(pos_);
    return {};
}

// The number of rows deleted is not checked, so a record already gone from the table is simply
// dropped from memory.
Status Recordset::Delete()
{
    if (!updatable())
        return Status::fail(err::ReadOnlyDb, QStringLiteral("Cannot update. Database or object is read-only."));
    if (!hasCurrent()) return noCurrentRecord();
    cancelEdit();
    auto q = prepared(QStringLiteral("DELETE FROM ") + quoteName(table_) + QStringLiteral(" WHERE rowid = ?"));
    if (!q.ok()) return q.status();
    Status s = runPrepared(*db_, **q, {rows_[pos_].rowid});
    (*q)->finish();
    if (!s.ok()) return s;
    const int at = pos_;
    Q_EMIT rowAboutToBeRemoved(at);
    rows_.remove(at);
    // pos_ is left alone and now points at the row that followed, or past the end. MoveNext,
    // MovePrevious and nextStart depend on this flag to neither skip nor repeat a row.
    deletedCurrent_ = true;
    Q_EMIT rowRemoved(at);
    Q_EMIT currentChanged(-1);
    return {};
}

// Returns a test for row numbers in rows_, or no value if the query finds nothing. The test reads
// rows_ through this, so use it before the rows change. The database judges the condition on its
// present content, which may differ from the held values.
Result<std::optional<Recordset::RowTest>> Recordset::matches(const QString& condition, const QVariantList& params)
{
    if (!db_) return noCurrentRecord();
    // The query covers the whole table, not just the rows of the SELECT, so it may return ids that
    // are not held; find() then walks the rows without a hit.
    if (updatable()) {
        auto q = db_->query(QStringLiteral("SELECT rowid FROM ") + quoteName(table_) + QStringLiteral(" WHERE (") +
                                condition + QLatin1Char(')'),
                            params);
        if (!q.ok()) return q.error();
        QSet<qint64> ids;
        while (q->next()) ids.insert(q->value(0).toLongLong());
        q->finish();
        if (ids.isEmpty()) return std::optional<RowTest>{};
        return std::optional<RowTest>{[this, ids](int i) { return ids.contains(rows_[i].rowid); }};
    }
    // Without a rowid, the condition is put around the original query and rows are compared by
    // content, so identical rows all match. The parameters of the inner query come first because
    // its question marks do.
    auto q = db_->query(QStringLiteral("SELECT * FROM (") + selectSql_ + QStringLiteral(") WHERE (") + condition +
                            QLatin1Char(')'),
                        params_ + params);
    if (!q.ok()) return q.error();
    QSet<QString> keys;
    while (q->next()) {
        QVector<QVariant> vals;
        for (int i = 0; i < columns_.size(); ++i) vals.push_back(fromStorage(columns_[i].declType, q->value(i)));
        keys.insert(rowKey(vals));
    }
    q->finish();
    if (keys.isEmpty()) return std::optional<RowTest>{};
    return std::optional<RowTest>{[this, keys](int i) { return keys.contains(rowKey(rows_[i].values)); }};
}

// Tests rows from start onwards, with step 1 or -1, and moves to the first hit. When nothing
// matches or the query fails, the cursor and any open edit are left alone.
Result<bool> Recordset::find(const QString& condition, const QVariantList& params, int start, int step)
{
    // Set before the query runs, so it also holds when the query fails.
    noMatch_ = true;
    // A condition the query finds no row for reads none of the rows held: a
    // new code looked up before each row of an import costs the same however
    // many rows the recordset holds.
    auto hit = matches(condition, params);
    if (!hit.ok()) return hit.error();
    if (!hit->has_value()) return false;
    const RowTest& holds = **hit;
    for (int i = start; i >= 0 && i < rows_.size(); i += step) {
        if (holds(i)) {
            noMatch_ = false;
            moveTo(i);
            return true;
        }
    }
    return false;
}

// After a Delete the following row already sits at pos_, so the search must include it; from BOF
// it starts at row 0.
int Recordset::nextStart() const
{
    if (deletedCurrent_) return pos_;
    if (pos_ < 0) return 0;
    return pos_ + 1;
}

Result<bool> Recordset::FindFirst(const QString& jetCriteria)
{
    return find(JetSql::translateExpression(jetCriteria), {}, 0, 1);
}

Result<bool> Recordset::FindNext(const QString& jetCriteria)
{
    return find(JetSql::translateExpression(jetCriteria), {}, nextStart(), 1);
}

Result<bool> Recordset::FindLast(const QString& jetCriteria)
{
    return find(JetSql::translateExpression(jetCriteria), {}, int(rows_.size()) - 1, -1);
}

Result<bool> Recordset::FindPrevious(const QString& jetCriteria)
{
    // The search starts one row before the cursor: with 5 rows at EOF it begins at row 4. From BOF
    // the start is -2, so the loop does not run.
    return find(JetSql::translateExpression(jetCriteria), {}, std::min(pos_, int(rows_.size())) - 1, -1);
}

// Takes a condition already in SQL, with question marks for params, and passes it on without the
// translation that the one-argument form applies.
Result<bool> Recordset::FindFirst(const QString& sqlCondition, const QVariantList& params)
{
    return find(sqlCondition, params, 0, 1);
}

Result<bool> Recordset::FindNext(const QString& sqlCondition, const QVariantList& params)
{
    return find(sqlCondition, params, nextStart(), 1);
}

// Prefers the table's own column name, since the condition of an updatable recordset runs against
// the table. This also allows a search on a table column that the SELECT leaves out.
Result<bool> Recordset::findFirstEqual(const QString& field, const QVariant& value)
{
    const int c = fieldIndex(field);
    const QString column = c >= 0 && !columns_[c].tableColumn.isEmpty() ? columns_[c].tableColumn
                           : c >= 0                                     ? columns_[c].name
                                                                        : tableColumns_.value(field.toLower());
    if (column.isEmpty())
        return ErrorInfo{dberr::ItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(field)};
    // In SQL "= NULL" is not true for any row, so null needs its own condition.
    if (!value.isValid() || value.isNull()) return find(quoteName(column) + QStringLiteral(" IS NULL"), {}, 0, 1);
    return find(quoteName(column) + QStringLiteral(" = ?"), {value}, 0, 1);
}

// Scans the held rows without a query, ignoring case. Null counts as empty text, so an empty
// prefix matches the first row.
bool Recordset::findFirstStartingWith(const QString& field, const QString& prefix)
{
    noMatch_ = true;
    const int c = fieldIndex(field);
    if (c < 0) return false;
    for (int i = 0; i < rows_.size(); ++i) {
        const QVariant& v = rows_[i].values[c];
        const QString text = v.isNull() ? QString() : v.toString();
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            noMatch_ = false;
            moveTo(i);
            return true;
        }
    }
    return false;
}

int Recordset::rowOfSerial(qint64 serial) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].serial == serial) return i;
    return -1;
}

Result<QVariant> Recordset::Bookmark() const
{
    if (!hasCurrent()) return noCurrentRecord();
    return QVariant(rows_[pos_].serial);
}

// Fails for null, for a value that is not an integer and for the serial of a row no longer held;
// the cursor then stays where it is.
Status Recordset::setBookmark(const QVariant& bookmark)
{
    bool ok = false;
    const qint64 serial = bookmark.toLongLong(&ok);
    const int row = ok && !bookmark.isNull() ? rowOfSerial(serial) : -1;
    if (row < 0) return Status::fail(dberr::NotABookmark, QStringLiteral("Not a valid bookmark."));
    moveTo(row);
    return {};
}

// Copies the held rows instead of running the query again. The database object is shared, but
// cursor, edit and later changes to the rows are separate; prepared statements are not copied and
// are made again on demand.
std::unique_ptr<Recordset> Recordset::Clone(QObject* parent) const
{
    auto c = std::make_unique<Recordset>(parent);
    c->db_ = db_;
    c->source_ = source_;
    c->params_ = params_;
    c->selectSql_ = selectSql_;
    c->columnsSql_ = columnsSql_;
    c->table_ = table_;
    c->columns_ = columns_;
    c->fields_ = fields_;
    c->index_ = index_;
    c->exactIndex_ = exactIndex_;
    c->tableColumns_ = tableColumns_;
    c->tableTypes_ = tableTypes_;
    c->primaryKey_ = primaryKey_;
    c->tableDefaults_ = tableDefaults_;
    c->literalDefaults_ = literalDefaults_;
    c->rowidColumn_ = rowidColumn_;
    // The serials are copied along, so a bookmark from one recordset also finds its row in the
    // other.
    c->rows_ = rows_;
    c->pos_ = 0;
    return c;
}

// Reads the stored row, not the edit buffer, and gives null outside the range.
QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size()) return QVariant();
    return rows_[row].values[column];
}

// Saves one cell as a full edit: move, Edit, setField, Update, stopping at the first failure. The
// cursor moves to that row and an edit already in progress is lost.
Status Recordset::setValueAt(int row, int column, const QVariant& value)
{
    if (column < 0 || column >= columns_.size())
        return Status::fail(dberr::ItemNotFound, QStringLiteral("Item not found in this collection."));
    Status s = setAbsolutePosition(row);
    if (s.ok()) s = Edit();
    if (s.ok()) s = setField(columns_[column].name, value);
    if (s.ok()) s = Update();
    // Closes the edit that a failed setField or Update leaves open. The cursor does not go back to
    // its former row.
    if (!s.ok()) CancelUpdate();
    return s;
}

}  // namespace vk
