#include "RepeatLane.h"

#include "Database.h"
#include "LapTime.h"
#include "RaceSession.h"
#include "RaceTables.h"

#include <QSqlQuery>

namespace vk {

namespace {

// Laps of a pilot on a lane of a heat stored by hand: Vuelta 0 (added) or
// below 0 (removed).
Result<int64_t> handLaps(Database& db, qlonglong code, int lane, int manga, bool added)
{
    const QString sql = added ? QStringLiteral("SELECT COUNT(Vuelta) FROM Historial WHERE CodiPilot = ? AND Carril = ? "
                                               "AND Manga = ? AND Vuelta = 0")
                              : QStringLiteral("SELECT COUNT(Vuelta) FROM Historial WHERE CodiPilot = ? AND Carril = ? "
                                               "AND Manga = ? AND Vuelta < 0");
    auto v = db.scalar(sql, {code, lane, manga});
    if (!v.ok()) return v.status();
    return v->toLongLong();
}

}  // namespace

Status repeatLaneRows(Database& db, RaceTables& t, const Table2D& plan, const RepeatLaneInput& in)
{
    Status first;
    auto note = [&first](const Status& s) {
        if (!s.ok() && first.ok()) first = s;
    };
    Table2D& entre = t.ArrayEntre();
    Table2D& clas = t.ArrayClas();
    LaneGrid& g = t.GEntre;
    for (int s = 0; s < in.perHeat; ++s) {
        const int r = heatPlanRow(in.manga, s, in.perHeat, plan.rowCount(), in.quick);
        const int k = RaceTables::seatRow(s);
        const int lapsRow = k + entre::race::LapsRow;
        const int bestRow = k + entre::race::BestRow;
        const int lastRow = k + entre::race::LastRow;
        if (lastRow >= entre.rowCount()) continue;  // trailing seats the heat does not show
        const QString code = r >= 0 ? plan.text(r, mangas::seat::Codi).trimmed() : QString();
        const int lane = int(entre.number(lastRow, entre::race::CurrentLane));
        const int c = RaceTables::laneColumn(lane);
        if (code.isEmpty()) {
            if (lane >= 1 && lane <= in.lanes)
                for (int dr = 0; dr < entre::race::RowsPerSeat; ++dr) t.setEntre(k + dr, c, QVariant());
            t.setEntre(lapsRow, entre::race::Carried, 0);
            t.setEntre(bestRow, entre::race::TimeSum, 0);
            t.setEntre(bestRow, entre::race::TotalText, QString());
            t.showSeatBest(s);
            continue;
        }
        if (lane < 1 || lane > in.lanes) continue;  // a pilot waiting on an additional seat keeps everything
        const qlonglong pilot = code.toLongLong();
        // The lane's cells hold nothing, as before its first lap: its next
        // first pass carries no time, as a lane's first pass never does.
        for (int dr = 0; dr < entre::race::RowsPerSeat; ++dr) t.setEntre(k + dr, c, QVariant());
        entre.set(bestRow, entre::race::Added, QString());
        entre.set(lastRow, entre::race::Removed, QString());
        // The grid's hand-correction counts lose the lane's hand laps of this heat.
        const int addedRow = RaceTables::gridRow(bestRow);
        const int removedRow = RaceTables::gridRow(lastRow);
        if (auto added = handLaps(db, pilot, lane, in.manga, true); !added.ok()) {
            note(added.status());
        } else if (!g.text(addedRow, entre::race::Added).isEmpty()) {
            g.setText(addedRow, entre::race::Added,
                      QString::number(g.text(addedRow, entre::race::Added).toLongLong() - *added));
        }
        if (auto removed = handLaps(db, pilot, lane, in.manga, false); !removed.ok()) {
            note(removed.status());
        } else if (!g.text(removedRow, entre::race::Removed).isEmpty()) {
            g.setText(removedRow, entre::race::Removed,
                      QString::number(g.text(removedRow, entre::race::Removed).toLongLong() + *removed));
        }
        if (in.run > 0)
            note(db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ? "
                                        "AND (Run = ? OR Run IS NULL)"),
                         {pilot, lane, in.manga, in.run}));
        else
            note(db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ?"),
                         {pilot, lane, in.manga}));
        // What is still stored for the lane (nothing after a good delete).
        auto q = db.query(QStringLiteral("SELECT Min(Tiempo), Max(Vuelta) FROM Historial WHERE Tiempo > 0 AND "
                                         "CodiPilot = ? AND Carril = ? AND Manga = ?"),
                          {pilot, lane, in.manga});
        if (!q.ok()) {
            note(q.status());
        } else if (q->next() && !q->value(1).isNull()) {
            const int64_t laps = q->value(1).toLongLong();
            if (laps > 0) {
                t.setEntre(lapsRow, c, qlonglong(laps));
                if (const auto best = laptime::formatAsCounted(q->value(0))) t.setEntre(bestRow, c, *best);
            }
        }
        int64_t total = 0;
        for (int n = 1; n <= in.lanes; ++n)
            if (!entre.isEmptyCell(lapsRow, RaceTables::laneColumn(n)))
                total += entre.number(lapsRow, RaceTables::laneColumn(n));
        t.setEntre(lapsRow, entre::race::Carried, qlonglong(total));
        t.setEntre(bestRow, entre::race::TotalText,
                   total > 0 ? RaceTables::totalLapsText(in.totalWord, total) : QString());
        // The erased lane's laps no longer give the seat's best lap.
        t.showSeatBest(s);
        // The seat's lap-time sum: its real times of this heat.
        auto sum = db.scalar(QStringLiteral("SELECT Sum(Tiempo) FROM Historial WHERE CodiPilot = ? AND Manga = ? "
                                            "AND Tiempo > 0 AND Tiempo < ?"),
                             {pilot, in.manga, QVariant::fromValue<qint64>(laptime::NoTime)});
        if (!sum.ok()) {
            note(sum.status());
        } else {
            const qlonglong v = sum->isNull() ? 0 : sum->toLongLong();
            t.setEntre(bestRow, entre::race::TimeSum, v > 0 ? QVariant(QString::number(v)) : QVariant(0));
        }
        // The heat ranking shows the new total now, not at the seat's next lap.
        const int row = clas.find(0, clas::Seat, s, Table2D::Compare::Long);
        if (row >= 0) {
            clas.set(row, clas::Laps, qlonglong(total));
            clas.set(row, clas::SegmentLaps, 0);
        }
    }
    return first;
}

}  // namespace vk
