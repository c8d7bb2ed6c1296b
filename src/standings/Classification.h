#pragma once
// The classification of a race as the result window shows it: the queries
// over table General (one heat, or every heat added up), the rows of the
// table ArrayPasada built from their records, the texts of its cells, and
// the cells of its spreadsheet export. No widgets.
#include "ErrorInfo.h"
#include "Table2D.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vk {

class Recordset;
class SheetExport;

namespace standings {

// Query texts of the callers.
inline const QString kPilotsRec = QStringLiteral(
    "SELECT General.*, PilotsCursa.Nom, PilotsCursa.Cognoms FROM [General] INNER JOIN PilotsCursa ON "
    "General.CodiPilot = PilotsCursa.Codi ");
inline const QString kTeamsRec = QStringLiteral(
    "SELECT General.*, equipsCursa.Nom, equipsCursa.Cognoms FROM [General] INNER JOIN equipsCursa ON "
    "General.CodiPilot = equipsCursa.Codi ");
inline const QString kOrderLeading = QStringLiteral(" ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
inline const QString kOrder = QStringLiteral("ORDER BY General.TotalVueltas DESC , General.Coma DESC ");

// The heat filter: " where general.pasada = N " when a quick race runs or a
// heat is given, else empty.
QString heatFilter(bool quickRace, const QVariant& pasada);
// The classification of one heat: Mirec, the filter, Miorder.
QString heatQuery(const QString& mirec, const QString& filter, const QString& miorder);
// Whether a classification text joins the teams table.
bool joinsTeams(const QString& mirec);
// The overall query: every heat added up per competitor.
QString overallQuery(bool teams, int lanes);
// The columns of General that a query reads beyond those of the race
// template: the heat's pass (Pasada) when it picks a heat (`heatFiltered`),
// each lane's laps, lane and best lap (TVueltas, Carril, Tiempo 1 to
// `lanes`) when it adds up the race (`overall`). The race's first values
// save or its first heat's result adds them: a race file without them holds
// no result yet.
QStringList resultColumns(bool heatFiltered, bool overall, int lanes);

// Time text of a stored best lap: digits grouped from the right (three, then
// pairs), "0." before a three-digit time, empty for fewer digits or none.
QString bestLapText(const QVariant& tiempo);
// A lane cell: the laps with at least three digits, " - ", the time text;
// " - " alone for a lane not driven.
QString laneCell(const QVariant& vueltas, const QVariant& tiempo);
// "Cognoms, Nom (Codi)", Null parts empty.
QString competitorText(const QVariant& cognoms, const QVariant& nom, const QVariant& codi);

// Builds ArrayPasada (one row per record, lanes + 4 columns) from every
// record of `rs`, in its order.
Status fillClassification(Recordset& rs, int lanes, Table2D& table);

// Whether the next heat exists: a race allows heats up to the plan's heats
// times its passes, a quick race up to its plan's rows over its lanes.
bool heatExists(bool quickRace, int lanes, int additionalSeats, int heat, int planRows, int passes);

// The export's cells: headers of row 3 (lane headers too, also with no row),
// the rows from row 4, the columns fitted, then the banner in B1.
void exportClassification(const Table2D& table, int lanes, const QString& banner, SheetExport& sheet);

}  // namespace standings
}  // namespace vk
