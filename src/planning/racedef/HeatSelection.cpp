#include "HeatSelection.h"

#include "LapTime.h"
#include "Table2D.h"

namespace vk {

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool emptySeat(const QVariant& codi) { return codi.isNull() || !codi.isValid() || codi.toString() == QLatin1String("0"); }

}  // namespace

void buildPlanLayout(Table2D& table, const std::vector<PlanSeat>& seats, int lanes, int additionalSeats)
{
    table.clear();
    const int perHeat = lanes + additionalSeats;
    if (seats.empty() || perHeat <= 0) return;
    const int heats = int((seats.size() + perHeat - 1) / perHeat);
    table.resize(heats * perHeat, 5);
    size_t next = 0;
    for (int h = 1; h <= heats; ++h) {
        for (int j = 1; j <= perHeat; ++j) {
            const int row = (h - 1) * perHeat + j - 1;
            table.set(row, 0, h);
            if (next >= seats.size()) continue;
            const PlanSeat& s = seats[next++];
            if (j <= lanes) table.set(row, 1, QString::number(j));
            const bool empty = emptySeat(s.codi);
            table.set(row, 2, empty ? QString() : textOf(s.codi));
            table.set(row, 3, empty ? QString() : textOf(s.nom));
            table.set(row, 4, empty ? QString() : textOf(s.cognoms));
        }
    }
}

int buildTimedLayout(Table2D& table, const std::vector<TimedPilot>& pilots, const QString& timedLane)
{
    table.clear();
    if (pilots.empty()) return 0;
    const int rows = int(pilots.size());
    table.resize(rows, 8);
    int skipped = 0;
    for (const TimedPilot& p : pilots) {
        bool ok = false;
        const int row = p.ordre.toInt(&ok);
        if (!ok || row < 0 || row >= rows) {
            ++skipped;
            continue;
        }
        table.set(row, 0, p.nvoltes.toLongLong() > 0 ? QVariant(QStringLiteral("X")) : QVariant(0));
        if (row == 0) table.set(row, 1, timedLane);
        table.set(row, 2, textOf(p.codi));
        table.set(row, 3, textOf(p.nom));
        table.set(row, 4, textOf(p.cognoms));
        table.set(row, 5, laptime::formatOrEmpty(p.temps1));
        table.set(row, 6, laptime::formatOrEmpty(p.temps2));
        table.set(row, 7, textOf(p.nvoltes));
    }
    return skipped;
}

}  // namespace vk
