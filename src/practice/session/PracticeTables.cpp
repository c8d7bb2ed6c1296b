/*
 * Turns lane, lap and query data into the tables and texts the practice shows. prepareEntre and
 * fillPositions start a table with one row per lane, fillBestLaps ranks the lanes by best lap, and
 * the rows from readAgruparTiempos go to buildStatistics, which gathers them into one row per
 * pilot. Lap times are numbers whose digits are the time text without its points, so 112345 means
 * 1.12.345 and not a count of thousandths.
 */
#include "PracticeTables.h"

#include "Database.h"
#include "LapTime.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vk::practice {

namespace {

QString two(int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString nullText(const QVariant& v) { return v.isValid() && !v.isNull() ? Table2D::toText(v) : QString(); }

}  // namespace

void prepareEntre(Table2D& entre, const Table2D& laneTable, int lanes, std::vector<QString>* names)
{
    // A negative lane count gives an empty table, and the loop below then does not run.
    entre.resize(std::max(lanes, 0), entre::practice::Columns);
    if (names) names->assign(size_t(std::max(lanes, 0)), QString());
    for (int i = 0; i < lanes; ++i) {
        entre.set(i, entre::practice::Carril, QStringLiteral("Carril ") + QString::number(i + 1));
        // Lanes are matched by row position, not by the lane cell. A lane beyond the last pilot
        // gets only its label and an empty entry in `names`; pilots in rows past `lanes` are left
        // out.
        if (laneTable.rowCount() > i) {
            entre.set(i, entre::practice::Codi, laneTable.value(i, mangas::practice::Codi));
            const QString name = laneTable.text(i, mangas::practice::Cognoms) + QStringLiteral(", ") +
                                 laneTable.text(i, mangas::practice::Nom);
            entre.set(i, entre::practice::Piloto, name);
            if (names) (*names)[size_t(i)] = name;
        }
    }
}

QString clockText(int64_t t)
{
    if (t < 0) t = 0;
    // Each limit still belongs to the shorter form: 60 reads "60", 61 reads "01:01", 3600 reads
    // "60:00" and 3661 reads "01:01:01".
    if (t <= 60) return two(t);
    if (t <= 3600) return two(t / 60) + QLatin1Char(':') + two(t % 60);
    return two(t / 3600) + QLatin1Char(':') + two((t % 3600) / 60) + QLatin1Char(':') + two(t % 60);
}

QString bestLapText(int64_t b)
{
    const int digits = int(QString::number(b).size());
    if (b < 0) return QString();
    // Leading spaces bring the short forms to the eight characters of "1.12.345": 45 becomes five
    // spaces and "045", 12345 two spaces and "12.345".
    if (digits <= 3) return QStringLiteral("     ") + QStringLiteral("%1").arg(b, 3, 10, QLatin1Char('0'));
    if (digits <= 5)
        return QStringLiteral("  ") + two(b / 1000) + QLatin1Char('.') + QStringLiteral("%1").arg(b % 1000, 3, 10, QLatin1Char('0'));
    // For 112345 the parts are 112345 / 100000 = 1, 112 % 100 = 12 and 345.
    if (digits <= 7)
        return QString::number(b / 100000) + QLatin1Char('.') + two((b / 1000) % 100) + QLatin1Char('.') +
               QStringLiteral("%1").arg(b % 1000, 3, 10, QLatin1Char('0'));
    return laptime::format(QString::number(b)).value_or(QString());
}

void fillBestLaps(Table2D& t, const std::vector<LaneBest>& lanes)
{
    const int n = int(lanes.size());
    if (t.rowCount() != n || t.columnCount() != 3) t.resize(n, 3);
    for (int i = 0; i < n; ++i) {
        const LaneBest& b = lanes[size_t(i)];
        t.set(i, tiempos::Carril, b.carril);
        // A best of 0 means no lap. NoTime replaces it as the sort value, since 0 would rank that
        // lane first.
        if (b.fast != 0) {
            t.set(i, tiempos::Texto, bestLapText(b.fast));
            t.set(i, tiempos::Valor, qlonglong(b.fast));
        } else {
            t.set(i, tiempos::Texto, QString());
            t.set(i, tiempos::Valor, qlonglong(laptime::NoTime));
        }
    }
    // Sorts on the number, not the padded text, and equal times go by lane. Bests of 0, 12345 and
    // 11900 on lanes 1 to 3 give the order 3, 2, 1, so a row index is no longer a lane afterwards.
    if (n > 0)
        t.sortRange(0, n - 1, {{tiempos::Valor, Table2D::Order::Ascending, Table2D::Compare::Long},
                               {tiempos::Carril, Table2D::Order::Ascending, Table2D::Compare::Long}});
}

void fillPositions(Table2D& pos, int lanes)
{
    pos.resize(std::max(lanes, 0), 1);
    for (int i = 0; i < lanes; ++i) pos.set(i, 0, i + 1);
}

Result<std::vector<StatRow>> readAgruparTiempos(Database& db)
{
    auto q = db.query(QStringLiteral("SELECT * FROM Agrupar_Tiempos"));
    if (!q.ok()) return q.status();
    std::vector<StatRow> rows;
    QSqlQuery& query = *q;
    const QSqlRecord rec = query.record();
    const int iCodi = rec.indexOf(QStringLiteral("Codi"));
    const int iNom = rec.indexOf(QStringLiteral("Nom"));
    const int iCognoms = rec.indexOf(QStringLiteral("cognoms"));
    const int iCarril = rec.indexOf(QStringLiteral("Carril"));
    const int iCuenta = rec.indexOf(QStringLiteral("cuentadevuelta"));
    const int iMin = rec.indexOf(QStringLiteral("MínDeTiempo"));
    // A column the query does not return has index -1 and reads as an invalid value instead of
    // failing the whole read.
    auto at = [&](int i) { return i >= 0 ? query.value(i) : QVariant(); };
    while (query.next())
        rows.push_back({at(iCodi), at(iNom), at(iCognoms), at(iCarril), at(iCuenta), at(iMin)});
    return rows;
}

bool buildStatistics(Table2D& table, const std::vector<StatRow>& rows, int lanes)
{
    if (rows.empty()) return false;
    // Drops the old rows and sizes the columns for the lane count; with no input rows the table
    // was left untouched above.
    table.resize(0, entreg::columns(std::max(lanes, 0)));
    QHash<QString, int> rowOf;
    for (const StatRow& s : rows) {
        const QString code = nullText(s.Codi);
        // Pilots keep the order in which their codes first appear: codes 7, 9, 7 make two rows,
        // and the third record fills another lane of the first. Null codes share one row under the
        // empty text.
        int r = rowOf.value(code, -1);
        if (r < 0) {
            r = table.rowCount();
            table.appendRows(1);
            rowOf.insert(code, r);
            table.set(r, entreg::Codi, code);
            table.set(r, entreg::Nom, nullText(s.Nom));
            table.set(r, entreg::Cognoms, nullText(s.cognoms));
        }
        bool ok = false;
        const int L = nullText(s.Carril).toInt(&ok);
        // Skips only the lane cells; the pilot keeps the row made above even if none of his lanes
        // fits the table.
        if (!ok || L < 1 || L > lanes) continue;
        table.set(r, entreg::lapsColumn(L), nullText(s.cuentadevuelta));
        const QString best = nullText(s.MinDeTiempo);
        // A missing time, or one laptime::format cannot turn into text, leaves an empty cell
        // beside the lap count.
        table.set(r, entreg::bestColumn(L), best.isEmpty() ? QString() : laptime::format(best).value_or(QString()));
    }
    return true;
}

}  // namespace vk::practice
