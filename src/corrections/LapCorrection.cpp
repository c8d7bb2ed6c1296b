#include "LapCorrection.h"

#include "Database.h"
#include "HeatTally.h"
#include "NoTime.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Table2D.h"
#include "TallyViews.h"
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

namespace {

// The seat a correction is typed for: the typed lane (from 1), the seat
// on it and its rows, the column of its current lane, its entrant's code
// and his row of the general classification.
struct CorrectedSeat {
    int L = 0;
    int seat = -1;
    int lapsRow = 0;
    int bestRow = 0;
    int lastRow = 0;
    int c = 0;
    QString code;
    int r = -1;
};

// The seat on lane `L` as the box was typed for, and its entrant in the
// plan's row of this heat, as the lap came to it; false for an empty seat.
bool findCorrectedSeat(int L, const LapCorrectionContext& ctx, CorrectedSeat& s)
{
    const Table2D& entre = ctx.tables->ArrayEntre();
    const Table2D& clas = ctx.tables->ArrayClas();
    s.L = L;
    s.seat = int((ctx.typedClas ? *ctx.typedClas : clas).number(L - 1, clas::Seat));
    const int k = RaceTables::seatRow(s.seat);
    s.lapsRow = k + entre::race::LapsRow;
    s.bestRow = k + entre::race::BestRow;
    s.lastRow = k + entre::race::LastRow;
    s.c = RaceTables::laneColumn(int(entre.number(s.lastRow, entre::race::CurrentLane)));
    const Table2D& plan = *ctx.arrayMangas;
    const int p = ctx.heat >= 1 ? heatPlanRow(ctx.heat, s.seat, ctx.seatsPerHeat, plan.rowCount(), ctx.quick) : -1;
    s.code = p >= 0 ? plan.text(p, mangas::seat::Codi).trimmed() : QString();
    if (s.code.isEmpty() || s.code == QLatin1String("0")) return false;
    const Table2D& general = *ctx.arrayGeneral;
    for (int i = 0; i < general.rowCount(); ++i)
        if (general.text(i, gen::Code).trimmed() == s.code) {
            s.r = i;
            break;
        }
    return true;
}

// The laps a removal takes: never below a race total of 0, as the tally
// counts the competitor's race.
int lapsToRemove(int asked, const LapCorrectionContext& ctx, const CorrectedSeat& s)
{
    bool numeric = false;
    const int64_t code = s.code.toLongLong(&numeric);
    const int64_t total = ctx.tally->figures(numeric ? code : 0, ctx.standingsSegment, ctx.pass).raceLaps;
    return int(std::clamp<int64_t>(total, 0, asked));
}

// The `n` manual rows of the race file, all or none, through the lap rows'
// one writer, which folds them into the tally.
HandWrite writeCorrectionRows(int n, bool add, const LapCorrectionContext& ctx, const CorrectedSeat& s)
{
    bool numeric = false;
    const qlonglong codi = s.code.toLongLong(&numeric);
    HandLane lane;
    lane.code = numeric ? QVariant(codi) : QVariant(s.code);
    lane.lane = s.L;
    lane.rows.assign(size_t(n), HandRow{add ? 0 : -1, int64_t(laptime::NoTime)});
    // In a team race the rows count for the driver of that segment.
    if (ctx.teamDriver && numeric) {
        const int64_t current = ctx.teamDriver(codi);
        lane.driver = [codi, heat = ctx.heat, segment = ctx.segment, current](Database& db) {
            return segmentDriver(db, codi, heat, segment, std::nullopt, current);
        };
    }
    return ctx.rows->writeLanes(LapStamp{ctx.heat, ctx.segment, ctx.run}, {std::move(lane)},
                                QStringLiteral("correction"));
}

// The rows are in the tally; every seat of the heat shows it (the seats may
// have moved since the box was typed), and the competitor's standings row.
void correctTables(const LapCorrectionContext& ctx, const CorrectedSeat& s)
{
    HeatTally& tally = *ctx.tally;
    bool numeric = false;
    const int64_t code = s.code.toLongLong(&numeric);
    RaceTables& t = *ctx.tables;
    const HeatShown shown{ctx.heat, ctx.numCarriles, ctx.runningSegment, ctx.totalWord};
    const Table2D& plan = *ctx.arrayMangas;
    for (int k = 0; k < t.seats(); ++k) {
        const int p = heatPlanRow(ctx.heat, k, ctx.seatsPerHeat, plan.rowCount(), ctx.quick);
        bool seatNumeric = false;
        const int64_t seatCode = p >= 0 ? plan.text(p, mangas::seat::Codi).trimmed().toLongLong(&seatNumeric) : 0;
        showSeatCounts(t, tally, k, seatNumeric ? seatCode : 0, shown);
    }
    if (s.r >= 0 && numeric)
        showCompetitorFigures(*ctx.arrayGeneral, s.r, tally.figures(code, ctx.standingsSegment, ctx.pass));
}

// The team summary's row of the pilot, as the correction leaves it.
Status summarise(const LapCorrectionContext& ctx, const CorrectedSeat& s)
{
    const Table2D& general = *ctx.arrayGeneral;
    const int r = s.r;
    ResumArgs a;
    a.Codi = int32_t(general.number(r, gen::Code));
    a.VoltesParcials = summarySegmentLaps(general, r);
    a.VoltesTotals = int32_t(general.number(r, gen::RaceLaps));
    a.CarrilActual = s.L;
    a.TotalBonifi = int64_t(general.number(r, gen::Added));
    a.TotalPenalit = int64_t(general.number(r, gen::Removed));
    return ctx.summary->ResumAfegirDades(a);
}

LapCorrectionResult outcome(LapCorrectionOutcome o)
{
    LapCorrectionResult res;
    res.outcome = o;
    return res;
}

}  // namespace

LapCorrectionResult applyLapCorrection(const QString& laneText, const QString& countText, bool add,
                                       const LapCorrectionContext& ctx)
{
    const std::optional<int> lane = wholeNumber(laneText);
    if (!lane) return outcome(LapCorrectionOutcome::BadLane);
    if (*lane < 1 || *lane > ctx.numCarriles) return outcome(LapCorrectionOutcome::NoSuchLane);
    CorrectedSeat s;
    const bool entrant = findCorrectedSeat(*lane, ctx, s);
    LapCorrectionResult res;
    res.seat = s.seat;
    if (!entrant) {
        res.outcome = LapCorrectionOutcome::EmptySeat;
        return res;
    }
    int n = wholeNumber(countText).value_or(1);
    if (n < 1) n = 1;
    res.asked = n;
    if (!add) {
        n = lapsToRemove(n, ctx, s);
        if (n == 0) {
            res.outcome = LapCorrectionOutcome::NothingToRemove;
            return res;
        }
    }
    // The rows first, all or none: written, or held in order.
    if (!ctx.rows) {
        res.outcome = LapCorrectionOutcome::Failed;
        res.status = Status::fail(err::InvalidProcedure, QStringLiteral("The lap rows have no writer"));
        return res;
    }
    const HandWrite written = writeCorrectionRows(n, add, ctx, s);
    if (!written.kept()) {
        res.outcome = LapCorrectionOutcome::Failed;
        res.status = written.status;
        return res;
    }
    res.laps = n;
    res.held = written.held();
    res.written = written.status;
    correctTables(ctx, s);
    if (ctx.summary && s.r >= 0) res.status = summarise(ctx, s);
    return res;
}

}  // namespace vk::corrections
