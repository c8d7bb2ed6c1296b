#pragma once
// The practice screen's tables without widgets: the display table
// ArrayEntre in its practice layout (one row per lane), the best-lap table
// ArrayTiempos with its positions, the practice clock, and the statistics
// table ArrayEntreG built from the saved query Agrupar_Tiempos.
#include "ErrorInfo.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace vk {
class Database;
}

namespace vk::practice {

// The text of "no time" in the practice grid.
inline const QString kNoTimeText = QStringLiteral("99.99.999");

// ArrayEntre for `lanes` lanes (entre::practice) from the lane table
// (mangas::practice; rows beyond the lane count are waiting pilots and are
// not read). The pilot names per lane go
// to `names` ("" for a lane without a row).
void prepareEntre(Table2D& entre, const Table2D& laneTable, int lanes, std::vector<QString>* names = nullptr);

// The practice clock: whole seconds as "ss" up to 60, "mm:ss" up to 3600,
// "hh:mm:ss" above.
QString clockText(int64_t seconds);

// The best-lap column text of a best lap: 1-3 digits five blanks and three
// digits, 4-5 digits two blanks and ss.mmm, 6-7 digits m.ss.mmm; an hour or
// more through the mask "&&.&&.&&.&&&".
QString bestLapText(int64_t best);

// One lane of the best-lap table: the panel's lane label and its best lap
// (0: none yet).
struct LaneBest {
    QString carril;
    int64_t fast = 0;
};
// Columns of ArrayTiempos.
namespace tiempos {
constexpr int Carril = 0;
constexpr int Texto = 1;
constexpr int Valor = 2;  // laptime::NoTime for none
}  // namespace tiempos
// Fills ArrayTiempos (one row per lane) and sorts it by best lap, then by
// lane number; lanes without a best lap last, with a blank time.
void fillBestLaps(Table2D& tiempos, const std::vector<LaneBest>& lanes);
// ArrayPos: 1, 2, 3... one row per lane.
void fillPositions(Table2D& pos, int lanes);

// One row of Agrupar_Tiempos: a pilot's laps and best lap on one lane.
struct StatRow {
    QVariant Codi, Nom, cognoms, Carril, cuentadevuelta, MinDeTiempo;
};
// The rows of the saved query, in its order.
Result<std::vector<StatRow>> readAgruparTiempos(Database& db);

// ArrayEntreG (entreg): one row per pilot, in order of first appearance (the rows of
// one pilot are gathered even when the query does not keep them together);
// columns 0-2 code, first name, surname; 2n+1 the laps and 2n+2 the best lap
// text of lane n (1..lanes). Rows of a lane outside 1..lanes are skipped.
// Returns false (and leaves `table` alone) when there are no rows.
bool buildStatistics(Table2D& table, const std::vector<StatRow>& rows, int lanes);

}  // namespace vk::practice
