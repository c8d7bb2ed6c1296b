#include "LapCorrection.h"

#include "Database.h"
#include "RaceTables.h"
#include "Table2D.h"
#include "TeamSummary.h"

#include <QRegularExpression>
#include <algorithm>

namespace vk::corrections {

namespace {

// Columns of ArrayGeneral used here.
constexpr int kLaps = 3, kSegmentLaps = 6, kLapsBase = 12, kCode = 13, kRaceLaps = 14, kRaceLapsBase = 15,
              kAdded = 17, kRemoved = 18;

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
    const int b = int(clas.number(L - 1, RaceTables::ClasSeat));
    const int k = RaceTables::seatRow(b);
    const int c = int(entre.number(k + 2, 2)) + 2;
    res.seat = b;

    // The seat's entrant: the plan's row of this heat, folded over the
    // plan's passes, for a race and a quick race alike.
    const Table2D& plan = *ctx.arrayMangas;
    int64_t p = int64_t(ctx.seatsPerHeat) * (ctx.heat - 1);
    const int planRows = plan.rowCount();
    if (planRows > 0)
        while (p >= planRows) p -= planRows;
    const QString code = (p >= 0 && p + b < planRows) ? plan.text(int(p + b), 2).trimmed() : QString();
    if (code.isEmpty() || code == QLatin1String("0")) {
        res.outcome = LapCorrectionOutcome::EmptySeat;
        return res;
    }

    int n = wholeNumber(countText).value_or(1);
    if (n < 1) n = 1;

    Table2D& gen = *ctx.arrayGeneral;
    int r = -1;
    for (int i = 0; i < gen.rowCount(); ++i)
        if (gen.text(i, kCode).trimmed() == code) {
            r = i;
            break;
        }
    if (!add) {
        // Never below a race total of 0.
        const int64_t total = r >= 0 ? int64_t(gen.number(r, kRaceLaps))
                                     : int64_t(entre.number(k, c)) + int64_t(entre.number(k, 2));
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
        for (int i = 0; i < n; ++i)
            if (Status st = ctx.db->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Manga, "
                                                        "CambioCarril) VALUES (?, ?, ?, 9999999, ?, ?)"),
                                         {numeric ? QVariant(codi) : QVariant(code), add ? 0 : -1, L, ctx.heat, ctx.segment});
                !st.ok())
                return st;
        return {};
    });
    if (!written.ok()) {
        res.outcome = LapCorrectionOutcome::Failed;
        res.status = written;
        return res;
    }

    // The counter cell shows "0" before its first correction.
    LaneGrid& g = t.GEntre;
    const int counterRow = add ? k + 2 : k + 3;
    if (g.text(counterRow, 0).trimmed().isEmpty()) g.setText(counterRow, 0, QStringLiteral("0"));
    const int step = add ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        if (entre.text(k, c).isEmpty()) entre.set(k, c, 0);                                   // a
        g.setText(counterRow, 0, QString::number(counterOf(g.text(counterRow, 0)) + step));   // b
        if (add)
            entre.set(k + 1, 0, qlonglong(entre.number(k + 1, 0)) + 1);                       // d
        else
            entre.set(k + 2, 0, qlonglong(entre.number(k + 2, 0)) - 1);
        const qlonglong onLane = qlonglong(entre.number(k, c)) + step;                        // e
        entre.set(k, c, onLane);
        const qlonglong carried = qlonglong(entre.number(k, 2));
        entre.set(k + 1, 1, RaceTables::totalLapsText(ctx.totalWord, onLane + carried));     // f
        clas.set(L - 1, RaceTables::ClasLaps, onLane + carried);                              // g
        clas.set(L - 1, RaceTables::ClasSegmentLaps, onLane);                                 // h
        if (r >= 0) {                                                                          // i .. m
            gen.set(r, kLaps, onLane + qlonglong(gen.number(r, kLapsBase)));
            gen.set(r, kSegmentLaps, onLane);
            gen.set(r, kRaceLaps, onLane + qlonglong(gen.number(r, kRaceLapsBase)));
            const int counter = add ? kAdded : kRemoved;
            gen.set(r, counter, qlonglong(gen.number(r, counter)) + 1);
        }
        t.mirror(k, c);                                                                        // n
        t.mirror(k + 1, 1);                                                                    // o
        if (add && counterOf(g.text(k + 2, 0)) > 0 && !g.text(k + 2, 0).startsWith(QLatin1Char('+')))  // p
            g.setText(k + 2, 0, QLatin1Char('+') + g.text(k + 2, 0));
    }
    res.laps = n;

    if (ctx.summary && r >= 0) {
        ResumArgs a;
        a.Codi = int32_t(gen.number(r, kCode));
        a.VoltesParcials = int32_t(gen.number(r, kSegmentLaps));
        a.VoltesTotals = int32_t(gen.number(r, kRaceLaps));
        a.CarrilActual = L;
        a.TotalBonifi = int64_t(gen.number(r, kAdded));
        a.TotalPenalit = int64_t(gen.number(r, kRemoved));
        res.status = ctx.summary->ResumAfegirDades(a);
    }
    return res;
}

}  // namespace vk::corrections
