/*
 * Ranks the competitors in ArrayGeneral, copies the result into ArrayTotal and passes positions on
 * to the lane panels and the team summary. There are two ways in: recompute() resets the figures
 * and counts them again from the run's tally, while refresh() re-sorts the figures the tables
 * already hold. Both finish through inHeatPositions(), which numbers ArrayTotal after its own
 * sort. The tables are sorted in place and a row's index serves as its position, so sorting has to
 * come before numbering, marking and copying. A failing summary step does not stop the rest; the
 * first failure is kept and returned.
 */
#include "LiveClassification.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "LapTime.h"
#include "RaceHeat.h"
#include "RaceSession.h"
#include "TallyViews.h"
#include "Table2DModel.h"
#include "TeamSummary.h"
#include "TrataError.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <algorithm>

namespace vk {

namespace {

using Key = Table2D::SortKey;
constexpr auto Asc = Table2D::Order::Ascending;
constexpr auto Desc = Table2D::Order::Descending;
constexpr auto Long = Table2D::Compare::Long;

// The ranking: more laps, then the earlier latest pass, then entry order.
const std::vector<Key> kGeneralOrder{{gen::Laps, Desc, Long}, {gen::LastPass, Asc, Long}, {gen::Entry, Asc, Long}};
// Sorts on whole-race laps, where the general table sorts on gen::Laps, so a competitor can stand
// on different rows in the two tables. That is why ClasParcial and ClasTotal are sent separately,
// each from its own table.
const std::vector<Key> kTotalOrder{{tot::RaceLaps, Desc, Long}, {tot::LastPass, Asc, Long}};
// Used for a moment in refresh() to number the seats; kLaneOrder then puts ArrayClas back.
const std::vector<Key> kHeatOrder{{clas::Laps, Desc, Long}, {clas::TimeKey, Asc, Long}};
const std::vector<Key> kLaneOrder{{clas::Lane, Asc, Long}};

// Records the earliest failure and drops later ones, which lets the callers carry on with their
// remaining steps.
void keep(Status& first, const Status& s)
{
    if (first.ok() && !s.ok()) first = s;
}

ErrorInfo panelsMissing()
{
    constexpr int ObjectNotSet = 91;  // what reaching a window that is not there raises
    return ErrorInfo{ObjectNotSet,
                     QStringLiteral("The lane panels of the interface screen are not connected to the classification.")};
}

}  // namespace

LiveClassification::LiveClassification(Arvendo& app, RaceSession& session, TeamSummary& summary, QObject* parent)
    : QObject(parent), app_(app), session_(session), summary_(summary),
      general_(std::make_unique<Table2DModel>(&session.ArrayGeneral)),
      total_(std::make_unique<Table2DModel>(&session.ArrayTotal))
{
    // The models hold pointers to the session's tables and the style below holds a reference to
    // one, so the session has to outlive this object.
    general_->setColumns({gen::Pos, gen::Name, gen::Ahead, gen::Laps, gen::Leader, gen::Lane, gen::SegmentLaps,
                          gen::LastLap, gen::BestLap, gen::Passed});
    total_->setColumns({tot::Pos, tot::Name, tot::RaceLaps});
    const Table2D& g = session_.ArrayGeneral;
    general_->setStyle([this, &g](int row, int column, int role) -> QVariant {
        if (role == Qt::ForegroundRole) return QBrush(Qt::black);
        if (role != Qt::BackgroundRole) return {};
        if (isMarked(row)) return QBrush(QColor(255, 255, 0));
        // Lights the best lap when the last lap equals it, compared as shown text. Without the
        // check for empty text, a competitor with no laps would match too, as both cells are
        // blank.
        if (column == gen::BestLap && !g.text(row, gen::BestLap).isEmpty() &&
            g.text(row, gen::LastLap) == g.text(row, gen::BestLap))
            return QBrush(QColor(255, 255, 0));
        return QBrush(Qt::white);
    });
}

LiveClassification::~LiveClassification() = default;

bool LiveClassification::isMarked(int row) const
{
    // The model can ask for a row before marked_ has been sized, since it is empty until the first
    // recompute or refresh; such rows count as unmarked.
    return row >= 0 && row < static_cast<int>(marked_.size()) && marked_[static_cast<size_t>(row)] != 0;
}

std::optional<int> LiveClassification::runningSegment() const
{
    // No run gives nullopt and not -1, because -1 is a segment number that a run itself reports at
    // the rotation's rest.
    const ActiveRun* run = session_.activeRun();
    return run ? std::optional<int>(run->CambioCarrilEnCurso()) : std::nullopt;
}

bool LiveClassification::quickRace() const
{
    const ActiveRun* run = session_.activeRun();
    return run && run->quick();
}

int LiveClassification::seatsOfHeat() const
{
    const ActiveRun* run = session_.activeRun();
    // The upper limit matches the 40 lane panels, so seat numbers used as panel numbers stay
    // within 0 to 39.
    return run ? std::clamp(run->heatSeats(), 0, 40) : 0;
}

QString LiveClassification::seatCode(int seat) const
{
    // The seat's row of the plan, as the lap decoder finds it.
    const ActiveRun* run = session_.activeRun();
    if (!run) return QString();
    const Table2D& plan = session_.ArrayMangas;
    const bool quick = run->quick();
    // The plan lists the seats heat after heat, so the row depends on how many seats a heat takes,
    // additional seats included. A negative row means that the seat has no place in the plan, and
    // the code is then empty.
    const int stride = seatsPerHeat(run->NumCarriles(), run->definition().additionalSeats, quick);
    const int row = heatPlanRow(run->MangaEnCurso(), seat, stride, plan.rowCount(), quick);
    return row >= 0 ? plan.text(row, mangas::seat::Codi).trimmed() : QString();
}

bool LiveClassification::seatHoldsEntrant(int seat) const { return !seatCode(seat).isEmpty(); }

void LiveClassification::CarregaGen(int CambioCarril)
{
    const Status s = recompute(CambioCarril);
    if (s.ok()) return;
    if (reporter_)
        reporter_(s.error());
    else
        TrataError(app_, s);
}

// Rebuilds both tables in a fixed order: reset, count, rank, announce. Counting has to follow the
// reset, which would wipe the counts, and ranking has to follow the counting, whose laps it sorts
// on.
Status LiveClassification::recompute(int CambioCarril)
{
    Status first;
    const ActiveRun* run = session_.activeRun();
    // Without a run the tables keep what they show, and standingsChanged is not emitted.
    if (!run) return {};

    resetGeneralFigures();
    const PassHeats pass = runningPass(*run, session_.ArrayMangas.rowCount());
    // The running segment counts as each lap counts it: at the rotation's
    // rest (-1 after its last lane change) the seats stay on its last
    // segment's lanes, and every segment of the heat counts.
    const int last = CambioCarril == run->CambioCarrilEnCurso() ? standingsSegment(*run) : CambioCarril;
    // With a negative segment nothing is counted: the lap figures stay at 0 and the ranking falls
    // to the later sort keys.
    if (last >= 0) countTalliedLaps(last, pass);
    rankGeneralAndTotal(first);
    Q_EMIT standingsChanged();
    return first;
}

// Back to entry order, and every computed figure reset.
void LiveClassification::resetGeneralFigures()
{
    Table2D& g = session_.ArrayGeneral;
    g.sort({Key{gen::Entry, Asc, Long}});
    for (int r = 0; r < g.rowCount(); ++r) {
        for (int c : {gen::Ahead, gen::Laps, gen::Leader, gen::SegmentLaps, gen::LapsBase, gen::RaceLaps, gen::Added,
                      gen::Removed})
            g.set(r, c, qint64(0));
        for (int c : {gen::Lane, gen::LastLap, gen::BestLap, gen::Passed}) g.set(r, c, QString());
        // The "no time" value and not 0, since rankGeneralAndTotal() hands this column to the
        // summary as it stands, even for a competitor whose figures were not filled.
        g.set(r, gen::RaceBest, qint64(laptime::NoTime));
    }
    // Marks belong to row numbers, so they are dropped here, before the rows take new places.
    marked_.assign(static_cast<size_t>(g.rowCount()), 0);
}

// Each competitor's laps, segments 0 to CambioCarril, as the run's tally
// counts them.
void LiveClassification::countTalliedLaps(int CambioCarril, const PassHeats& pass)
{
    const ActiveRun* run = session_.activeRun();
    // A run without a race heat has no tally to read; the figures then stay as the reset left
    // them.
    const std::shared_ptr<RaceHeat> heat = run && run->definition().raceHeat() ? run->piece<RaceHeat>() : nullptr;
    if (!heat) return;
    Table2D& g = session_.ArrayGeneral;
    for (int r = 0; r < g.rowCount(); ++r) {
        // Rows without a code belong to no competitor and keep their reset values.
        if (g.text(r, gen::Code).isEmpty()) continue;
        showCompetitorFigures(g, r, heat->tally.figures(g.number(r, gen::Code), CambioCarril, pass));
    }
}

// The general table ranked and numbered, the total table and the team
// summary filled from it, the in-heat positions counted.
void LiveClassification::rankGeneralAndTotal(Status& first)
{
    Table2D& g = session_.ArrayGeneral;
    Table2D& t = session_.ArrayTotal;
    // Sized before the loop, which writes row i of ArrayTotal from row i of ArrayGeneral.
    t.resize(g.rowCount(), tot::Columns);
    g.sort(kGeneralOrder);
    {
        // Groups the summary updates of this block, those made by inHeatPositions() included.
        // finish() is called by hand at the end because its Status has to reach the caller, which
        // a destructor could not do.
        TeamSummary::Batch batch(summary_);
        int64_t leader = 0;
        for (int i = 0; i < g.rowCount(); ++i) {
            const int64_t laps = g.number(i, gen::Laps);
            if (i == 0) leader = laps;
            g.set(i, gen::Pos, i + 1);
            // Laps of 20, 18 and 15 give Ahead 0, 2 and 3 and Leader 0, 2 and 5. The first row
            // needs no writing here, as the reset has already set both to 0.
            if (i > 0) {
                g.set(i, gen::Ahead, qint64(g.number(i - 1, gen::Laps) - laps));
                g.set(i, gen::Leader, qint64(leader - laps));
            }
            t.set(i, tot::Name, g.value(i, gen::Name));
            t.set(i, tot::RaceLaps, g.value(i, gen::RaceLaps));
            t.set(i, tot::LastPass, g.value(i, gen::LastPass));
            t.set(i, tot::Code, g.value(i, gen::Code));
            if (!quickRace()) {
                ResumArgs a;
                a.Codi = g.integer(i, gen::Code);
                a.VoltesTotals = g.integer(i, gen::RaceLaps);
                a.CarrilActual = 0;
                a.TotalBonifi = g.number(i, gen::Added);
                a.TotalPenalit = g.number(i, gen::Removed);
                a.TempsRecordCursa = g.number(i, gen::RaceBest);
                a.ClasParcial = i + 1;
                // Sent as 0 for now; inHeatPositions() sends the position in the heat in a second
                // call for the same competitor.
                a.ClasManiga = 0;
                keep(first, summary_.ResumAfegirDades(a));
            }
        }
        general_->Rebind();
        // inHeatPositions() takes positions from the row order, so ArrayTotal has to be sorted
        // before the call.
        t.sort(kTotalOrder);
        inHeatPositions(true, first);
        keep(first, batch.finish());
    }
    total_->Rebind();
    // Left until the batch is finished, so that the updates of the block above come first.
    // refresh() has no such step.
    if (!quickRace()) keep(first, summary_.ResumEnManiga());
}

// Numbers the rows of ArrayTotal and, among them, the competitors seated in the running heat.
// ArrayTotal must already be in its final order. fromRecompute selects whether the panels also get
// lap counts and whether a heat without laps is numbered.
void LiveClassification::inHeatPositions(bool fromRecompute, Status& first)
{
    Table2D& t = session_.ArrayTotal;
    const int seats = seatsOfHeat();
    // Missing panels are noted as a failure, but the loop still runs: the total positions and the
    // summary are written, with an in-heat position of 0.
    if (!panels_) keep(first, Status(panelsMissing()));
    // The seats of the running heat and who holds them, as the run has them:
    // the panels only show the positions.
    std::vector<int64_t> seatCodes(size_t(std::max(seats, 0)), 0);
    for (int p = 0; p < seats; ++p) {
        bool numeric = false;
        const int64_t code = seatCode(p).toLongLong(&numeric);
        // An empty or non-numeric code becomes 0, which the test for code > 0 below keeps from
        // matching a competitor.
        seatCodes[size_t(p)] = numeric ? code : 0;
    }
    // Counts the seated competitors in table order: if those on the second and fourth rows are in
    // the heat, they become 1 and 2.
    int counter = 0;
    for (int i = 0; i < t.rowCount(); ++i) {
        t.set(i, tot::Pos, i + 1);
        int inHeat = 0;
        const int64_t code = t.number(i, tot::Code);
        if (panels_ && code > 0) {
            for (int p = 0; p < seats; ++p) {
                if (seatCodes[size_t(p)] != code) continue;
                if (fromRecompute) {
                    const int64_t laps = t.number(i, tot::RaceLaps);
                    panels_->setVueltas(p, laps);
                    // No position is given while the best-placed seat has no laps. As the rows run
                    // from most laps to fewest, a heat with no laps at all stays unnumbered, but
                    // with laps of 5 and 0 the seats get 1 and 2.
                    if (!(laps <= 0 && counter == 0)) {
                        panels_->setPosicion(p, ++counter);
                        inHeat = counter;
                    }
                } else {
                    // A refresh numbers the seats even at 0 laps, and leaves the panels' lap
                    // counts alone.
                    panels_->setPosicion(p, ++counter);
                    inHeat = counter;
                }
                // One seat per competitor: if the same code stood in two seats, the lower one
                // would get the position.
                break;
            }
        }
        if (!quickRace()) {
            ResumArgs a;
            a.Codi = static_cast<int32_t>(code);
            a.ClasTotal = i + 1;
            // Stays 0 for a competitor who is not in the running heat.
            a.ClasManiga = inHeat;
            keep(first, summary_.ResumAfegirDades(a));
        }
    }
    // Called after the loop because the panels are placed by the positions it has just set.
    if (panels_) panels_->Ordena();
}

void LiveClassification::Timer4_Timer()
{
    // A tick while its failure's box is open does nothing: no second box,
    // no refresh under the box.
    if (reportingRefresh_) return;
    const ActiveRun* run = session_.activeRun();
    // Practice runs are not ranked, and without the changed flag there is nothing new to sort.
    if ((run && run->definition().practice()) || !app_.run.ClasificacionCambiada) return;
    const Status s = refresh();
    if (s.ok()) {
        // A success clears the remembered failure, so the same one is told again if it returns
        // later.
        lastRefreshFailure_ = {};
        return;
    }
    const ErrorInfo& e = s.error();
    if (e.number == lastRefreshFailure_.number && e.description == lastRefreshFailure_.description) return;
    // Stored before the report opens, so that later ticks with the same number and description
    // stay silent.
    lastRefreshFailure_ = e;
    // Events run while the box is open and may destroy this object; the pointer then turns null
    // and the flag of a dead object is not touched.
    const QPointer<LiveClassification> self(this);
    reportingRefresh_ = true;
    TrataErrorOnce(app_, e);
    if (self) reportingRefresh_ = false;
}

Status LiveClassification::refresh()
{
    Status first;
    // The seats of the heat: positions into the race table, then lane order
    // again before anything else can run. A seat without an entrant is no
    // competitor: it gets no position and takes none from the others.
    Table2D& clas = session_.ArrayClas;
    Table2D& entre = session_.ArrayEntre;
    clas.sort(kHeatOrder);
    int position = 0;
    for (int b = 0; b < clas.rowCount(); ++b) {
        const int lapsRow = entre::race::seatRow(clas.integer(b, clas::Seat)) + entre::race::LapsRow;
        // A seat whose rows lie beyond ArrayEntre is passed over and uses up no position.
        if (lapsRow >= entre.rowCount()) continue;
        if (!seatHoldsEntrant(clas.integer(b, clas::Seat)))
            entre.set(lapsRow, entre::race::Position, QString());
        else
            entre.set(lapsRow, entre::race::Position, ++position);
    }
    clas.sort(kLaneOrder);
    // Emitted with ArrayClas back in lane order, as directly connected slots run inside this call.
    Q_EMIT heatPositionsChanged();

    Table2D& g = session_.ArrayGeneral;
    Table2D& t = session_.ArrayTotal;
    // A refresh may come before any recompute, or after the number of competitors has changed, so
    // the size is checked here too.
    if (t.rowCount() != g.rowCount()) t.resize(g.rowCount(), tot::Columns);
    g.sort(kGeneralOrder);
    // Cleared after the sort and set again in the loop, so that the marks follow the new row
    // order.
    marked_.assign(static_cast<size_t>(g.rowCount()), 0);
    {
        TeamSummary::Batch batch(summary_);
        int64_t leader = 0;
        for (int w = 0; w < g.rowCount(); ++w) {
            const int64_t laps = g.number(w, gen::Laps);
            if (w == 0) {
                leader = laps;
                // Written out for the first row because a refresh does no reset: a competitor who
                // has just taken the lead still carries the old gaps.
                g.set(w, gen::Ahead, qint64(0));
                g.set(w, gen::Leader, qint64(0));
            } else {
                g.set(w, gen::Ahead, qint64(g.number(w - 1, gen::Laps) - laps));
                g.set(w, gen::Leader, qint64(leader - laps));
            }
            t.set(w, tot::Name, g.value(w, gen::Name));
            t.set(w, tot::RaceLaps, g.value(w, gen::RaceLaps));
            t.set(w, tot::LastPass, g.value(w, gen::LastPass));
            t.set(w, tot::Code, g.value(w, gen::Code));
            g.set(w, gen::Pos, w + 1);
            // A pass since the previous refresh marks the row until the next.
            if (g.text(w, gen::Passed) == QLatin1String("x")) {
                marked_[static_cast<size_t>(w)] = 1;
                g.set(w, gen::Passed, QString());
            }
            if (!quickRace()) {
                ResumArgs a;
                a.Codi = g.integer(w, gen::Code);
                a.VoltesParcials = summarySegmentLaps(g, w);
                a.VoltesTotals = g.integer(w, gen::RaceLaps);
                a.TotalBonifi = g.number(w, gen::Added);
                a.TotalPenalit = g.number(w, gen::Removed);
                // A row with a lane sends its last lap and its partial position, with 0 for a lap
                // text that cannot be read as a time. A row without one sends lane 0 instead, and
                // those two fields keep their defaults.
                if (!g.text(w, gen::Lane).isEmpty()) {
                    a.TempsVolta = laptime::value(g.text(w, gen::LastLap)).value_or(0);
                    a.ClasParcial = w + 1;
                } else {
                    a.CarrilActual = 0;
                }
                keep(first, summary_.ResumAfegirDades(a));
            }
        }
        general_->Rebind();
        // ArrayGeneral was numbered by its own order in the loop; ArrayTotal gets its order here,
        // just before its rows are numbered.
        t.sort(kTotalOrder);
        inHeatPositions(false, first);
        keep(first, batch.finish());
    }
    total_->Rebind();
    // Cleared even when a step failed, so the tick does not repeat the work until something sets
    // the flag again.
    app_.run.ClasificacionCambiada = false;
    Q_EMIT standingsChanged();
    return first;
}

}  // namespace vk
