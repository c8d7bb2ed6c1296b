/*
 * Turns stored heat results into the classification table and its spreadsheet. The filter and the
 * query builders only make SQL text; the records that a query yields go to fillClassification,
 * which builds one row from each through competitorText and laneCell, in the order they arrive.
 * exportClassification later takes the lane cells apart at their " - " separator, so it and
 * laneCell must agree on that format. No state is kept between calls.
 */
#include "Classification.h"
#include "HeatSeats.h"

#include "Recordset.h"
#include "SheetExport.h"

namespace vk::standings {

QString heatFilter(bool quickRace, const QVariant& pasada)
{
    // An empty string counts as no heat given, like an invalid variant, and a race then reads all
    // its heats. A quick race is filtered either way.
    const bool given = pasada.isValid() && !(pasada.typeId() == QMetaType::QString && pasada.toString().isEmpty());
    if (!quickRace && !given) return {};
    // The closing space matters: heatQuery joins its parts as they are, and kOrder starts with
    // ORDER BY and no space. Pasada 3 gives " where general.pasada = 3 ".
    return QStringLiteral(" where general.pasada = ") + QString::number(Table2D::toNumber(pasada)) + QLatin1Char(' ');
}

QString heatQuery(const QString& mirec, const QString& filter, const QString& miorder) { return mirec + filter + miorder; }

// Case is ignored because the callers' text spells the table equipsCursa and overallQuery spells
// it EquipsCursa.
bool joinsTeams(const QString& mirec) { return mirec.contains(QStringLiteral("equipscursa"), Qt::CaseInsensitive); }

QString overallQuery(bool teams, int lanes)
{
    const QString t = teams ? QStringLiteral("EquipsCursa") : QStringLiteral("PilotsCursa");
    QString q = QStringLiteral("SELECT General.codipilot , Sum(General.TotalVueltas) AS TotalVueltas, %1.Nom, %1.Cognoms , "
                               "Max(General.Coma) AS Coma")
                    .arg(t);
    // Over the heats, a lane's laps add up while its best lap is the minimum.
    for (int k = 1; k <= lanes; ++k)
        q += QStringLiteral(", Sum(General.TVueltas%1) AS TVueltas%1, General.Carril%1, Min(General.Tiempo%1) AS Tiempo%1").arg(k);
    q += QStringLiteral(" FROM [General] INNER JOIN %1 ON General.CodiPilot = %1.Codi ").arg(t);
    q += QStringLiteral("GROUP BY %1.Nom,%1.Cognoms, General.codipilot").arg(t);
    // The Carril columns are selected without an aggregate, so SQL needs them in the grouping as
    // well.
    for (int k = 1; k <= lanes; ++k) q += QStringLiteral(", General.Carril%1").arg(k);
    q += QStringLiteral(" ORDER BY Sum(General.TotalVueltas) DESC , Max(General.Coma) DESC");
    return q;
}

QStringList resultColumns(bool heatFiltered, bool overall, int lanes)
{
    QStringList columns;
    if (heatFiltered) columns << QStringLiteral("Pasada");
    if (overall)
        for (int k = 1; k <= lanes; ++k)
            columns << QStringLiteral("TVueltas%1").arg(k) << QStringLiteral("Carril%1").arg(k)
                    << QStringLiteral("Tiempo%1").arg(k);
    return columns;
}

QString bestLapText(const QVariant& tiempo)
{
    if (!tiempo.isValid() || tiempo.isNull()) return {};
    const QString d = QString::number(Table2D::toNumber(tiempo));
    const int n = d.size();
    QString result;
    // Longer times grow from the right: 12345 passes through .345 and 2.345 to .12.345, and 123456
    // ends as 1.23.456.
    if (n > 3) {
        // From the last digit to the first; a point goes in front of the
        // digits at offsets 2, 4, 6 and 8 from the end.
        for (int offset = 0; offset < n; ++offset) {
            result.prepend(d.at(n - 1 - offset));
            if (offset == 2 || offset == 4 || offset == 6 || offset == 8) result.prepend(QLatin1Char('.'));
        }
    } else if (n == 3) {
        result = QStringLiteral("0.") + d;
    } else {
        return {};
    }
    if (result.size() > 3) {
        // With five, seven or nine digits the last step leaves a point in front, so .12.345
        // becomes 12.345.
        if (result.startsWith(QLatin1Char('.'))) result.remove(0, 1);
        // Seconds get two digits: 2345 goes from 2.345 to 02.345, and 345 from 0.345 to 00.345.
        if (result.size() == 5) result.prepend(QLatin1Char('0'));
    }
    return result;
}

QString laneCell(const QVariant& vueltas, const QVariant& tiempo)
{
    QString laps;
    if (vueltas.isValid() && !vueltas.isNull()) {
        // At least three digits, after the sign of a lane left below 0
        // ("-005"): a lane shows what it counts toward the total.
        const qint64 n = Table2D::toNumber(vueltas);
        laps = QStringLiteral("%1").arg(n < 0 ? -n : n, 3, 10, QLatin1Char('0'));
        if (n < 0) laps.prepend(QLatin1Char('-'));
    }
    return laps + QStringLiteral(" - ") + bestLapText(tiempo);
}

QString competitorText(const QVariant& cognoms, const QVariant& nom, const QVariant& codi)
{
    return Table2D::toText(cognoms) + QStringLiteral(", ") + Table2D::toText(nom) + QStringLiteral(" (") +
           Table2D::toText(codi) + QLatin1Char(')');
}

Status fillClassification(Recordset& rs, int lanes, Table2D& table)
{
    // ReDim takes last indexes, not counts: 12 records and 6 lanes give rows 0 to 11 and columns 0
    // to 9.
    table.ReDim(rs.RecordCount() - 1, lanes + 3);
    if (rs.RecordCount() == 0) return {};
    if (Status st = rs.MoveFirst(); !st.ok()) return st;
    int r = 0;
    // The row test keeps the loop within the size taken from RecordCount, even if more records
    // follow.
    while (!rs.eof() && r < table.rowCount()) {
        table.set(r, 0, r + 1);
        table.set(r, 1, competitorText(rs.value(QStringLiteral("Cognoms")), rs.value(QStringLiteral("Nom")),
                                       rs.value(QStringLiteral("CodiPilot"))));
        table.set(r, 2, Table2D::toText(rs.value(QStringLiteral("TotalVueltas"))));
        table.set(r, 3, Table2D::toText(rs.value(QStringLiteral("Coma"))));
        for (int k = 1; k <= lanes; ++k) {
            const QVariant carril = rs.value(QStringLiteral("Carril%1").arg(k));
            if (!carril.isValid() || carril.isNull()) continue;
            // The column comes from the stored lane number, not from k: a Carril1 of 4 puts its
            // cell in column 7.
            table.set(r, static_cast<int>(Table2D::toNumber(carril)) + 3,
                      laneCell(rs.value(QStringLiteral("TVueltas%1").arg(k)), rs.value(QStringLiteral("Tiempo%1").arg(k))));
        }
        ++r;
        // When a move fails, the rows filled so far stay in the table.
        if (Status st = rs.MoveNext(); !st.ok()) return st;
    }
    return {};
}

bool heatExists(bool quickRace, int lanes, int additionalSeats, int heat, int planRows, int passes)
{
    return heatInPlan(heat, seatsPerHeat(lanes, additionalSeats, quickRace), planRows, passes, quickRace);
}

void exportClassification(const Table2D& table, int lanes, const QString& banner, SheetExport& sheet)
{
    const QStringList heads = {QStringLiteral("Pos."), QStringLiteral("Piloto"), QStringLiteral("Vueltas"), QStringLiteral("Coma")};
    for (int c = 0; c < heads.size(); ++c) sheet.setFormula(3, c + 1, heads.at(c));
    // The lane headers are written before the rows, so an empty
    // classification still names its columns.
    for (int j = 1; j <= lanes; ++j) {
        // Each lane takes two sheet columns after the four fixed ones: lane 1 has 5 and 6, lane 2
        // has 7 and 8.
        sheet.setFormula(3, 2 * j + 3, QStringLiteral("Vueltas %1").arg(j));
        sheet.setFormula(3, 2 * j + 4, QStringLiteral("Tiempo %1").arg(j));
    }
    for (int i = 0; i < table.rowCount(); ++i) {
        const int row = i + 4;
        // As typed into the sheet: the position, the laps and the coma are
        // numbers; the competitor stays text.
        sheet.setValue(row, 1, table.value(i, 0));
        sheet.setFormula(row, 2, table.text(i, 1).isEmpty() ? QString() : QStringLiteral("'") + table.text(i, 1));
        for (int c = 2; c <= 3; ++c) sheet.setFormula(row, c + 1, table.text(i, c));
        for (int j = 1; j <= lanes; ++j) {
            const QString cell = table.text(i, j + 3);
            QString laps, time;
            // The dash of the separator " - ", not the sign of a lane below 0.
            const int separator = cell.indexOf(QStringLiteral(" - "));
            const int dash = separator >= 0 ? separator + 1 : int(cell.indexOf(QLatin1Char('-')));
            // A lane not driven trims to "-" and leaves both parts empty. "-005 - 12.345" has its
            // separator at index 4, so it is cut at the dash at 5 into "-005 " and " 12.345".
            if (cell.trimmed() != QStringLiteral("-") && dash >= 0) {
                laps = cell.left(dash);
                time = cell.mid(dash + 1);
            }
            sheet.setFormula(row, 2 * j + 3, laps);  // "011 " is the number 11
            sheet.setFormula(row, 2 * j + 4, QStringLiteral("'") + time);
        }
    }
    // The fit comes before the banner, so a long banner does not widen column 2.
    sheet.autoFit(1, 4 + 2 * lanes);
    sheet.setFormula(1, 2, QStringLiteral("'") + banner);
}

}  // namespace vk::standings
