#include "LapCorrection.h"

#include "Database.h"
#include "NoTime.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Table2D.h"
#include "TeamSummary.h"

#include <QRegularExpression>
#include <algorithm>

namespace vk::corrections {

namespace {

std::optional<int> wholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A grid counter's text as a signed number ("+3" is 3, "" is 0).
int64_t counterOf(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? 0 : t.toLongLong();
}

}  // namespace

Result<int64_t> segmentDriver(Database& db, int64_t team, int heat, int segment, std::optional<int> rest, int64_t current)
{
    auto q = db.query(QStringLiteral("SELECT Pilot FROM Historial WHERE CodiPilot = ? AND Manga = ? AND "
                                     "(CambioCarril = ? OR CambioCarril = ?) AND Pilot > 0 ORDER BY rowid DESC LIMIT 1"),
                      {QVariant::fromValue<qlonglong>(team), heat, segment, rest ? *rest : segment});
    if (!q.ok()) return q.error();
    if (q->next()) return int64_t(q->value(0).toLongLong());
    return current;
}

LapCorrectionResult applyLapCorrection(const QString& laneText, const QString& countText, bool add,
                                       const LapCorrectionContext& ctx)
{
    LapCorrectionResult res;
    const std::optional<int> lane = wholeNumber(laneText);
    if (!lane) {
        res.outcome = LapCorrectionOutcome::BadLane;
        return res;
    }
    if (*lane < 1 || *lane > ctx.numCarriles) {
        res.outcome = LapCorrectionOutcome::NoSuchLane;
        return res;
    }
    RaceTables& t = *ctx.tables;
    Table2D& entre = t.ArrayEntre();
    Table2D& clas = t.ArrayClas();
    const int L = *lane;
    const int b = int((ctx.typedClas ? *ctx.typedClas : clas).number(L - 1, clas::Seat));
    const int k = RaceTables::seatRow(b);
    const int lapsRow = k + entre::race::LapsRow;
    const int bestRow = k + entre::race::BestRow;
    const int lastRow = k + entre::race::LastRow;
    const int c = RaceTables::laneColumn(int(entre.number(lastRow, entre::race::CurrentLane)));
    res.seat = b;

    // The seat's entrant: the plan's row of this heat, as the lap came to it.
    const Table2D& plan = *ctx.arrayMangas;
    const int p = ctx.heat >= 1 ? heatPlanRow(ctx.heat, b, ctx.seatsPerHeat, plan.rowCount(), ctx.quick) : -1;
    const QString code = p >= 0 ? plan.text(p, mangas::seat::Codi).trimmed() : QString();
    if (code.isEmpty() || code == QLatin1String("0")) {
        res.outcome = LapCorrectionOutcome::EmptySeat;
        return res;
    }

    int n = wholeNumber(countText).value_or(1);
    if (n < 1) n = 1;
    res.asked = n;

    Table2D& general = *ctx.arrayGeneral;
    int r = -1;
    for (int i = 0; i < general.rowCount(); ++i)
        if (general.text(i, gen::Code).trimmed() == code) {
            r = i;
            break;
        }
    if (!add) {
        // Never below a race total of 0.
        const int64_t total = r >= 0 ? int64_t(general.number(r, gen::RaceLaps))
                                     : int64_t(entre.number(lapsRow, c)) +
                                           int64_t(entre.number(lapsRow, entre::race::Carried));
        n = int(std::clamp<int64_t>(total, 0, n));
        if (n == 0) {
            res.outcome = LapCorrectionOutcome::NothingToRemove;
            return res;
        }
    }

    // The rows first, all or none.
    bool numeric = false;
    const qlonglong codi = code.toLongLong(&numeric);
    const Status written = ctx.db->transaction([&]() -> Status {
        // In a team race the rows count for the driver of that segment.
        QVariant pilot;
        if (ctx.teamDriver && numeric) {
            Result<int64_t> d = segmentDriver(*ctx.db, codi, ctx.heat, ctx.segment, std::nullopt, ctx.teamDriver(codi));
            if (!d.ok()) return d.status();
            if (*d > 0) pilot = QVariant::fromValue<qlonglong>(*d);
        }
        for (int i = 0; i < n; ++i)
            if (Status st = ctx.db->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Manga, "
                                                        "CambioCarril, Pilot) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                         {numeric ? QVariant(codi) : QVariant(code), add ? 0 : -1, L,
                                          QVariant::fromValue<qint64>(laptime::NoTime), ctx.heat, ctx.segment, pilot});
                !st.ok())
                return st;
        return {};
    });
    if (!written.ok()) {
        res.outcome = LapCorrectionOutcome::Failed;
        res.status = written;
        return res;
    }
    if (ctx.typedClas) {
        res.laps = n;
        return res;
    }

    // The grid's counters of the seat: laps added on its second row, laps
    // removed on its third. The counter cell shows "0" before its first
    // correction.
    LaneGrid& g = t.GEntre;
    const int addedRow = RaceTables::gridRow(bestRow);
    const int counterRow = add ? addedRow : RaceTables::gridRow(lastRow);
    const int counterColumn = add ? entre::race::Added : entre::race::Removed;
    if (g.text(counterRow, counterColumn).trimmed().isEmpty()) g.setText(counterRow, counterColumn, QStringLiteral("0"));
    const int step = add ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        // a
        if (entre.text(lapsRow, c).isEmpty()) entre.set(lapsRow, c, 0);
        // b
        g.setText(counterRow, counterColumn, QString::number(counterOf(g.text(counterRow, counterColumn)) + step));
        // d
        if (add)
            entre.set(bestRow, entre::race::Added, qlonglong(entre.number(bestRow, entre::race::Added)) + 1);
        else
            entre.set(lastRow, entre::race::Removed, qlonglong(entre.number(lastRow, entre::race::Removed)) - 1);
        // e
        const qlonglong onLane = qlonglong(entre.number(lapsRow, c)) + step;
        entre.set(lapsRow, c, onLane);
        // f
        const qlonglong carried = qlonglong(entre.number(lapsRow, entre::race::Carried));
        entre.set(bestRow, entre::race::TotalText, RaceTables::totalLapsText(ctx.totalWord, onLane + carried));
        // g, h
        clas.set(L - 1, clas::Laps, onLane + carried);
        clas.set(L - 1, clas::SegmentLaps, onLane);
        // i .. m
        if (r >= 0) {
            general.set(r, gen::Laps, onLane + qlonglong(general.number(r, gen::LapsBase)));
            general.set(r, gen::SegmentLaps, onLane);
            general.set(r, gen::RaceLaps, onLane + qlonglong(general.number(r, gen::RaceLapsBase)));
            const int counter = add ? gen::Added : gen::Removed;
            general.set(r, counter, qlonglong(general.number(r, counter)) + 1);
        }
        // n, o
        t.mirror(lapsRow, c);
        t.mirror(bestRow, entre::race::TotalText);
        // p
        if (add && counterOf(g.text(addedRow, entre::race::Added)) > 0 &&
            !g.text(addedRow, entre::race::Added).startsWith(QLatin1Char('+')))
            g.setText(addedRow, entre::race::Added, QLatin1Char('+') + g.text(addedRow, entre::race::Added));
    }
    res.laps = n;

    if (ctx.summary && r >= 0) {
        ResumArgs a;
        a.Codi = int32_t(general.number(r, gen::Code));
        a.VoltesParcials = int32_t(general.number(r, gen::SegmentLaps));
        a.VoltesTotals = int32_t(general.number(r, gen::RaceLaps));
        a.CarrilActual = L;
        a.TotalBonifi = int64_t(general.number(r, gen::Added));
        a.TotalPenalit = int64_t(general.number(r, gen::Removed));
        res.status = ctx.summary->ResumAfegirDades(a);
    }
    return res;
}

}  // namespace vk::corrections
