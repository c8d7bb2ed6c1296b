#include "RepeatLane.h"

#include "Database.h"
#include "HeatRunStore.h"
#include "HeatTally.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TallyViews.h"

namespace vk {

Status repeatLaneRows(Database& db, RaceTables& t, HeatTally& tally, const Table2D& plan, const RepeatLaneInput& in)
{
    Status first;
    const Table2D& entre = t.ArrayEntre();
    const HeatShown shown{in.manga, in.lanes, in.segment, in.totalWord};
    for (int s = 0; s < in.perHeat; ++s) {
        const int r = heatPlanRow(in.manga, s, in.perHeat, plan.rowCount(), in.quick);
        const int lastRow = RaceTables::seatRow(s) + entre::race::LastRow;
        if (lastRow >= entre.rowCount()) continue;  // trailing seats the heat does not show
        const QString code = r >= 0 ? plan.text(r, mangas::seat::Codi).trimmed() : QString();
        bool numeric = false;
        const qlonglong pilot = code.toLongLong(&numeric);
        const int lane = t.laneOfSeat(s);
        // A pilot waiting on an additional seat, and an empty seat, keep
        // everything.
        if (!code.isEmpty() && numeric && lane >= 1 && lane <= in.lanes) {
            const Status erased =
                in.run > 0 ? db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ? "
                                                    "AND %1 IN (?, 0)")
                                         .arg(lapRunSql()),
                                     {pilot, lane, in.manga, in.run})
                           : db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ?"),
                                     {pilot, lane, in.manga});
            if (erased.ok())
                tally.eraseLane(pilot, in.manga, lane, in.run);
            else if (first.ok())
                first = erased;
        }
        // The lane's cells as the tally counts them now: nothing after a good
        // delete, as before the lane's first lap.
        showSeatCounts(t, tally, s, numeric ? pilot : 0, shown);
    }
    return first;
}

}  // namespace vk
