#include "PilotStatistics.h"

#include "LapTime.h"
#include "Recordset.h"
#include "SheetExport.h"

namespace vk::standings {

// A stint's laps count as the heat's classification counts them: the
// highest lap number (a hand-typed total too), plus the laps added by hand
// (Vuelta 0), less those removed (Vuelta -1); the best and the average
// leave out the rows without a time.
const QString kPilotStatisticsQuery = QStringLiteral(
    "SELECT Historial.Pilot, max(IIf(Historial.Vuelta > 0, Historial.Vuelta, Null)) AS MáxDeVuelta, "
    "Historial.CambioCarril, Historial.Carril, Min(IIf(Historial.Tiempo < ?, Historial.Tiempo, Null)) AS MínDeTiempo, "
    "Avg(IIf(Historial.Tiempo < ?, Historial.Tiempo, Null)) AS PromedioDeTiempo, PilotsCursa.Nom, "
    "PilotsCursa.Cognoms, PilotsCursa.NomEquip, Historial.Manga, Sum(IIf(Historial.Vuelta = 0, 1, 0)) AS Sumadas, "
    "Sum(IIf(Historial.Vuelta < 0, 1, 0)) AS Restadas FROM Historial INNER JOIN PilotsCursa ON "
    "Historial.Pilot = PilotsCursa.Codi WHERE (((Historial.Tiempo)>0)) GROUP BY Historial.Pilot, "
    "Historial.CambioCarril, Historial.Carril, PilotsCursa.Nom, PilotsCursa.Cognoms, PilotsCursa.NomEquip, "
    "Historial.Manga ORDER BY PilotsCursa.NomEquip,Historial.Manga,Historial.Carril,"
    "max(IIf(Historial.Vuelta > 0, Historial.Vuelta, Null))");

QVariantList pilotStatisticsParameters(int64_t noTime)
{
    const QVariant t = QVariant::fromValue<qint64>(noTime);
    return {t, t};
}

namespace {

struct Stint {
    QString team, nom, cognoms, manga, carril;
    int64_t maxLap = 0;  // 0: no lap of the counter or typed total
    int64_t added = 0, removed = 0;
    QVariant best;
};

Stint readStint(const Recordset& rs)
{
    Stint s;
    s.team = Table2D::toText(rs.value(QStringLiteral("NomEquip")));
    s.nom = Table2D::toText(rs.value(QStringLiteral("Nom")));
    s.cognoms = Table2D::toText(rs.value(QStringLiteral("Cognoms")));
    s.manga = Table2D::toText(rs.value(QStringLiteral("Manga")));
    s.carril = Table2D::toText(rs.value(QStringLiteral("Carril")));
    s.maxLap = Table2D::toNumber(rs.value(QStringLiteral("MáxDeVuelta")));
    s.added = Table2D::toNumber(rs.value(QStringLiteral("Sumadas")));
    s.removed = Table2D::toNumber(rs.value(QStringLiteral("Restadas")));
    s.best = rs.value(QStringLiteral("MínDeTiempo"));
    return s;
}

// Laps of a stint: the rise of the highest lap number over the stint before
// on the same lane of the same heat of the same team, and the stint's laps
// added and removed by hand.
template <class Visit>
Status eachStint(Recordset& rs, Visit visit)
{
    if (rs.RecordCount() == 0) return {};
    if (Status st = rs.MoveFirst(); !st.ok()) return st;
    bool first = true;
    Stint previous;
    for (int i = 0; !rs.eof(); ++i) {
        const Stint s = readStint(rs);
        int64_t laps = s.maxLap;
        if (s.maxLap > 0 && !first && s.team == previous.team && s.manga == previous.manga && s.carril == previous.carril)
            laps = s.maxLap - previous.maxLap;
        laps += s.added - s.removed;
        visit(i, s, laps);
        previous = s;
        first = false;
        if (Status st = rs.MoveNext(); !st.ok()) return st;
    }
    return {};
}

}  // namespace

Status fillPilotStatistics(Recordset& rs, Table2D& table)
{
    table.ReDim(rs.RecordCount() - 1, 6);
    return eachStint(rs, [&](int i, const Stint& s, int64_t laps) {
        table.set(i, 0, s.team);
        table.set(i, 1, s.nom);
        table.set(i, 2, s.cognoms);
        table.set(i, 3, s.manga);
        table.set(i, 4, s.carril);
        table.set(i, 5, QString::number(laps));
        table.set(i, 6, Table2D::toText(s.best));
    });
}

Status exportPilotStatistics(Recordset& rs, SheetExport& sheet)
{
    sheet.setFormula(1, 1, QStringLiteral("Korvat-Velkor Professional Software"));
    const QStringList heads = {QStringLiteral("Nombre Equipo"), QStringLiteral("Piloto"), QStringLiteral("Manga"),
                               QStringLiteral("Carril"), QStringLiteral("Vueltas"), QStringLiteral("Mejor tiempo")};
    for (int c = 0; c < heads.size(); ++c) sheet.setFormula(3, c + 1, heads.at(c));
    return eachStint(rs, [&](int i, const Stint& s, int64_t laps) {
        const int row = i + 4;
        sheet.setFormula(row, 1, QStringLiteral("'") + s.team);
        sheet.setFormula(row, 2, QStringLiteral("'") + s.nom + QLatin1Char(' ') + s.cognoms);
        sheet.setFormula(row, 3, s.manga);
        sheet.setFormula(row, 4, s.carril);
        sheet.setValue(row, 5, QVariant::fromValue<qlonglong>(laps));
        // The best lap as the program shows lap times, kept as text.
        sheet.setFormula(row, 6, QStringLiteral("'") + laptime::formatOrEmpty(s.best));
    });
}

}  // namespace vk::standings
